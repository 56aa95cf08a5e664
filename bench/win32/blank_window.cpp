// The yardstick for start-up time: the least a Win32 program does to show a
// window, started and measured the same way as the launcher. Built a second
// time with ZORTH_LAUNCHER_IMPORTS, it also imports the DLLs the launcher
// imports, which tells their loading apart from the launcher's own work.
#include <windows.h>

#ifdef ZORTH_LAUNCHER_IMPORTS
#include <commctrl.h>
#endif

namespace {

#ifdef ZORTH_LAUNCHER_IMPORTS
constexpr const wchar_t* Caption = L"Blank Window With Imports";
volatile bool never = false;  // the calls below only make the imports
#else
constexpr const wchar_t* Caption = L"Blank Window";
#endif

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
#ifdef ZORTH_LAUNCHER_IMPORTS
    if (never) {
        InitCommonControls();
    }
#endif
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"ZorthBlankWindow";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, Caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 330, 430, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
