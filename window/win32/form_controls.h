// What every control of the form is made as: its window class, style and
// fonts, and the window's own style. The launcher's view builds its form with
// these, and so does the bench's same-controls yardstick, which must show the
// very same controls.
#pragma once

#include <windows.h>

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
// The window's font at `dpi`, regular or bold.
ScopedFont CreateFormFont(UINT dpi, bool bold);

}  // namespace zorth
