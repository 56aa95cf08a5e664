// The file half of the platform on Windows, written against the Windows file
// calls (win::Files) rather than the system itself: the real calls run it in
// the launcher, and the native tests run it on a model of Windows' rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/windows_files.h"

namespace zorth {

class WindowsFilePlatform : public Platform {
public:
    explicit WindowsFilePlatform(win::Files& files) : files_(files) {}

    std::string CurrentDirectory() override;
    std::vector<std::string> ListFiles(const std::string& pattern) override;
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override;
    bool Copy(const std::string& from, const std::string& to) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Replace(const std::string& from, const std::string& to) override;
    bool MakeOrdinary(const std::string& path) override;

    // The form every file call is given: an absolute path (a drive's or a
    // share's) in its \\?\ form, with runs of backslashes made one and nothing
    // else changed, so a listed name with trailing blanks or dots, or named
    // like a device, stands for exactly the file that was listed. Empty for
    // anything else: the launcher builds no relative path, and one would
    // resolve against some other folder.
    static std::string LongPath(std::string_view path);

protected:
    // The command line for starting `path` (a program, or a script through
    // cmd.exe), kept only when the start can work from here: the path is
    // absolute (a relative one would be looked for in another folder), and
    // CreateProcess fails with a current directory of MAX_PATH or more, nor
    // does it or cmd.exe find a file at such a length. The started process
    // inherits the launcher's current directory. The start checks and the
    // starts share it, so they cannot disagree.
    std::optional<std::string> StartLine(const std::string& path, bool script, const std::string& arguments);

private:
    template <class Attempt>
    bool RidingOut(const std::string& target, Attempt attempt);
    bool MayPass(win::Error error, const std::string& target);
    bool MoveOver(const std::string& source, const std::string& target);
    bool WriteInPlace(const std::string& source, const std::string& target);

    win::Files& files_;
    win::Error lastFailure_ = win::Error::None;  // of the last RidingOut that gave up
};

}  // namespace zorth
