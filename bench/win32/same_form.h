// The launcher's form without its behaviour, for the bench programs that
// need it: the same-controls yardstick and the click's floor.
#pragma once

#include <windows.h>

namespace zorth::bench {

// Called with the wParam of each WM_COMMAND the form's window gets.
using FormCommand = void (*)(WPARAM wParam);

// Loads the common controls, registers the form's window class, creates the
// window with the launcher's menu bar and controls, shows and paints it and
// puts the focus on the first character. The window's WM_DESTROY ends the
// message loop. False when the window or a control could not be made.
bool CreateSameForm(HINSTANCE instance, const wchar_t* caption, int show, FormCommand command);

}  // namespace zorth::bench
