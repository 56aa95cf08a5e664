// The floor of the click to game: a window with one Launch button whose click
// does the launcher's file work for a client launch directly with Win32
// calls, then starts the game with one CreateProcessW and ends -- nothing
// else. Started in the install folder by zorth_click_to_game, clicked the way
// it clicks the launcher's Launch button.
//   zorth_launch_floor <config name> suspended|plain [form]
// "suspended" creates the game suspended and resumes it at once, as the
// launcher does; "plain" calls CreateProcessW with no flags. With "form" the
// window is the launcher's whole form (bench/win32/same_form.cpp, the same
// controls, menu bar and fonts) instead of one button, so its ending --
// Wine tearing down a window of 20 controls while the game starts -- is the
// launcher's too.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "bench/win32/same_form.h"
#include "core/character_roster.h"
#include "core/install_layout.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"
#include "window/layout.h"

namespace {

constexpr int LaunchButtonId = static_cast<int>(zorth::ControlId::cmdLaunch);

std::wstring configName;
bool suspended = true;

// As the launcher makes every file it writes: whatever had the name is
// removed first, and the file is made new.
zorth::ScopedHandle Create(const std::wstring& path) {
    DeleteFileW(path.c_str());
    return zorth::ScopedHandle(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAll(const zorth::ScopedHandle& file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// The launcher's sequence for the first character, the demo mod unchecked and
// a client launch: the character's skins copied over the generic names (each
// generic name's attributes looked at first, for a read-only one), the
// mod's pak parked, the config rewritten through its ".new" file and
// published as current.cfg through ".tmp" (both flushed, then moved into
// place), the game started.
bool Launch() {
    std::wstring root(MAX_PATH, L'\0');
    root.resize(GetCurrentDirectoryW(MAX_PATH, root.data()));
    using zorth::InstallPaths;
    using zorth::Widen;
    const std::wstring config = root + Widen(InstallPaths::ConfigPrefix) + configName;
    const std::wstring published = root + Widen(InstallPaths::ConfigPrefix) + Widen(InstallPaths::PublishedConfigName);
    const std::wstring program = root + Widen(InstallPaths::ClientProgram);
    const std::wstring rewritten = config + Widen(InstallPaths::RewriteSuffix);
    const std::wstring publishing = published + Widen(InstallPaths::PublishSuffix);
    // The launcher's command-line box as it starts.
    std::wstring commandLine = (program.find(L' ') == std::wstring::npos ? program : L"\"" + program + L"\"") + L" " +
                               Widen(zorth::ControlOf(zorth::ControlId::txtCommandLine).text);

    const auto& firstCharacter = zorth::CharacterRoster::Rows[0];
    for (std::size_t i = 0; i < InstallPaths::GenericSkins.size(); ++i) {
        const std::wstring generic = root + Widen(InstallPaths::GenericSkins[i]);
        GetFileAttributesW(generic.c_str());
        DeleteFileW(generic.c_str());
        CopyFileW((root + Widen(firstCharacter.skins[i])).c_str(), generic.c_str(), FALSE);
    }
    MoveFileExW((root + Widen(InstallPaths::ModPakActive)).c_str(), (root + Widen(InstallPaths::ModPakParked)).c_str(),
                0);

    zorth::ScopedHandle source(CreateFileW(config.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    zorth::ScopedHandle publish = Create(publishing);
    zorth::ScopedHandle output = Create(rewritten);
    if (!source || !publish || !output) return false;
    std::string text;
    char block[65536];
    DWORD got = 0;
    while (ReadFile(source.Get(), block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    source.Close();
    // The first character's number in place of any other.
    for (std::size_t at = 0; (at = text.find("set character \"", at)) != std::string::npos; at += 15)
        if (at + 16 < text.size() && text[at + 16] == '"') text[at + 15] = '0';
    if (!WriteAll(output, text) || !WriteAll(publish, text) || !FlushFileBuffers(output.Get()) || !output.Close() ||
        !FlushFileBuffers(publish.Get()) || !publish.Close() ||
        !MoveFileExW(rewritten.c_str(), config.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
        !MoveFileExW(publishing.c_str(), published.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0,
                        nullptr, nullptr, &startup, &process))
        return false;
    const zorth::ScopedHandle thread(process.hThread);
    const zorth::ScopedHandle started(process.hProcess);
    if (suspended) ResumeThread(thread.Get());
    return true;
}

// The launcher ends at once after starting the game.
void Command(WPARAM wParam) {
    if (LOWORD(wParam) == LaunchButtonId && HIWORD(wParam) == BN_CLICKED) ExitProcess(Launch() ? 0 : 1);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) Command(wParam);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window with one Launch button.
bool CreateOneButton(HINSTANCE instance, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"ZorthLaunchFloor";
    if (!RegisterClassW(&windowClass)) return false;
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Launch Floor", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 200, 120, nullptr, nullptr, instance, nullptr);
    if (!window ||
        !CreateWindowExW(0, L"BUTTON", L"Launch", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 25, window,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(LaunchButtonId)), instance, nullptr))
        return false;
    ShowWindow(window, show);
    UpdateWindow(window);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    if ((__argc != 3 && __argc != 4) || !__wargv) return 2;
    configName = __wargv[1];
    suspended = std::wstring(__wargv[2]) != L"plain";
    const bool form = __argc == 4 && std::wstring(__wargv[3]) == L"form";
    if (!(form ? zorth::bench::CreateSameForm(instance, L"Launch Floor", show, Command)
               : CreateOneButton(instance, show)))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
