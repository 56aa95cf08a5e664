/* A DLL the Win32 tests find beside the test program, where one planted in
   the game folder would lie beside the launcher. Its entry point is all it
   has: no C runtime, nothing to import. */
#include <windows.h>

BOOL WINAPI PlantedEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
