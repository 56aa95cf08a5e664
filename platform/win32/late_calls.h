// Every function the launcher looks up at run time instead of importing it,
// one list per DLL: the newer calls some supported Windows versions lack
// (an import of one would keep the .exe from starting there at all; each call
// site has a fallback), and the help page's calls, whose DLLs are loaded only
// when the page is first shown. Each is nullptr where the system lacks it.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

// kernel32: Windows 8, and Windows 7 with KB2533623.
#define ZORTH_KERNEL32_CALLS(X) X(SetDefaultDllDirectories)
// user32: Windows 10 1607.
#define ZORTH_USER32_CALLS(X) X(GetDpiForWindow) X(AdjustWindowRectExForDpi)
// The help page's: most starts never show it, and importing these would load
// ole32, oleaut32 and shell32 (and what they pull in) before the window could
// appear.
#define ZORTH_OLE32_CALLS(X) X(CoInitializeEx) X(CoUninitialize) X(CLSIDFromProgID) X(CoCreateInstance)
#define ZORTH_OLEAUT32_CALLS(X) X(VariantInit) X(VariantClear) X(VariantChangeType) X(SysAllocStringLen)
#define ZORTH_SHELL32_CALLS(X) X(ShellExecuteW)

namespace zorth::late {

// Typed as the headers declare each function, so a call cannot disagree with
// the function it reaches.
#define ZORTH_LATE_CALL(function) decltype(&::function) function = nullptr;
struct SystemCalls {
    ZORTH_KERNEL32_CALLS(ZORTH_LATE_CALL)
    ZORTH_USER32_CALLS(ZORTH_LATE_CALL)
};
struct PageCalls {
    ZORTH_OLE32_CALLS(ZORTH_LATE_CALL)
    ZORTH_OLEAUT32_CALLS(ZORTH_LATE_CALL)
    ZORTH_SHELL32_CALLS(ZORTH_LATE_CALL)
};
#undef ZORTH_LATE_CALL

// In DLLs every start has loaded; looked up the first time they are asked for.
const SystemCalls& System();
// The first call loads the help page's DLLs from the system folder. They stay
// for the rest of the process: the browser object's RPC and an asynchronous
// shell activation may still run code in them after the call.
const PageCalls& Page();

// A DLL of the system folder, loaded by its full path: never a file of the
// same name in the game folder. nullptr when the system has none.
HMODULE LoadSystemDll(const wchar_t* name);

// From now on every DLL loaded by name, the system's own loads included,
// comes from the system folder only, never from the game folder, where a
// planted one would run as the launcher. Call first thing. False where the
// system cannot (Windows 7 without KB2533623).
bool LoadDllsFromSystemFolderOnly();

}  // namespace zorth::late
