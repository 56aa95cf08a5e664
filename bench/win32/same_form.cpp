// The launcher's form as it looks after start-up -- the same window, menu
// bar, 20 controls with the same classes, styles, texts and fonts at the same
// places, the same ones hidden -- and nothing else: no pictures, no tooltip,
// no presenter, no file access. Each control is created once, at its final
// place, with its font. Shared by the same-controls yardstick and the click's
// floor with the same form.
#include "bench/win32/same_form.h"

#include <commctrl.h>

#include <string>

#include "core/install_layout.h"
#include "platform/win32/utf.h"
#include "window/layout.h"
#include "window/win32/form_controls.h"

namespace zorth::bench {

namespace {

constexpr int DroppedRows = 8;

// What the launcher's start-up leaves hidden: the portraits of the other
// characters, and the server's settings while the server box is unchecked.
bool HiddenAtStart(ControlId id) {
    return id == ControlId::imgSelka || id == ControlId::imgGorrim || id == ControlId::chkPublic ||
           id == ControlId::lblPort || id == ControlId::txtPort;
}

// The launcher's own style for each control, less the visibility of those its
// start-up hides.
DWORD Style(std::size_t index) {
    const DWORD style = zorth::ControlStyleOf(index);
    return HiddenAtStart(zorth::Controls[index].id) ? style & ~WS_VISIBLE : style;
}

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
    const HMENU menu = CreateMenu();
    for (const auto& item : zorth::MenuBar)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), zorth::Widen(item.text).c_str());

    // The screen's DPI is the window's (one monitor), so the size and every
    // place are known before anything is created.
    const int dpi = GetDeviceCaps(zorth::ScopedWindowDc(nullptr).Get(), LOGPIXELSX);
    RECT outer{0, 0, zorth::TwipsToPixels(zorth::LauncherWindow.clientWidth, dpi),
               zorth::TwipsToPixels(zorth::LauncherWindow.clientHeight, dpi)};
    AdjustWindowRectEx(&outer, zorth::FormWindowStyle, TRUE, zorth::FormWindowExStyle);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window = CreateWindowExW(zorth::FormWindowExStyle, windowClass.lpszClassName, caption,
                                        zorth::FormWindowStyle, work.left + (work.right - work.left - width) / 2,
                                        work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, menu,
                                        instance, nullptr);
    if (!window) return false;

    // The fonts stay for the life of the process, as the controls use them.
    const HFONT regular = zorth::CreateFormFont(static_cast<UINT>(dpi), false).Release();
    const HFONT bold = zorth::CreateFormFont(static_cast<UINT>(dpi), true).Release();
    // The launcher's z-order: the controls in table order, the frames beneath them.
    for (const bool frames : {false, true}) {
        for (std::size_t index = 0; index < zorth::Controls.size(); ++index) {
            const auto& control = zorth::Controls[index];
            if ((control.kind == ControlKind::Frame) != frames) continue;
            const auto place = zorth::ToPixels(zorth::ClientRectTwips(control.id), dpi);
            const bool list = control.kind == ControlKind::DropDownList;
            // The dropped list's rows are as high as the field (the same font).
            const int windowHeight = list ? place.height + DroppedRows * (place.height - 6) + 2 : place.height;
            const std::wstring text = control.id == ControlId::lblSkills
                                          ? zorth::Widen(zorth::CharacterRoster::Rows[0].skills)
                                          : zorth::Widen(control.text);
            const HWND handle =
                CreateWindowExW(zorth::ControlExStyleOf(control.kind), zorth::ControlClassOf(control.kind),
                                text.c_str(), Style(index), place.left, place.top, place.width, windowHeight, window,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)), instance, nullptr);
            if (!handle) return false;
            SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.bold ? bold : regular), FALSE);
            if (control.kind == ControlKind::TextBox) SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
            if (control.startsOn) SendMessageW(handle, BM_SETCHECK, BST_CHECKED, 0);
            if (list) {
                // The closed list to the table's height, in one step.
                RECT shown{};
                GetWindowRect(handle, &shown);
                const auto field = SendMessageW(handle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
                const int difference = place.height - static_cast<int>(shown.bottom - shown.top);
                if (difference != 0 && field + difference > 0)
                    SendMessageW(handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + difference);
            }
        }
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(GetDlgItem(window, static_cast<int>(ControlId::optArlen)));
    return true;
}

}  // namespace zorth::bench
