// The form's controls as Win32 makes them: their window classes, styles and
// fonts, the menu bar, and the creation and placing of every control of the
// table. The launcher's view builds its form with these, and so does the
// bench's same-controls yardstick, which must show the very same controls.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "platform/win32/scoped_win.h"
#include "window/layout.h"

namespace zorth {

inline constexpr DWORD FormWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD FormWindowExStyle = 0;

// The window class that makes a control of this kind.
const wchar_t* ControlClassOf(ControlKind kind);
// The style of the control at `index` of the control table, visible.
DWORD ControlStyleOf(std::size_t index);
// The extended style: a text box is sunken.
DWORD ControlExStyleOf(ControlKind kind);

// The window's font at one DPI, regular and bold.
struct FormFonts {
    ScopedFont regular;
    ScopedFont bold;

    static FormFonts At(UINT dpi);
    HFONT Of(const Control& control) const { return control.bold ? bold.Get() : regular.Get(); }
};

// The menu bar's items, on the bar itself.
ScopedMenu CreateFormMenuBar();

// Creates every control of the table in `window`, each once, at its place
// for `dpi`, with its start text, state and font, visible, its id the
// table's. `controls` receives the handles in table order. False when a
// control could not be made.
bool CreateFormControls(HWND window, HINSTANCE instance, UINT dpi, const FormFonts& fonts,
                        std::array<HWND, ControlCount>& controls);

// Puts a control made by CreateFormControls at its place for `dpi`; a
// drop-down list's heights follow its font, so it is placed after the font
// is set.
void PlaceFormControl(HWND handle, const Control& control, UINT dpi);

}  // namespace zorth
