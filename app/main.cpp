// zorthdm_launcher: the launcher window over the Win32 platform.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/late_calls.h"
#include "platform/win32/win32_platform.h"
#include "window/presenter.h"
#include "window/win32/startup_steps.h"
#include "window/win32/win32_view.h"

// Starts the launcher, marking each stage with StartupStepDone. It limits DLL loading to the
// system folder and registers the common control classes. It then builds the platform, view and
// presenter and creates the window, which must come before SetMessageOwner because that call takes
// the window's handle. The presenter loads before the window is shown, then messages are pumped
// until WM_QUIT, whose wParam becomes the exit code. A failed Create or a GetMessageW error
// returns 1, and messages that HandleFocusKey takes skip translation and dispatch.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    zorth::StartupStepDone("process start to wWinMain");
    zorth::late::LoadDllsFromSystemFolderOnly();
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    zorth::StartupStepDone("common controls");

    zorth::Win32Platform platform;
    zorth::Win32View view(instance);
    zorth::LauncherPresenter presenter(view, platform);
    if (!view.Create(presenter)) return 1;
    platform.SetMessageOwner(view.Window());
    presenter.Load();
    zorth::StartupStepDone("presenter load");
    view.Show(showCommand);
    zorth::StartupStepDone("show and first paint");

    MSG message{};
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        if (view.HandleFocusKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
