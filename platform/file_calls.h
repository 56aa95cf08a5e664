// The handful of Windows file calls the launcher makes, as an interface of
// its own with no Windows header: the Win32 platform's file logic is written
// against it, so the same logic runs on the real calls (win32/) and, in the
// native tests, on a model that follows Windows' documented rules. Paths and
// names are UTF-8; the real calls convert at the boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorth::win {

// The errors the logic tells apart, with Windows' own numbers (GetLastError).
enum class Error : std::uint32_t {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotSameDevice = 17,
    SharingViolation = 32,
    HandleDiskFull = 39,
    FileExists = 80,
    DiskFull = 112,
    InvalidName = 123,
    AlreadyExists = 183,
    FilenameTooLong = 206,
    Other = 0xFFFFFFFF,  // anything else
};

// FILE_ATTRIBUTE_* values.
struct Attribute {
    static constexpr std::uint32_t ReadOnly = 0x1;
    static constexpr std::uint32_t Hidden = 0x2;
    static constexpr std::uint32_t System = 0x4;
    static constexpr std::uint32_t Directory = 0x10;
    static constexpr std::uint32_t Archive = 0x20;
    static constexpr std::uint32_t Normal = 0x80;
    static constexpr std::uint32_t ReparsePoint = 0x400;
    static constexpr std::uint32_t Marks = ReadOnly | Hidden | System;
};

// CreateFileW's access, sharing and disposition, reduced to what is used.
enum class Access {
    Read,         // GENERIC_READ
    Write,        // GENERIC_WRITE
    WriteDelete,  // GENERIC_WRITE | DELETE: a file of the launcher's own, renamed and deleted through its handle
    Attributes,   // FILE_READ_ATTRIBUTES alone: meets no other handle's sharing
};
struct Share {
    static constexpr unsigned Read = 0x1;    // FILE_SHARE_READ
    static constexpr unsigned Write = 0x2;   // FILE_SHARE_WRITE
    static constexpr unsigned Delete = 0x4;  // FILE_SHARE_DELETE
    static constexpr unsigned All = Read | Write | Delete;
};
enum class Disposition {
    CreateNew,         // CREATE_NEW: fails with FileExists when the name is taken
    OpenExisting,      // OPEN_EXISTING
    TruncateExisting,  // TRUNCATE_EXISTING: opens an existing file emptied (needs Access::Write)
};
// GetFileType's answer for an open handle.
enum class FileType { Disk, Character, Pipe, Unknown };

// GetFileInformationByHandle's identity of a file: one file has one volume
// serial and file index, whichever of its names opened it; `links` counts
// its names (hard links).
struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    std::uint32_t links = 0;
    bool SameFile(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

// An open handle (CreateFileW); closed when the object goes.
class FileHandle {
public:
    virtual ~FileHandle() = default;
    // ReadFile: the count read, 0 at the end; nothing on failure.
    virtual std::optional<std::size_t> Read(char* buffer, std::size_t size) = 0;
    // WriteFile until all is written; false on any failure (some bytes may
    // have been written).
    virtual bool Write(const char* data, std::size_t size) = 0;
    virtual bool Flush() = 0;  // FlushFileBuffers
    virtual FileType Type() = 0;
    // GetFileInformationByHandleEx(FileAttributeTagInfo)'s attributes.
    virtual std::optional<std::uint32_t> Attributes() = 0;
    // GetFileInformationByHandle.
    virtual std::optional<FileIdentity> Identity() = 0;
    // SetFileInformationByHandle(FileRenameInfo): the handle's own file takes
    // the name `path` (a full \\?\ path), replacing what is there when
    // `replace`, with MoveFileExW's rules for the target. Needs
    // Access::WriteDelete.
    virtual bool RenameTo(const std::string& path, bool replace) = 0;
    // SetFileInformationByHandle(FileDispositionInfo): the handle's own file
    // goes when its last handle closes, wherever it has been renamed to.
    // Needs Access::WriteDelete.
    virtual bool DeleteOnClose() = 0;
    // CloseHandle; false when closing failed. Nothing works afterwards.
    virtual bool Close() = 0;
};

struct FoundFile {
    std::string name;  // cFileName; a name that is not exact UTF-8 text is left out
    std::uint32_t attributes;
};

class FileCalls {
public:
    virtual ~FileCalls() = default;

    // GetLastError of the last call that failed here.
    virtual Error LastError() = 0;

    // GetCurrentDirectoryW; nothing when it failed or is not exact text (a
    // lone surrogate).
    virtual std::optional<std::string> CurrentDirectory() = 0;

    // CreateFileW. `openLink` is FILE_FLAG_OPEN_REPARSE_POINT: a link is
    // opened as itself, not followed.
    virtual std::unique_ptr<FileHandle> Create(const std::string& path, Access access, unsigned share,
                                               Disposition disposition, bool openLink) = 0;
    virtual bool Delete(const std::string& path) = 0;  // DeleteFileW
    // MoveFileExW, with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
    // when `replace`, else with no flags.
    virtual bool Move(const std::string& from, const std::string& to, bool replace) = 0;
    // GetFileAttributesW; nothing when it failed.
    virtual std::optional<std::uint32_t> GetAttributes(const std::string& path) = 0;
    virtual bool SetAttributes(const std::string& path, std::uint32_t attributes) = 0;  // SetFileAttributesW
    // FindFirstFileExW / FindNextFileW over a pattern: nothing when the first
    // request failed; a failed later request ends the list.
    virtual std::optional<std::vector<FoundFile>> Find(const std::string& pattern) = 0;

    // GetFinalPathNameByHandleW (normalized, with the drive letter) of the
    // file or folder `path` opens (CreateFileW with no access and backup
    // semantics), in \\?\ form: through a link (a Unix link under Wine too),
    // the path of what it points to; under UAC file virtualization, the
    // user's VirtualStore copy where there is one. Nothing when it cannot
    // be opened.
    virtual std::optional<std::string> FinalPath(const std::string& path) = 0;
    // GetLogicalDrives: bit n set when drive letter 'A' + n is in use.
    virtual std::uint32_t DrivesInUse() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
};

}  // namespace zorth::win
