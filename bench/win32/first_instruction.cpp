// Stands in for the game client in the click-to-game benchmark: its entry
// point is its first instruction (no C runtime start-up before it), which
// reads the clock, leaves the reading where zorth_click_to_game looks for it
// and signals it, then ends. Built without the C runtime, against kernel32
// only, so the start of the process costs what a game's own would before its
// first instruction, and nothing more.
#include <windows.h>

#include "bench/win32/click_to_game_clock.h"

extern "C" void __stdcall FirstInstruction() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    UINT code = 1;
    if (const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, zorth::bench::ClockMappingName)) {
        if (auto* slot =
                static_cast<volatile LONGLONG*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONGLONG)))) {
            *slot = now.QuadPart;
            UnmapViewOfFile(const_cast<LONGLONG*>(slot));
            if (const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, zorth::bench::ClockEventName)) {
                if (SetEvent(event)) code = 0;
                CloseHandle(event);
            }
        }
        CloseHandle(mapping);
    }
    ExitProcess(code);
}
