// The floor of the launcher's start-up: a plain Win32 program that shows the
// launcher's form as it looks after start-up (bench/win32/same_form.cpp) with
// the launcher's manifest (common controls 6, DPI awareness), and nothing
// else. Started and measured like the launcher by zorth_startup_probe.
#include <windows.h>

#include "bench/win32/same_form.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    if (!zorth::bench::CreateSameForm(instance, L"Same Controls", show, nullptr)) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
