// Click to game: the time from the Launch click to the game's first
// instruction, against the floor of that work -- the same file operations
// done directly with Win32 calls, then one CreateProcessW
// (zorth_launch_floor).
//   zorth_click_to_game <runs> <launcher.exe> <launch_floor.exe> <install folder> <config name>
// The install folder holds the game stand-in (zorth_first_instruction.exe
// copied as zorthdm.exe), data\<config name>, and the first character's skins
// under data\skins. Each run starts the program in the install folder (for
// the launcher, selects the config), waits until it is at rest, then posts
// BM_CLICK to its Launch button. Launcher and floor runs take turns, in a
// new order each round, so a slow spell hits them alike. Before every run the config gets its first text back
// and the generic skins are removed (as the launcher's start-up removes them).
// Prints one line each: name, median, minimum, maximum in ms (the launcher,
// the floor, the floor with a plain CreateProcessW, the floor showing the
// launcher's whole form), then the median, minimum and maximum of each
// launcher run's ratio to the floor run of its round.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/win32/click_to_game_clock.h"
#include "platform/win32/scoped_win.h"
#include "window/layout.h"

namespace {

constexpr wchar_t LauncherCaption[] = L"Velt v1.2.2 Launcher";
constexpr wchar_t FloorCaption[] = L"Launch Floor";
constexpr int ConfigListId = static_cast<int>(zorth::ControlId::cboConfig);
constexpr int LaunchButtonId = static_cast<int>(zorth::ControlId::cmdLaunch);
constexpr DWORD WaitMs = 20000;

const wchar_t* const GenericSkins[] = {L"\\data\\skins\\m_handh.tga", L"\\data\\skins\\w_sclaw.wal",
                                       L"\\data\\skins\\w_glove.wal"};

struct Clock {
    zorth::ScopedHandle mapping;
    volatile LONGLONG* slot = nullptr;
    zorth::ScopedHandle started;
    LARGE_INTEGER frequency{};
};

struct Bench {
    std::wstring launcher;
    std::wstring floor;
    std::wstring root;
    std::wstring configName;
    std::string configText;  // as it was when the bench began
    Clock clock;
};

double Millis(LONGLONG from, LONGLONG to, const Clock& clock) {
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(clock.frequency.QuadPart);
}

bool ReadWhole(const std::wstring& path, std::string& text) {
    const zorth::ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    text.clear();
    char block[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file.Get(), block, sizeof block, &got, nullptr) != FALSE) && got > 0) text.append(block, got);
    return ok;
}

bool WriteWhole(const std::wstring& path, const std::string& text) {
    zorth::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    return file.Close() && ok;
}

// The state the launcher's click finds: the config as it was, no generic skins.
bool Restore(const Bench& bench) {
    for (const auto* skin : GenericSkins) DeleteFileW((bench.root + skin).c_str());
    ResetEvent(bench.clock.started.Get());
    *bench.clock.slot = 0;
    return WriteWhole(bench.root + L"\\data\\" + bench.configName, bench.configText);
}

