/*
 * Fills two tables of functions looked up at run time, each built once by a lambda into a
 * function-local static, so the first caller does the lookups and every later caller shares the
 * result. System() reads kernel32 and user32 through GetModuleHandleW, which loads nothing. Page()
 * loads ole32, oleaut32 and shell32 by full system-folder path through LoadSystemDll and never
 * frees them. ZORTH_LOOK turns each name in a list into a Look call that fills the member of the
 * same name.
 */
#include "platform/win32/late_calls.h"

#include <string>

#include "platform/win32/utf.h"

namespace zorth::late {
namespace {

// nullptr when the module is missing or does not have the function.
template <class Function>
void Look(HMODULE module, const char* name, Function& function) {
    // Through void(*)(), the one function type every other converts from cleanly.
    function = module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                      : nullptr;
}

#define ZORTH_LOOK(function) Look(module, #function, calls.function);

}  // namespace

const SystemCalls& System() {
    static const SystemCalls loaded = [] {
        SystemCalls calls;
        HMODULE module = GetModuleHandleW(L"kernel32.dll");
        ZORTH_KERNEL32_CALLS(ZORTH_LOOK)
        module = GetModuleHandleW(L"user32.dll");
        ZORTH_USER32_CALLS(ZORTH_LOOK)
        return calls;
    }();
    return loaded;
}

const PageCalls& Page() {
    static const PageCalls loaded = [] {
        PageCalls calls;
        HMODULE module = LoadSystemDll(L"ole32.dll");
        ZORTH_OLE32_CALLS(ZORTH_LOOK)
        module = LoadSystemDll(L"oleaut32.dll");
        ZORTH_OLEAUT32_CALLS(ZORTH_LOOK)
        module = LoadSystemDll(L"shell32.dll");
        ZORTH_SHELL32_CALLS(ZORTH_LOOK)
        return calls;
    }();
    return loaded;
}

#undef ZORTH_LOOK

HMODULE LoadSystemDll(const wchar_t* name) {
    const std::wstring system =
        GrowingText([](DWORD size, wchar_t* buffer) { return static_cast<DWORD>(GetSystemDirectoryW(buffer, size)); });
    // An empty system folder gives nullptr instead of loading from a path that would start at a
    // bare backslash.
    return system.empty() ? nullptr : LoadLibraryW((system + L"\\" + name).c_str());
}

bool LoadDllsFromSystemFolderOnly() {
    const auto set = System().SetDefaultDllDirectories;
    // The pointer is nullptr where the system lacks the call, and then this gives false without
    // calling it.
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace zorth::late
