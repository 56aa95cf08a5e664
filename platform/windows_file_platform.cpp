#include "platform/windows_file_platform.h"

#include <algorithm>

#include "platform/command_line.h"
#include "platform/copy_blocks.h"
#include "platform/retry.h"
#include "platform/temporary_name.h"

namespace zorth {
namespace {

using win::Attribute;
using win::Disposition;
using win::Error;
using win::Share;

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
bool IsDiskFile(win::FileHandle& file, bool linkAllowed) {
    if (file.Type() != win::FileType::Disk) return false;
    const auto attributes = file.Attributes();
    const std::uint32_t refused = Attribute::Directory | (linkAllowed ? 0 : Attribute::ReparsePoint);
    return attributes && (*attributes & refused) == 0;
}

std::unique_ptr<win::FileHandle> OnlyIfDiskFile(std::unique_ptr<win::FileHandle> file, bool linkAllowed) {
    if (file && !IsDiskFile(*file, linkAllowed)) return nullptr;
    return file;
}

// The identity of the file at `path`, asking no access: a file held by a
// program that shares nothing is told all the same.
std::optional<win::FileIdentity> IdentityOf(win::FileCalls& files, const std::string& path) {
    const auto file = files.Create(path, win::Access::Attributes, Share::All, Disposition::OpenExisting, false);
    if (!file) return std::nullopt;
    return file->Identity();
}

std::unique_ptr<win::FileHandle> OpenDiskFile(win::FileCalls& files, const std::string& path) {
    if (path.empty()) return nullptr;
    // Sharing everything: the game may hold the file open, even for writing,
    // and reading it must never stop the game from writing, renaming or
    // deleting it.
    return OnlyIfDiskFile(files.Create(path, win::Access::Read, Share::All, Disposition::OpenExisting, false), true);
}

// A new file at exactly `path`, or nothing when the name is taken: a link
// planted there is opened as itself (and so refused), never followed, and
// nothing is removed to make room. Readers are welcome, a second writer not.
std::unique_ptr<win::FileHandle> CreateNew(win::FileCalls& files, const std::string& path,
                                           win::Access access = win::Access::Write) {
    if (path.empty()) return nullptr;
    return OnlyIfDiskFile(files.Create(path, access, Share::Read, Disposition::CreateNew, true), false);
}

// A fresh file of the launcher's own beside `target`, and its path.
std::pair<std::unique_ptr<win::FileHandle>, std::string> CreateBeside(win::FileCalls& files, const std::string& target,
                                                                      win::Access access = win::Access::Write) {
    return CreateAtFreshName(target + std::string(CopyEnding),
                             [&](const std::string& path) { return CreateNew(files, path, access); });
}

// Copies what is left of `in` to `out`; false when a read or a write failed.
bool CopyContent(win::FileHandle& in, win::FileHandle& out) {
    return CopyBlocks([&](char* buffer, std::size_t size) { return in.Read(buffer, size); },
                      [&](const char* data, std::size_t size) { return out.Write(data, size); });
}

// The form every file call is given: an absolute path (a drive's or a
// share's) in its \\?\ form, with runs of backslashes made one and nothing
// else changed, so a listed name with trailing blanks or dots, or named
// like a device, stands for exactly the file that was listed. Empty for
// anything else: the launcher builds no relative path, and one would
// resolve against some other folder.
std::string LongPath(std::string_view path) {
    constexpr std::string_view verbatim = R"(\\?\)";
    if (path.substr(0, verbatim.size()) == verbatim) return std::string(path);
    if (IsDriveAbsolute(path)) return std::string(verbatim) + WithSingleBackslashes(path);
    // \\server\share\...; not \\.\ (a device) nor a bare \\.
    if (path.size() > 2 && path.substr(0, 2) == R"(\\)" && path[2] != '\\' && path[2] != '.' && path[2] != '?')
        return R"(\\?\UNC\)" + WithSingleBackslashes(path.substr(2));
    return {};
}

std::string_view LeafOf(std::string_view path) {
    return path.substr(path.find_last_of('\\') + 1);
}

std::string_view FolderOf(std::string_view path) {
    const auto at = path.find_last_of('\\');
    return at == std::string_view::npos ? std::string_view() : path.substr(0, at);
}

std::string Beside(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

// UAC file virtualization keeps a protected file's copy in the user's
// VirtualStore folder, under the path the file has past its drive:
// ...\VirtualStore\Program Files (x86)\Velt\data\dm.cfg for
// C:\Program Files (x86)\Velt\data\dm.cfg. `path` is in \\?\ form.
bool IsVirtualStoreCopy(std::string_view final, std::string_view path) {
    constexpr std::string_view verbatim = R"(\\?\)";
    if (path.size() <= verbatim.size() + 3 || path.substr(0, verbatim.size()) != verbatim ||
        path.substr(verbatim.size() + 1, 2) != ":\\")
        return false;
    const std::string tail = "\\VirtualStore\\" + std::string(path.substr(verbatim.size() + 3));
    return final.size() > tail.size() && SameFileName(final.substr(final.size() - tail.size()), tail);
}

// The pattern's own wildcards (`*`, `?`) over a long name, ignoring the case
// of ASCII letters: FindFirstFile matches a pattern against a file's 8.3
// short name too, so `*.cfg` also finds dm.cfgold (DM~1.CFG).
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameFileName(name.substr(n, 1), pattern.substr(p, 1)))) {
            ++n;
            ++p;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

class WindowsInputFile final : public InputFile {
public:
    explicit WindowsInputFile(std::unique_ptr<win::FileHandle> file) : file_(std::move(file)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override { return file_->Read(buffer, size); }

private:
    std::unique_ptr<win::FileHandle> file_;
};

class WindowsOutputFile final : public OutputFile {
public:
    explicit WindowsOutputFile(std::unique_ptr<win::FileHandle> file) : file_(std::move(file)) {}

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
    std::unique_ptr<win::FileHandle> file_;
    bool failed_ = false;
};

}  // namespace

// A file held for a moment by another program (a virus scanner, an indexer)
// refuses with a sharing violation, or with access denied: a rename over a
// file that is open, a name whose file waits for its last handle to go
// before it is deleted. Access denied is also the lasting answer for a
// read-only file or a folder, which no wait mends.
bool WindowsFilePlatform::MayPassByWaiting(win::Error error, const std::string& target) {
    if (error == Error::SharingViolation) return true;
    if (error != Error::AccessDenied) return false;
    const auto attributes = calls_.GetAttributes(target);
    return !attributes || (*attributes & (Attribute::ReadOnly | Attribute::Directory)) == 0;
}

// Tries `attempt` until it succeeds or fails in a way no wait mends; gives
// the error it ended on (None when it succeeded).
template <class Attempt>
win::Error WindowsFilePlatform::RetryWhileHeld(const std::string& target, Attempt attempt) {
    Error error = Error::None;
    const bool done = RetryWhileTransient(
        [&] {
            if (attempt()) return true;
            error = calls_.LastError();
            return false;
        },
        [&] { return MayPassByWaiting(error, target); }, [&](unsigned ms) { calls_.Sleep(ms); });
    if (done) return Error::None;
    return error == Error::None ? Error::Other : error;
}

// The folder where the launcher's own fresh file `ownFile` really is when
// UAC file virtualization sent it to the user's VirtualStore: writes there
// are redirected. Nothing for an ordinary folder, whatever the process.
std::optional<std::string> WindowsFilePlatform::VirtualStoreFolder(const std::string& ownFile) {
    const auto final = calls_.FinalPath(ownFile);
    if (!final || !IsVirtualStoreCopy(*final, ownFile)) return std::nullopt;
    return std::string(FolderOf(*final));
}

// The same, told by a fresh file made beside `target` for the purpose.
std::optional<std::string> WindowsFilePlatform::WritesRedirectedTo(const std::string& target) {
    auto [own, path] = CreateBeside(calls_, target, win::Access::WriteDelete);
    if (!own) return std::nullopt;
    auto folder = VirtualStoreFolder(path);
    own->DeleteOnClose();
    return folder;
}

// Whether the file `path` opens is at that very name: not reached through a
// link (under Wine a Unix link looks like a plain file to every other call,
// and only the file's final path shows where it is). The folder's own final
// path is the measure, so a folder reached through a link itself still
// counts; a VirtualStore copy of the name counts too.
bool WindowsFilePlatform::IsOwnName(const std::string& path) {
    const auto file = calls_.FinalPath(path);
    const auto folder = calls_.FinalPath(std::string(FolderOf(path)));
    if (!file || !folder) return false;
    return SameFileName(*file, Beside(*folder, LeafOf(path))) || IsVirtualStoreCopy(*file, path);
}

// Puts the launcher's own complete file `source` in place of `target`, beside
// it, in one rename. Where writes are redirected to the user's VirtualStore,
// the rename is made there: every program of the user reads that copy
// first, and a rename onto a file only in the install is refused for good.
// A folder refuses it there as it refuses the rename, and so does a
// read-only file, unless `overMarks` (the launcher's own output made
// ordinary: the install's file keeps its marks, the user's copy has none).
win::Error WindowsFilePlatform::PutInPlace(const std::string& source, const std::string& target, bool overMarks) {
    if (const auto store = VirtualStoreFolder(source)) {
        const auto attributes = calls_.GetAttributes(target);
        const std::uint32_t refusing = Attribute::Directory | (overMarks ? 0 : Attribute::ReadOnly);
        if (attributes && (*attributes & refusing) != 0) return Error::AccessDenied;
        const std::string from = Beside(*store, LeafOf(source)), to = Beside(*store, LeafOf(target));
        return RetryWhileHeld(to, [&] { return calls_.Move(from, to, true); });
    }
    return RetryWhileHeld(target, [&] { return calls_.Move(source, target, true); });
}

// Copies `source` to a fresh file beside `target`, on the disk before it is
// put in place; a cut copy never passes for the whole file.
win::Error WindowsFilePlatform::PutCopy(const std::string& source, const std::string& target, bool overMarks) {
    auto in = OpenDiskFile(calls_, source);
    if (!in || target.empty()) return Error::Other;
    auto [out, copy] = CreateBeside(calls_, target);
    if (!out) return Error::Other;
    const bool written = CopyContent(*in, *out) && out->Flush();
    in.reset();  // the source may be the target itself, and no open file is replaced
    const Error error = out->Close() && written ? PutInPlace(copy, target, overMarks) : Error::Other;
    if (error != Error::None) calls_.Delete(copy);  // the launcher's own fresh file
    return error;
}

bool WindowsFilePlatform::IsFileAt(const std::string& path) {
    const auto attributes = calls_.GetAttributes(LongPath(path));
    return attributes && (*attributes & Attribute::Directory) == 0;
}

// The command line for starting `path` (a program, or a script through
// cmd.exe), kept only when the start can work from here: the path is
// absolute (a relative one would be looked for in another folder), and
// CreateProcess fails with a current directory of MAX_PATH or more, nor
// does it or cmd.exe find a file at such a length. The started process
// inherits the launcher's current directory. The start checks and the
// starts share it, so they cannot disagree.
std::optional<std::string> WindowsFilePlatform::StartLine(const std::string& path, bool script,
                                                          const std::string& arguments) {
    const std::string folder = CurrentDirectory();
    if (LongPath(path).empty() || !StartPathsFit(path, folder)) return std::nullopt;
    if (!script) return ProgramCommandLine(path, arguments);
    // From a network share cmd.exe runs the script only after mapping a drive
    // letter to it: with every letter taken it would run nothing.
    constexpr std::uint32_t lettersCtoZ = 0x03FFFFFC;
    if (IsNetworkFolder(folder) && (calls_.DrivesInUse() & lettersCtoZ) == lettersCtoZ) return std::nullopt;
    return ScriptCommandLine(path, arguments, folder);
}

bool WindowsFilePlatform::CanStartProgram(const std::string& program, const std::string& arguments) {
    return StartLine(program, false, arguments).has_value();
}

bool WindowsFilePlatform::CanStartScript(const std::string& script, const std::string& arguments) {
    return StartLine(script, true, arguments).has_value();
}

bool WindowsFilePlatform::StartProgram(const std::string& program, const std::string& arguments) {
    const auto line = StartLine(program, false, arguments);
    return line && Spawn(false, program, arguments, *line);
}

bool WindowsFilePlatform::StartScript(const std::string& script, const std::string& arguments) {
    const auto line = StartLine(script, true, arguments);
    // cmd.exe starts fine whether it can run the script or not, so only this
    // check can report a script it would not find.
    return line && IsFileAt(script) && Spawn(true, script, arguments, *line);
}

std::string WindowsFilePlatform::CurrentDirectory() {
    // A folder whose name is not exact text (a lone surrogate) would be named
    // as another folder by every path built from it: none at all is safer.
    return calls_.CurrentDirectory().value_or(std::string());
}

std::vector<std::string> WindowsFilePlatform::ListFiles(const std::string& pattern) {
    std::vector<std::string> names;
    const std::string full = LongPath(pattern);
    if (full.empty()) return names;
    auto found = calls_.Find(full);
    if (!found) return names;
    constexpr std::uint32_t leftOut = Attribute::Directory | Attribute::Hidden | Attribute::System;
    const std::string_view wanted = LeafOf(full);
    for (auto& file : *found)
        if ((file.attributes & leftOut) == 0 && MatchesPattern(file.name, wanted))
            names.push_back(std::move(file.name));
    return names;
}

std::unique_ptr<InputFile> WindowsFilePlatform::OpenForReading(const std::string& path) {
    auto file = OpenDiskFile(calls_, LongPath(path));
    if (!file) return nullptr;
    return std::make_unique<WindowsInputFile>(std::move(file));
}

std::unique_ptr<OutputFile> WindowsFilePlatform::CreateForWriting(const std::string& path) {
    auto file = CreateNew(calls_, LongPath(path));
    if (!file) return nullptr;
    return std::make_unique<WindowsOutputFile>(std::move(file));
}

// What is deleted is always a file of the launcher's own: a fresh empty file
// is renamed over the name through its handle (a rename replaces a link
// itself, on Windows and under Wine alike, where a delete of a Unix link
// would remove the file it points to) and deleted through that handle, so
// whatever comes to the name meanwhile is never what goes. Where no such
// file can be made or put there, the name is left as it is.
bool WindowsFilePlatform::Delete(const std::string& path) {
    const std::string target = LongPath(path);
    if (target.empty()) return false;
    const auto attributes = calls_.GetAttributes(target);
    if (!attributes || (*attributes & Attribute::Directory) != 0) return false;
    auto created = CreateBeside(calls_, target, win::Access::WriteDelete);
    const std::unique_ptr<win::FileHandle>& own = created.first;
    const std::string& ownPath = created.second;
    if (!own) return false;
    // Where writes are redirected, only the VirtualStore's copy is the user's
    // to delete.
    const auto store = VirtualStoreFolder(ownPath);
    const std::string at = store ? Beside(*store, LeafOf(target)) : target;
    const bool replaced = RetryWhileHeld(at, [&] { return own->RenameTo(at, true); }) == Error::None;
    const bool marked = own->DeleteOnClose();
    if (!own->Close() || !marked || !replaced) return false;
    // With the user's copy gone (or none there), the install's own file of
    // that name shows: the name is not gone.
    return !store || !calls_.GetAttributes(target);
}

bool WindowsFilePlatform::Copy(const std::string& from, const std::string& to) {
    return PutCopy(LongPath(from), LongPath(to)) == Error::None;
}

std::optional<bool> WindowsFilePlatform::SameFile(const std::string& a, const std::string& b) {
    const auto first = IdentityOf(calls_, LongPath(a)), second = IdentityOf(calls_, LongPath(b));
    if (!first || !second) return std::nullopt;
    return first->SameFile(*second);
}

bool WindowsFilePlatform::Rename(const std::string& from, const std::string& to) {
    const std::string source = LongPath(from), target = LongPath(to);
    if (source.empty() || target.empty()) return false;
    // Under Wine a rename of a Unix link moves the file it points to out of
    // the player's folder: a name that is not its own file stays as it is.
    if (!IsOwnName(source)) return false;
    // A virtualized program renames only the VirtualStore's copies: a file
    // only in the install refuses for good, and is not waited for.
    if (const auto store = WritesRedirectedTo(source); store && !calls_.GetAttributes(Beside(*store, LeafOf(source))))
        return false;
    return RetryWhileHeld(source, [&] { return calls_.Move(source, target, false); }) == Error::None;
}

bool WindowsFilePlatform::Replace(const std::string& from, const std::string& to) {
    const std::string source = LongPath(from), target = LongPath(to);
    if (source.empty() || target.empty()) return false;
    return PutInPlace(source, target) == Error::None;
}

bool WindowsFilePlatform::MakeOrdinary(const std::string& path) {
    const std::string target = LongPath(path);
    if (target.empty()) return false;
    const auto attributes = calls_.GetAttributes(target);
    if (!attributes) return false;
    // Marks a link shows are its own, and replacing it replaces the link
    // itself. A file behind a reparse point that is no link (a compressed
    // install, a cloud file) is a file like any other.
    if ((*attributes & Attribute::Directory) != 0 || (*attributes & Attribute::Marks) == 0) return true;
    // The name gets an ordinary copy of what it holds: under Wine a link looks
    // like the file it points to, and marks set there would reach that file.
    const Error error = PutCopy(target, target, true);
    if (error == Error::None) return true;
    // Windows refuses the rename onto a read-only file. There the marks are
    // cleared on the file itself, but only where it is its own name (no link)
    // and its only one: hard links share their marks.
    if (error != Error::AccessDenied || (*attributes & Attribute::ReadOnly) == 0 || !IsOwnName(target)) return false;
    const auto identity = IdentityOf(calls_, target);
    if (!identity || identity->links != 1) return false;
    const std::uint32_t ordinary = *attributes & ~Attribute::Marks;
    return calls_.SetAttributes(target, ordinary == 0 ? Attribute::Normal : ordinary);
}

}  // namespace zorth
