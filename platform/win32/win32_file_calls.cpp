/*
 * Implements the file-call interface on Win32. Each UTF-8 path is widened at the call, and an open
 * file comes back as a Win32File that owns its handle through ScopedHandle. Failures leave the
 * Win32 last error for LastError, which maps the codes callers tell apart to win::Error and every
 * other code to Other. Create and RenameTo set ERROR_INVALID_NAME themselves for a path they
 * cannot use. The static_asserts pin the interface's numbers to Windows' own, so LastError can
 * cast and attributes pass through unchanged.
 */
#include "platform/win32/win32_file_calls.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"

namespace zorth {
namespace {

// The interface names Windows' own numbers and attribute bits.
static_assert(static_cast<DWORD>(win::Error::AccessDenied) == ERROR_ACCESS_DENIED);
static_assert(static_cast<DWORD>(win::Error::SharingViolation) == ERROR_SHARING_VIOLATION);
static_assert(static_cast<DWORD>(win::Error::FileExists) == ERROR_FILE_EXISTS);
static_assert(static_cast<DWORD>(win::Error::AlreadyExists) == ERROR_ALREADY_EXISTS);
static_assert(static_cast<DWORD>(win::Error::FileNotFound) == ERROR_FILE_NOT_FOUND);
static_assert(static_cast<DWORD>(win::Error::FilenameTooLong) == ERROR_FILENAME_EXCED_RANGE);
static_assert(win::Attribute::ReadOnly == FILE_ATTRIBUTE_READONLY && win::Attribute::Hidden == FILE_ATTRIBUTE_HIDDEN &&
              win::Attribute::System == FILE_ATTRIBUTE_SYSTEM &&
              win::Attribute::Directory == FILE_ATTRIBUTE_DIRECTORY &&
              win::Attribute::Normal == FILE_ATTRIBUTE_NORMAL &&
              win::Attribute::ReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(win::Share::Read == FILE_SHARE_READ && win::Share::Write == FILE_SHARE_WRITE &&
              win::Share::Delete == FILE_SHARE_DELETE);

class Win32File final : public win::FileHandle {
public:
    explicit Win32File(ScopedHandle handle) : handle_(std::move(handle)) {}

    // At most MAXDWORD bytes are asked for at a time, since ReadFile takes a DWORD count. The
    // count may be smaller than asked, and 0 at the end of the file; nullopt only when the call
    // itself fails.
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        DWORD count = 0;
        if (!ReadFile(handle_.Get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD)), &count,
                      nullptr))
            return std::nullopt;
        return count;
    }
    bool Write(const char* data, std::size_t size) override {
        // Loops because one WriteFile may write less than asked, and sizes over MAXDWORD are
        // split. A write that succeeds yet writes nothing counts as failure, so the loop cannot
        // spin. Example: 5368709120 bytes go as 4294967295, then 1073741825.
        while (size > 0) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
            if (!WriteFile(handle_.Get(), data, chunk, &written, nullptr) || written == 0) return false;
            data += written;
            size -= written;
        }
        return true;
    }
    bool Flush() override { return FlushFileBuffers(handle_.Get()) != FALSE; }
    win::FileType Type() override {
        switch (GetFileType(handle_.Get())) {
            case FILE_TYPE_DISK:
                return win::FileType::Disk;
            case FILE_TYPE_CHAR:
                return win::FileType::Character;
            case FILE_TYPE_PIPE:
                return win::FileType::Pipe;
            default:
                return win::FileType::Unknown;
        }
    }
    std::optional<std::uint32_t> Attributes() override {
        // Only the attributes: GetFileInformationByHandle also asks for the
        // volume's serial number, a slow round trip under Wine.
        FILE_ATTRIBUTE_TAG_INFO info;
        if (!GetFileInformationByHandleEx(handle_.Get(), FileAttributeTagInfo, &info, sizeof info)) return std::nullopt;
        return info.FileAttributes;
    }
    // The volume serial plus the 64-bit index built from its halves name one file, and the link
    // count tells how many names share it. Example: high 0x1, low 0x2 gives 0x100000002.
    std::optional<win::FileIdentity> Identity() override {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle_.Get(), &info)) return std::nullopt;
        return win::FileIdentity{info.dwVolumeSerialNumber,
                                 (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                                 info.nNumberOfLinks};
    }
    bool RenameTo(const std::string& path, bool replace) override {
        // FILE_RENAME_INFO takes the system's own form of a full path:
        // \\?\C:\... is \??\C:\... there.
        std::wstring name = Widen(path);
        // Any other form is refused, including the empty text Widen gives for a path it rejects.
        if (name.size() < 4 || name.compare(0, 4, L"\\\\?\\") != 0) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        name[1] = L'?';
        const std::size_t bytes = name.size() * sizeof(wchar_t);
        // Sized for the header up to FileName, the name's bytes and one zeroed wchar_t after them.
        // FileNameLength counts only the name's bytes.
        std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t), 0);
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = replace ? TRUE : FALSE;
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(bytes);
        std::copy(name.begin(), name.end(), info->FileName);
        return SetFileInformationByHandle(handle_.Get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size())) !=
               FALSE;
    }
    // The file goes only when its last handle closes.
    bool DeleteOnClose() override {
        FILE_DISPOSITION_INFO info{TRUE};
        return SetFileInformationByHandle(handle_.Get(), FileDispositionInfo, &info, sizeof info) != FALSE;
    }
    // False too when the handle was already closed.
    bool Close() override { return handle_.Close(); }

private:
    ScopedHandle handle_;
};

}  // namespace

