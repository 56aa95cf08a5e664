// What the stand-ins share: appending what they received to a record file,
// and reading the show state they were started with.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/scoped_win.h"

namespace zorth::standin {

// `name` in the folder of the running program, so a record is found whatever
// the working folder.
inline std::wstring NextToProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return name;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Appends `text` (UTF-8) to the file; false when it was not written whole.
inline bool Append(const std::wstring& file, const std::string& text) {
    const ScopedHandle handle(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return false;
    DWORD written = 0;
    return WriteFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// The show command the starter asked for, or "default" when it set none.
inline std::string StartShowState() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return "default";
    return std::to_string(startup.wShowWindow);
}

}  // namespace zorth::standin
