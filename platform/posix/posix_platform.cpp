#include "platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/copy_blocks.h"
#include "platform/temporary_name.h"

extern char** environ;

namespace zorth {
namespace {

std::string Native(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Owns a file descriptor; closes it when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now, for a caller that must know whether closing worked.
    bool Close() { return fd_ < 0 || close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// Owns an open folder; closes it when it goes.
struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

Descriptor OpenRead(const std::string& path) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return fd;
    struct stat info;
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Descriptor();
    return fd;
}

// A new file at exactly `path`, or none when the name is taken: nothing is
// removed to make room, and a link there is never followed.
Descriptor CreateNew(const std::string& path) {
    return Descriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

bool WriteAll(const Descriptor& fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t done = write(fd.Get(), data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Makes a rename in `path`'s folder survive a crash.
bool SyncFolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir && fsync(dir.Get()) == 0;
}

class PosixInputFile final : public InputFile {
public:
    explicit PosixInputFile(Descriptor fd) : fd_(std::move(fd)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t got = read(fd_.Get(), buffer, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return std::nullopt;
        }
    }

private:
    Descriptor fd_;
};

class PosixOutputFile final : public OutputFile {
public:
    explicit PosixOutputFile(Descriptor fd) : fd_(std::move(fd)) {}
    bool Write(const char* data, std::size_t size) override { return fd_ && WriteAll(fd_, data, size); }
    bool Commit() override {
        if (!fd_) return false;
        bool synced = fsync(fd_.Get()) == 0;
        return fd_.Close() && synced;
    }

private:
    Descriptor fd_;
};

// Splits the argument text at blanks, for programs that take an argv.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        auto end = text.find_first_of(" \t", start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

bool Spawn(const std::string& program, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The launcher never waits for the game; a double fork is not worth it
    // here because the launcher ends right after a successful start.
    return true;
}

// execve takes the arguments and the environment together up to ARG_MAX;
// half of it is left for the environment.
bool StartFits(const std::string& path, const std::string& arguments) {
    const long argMax = sysconf(_SC_ARG_MAX);
    const std::size_t room = argMax > 0 ? static_cast<std::size_t>(argMax) / 2 : 65536;
    return path.size() < PATH_MAX && path.size() + arguments.size() < room;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string PosixPlatform::CurrentDirectory() {
    std::string path(256, '\0');
    while (!getcwd(path.data(), path.size())) {
        if (errno != ERANGE) return {};
        path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
}

std::vector<std::string> PosixPlatform::ListFiles(const std::string& pattern) {
    std::vector<std::string> names;
    std::string path = Native(pattern);
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string wildcard = slash == std::string::npos ? path : path.substr(slash + 1);

    Folder dir(opendir(folder.c_str()));
    if (!dir) return names;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (!entry) break;  // the end, or a failed request: keep what we have
        std::string_view name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;  // hidden
        // A name the launcher would read as a path of folders, not a file.
        if (name.find('\\') != std::string_view::npos) continue;
        if (!MatchesWildcard(name, wildcard)) continue;
        struct stat info;
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        names.emplace_back(name);
    }
    return names;
}

std::unique_ptr<InputFile> PosixPlatform::OpenForReading(const std::string& path) {
    Descriptor fd = OpenRead(Native(path));
    if (!fd) return nullptr;
    return std::make_unique<PosixInputFile>(std::move(fd));
}

std::unique_ptr<OutputFile> PosixPlatform::CreateForWriting(const std::string& path) {
    Descriptor fd = CreateNew(Native(path));
    if (!fd) return nullptr;
    return std::make_unique<PosixOutputFile>(std::move(fd));
}

bool PosixPlatform::Delete(const std::string& path) {
    return unlink(Native(path).c_str()) == 0;
}

bool PosixPlatform::Copy(const std::string& from, const std::string& to) {
    const Descriptor in = OpenRead(Native(from));
    if (!in) return false;
    const std::string target = Native(to);
    // Written at a fresh name and renamed into place: a link at the target is
    // replaced itself, never written through.
    auto created = CreateAtFreshName(target + std::string(CopyEnding), CreateNew);
    Descriptor& out = created.first;
    const std::string& copy = created.second;
    if (!out) return false;
    const bool copied = CopyBlocks(
        [&](char* buffer, std::size_t size) -> std::optional<std::size_t> {
            for (;;) {
                const ssize_t got = read(in.Get(), buffer, size);
                if (got >= 0) return static_cast<std::size_t>(got);
                if (errno != EINTR) return std::nullopt;
            }
        },
        [&](const char* data, std::size_t size) { return WriteAll(out, data, size); });
    // On the disk before it is put in place, as every file put in place is.
    if (copied && fsync(out.Get()) == 0 && out.Close() && rename(copy.c_str(), target.c_str()) == 0) return true;
    unlink(copy.c_str());
    return false;
}

bool PosixPlatform::Rename(const std::string& from, const std::string& to) {
    // Refuses an existing target, as the Windows rename does.
    std::string source = Native(from), target = Native(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without that flag: link + unlink refuses a target as well.
    if (link(source.c_str(), target.c_str()) != 0) return false;
    if (unlink(source.c_str()) != 0) {
        unlink(target.c_str());
        return false;
    }
    return true;
}

bool PosixPlatform::Replace(const std::string& from, const std::string& to) {
    std::string target = Native(to);
    if (rename(Native(from).c_str(), target.c_str()) != 0) return false;
    SyncFolderOf(target);  // the rename has happened; a failed sync only weakens durability
    return true;
}

bool PosixPlatform::MakeOrdinary(const std::string& path) {
    // Only write permission stands in the way here (the folder decides about
    // deletes, and there are no hidden or system marks). A link keeps its target's.
    const std::string native = Native(path);
    struct stat info;
    if (lstat(native.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) != 0) return true;
    return chmod(native.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

std::optional<bool> PosixPlatform::SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (stat(Native(a).c_str(), &first) != 0 || stat(Native(b).c_str(), &second) != 0) return std::nullopt;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool PosixPlatform::StartProgram(const std::string& program, const std::string& arguments) {
    std::string path = Native(program);
    auto argv = SplitArguments(arguments);
    argv.insert(argv.begin(), path);
    return Spawn(path, std::move(argv));
}

bool PosixPlatform::StartScript(const std::string& script, const std::string& arguments) {
    std::string path = Native(script);
    // The shell starts whether it can run the script or not, so only this
    // check can report a script that is not a file it can read.
    if (!OpenRead(path)) return false;
    auto argv = SplitArguments(arguments);
    argv.insert(argv.begin(), {std::string("sh"), path});
    return Spawn("/bin/sh", std::move(argv));
}

bool PosixPlatform::CanStartProgram(const std::string& program, const std::string& arguments) {
    return StartFits(Native(program), arguments);
}

bool PosixPlatform::CanStartScript(const std::string& script, const std::string& arguments) {
    return StartFits(Native(script), arguments);
}

void PosixPlatform::End() {
    std::fflush(nullptr);
    _exit(0);
}

void PosixPlatform::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    const char* kind = icon == MessageIcon::Error ? "error" : icon == MessageIcon::Warning ? "warning" : "info";
    std::fprintf(stderr, "[%s] %s: %s\n", kind, title.c_str(), text.c_str());
}

bool PosixPlatform::ShowPage(const std::string& path) {
    return Spawn("/usr/bin/xdg-open", {"xdg-open", Native(path)});
}

}  // namespace zorth
