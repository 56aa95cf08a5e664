// Functions looked up at run time instead of imported: those some Windows
// versions lack, so the program still starts there, and those of DLLs loaded
// only when needed. The type is the headers' own declaration, never typed by
// hand, so a call cannot disagree with the function it reaches.
#pragma once

#include <windows.h>

namespace zorth {

// nullptr when the module is missing or does not have the function.
template <class Function>
Function LateBound(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through void(*)(), the one function type every other converts from cleanly.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace zorth

// `function` of `module`, typed as the headers declare it:
//   static const auto getDpi = ZORTH_LATE_BOUND(GetModuleHandleW(L"user32.dll"), GetDpiForWindow);
#define ZORTH_LATE_BOUND(module, function) ::zorth::LateBound<decltype(&::function)>((module), #function)
