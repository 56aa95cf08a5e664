// The launcher's form as it looks after start-up -- the same window, menu
// bar and controls (made by the launcher's own CreateFormControls), the same
// ones hidden, the first character's skills -- and nothing else: no
// pictures, no tooltip, no presenter, no file access. Shared by the
// same-controls yardstick and the click's floor with the same form.
#include "bench/win32/same_form.h"

#include <commctrl.h>

#include <array>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "platform/win32/utf.h"
#include "window/layout.h"
#include "window/win32/form_controls.h"

namespace zorth::bench {

namespace {

// What the launcher's start-up hides: the portraits of the other
// characters, and the server's settings while the server box is unchecked.
constexpr ControlId HiddenAtStart[] = {ControlId::imgSelka, ControlId::imgGorrim, ControlId::chkPublic,
                                       ControlId::lblPort, ControlId::txtPort};

FormCommand onCommand = nullptr;

// The launcher draws its portraits; here an owner-drawn control is only
// filled with the window's background.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_COMMAND:
            if (onCommand) onCommand(wParam);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

bool CreateSameForm(HINSTANCE instance, const wchar_t* caption, int show, FormCommand command) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    onCommand = command;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"ZorthSameControls";
    if (!RegisterClassW(&windowClass)) return false;
    ScopedMenu menu = CreateFormMenuBar();

    // The screen's DPI is the window's (one monitor), so the size and every
    // place are known before anything is created.
    const int dpi = GetDeviceCaps(ScopedWindowDc(nullptr).Get(), LOGPIXELSX);
    RECT outer{0, 0, TwipsToPixels(LauncherWindow.clientWidth, dpi), TwipsToPixels(LauncherWindow.clientHeight, dpi)};
    AdjustWindowRectEx(&outer, FormWindowStyle, TRUE, FormWindowExStyle);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window = CreateWindowExW(FormWindowExStyle, windowClass.lpszClassName, caption, FormWindowStyle,
                                        work.left + (work.right - work.left - width) / 2,
                                        work.top + (work.bottom - work.top - height) / 2, width, height, nullptr,
                                        menu.Get(), instance, nullptr);
    if (!window) return false;
    menu.Release();  // the window's now

    // The fonts stay for the life of the process, as the controls use them.
    static const FormFonts fonts = FormFonts::At(static_cast<UINT>(dpi));
    std::array<HWND, ControlCount> controls{};
    if (!CreateFormControls(window, instance, static_cast<UINT>(dpi), fonts, controls)) return false;
    // What the launcher's start-up then does to the form.
    SetWindowTextW(controls[IndexOf(ControlId::lblSkills)], Widen(CharacterRoster::Rows[0].skills).c_str());
    for (const ControlId id : HiddenAtStart) ShowWindow(controls[IndexOf(id)], SW_HIDE);

    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(controls[IndexOf(ControlId::optArlen)]);
    return true;
}

}  // namespace zorth::bench
