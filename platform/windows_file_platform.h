// The platform on Windows, written against the Windows file calls
// (win::FileCalls) rather than the system itself: the real calls run it in the
// launcher, and the native tests run it on a model of Windows' rules. Only
// what the file calls cannot reach (creating the process, message boxes,
// the help page) is left to the system's own half.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_calls.h"
#include "platform/platform.h"

namespace zorth {

class WindowsFilePlatform : public Platform {
public:
    explicit WindowsFilePlatform(win::FileCalls& calls) : calls_(calls) {}

    std::string CurrentDirectory() override;
    std::vector<std::string> ListFiles(const std::string& pattern) override;
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool Copy(const std::string& from, const std::string& to) override;
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Replace(const std::string& from, const std::string& to) override;
    bool MakeOrdinary(const std::string& path) override;

    bool CanStartProgram(const std::string& program, const std::string& arguments) final;
    bool CanStartScript(const std::string& script, const std::string& arguments) final;
    bool StartProgram(const std::string& program, const std::string& arguments) final;
    bool StartScript(const std::string& script, const std::string& arguments) final;

protected:
    // Creates the process: `path` itself, or cmd.exe for a script, with
    // `commandLine` (built from `path` and `arguments`) as its whole command
    // line, shown normally with the focus, in the launcher's current
    // directory. False when it could not be created.
    virtual bool Spawn(bool script, const std::string& path, const std::string& arguments,
                       const std::string& commandLine) = 0;

private:
    std::optional<std::string> StartLine(const std::string& path, bool script, const std::string& arguments);
    bool IsFileAt(const std::string& path);

    template <class Attempt>
    win::Error RetryWhileHeld(const std::string& target, Attempt attempt);
    bool MayPassByWaiting(win::Error error, const std::string& target);
    std::optional<std::string> VirtualStoreFolder(const std::string& ownFile);
    std::optional<std::string> WritesRedirectedTo(const std::string& target);
    bool IsOwnName(const std::string& path);
    win::Error PutCopy(const std::string& source, const std::string& target, bool overMarks = false);
    win::Error PutInPlace(const std::string& source, const std::string& target, bool overMarks = false);

    win::FileCalls& calls_;
};

}  // namespace zorth
