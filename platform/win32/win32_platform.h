// The platform on Windows: W functions only, every text converted at the call.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace zorth {

class Win32Platform final : public Platform {
public:
    // Message boxes are modal to this window once it is set; until then they
    // are modal to every window of the calling thread.
    void SetMessageOwner(HWND owner) { messageOwner_ = owner; }

    std::string CurrentDirectory() override;
    std::vector<std::string> ListFiles(const std::string& pattern) override;
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool Copy(const std::string& from, const std::string& to) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Replace(const std::string& from, const std::string& to) override;
    bool MakeOrdinary(const std::string& path) override;
    bool StartProgram(const std::string& program, const std::string& arguments) override;
    bool StartScript(const std::string& script, const std::string& arguments) override;
    bool CanStartProgram(const std::string& program, const std::string& arguments) override;
    bool CanStartScript(const std::string& script, const std::string& arguments) override;
    [[noreturn]] void End() override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    bool ShowPage(const std::string& path) override;

private:
    HWND messageOwner_ = nullptr;
};

}  // namespace zorth
