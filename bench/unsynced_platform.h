// The POSIX platform without its waits for the disk: output files are closed
// but not synced, and a replace does not sync the folder. Shows what the
// config rewrite costs apart from making its result survive a crash, on the
// same footing as cp and sed, which do not sync either.
#pragma once

#include "platform/posix/posix_platform.h"

namespace zorth::bench {

class UnsyncedPlatform final : public Platform {
public:
    std::string CurrentDirectory() override { return real_.CurrentDirectory(); }
    std::vector<std::string> ListFiles(const std::string& pattern) override { return real_.ListFiles(pattern); }
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override { return real_.OpenForReading(path); }
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override { return real_.Delete(path); }
    bool Copy(const std::string& from, const std::string& to) override { return real_.Copy(from, to); }
    bool Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
    bool Replace(const std::string& from, const std::string& to) override;
    bool StartProgram(const std::string&, const std::string&) override { return false; }
    bool StartScript(const std::string&, const std::string&) override { return false; }
    void End() override {}
    void ShowMessage(const std::string&, MessageIcon, const std::string&) override {}
    bool ShowPage(const std::string&) override { return false; }

private:
    PosixPlatform real_;
};

}  // namespace zorth::bench
