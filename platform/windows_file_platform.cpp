#include "platform/windows_file_platform.h"

#include <algorithm>

#include "platform/command_line.h"
#include "platform/retry.h"
#include "platform/temporary_name.h"

namespace zorth {
namespace {

using win::Attribute;
using win::Disposition;
using win::Error;
using win::Share;

constexpr std::size_t CopyBlock = 256 * 1024;

bool IsDriveAbsolute(std::string_view path) {
    const char drive = path.empty() ? '\0' : static_cast<char>(path[0] | 0x20);
    return path.size() >= 3 && drive >= 'a' && drive <= 'z' && path[1] == ':' && path[2] == '\\';
}

std::string WithSingleBackslashes(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '\\' || out.empty() || out.back() != '\\') out += c;
    return out;
}

// Only a file on a disk: a device (NUL, COM1, a pipe) reads as empty or
// blocks, and a link's target is not the launcher's to write.
bool IsDiskFile(win::File& file, bool linkAllowed) {
    if (file.Type() != win::FileType::Disk) return false;
    const auto attributes = file.Attributes();
    const std::uint32_t refused = Attribute::Directory | (linkAllowed ? 0 : Attribute::ReparsePoint);
    return attributes && (*attributes & refused) == 0;
}

std::unique_ptr<win::File> Checked(std::unique_ptr<win::File> file, bool linkAllowed) {
    if (file && !IsDiskFile(*file, linkAllowed)) return nullptr;
    return file;
}

std::unique_ptr<win::File> OpenDiskFile(win::Files& files, const std::string& path) {
    if (path.empty()) return nullptr;
    // Sharing everything: the game may hold the file open, even for writing,
    // and reading it must never stop the game from writing, renaming or
    // deleting it.
    return Checked(files.Create(path, win::Access::Read, Share::All, Disposition::OpenExisting, false), true);
}

// A new file at exactly `path`, or nothing when the name is taken: a link
// planted there is opened as itself (and so refused), never followed, and
// nothing is removed to make room. Readers are welcome, a second writer not.
std::unique_ptr<win::File> CreateNew(win::Files& files, const std::string& path) {
    if (path.empty()) return nullptr;
    return Checked(files.Create(path, win::Access::Write, Share::Read, Disposition::CreateNew, true), false);
}

std::pair<std::unique_ptr<win::File>, std::string> CreateBeside(win::Files& files, const std::string& target) {
    return CreateAtFreshName(target + ".tmp", [&](const std::string& path) { return CreateNew(files, path); });
}

// Copies what is left of `in` to `out`; false when a read or a write failed.
bool CopyContent(win::File& in, win::File& out) {
    std::string buffer(CopyBlock, '\0');
    for (;;) {
        const auto got = in.Read(buffer.data(), buffer.size());
        if (!got) return false;
        if (*got == 0) return true;
        if (!out.Write(buffer.data(), *got)) return false;
    }
}

class WindowsInputFile final : public InputFile {
public:
    explicit WindowsInputFile(std::unique_ptr<win::File> file) : file_(std::move(file)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override { return file_->Read(buffer, size); }

private:
    std::unique_ptr<win::File> file_;
};

class WindowsOutputFile final : public OutputFile {
public:
    explicit WindowsOutputFile(std::unique_ptr<win::File> file) : file_(std::move(file)) {}

