// Start-up time of window programs: starts each program in turn, waits until
// it is idle and its window (found by caption) is visible, then closes it.
//   zorth_startup_probe <runs> <program> <caption> [<program> <caption> ...]
// The programs take turns, so a slow spell of the machine hits them alike.
// Prints one line per program: name, median, minimum, maximum, and the first
// and third quartiles in ms.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/scoped_win.h"

namespace {

struct Target {
    std::wstring program;
    std::wstring caption;
    std::vector<double> millis;
};

struct WindowSearch {
    DWORD processId;
    const std::wstring* caption;
    HWND found;
};

// FindWindowW would also find a window of the same caption from another
// process; only the started one counts.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    wchar_t text[256];
    if (GetWindowTextW(window, text, 256) <= 0 || *search->caption != text) return TRUE;
    search->found = window;
    return FALSE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One start: -1 when the program did not start or its window did not appear.
double TimeOneStart(const Target& target, LARGE_INTEGER frequency) {
    std::wstring commandLine = L"\"" + target.program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    // For the step-timing build of the launcher: the clock at its start.
    SetEnvironmentVariableW(L"ZORTH_PROBE_START", std::to_wstring(start.QuadPart).c_str());
    if (!CreateProcessW(target.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return -1;
    const zorth::ScopedHandle process(started.hProcess);
    const zorth::ScopedHandle thread(started.hThread);
    WaitForInputIdle(process.Get(), 20000);
    WindowSearch search{started.dwProcessId, &target.caption, nullptr};
    double elapsed = -1;
    for (;;) {
        search.found = nullptr;
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        if (search.found) {
            elapsed = Seconds(start, now, frequency) * 1000.0;
            break;
        }
        if (Seconds(start, now, frequency) > 20.0 || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) break;
        Sleep(1);
    }
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process.Get(), 1);
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fputs("usage: zorth_startup_probe <runs> <program> <caption> [<program> <caption> ...]\n", stderr);
        return 2;
    }
    const int runs = _wtoi(argv[1]);
    std::vector<Target> targets;
    for (int i = 2; i + 1 < argc; i += 2) targets.push_back({argv[i], argv[i + 1], {}});

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // One start each that is not counted: the first start of a program pays
    // for loading files that later starts find cached.
    for (auto& target : targets)
        if (TimeOneStart(target, frequency) < 0) {
            std::fwprintf(stderr, L"%ls: no window \"%ls\" appeared\n", target.program.c_str(), target.caption.c_str());
            return 1;
        }
    for (int run = 0; run < runs; ++run)
        for (auto& target : targets) {
            double ms = TimeOneStart(target, frequency);
            if (ms < 0) return 1;
            target.millis.push_back(ms);
        }
    for (auto& target : targets) {
        auto& ms = target.millis;
        std::sort(ms.begin(), ms.end());
        double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
        std::wstring name = target.program.substr(target.program.find_last_of(L"\\/") + 1);
        const auto quartile = [&ms](double q) {
            return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5)];
        };
        std::wprintf(L"%ls %.1f %.1f %.1f %.1f %.1f\n", name.c_str(), median, ms.front(), ms.back(), quartile(0.25),
                     quartile(0.75));
    }
    return 0;
}
