// The platform on POSIX systems: used by the native tests and benchmarks.
// Paths arrive with backslashes, as the launcher builds them; they become
// slashes here and nowhere else.
#pragma once

#include "platform/platform.h"

namespace zorth {

class PosixPlatform final : public Platform {
public:
    std::string CurrentDirectory() override;
    std::vector<std::string> ListFiles(const std::string& pattern) override;
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool Copy(const std::string& from, const std::string& to) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Replace(const std::string& from, const std::string& to) override;
    bool MakeOrdinary(const std::string& path) override;
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override;
    bool StartProgram(const std::string& program, const std::string& arguments) override;
    bool StartScript(const std::string& script, const std::string& arguments) override;
    bool CanStartProgram(const std::string& program, const std::string& arguments) override;
    bool CanStartScript(const std::string& script, const std::string& arguments) override;
    void End() override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    bool ShowPage(const std::string& path) override;
};

// Matches a file name against a wildcard pattern of '*' and '?', ignoring
// the case of ASCII letters, as Windows does.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace zorth
