/*
 * Implements the planting interface on a real POSIX disk, inside a base folder that it creates and
 * owns. Keys are install-relative paths that use backslashes; Native turns a key into a path under
 * the base folder by changing each backslash to a slash. WriteFile, MakeFolder and MakeLink create
 * their parent folders first. Take walks the tree back into a Snapshot keyed the same way, Clear
 * empties the base between trees, and the destructor deletes the base.
 */
#include "tests/hostile/disk_planter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zorth::hostile {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    // The message includes strerror(errno), so this has to be called straight after the failing
    // system call, before anything else can change errno.
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

bool HasRoom(const char* folder) {
    struct statvfs info;
    // The folder needs write access and more than 256 MiB free for unprivileged use. With
    // 4096-byte blocks that means more than 65536 available blocks.
    return access(folder, W_OK) == 0 && statvfs(folder, &info) == 0 &&
           static_cast<unsigned long long>(info.f_bavail) * info.f_frsize > (256ull << 20);
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    // O_NOFOLLOW refuses a final symlink, and a file that cannot be opened reads as empty.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Stops at end of file or on a read error, keeping whatever was read up to that point.
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace

DiskPlanter::DiskPlanter(std::string parent) {
    // An empty parent picks /dev/shm when it has room, and otherwise the system temporary folder.
    if (parent.empty()) parent = HasRoom("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = parent + "/zorth-hostile-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why the writable data() buffer is passed, and
    // creates a new folder with a unique name.
    if (!mkdtemp(pattern.data())) Fail("cannot make", pattern);
    base_ = pattern;
}

DiskPlanter::~DiskPlanter() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(base_, ignored);
}

// Only the folder key is converted. For example, "\\data\\skins" becomes base_ + "/data/skins",
// and an empty key gives base_ itself.
std::string DiskPlanter::Native(const std::string& folder) const {
    std::string path = base_;
    for (char c : folder) path += c == '\\' ? '/' : c;
    return path;
}

void DiskPlanter::MakeParents(const std::string& folder) {
    std::error_code error;
    // Existing folders are not an error, so planting several entries in one folder is fine.
    fs::create_directories(Native(folder), error);
    if (error) throw std::runtime_error("cannot make " + Native(folder) + ": " + error.message());
}

void DiskPlanter::Clear() {
    // Folders are planted writable, so everything below can go.
    for (const auto& entry : fs::directory_iterator(base_)) fs::remove_all(entry.path());
}

void DiskPlanter::WriteFile(const std::string& folder, const std::string& name, std::string_view bytes,
                            unsigned marks) {
    MakeParents(folder);
    // The name is appended unchanged, so a name such as "sub\\.cfg" stays a single POSIX entry
    // with a backslash in it.
    const std::string path = Native(folder) + "/" + name;
    // Read-only files are created without any write bit. The final mode still depends on the
    // umask.
    const mode_t mode = (marks & Mark::ReadOnly) ? 0444 : 0644;
    // O_EXCL makes planting fail if anything, even a dangling link, already exists at the name.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) Fail("cannot plant", path);
    // A single write call. A short write counts as a failure.
    const bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!whole) Fail("cannot write", path);
}

void DiskPlanter::MakeFolder(const std::string& folder, const std::string& name, unsigned) {
    MakeParents(folder);
    const std::string path = Native(folder) + "/" + name;
    // EEXIST is accepted, so making a folder at a name that already exists does not fail.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make", path);
}

void DiskPlanter::MakeLink(const std::string& folder, const std::string& name, const std::string& targetKey) {
    MakeParents(folder);
    const std::string path = Native(folder) + "/" + name;
    // The link holds the absolute native path of targetKey, and the target does not have to exist.
    if (symlink(Native(targetKey).c_str(), path.c_str()) != 0) Fail("cannot link", path);
}

std::string DiskPlanter::PlatformPath(const std::string& key) {
    return Native(key);
}

Snapshot DiskPlanter::Take() {
    Snapshot snapshot;
    // Depth first, by file descriptor, so a name holding a backslash stays one name.
    auto walk = [&](auto& self, const std::string& key, const std::string& path) -> void {
        DIR* dir = opendir(path.c_str());
        if (!dir) return;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string childKey = key + "\\" + name, childPath = path + "/" + name;
            struct stat info;
            // lstat describes a link itself, not its target. Entries that cannot be stat'ed are
            // left out of the snapshot.
            if (lstat(childPath.c_str(), &info) != 0) continue;
            Node node;
            // A missing owner write bit marks the entry read-only. Links and folders then have
            // their marks reset to zero.
            if ((info.st_mode & S_IWUSR) == 0) node.marks |= Mark::ReadOnly;
            if (S_ISLNK(info.st_mode)) {
                node.kind = Kind::Link;
                std::string target(PATH_MAX, '\0');
                // readlink does not add a terminating nul, so its returned length sets the size.
                // On failure the target is left empty.
                const ssize_t length = readlink(childPath.c_str(), target.data(), target.size());
                target.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
                // A target inside the base becomes a key. For example, base_ + "/victim15" turns
                // into "\\victim15". Targets outside the base are kept exactly as read.
                if (target.starts_with(base_ + "/")) {
                    node.target = target.substr(base_.size());
                    for (char& c : node.target)
                        if (c == '/') c = '\\';
                } else {
                    node.target = target;
                }
                node.marks = 0;
            } else if (S_ISDIR(info.st_mode)) {
                node.kind = Kind::Folder;
                node.marks = 0;
                // A folder's children are walked before the folder itself is stored.
                self(self, childKey, childPath);
            } else {
                node.bytes = ReadWhole(childPath);
            }
            snapshot[childKey] = std::move(node);
        }
        closedir(dir);
    };
    walk(walk, "", base_);
    return snapshot;
}

}  // namespace zorth::hostile
