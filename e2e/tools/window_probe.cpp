// Looks at a top-level window of another process by its exact caption, for
// scripts that drive the launcher under Wine:
//
//   window_probe CAPTION wait SECONDS   until the window is shown (exit 1 if not)
//   window_probe CAPTION focus          prints the control id with the keyboard focus (0: none)
//   window_probe CAPTION text ID        prints the text of the control with that id (UTF-8)
//   window_probe CAPTION close          posts WM_CLOSE, as the close box does
//   window_probe CAPTION gone SECONDS   until the window no longer exists (exit 1 if it stays)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/win32/utf.h"

namespace {

HWND FindShown(const wchar_t* caption) {
    const HWND window = FindWindowW(nullptr, caption);
    return window && IsWindowVisible(window) ? window : nullptr;
}

bool WaitFor(const wchar_t* caption, const wchar_t* seconds, bool present) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::wcstoul(seconds, nullptr, 10)) * 1000;
    for (;;) {
        const bool found = present ? FindShown(caption) != nullptr : FindWindowW(nullptr, caption) != nullptr;
        if (found == present) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(100);
    }
}

// WM_GETTEXT, since GetWindowText cannot read another process's controls.
bool PrintText(HWND window, const wchar_t* id) {
    const HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(id, nullptr, 10)));
    if (!control) return false;
    std::wstring text(static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    const LRESULT length = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::printf("%s\n", zorth::Narrow(text).c_str());
    return true;
}

int Usage() {
    std::fputs("usage: window_probe CAPTION (wait SECONDS | focus | text ID | close | gone SECONDS)\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return Usage();
    const wchar_t* caption = argv[1];
    const std::wstring command = argv[2];
    if ((command == L"wait" || command == L"gone") && argc == 4)
        return WaitFor(caption, argv[3], command == L"wait") ? 0 : 1;

    const HWND window = FindWindowW(nullptr, caption);
    if (!window) {
        std::fputs("no such window\n", stderr);
        return 1;
    }
    if (command == L"focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return 1;
        std::printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
        return 0;
    }
    if (command == L"text" && argc == 4) return PrintText(window, argv[3]) ? 0 : 1;
    if (command == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    return Usage();
}
