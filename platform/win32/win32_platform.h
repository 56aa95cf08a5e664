// The platform on Windows: W functions only, every text converted at the call.
#pragma once

#include <windows.h>

#include "platform/win32/win32_file_calls.h"
#include "platform/windows_file_platform.h"

namespace zorth {

namespace detail {
// Constructed before the file half of the platform, which keeps a reference.
struct Win32FileCallsMember {
    Win32FileCalls calls;
};
}  // namespace detail

class Win32Platform final : private detail::Win32FileCallsMember, public WindowsFilePlatform {
public:
    Win32Platform() : WindowsFilePlatform(calls) {}

    // Message boxes are modal to this window once it is set; until then they
    // are modal to every window of the calling thread.
    void SetMessageOwner(HWND owner) { messageOwner_ = owner; }

    [[noreturn]] void End() override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    bool ShowPage(const std::string& path) override;

private:
    bool Spawn(bool script, const std::string& path, const std::string& arguments,
               const std::string& commandLine) override;

    HWND messageOwner_ = nullptr;
};

}  // namespace zorth