    bool Write(const char* data, std::size_t size) override {
        if (!file_ || failed_) return false;
        // A file with a gap must never be committed as good text.
        if (!file_->Write(data, size)) failed_ = true;
        return !failed_;
    }
    bool Commit() override {
        if (!file_) return false;
        const bool flushed = file_->Flush();
        const bool closed = file_->Close();
        file_.reset();
        return flushed && closed && !failed_;
    }

private:
    std::unique_ptr<win::File> file_;
    bool failed_ = false;
};

}  // namespace

std::string WindowsFilePlatform::LongPath(std::string_view path) {
    constexpr std::string_view verbatim = R"(\\?\)";
    if (path.substr(0, verbatim.size()) == verbatim) return std::string(path);
    if (IsDriveAbsolute(path)) return std::string(verbatim) + WithSingleBackslashes(path);
    // \\server\share\...; not \\.\ (a device) nor a bare \\.
    if (path.size() > 2 && path.substr(0, 2) == R"(\\)" && path[2] != '\\' && path[2] != '.' && path[2] != '?')
        return R"(\\?\UNC\)" + WithSingleBackslashes(path.substr(2));
    return {};
}

// A file held for a moment by another program (a virus scanner, an indexer)
// refuses with a sharing violation, or with access denied. Access denied is
// also the lasting answer for a read-only file or a folder, and in a
// virtualized Program Files for every file of the install: none of those
// pass by waiting.
bool WindowsFilePlatform::MayPass(win::Error error, const std::string& target) {
    if (error == Error::SharingViolation) return true;
    if (error != Error::AccessDenied || files_.RunsVirtualized()) return false;
    const auto attributes = files_.GetAttributes(target);
    return !attributes || (*attributes & (Attribute::ReadOnly | Attribute::Directory)) == 0;
}

template <class Attempt>
bool WindowsFilePlatform::RidingOut(const std::string& target, Attempt attempt) {
    Error error = Error::None;
    const bool done = RetryWhileTransient(
        [&] {
            if (attempt()) return true;
            error = files_.LastError();
            return false;
        },
        [&] { return MayPass(error, target); }, [&](unsigned ms) { files_.Sleep(ms); });
    lastFailure_ = done ? Error::None : error;
    return done;
}

bool WindowsFilePlatform::MoveOver(const std::string& source, const std::string& target) {
    return RidingOut(target, [&] { return files_.Move(source, target, true); });
}

// Writes the source's text over the target's, in the target's own file. Only
// where a virtualized Program Files refuses the rename: opening an install's
// file for writing makes the user's VirtualStore copy of it, which every
// later read (the game's too) sees. The source is complete and on disk before
// the target is opened, and stays until the target holds all of it.
bool WindowsFilePlatform::WriteInPlace(const std::string& source, const std::string& target) {
    const auto attributes = files_.GetAttributes(target);
    if (!attributes || (*attributes & (Attribute::ReadOnly | Attribute::Directory | Attribute::ReparsePoint)) != 0)
        return false;
    const auto in = OpenDiskFile(files_, source);
    if (!in) return false;
    const auto out =
        Checked(files_.Create(target, win::Access::Write, Share::Read, Disposition::TruncateExisting, true), false);
    if (!out) return false;
    const bool written = CopyContent(*in, *out) && out->Flush();
    if (!out->Close() || !written) return false;
    in->Close();
    files_.Delete(source);  // the launcher's own fresh file
    return true;
}

std::optional<std::string> WindowsFilePlatform::StartLine(const std::string& path, bool script,
                                                          const std::string& arguments) {
    const std::string folder = CurrentDirectory();
    if (LongPath(path).empty() || !StartPathsFit(path, folder)) return std::nullopt;
    return script ? ScriptCommandLine(path, arguments, folder) : ProgramCommandLine(path, arguments);
}

std::string WindowsFilePlatform::CurrentDirectory() {
    // A folder whose name is not exact text (a lone surrogate) would be named
    // as another folder by every path built from it: none at all is safer.
    return files_.CurrentDirectory().value_or(std::string());
}

std::vector<std::string> WindowsFilePlatform::ListFiles(const std::string& pattern) {
    std::vector<std::string> names;
    const std::string full = LongPath(pattern);
    if (full.empty()) return names;
    auto found = files_.Find(full);
    if (!found) return names;
    constexpr std::uint32_t leftOut = Attribute::Directory | Attribute::Hidden | Attribute::System;
    for (auto& file : *found)
        if ((file.attributes & leftOut) == 0) names.push_back(std::move(file.name));
    return names;
}

std::unique_ptr<InputFile> WindowsFilePlatform::OpenForReading(const std::string& path) {
    auto file = OpenDiskFile(files_, LongPath(path));
    if (!file) return nullptr;
    return std::make_unique<WindowsInputFile>(std::move(file));
}

std::unique_ptr<OutputFile> WindowsFilePlatform::CreateForWriting(const std::string& path) {
    auto file = CreateNew(files_, LongPath(path));
    if (!file) return nullptr;
    return std::make_unique<WindowsOutputFile>(std::move(file));
}

// Under Wine a delete of a link removes the file it points to, wherever that
// is. So the name is first given a fresh empty file of the launcher's own,
// by a rename (which replaces a link itself, on Windows and Wine alike), and
// that file is what is deleted. A file held open (even sharing delete) can
// refuse that rename; it is then deleted as it is, which on Windows never
// follows a link either.
bool WindowsFilePlatform::Delete(const std::string& path) {
    const std::string target = LongPath(path);
    if (target.empty()) return false;
    const auto attributes = files_.GetAttributes(target);
    if (!attributes || (*attributes & Attribute::Directory) != 0) return false;
    auto [file, own] = CreateBeside(files_, target);
    if (file) {
        file->Close();
        if (!files_.Move(own, target, true)) files_.Delete(own);
    }
    return RidingOut(target, [&] { return files_.Delete(target); });
}

bool WindowsFilePlatform::Copy(const std::string& from, const std::string& to) {
    auto in = OpenDiskFile(files_, LongPath(from));
    const std::string target = LongPath(to);
    if (!in || target.empty()) return false;
    auto [out, copy] = CreateBeside(files_, target);
    if (!out) return false;
    const bool written = CopyContent(*in, *out);
    in.reset();  // the source may be the target itself
    // A cut copy must never pass for the whole file.
    if (!out->Close() || !written || !Replace(copy, target)) {
        files_.Delete(copy);
        return false;
    }
    return true;
}

bool WindowsFilePlatform::Rename(const std::string& from, const std::string& to) {
    const std::string source = LongPath(from), target = LongPath(to);
    if (source.empty() || target.empty()) return false;
    return RidingOut(source, [&] { return files_.Move(source, target, false); });
}

bool WindowsFilePlatform::Replace(const std::string& from, const std::string& to) {
    const std::string source = LongPath(from), target = LongPath(to);
    if (source.empty() || target.empty()) return false;
    if (MoveOver(source, target)) return true;
    // A virtualized Program Files refuses renaming over a file of the install,
    // and would refuse it at every try: the launcher writes the file instead.
    return lastFailure_ == Error::AccessDenied && files_.RunsVirtualized() && WriteInPlace(source, target);
}

bool WindowsFilePlatform::MakeOrdinary(const std::string& path) {
    const std::string target = LongPath(path);
    if (target.empty()) return false;
    const auto attributes = files_.GetAttributes(target);
    if (!attributes) return false;
    // A link Windows shows as one is left as it is: replacing it replaces the
    // link itself.
    if ((*attributes & (Attribute::Directory | Attribute::ReparsePoint)) != 0 || (*attributes & Attribute::Marks) == 0)
        return true;
    // Under Wine a link looks like the file it points to, and setting marks
    // would reach that file: the name gets an ordinary copy of what it holds
    // instead. Where that rename is refused (Windows refuses it onto a
    // read-only file), the file is no link, and its marks can be cleared.
    if (Copy(path, path)) return true;
    const std::uint32_t ordinary = *attributes & ~Attribute::Marks;
    return files_.SetAttributes(target, ordinary == 0 ? Attribute::Normal : ordinary);
}

}  // namespace zorth