// Milliseconds from `clicked` to the stand-in's first instruction; -1 when it
// did not report in time.
double WaitForGame(const Bench& bench, LONGLONG clicked) {
    if (WaitForSingleObject(bench.clock.started.Get(), WaitMs) != WAIT_OBJECT_0) {
        std::fputs("zorth_click_to_game: the game did not start\n", stderr);
        return -1;
    }
    return Millis(clicked, *bench.clock.slot, bench.clock);
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t text[64];
    if (owner != search->processId || !IsWindowVisible(window) || GetWindowTextW(window, text, 64) <= 0 ||
        std::wstring(text) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool SelectConfig(HWND list, const std::wstring& name) {
    DWORD_PTR index = static_cast<DWORD_PTR>(CB_ERR);
    return list &&
           SendMessageTimeoutW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(name.c_str()), SMTO_NORMAL, WaitMs, &index) &&
           static_cast<LRESULT>(index) != CB_ERR &&
           SendMessageTimeoutW(list, CB_SETCURSEL, index, 0, SMTO_NORMAL, WaitMs, nullptr);
}

enum class Path { Launcher, Floor, PlainFloor, FormFloor };
constexpr int Paths = 4;

// From the Launch click to the game's first instruction.
double TimeClick(const Bench& bench, Path path) {
    if (!Restore(bench)) {
        std::fputs("zorth_click_to_game: cannot restore the config\n", stderr);
        return -1;
    }
    const std::wstring& program = path == Path::Launcher ? bench.launcher : bench.floor;
    std::wstring commandLine = L"\"" + program + L"\"";
    if (path != Path::Launcher)
        commandLine += L" " + bench.configName + (path == Path::PlainFloor ? L" plain" : L" suspended") +
                       (path == Path::FormFloor ? L" form" : L"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, bench.root.c_str(),
                        &startup, &process))
        return -1;
    const zorth::ScopedHandle thread(process.hThread);
    const zorth::ScopedHandle started(process.hProcess);
    double elapsed = -1;
    WaitForInputIdle(started.Get(), WaitMs);
    WindowSearch search{process.dwProcessId, path == Path::Launcher ? LauncherCaption : FloorCaption, nullptr};
    for (DWORD waited = 0; !search.found && waited < WaitMs; waited += 5) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(5);
    }
    const HWND launch = search.found ? GetDlgItem(search.found, LaunchButtonId) : nullptr;
    if (!launch) std::fprintf(stderr, "zorth_click_to_game: no Launch button found\n");
    if (launch && (path != Path::Launcher || SelectConfig(GetDlgItem(search.found, ConfigListId), bench.configName))) {
        // At rest: whatever the launcher does after its window is shown is done.
        Sleep(300);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, WaitMs, &ignored);
        LARGE_INTEGER clicked;
        QueryPerformanceCounter(&clicked);
        if (PostMessageW(launch, BM_CLICK, 0, 0)) elapsed = WaitForGame(bench, clicked.QuadPart);
    }
    DWORD code = 1;
    if (WaitForSingleObject(started.Get(), WaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(started.Get(), 1);
        elapsed = -1;
    } else if (GetExitCodeProcess(started.Get(), &code) && code != 0) {
        std::fprintf(stderr, "zorth_click_to_game: %ls ended with %lu\n", program.c_str(), code);
        elapsed = -1;
    }
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const char* name, const std::vector<double>& values, const char* format = "%s %.1f %.1f %.1f\n") {
    std::printf(format, name, Median(values), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fputs(
            "usage: zorth_click_to_game <runs> <launcher.exe> <launch_floor.exe> <install folder> <config name>\n",
            stderr);
        return 2;
    }
    const int runs = _wtoi(argv[1]);
    Bench bench{argv[2], argv[3], argv[4], argv[5], {}, {}};
    if (!ReadWhole(bench.root + L"\\data\\" + bench.configName, bench.configText)) {
        std::fputs("zorth_click_to_game: cannot read the config in the install folder\n", stderr);
        return 1;
    }
    QueryPerformanceFrequency(&bench.clock.frequency);
    bench.clock.mapping.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONGLONG),
                                                 zorth::bench::ClockMappingName));
    bench.clock.slot = bench.clock.mapping
                           ? static_cast<volatile LONGLONG*>(
                                 MapViewOfFile(bench.clock.mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(LONGLONG)))
                           : nullptr;
    bench.clock.started.Reset(CreateEventW(nullptr, TRUE, FALSE, zorth::bench::ClockEventName));
    if (!bench.clock.slot || !bench.clock.started) return 1;

    std::vector<double> launcher, floor, plain, form, ratios;
    // One of each unmeasured: the first start pays for loading files later ones find cached.
    for (int run = -1; run < runs; ++run) {
        // Each round in another order, so no path always follows the same one
        // (a program's ending can still be going on when the next one starts).
        double times[Paths];
        for (int turn = 0; turn < Paths; ++turn) {
            const int path = (turn + run + Paths) % Paths;
            times[path] = TimeClick(bench, static_cast<Path>(path));
        }
        const double viaLauncher = times[static_cast<int>(Path::Launcher)];
        const double direct = times[static_cast<int>(Path::Floor)];
        const double directPlain = times[static_cast<int>(Path::PlainFloor)];
        const double withForm = times[static_cast<int>(Path::FormFloor)];
        if (viaLauncher < 0 || direct < 0 || directPlain < 0 || withForm < 0) {
            std::fprintf(stderr,
                         "zorth_click_to_game: run %d failed (launcher %.1f, floor %.1f, plain %.1f, form %.1f)\n", run,
                         viaLauncher, direct, directPlain, withForm);
            return 1;
        }
        if (run < 0) continue;
        launcher.push_back(viaLauncher);
        floor.push_back(direct);
        plain.push_back(directPlain);
        form.push_back(withForm);
        ratios.push_back(viaLauncher / direct);
    }
    Print("click_to_game", launcher);
    Print("floor", floor);
    Print("plain_floor", plain);
    Print("form_floor", form);
    Print("ratio", ratios, "%s %.2f %.2f %.2f\n");
    Restore(bench);
    return 0;
}
