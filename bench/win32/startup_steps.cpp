// The step recorder of the launcher's step-timing build (zorth_launcher_steps,
// compiled with ZORTH_STARTUP_STEPS): notes the time at each start-up mark and, when the program ends, appends one
// line to the file named by ZORTH_STEPS_FILE: each step's name (blanks as
// underscores) and its length in ms, the first measured from the moment
// zorth_startup_probe started the process (ZORTH_PROBE_START, its
// QueryPerformanceCounter reading). Linked into a copy of the launcher; the
// launcher has none.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/win32/startup_steps.h"

namespace {

struct Mark {
    const char* step;
    LONGLONG when;  // QueryPerformanceCounter
};

class Recorder {
public:
    Recorder() { marks_.reserve(32); }
    ~Recorder() {
        wchar_t path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"ZORTH_STEPS_FILE", path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        wchar_t start[32];
        LARGE_INTEGER frequency;
        if (!GetEnvironmentVariableW(L"ZORTH_PROBE_START", start, 32) || !QueryPerformanceFrequency(&frequency)) return;
        std::string line;
        LONGLONG previous = _wtoi64(start);
        for (const auto& mark : marks_) {
            std::string name = mark.step;
            for (auto& c : name)
                if (c == ' ') c = '_';
            char value[32];
            std::snprintf(value, sizeof value, " %.3f ",
                          static_cast<double>(mark.when - previous) * 1000.0 / static_cast<double>(frequency.QuadPart));
            line += name + value;
            previous = mark.when;
        }
        line += "\r\n";
        if (FILE* file = _wfopen(path, L"ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }

    void Record(const char* step) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        marks_.push_back({step, now.QuadPart});
    }

private:
    std::vector<Mark> marks_;
};

Recorder recorder;

}  // namespace

void zorth::StartupStepDone(const char* step) {
    recorder.Record(step);
}