// Only the listed codes pass through as themselves, ERROR_SUCCESS among them, so a caller can tell
// that no error was recorded.
win::Error Win32FileCalls::LastError() {
    const DWORD error = GetLastError();
    switch (error) {
        case ERROR_SUCCESS:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_ACCESS_DENIED:
        case ERROR_NOT_SAME_DEVICE:
        case ERROR_SHARING_VIOLATION:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_EXISTS:
        case ERROR_DISK_FULL:
        case ERROR_INVALID_NAME:
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILENAME_EXCED_RANGE:
            return static_cast<win::Error>(error);
        default:
            return win::Error::Other;
    }
}

// Empty means GetCurrentDirectoryW failed. A folder name holding a lone surrogate also gives
// nothing, through NarrowExactly.
std::optional<std::string> Win32FileCalls::CurrentDirectory() {
    const std::wstring folder =
        GrowingText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
    if (folder.empty()) return std::nullopt;
    return NarrowExactly(folder);
}

std::unique_ptr<win::FileHandle> Win32FileCalls::Create(const std::string& path, win::Access access, unsigned share,
                                                        win::Disposition disposition, bool openLink) {
    const std::wstring wide = Widen(path);
    // A path Widen rejects (invalid UTF-8, a NUL, empty) fails before any system call, leaving
    // ERROR_INVALID_NAME for LastError.
    if (wide.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Any disposition other than CreateNew and OpenExisting is TRUNCATE_EXISTING.
    const DWORD creation = disposition == win::Disposition::CreateNew      ? CREATE_NEW
                           : disposition == win::Disposition::OpenExisting ? OPEN_EXISTING
                                                                           : TRUNCATE_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    // Opens a reparse point itself rather than what it points to.
    if (openLink) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    if (access == win::Access::Read) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    DWORD desired = 0;
    switch (access) {
        case win::Access::Read:
            desired = GENERIC_READ;
            break;
        case win::Access::Write:
            desired = GENERIC_WRITE;
            break;
        case win::Access::WriteDelete:
            desired = GENERIC_WRITE | DELETE;
            break;
        case win::Access::Attributes:
            desired = FILE_READ_ATTRIBUTES;
            break;
    }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, which ScopedHandle also treats as none,
    // so the check below catches it.
    ScopedHandle handle(CreateFileW(wide.c_str(), desired, share, nullptr, creation, flags, nullptr));
    if (!handle) return nullptr;
    return std::make_unique<Win32File>(std::move(handle));
}

bool Win32FileCalls::Delete(const std::string& path) {
    return DeleteFileW(Widen(path).c_str()) != FALSE;
}

bool Win32FileCalls::Move(const std::string& from, const std::string& to, bool replace) {
    // With replace, the move also waits until it is written through. Without it, the move fails
    // when the target exists.
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH : 0;
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), flags) != FALSE;
}

std::optional<std::uint32_t> Win32FileCalls::GetAttributes(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool Win32FileCalls::SetAttributes(const std::string& path, std::uint32_t attributes) {
    return SetFileAttributesW(Widen(path).c_str(), attributes) != FALSE;
}

std::optional<std::vector<win::FoundFile>> Win32FileCalls::Find(const std::string& pattern) {
    WIN32_FIND_DATAW found;
    // Basic info skips short names, and large fetch asks for bigger batches. nullopt only when the
    // first lookup fails, which also happens when nothing matches.
    const ScopedFileSearch search(FindFirstFileExW(Widen(pattern).c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return std::nullopt;
    std::vector<win::FoundFile> files;
    do {
        // A name that does not come back from UTF-8 as itself (a lone
        // surrogate would become U+FFFD) could stand for another file.
        if (auto name = NarrowExactly(found.cFileName)) files.push_back({std::move(*name), found.dwFileAttributes});
    } while (FindNextFileW(search.Get(), &found));
    return files;
}

std::optional<std::string> Win32FileCalls::FinalPath(const std::string& path) {
    // No access asked: a file held by a program that shares nothing is still
    // told. Backup semantics open a folder too.
    const ScopedHandle handle(CreateFileW(Widen(path).c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::nullopt;
    std::wstring final = GrowingText([&](DWORD size, wchar_t* buffer) {
        return GetFinalPathNameByHandleW(handle.Get(), buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    if (final.empty()) {
        // Wine 8 gives no final path past MAX_PATH, at any buffer size; the
        // file's name on its volume it does give. The volume is taken to be
        // the one the path opened: a link to another drive would show as a
        // file of this one, which costs no safety, since Windows itself (whose
        // final paths work at any length) never gets here.
        const std::wstring opened = Widen(path);
        // Needs a \\?\X: start, with the colon at index 5, to take the volume from: \\?\C:\a gives
        // \\?\C:.
        if (opened.size() < 6 || opened.compare(0, 4, L"\\\\?\\") != 0 || opened[5] != L':') return std::nullopt;
        std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 2 * 32768);
        auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
        if (!GetFileInformationByHandleEx(handle.Get(), FileNameInfo, info, static_cast<DWORD>(buffer.size())))
            return std::nullopt;
        // FileName is the path on the volume with a leading backslash and no terminator, so its
        // length comes from FileNameLength in bytes. Example: \\?\C: plus \Games\dm.cfg gives
        // \\?\C:\Games\dm.cfg.
        final = opened.substr(0, 6) + std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
    }
    return NarrowExactly(final);
}

// Bit 0 is A:, bit 1 is B:, and so on.
std::uint32_t Win32FileCalls::DrivesInUse() {
    return GetLogicalDrives();
}

void Win32FileCalls::Sleep(unsigned milliseconds) {
    ::Sleep(milliseconds);
}

}  // namespace zorth
