// An in-memory Windows file system behind win::FileCalls, for the native tests:
// the Win32 platform's file logic runs on it as it runs on the real calls,
// and meets Windows' documented rules (and Wine's measured ones) where Wine
// under the tests cannot show them. Each rule is a row of
// tests/windows_model_test.cpp, with the document it comes from; where the
// documents are silent the model takes the case worst for the launcher.
//
// Names compare ordinal, ignoring case, as NTFS's upcase table does for ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic; other letters compare as
// they are (so the model is stricter than Windows there, never looser).
//
// The sections: UTF-8 case folding and 8.3 names (windows_model_text), Win32
// path parsing (windows_model_paths), the namespace and its handles
// (windows_model_namespace), the Program Files layer (windows_model_store),
// the win::FileCalls calls (windows_model.cpp), planting and inspecting
// (windows_model_planting.cpp), cmd.exe's rules (windows_model_cmd.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_calls.h"

namespace zorth::test {

enum class ModelProfile {
    Ntfs,          // an ordinary user folder on NTFS, no UAC file virtualization
    ProgramFiles,  // UAC file virtualization: a standard user's 32-bit program, the game in Program Files (x86)
    StandardUser,  // the same virtualized program with the game in an ordinary folder (C:\Games)
    Wine,          // Wine 8 as players run it on Linux (Unix links inside)
};

struct ModelOptions {
    ModelProfile profile = ModelProfile::Ntfs;
    // Windows 11 no longer turns `con.txt` or `C:\x\con` into devices: only
    // `nul` as a last segment, and a bare device name given alone.
    bool windows11 = false;
    std::string user = "player";  // whose VirtualStore
};

// One entry of the whole namespace, for before/after snapshots.
struct ModelEntry {
    enum class Kind { File, Folder, Link };
    std::string path;  // full, with each name's stored case
    Kind kind;
    std::string bytes;           // a file's content
    std::uint32_t attributes;    // as stored (links: their own)
    std::string target;          // a link's target, as planted
    bool deletePending = false;  // deleted while open elsewhere: the name stays until the last handle goes
    bool operator==(const ModelEntry&) const = default;
};

// The calls of an open file that can be made to fail.
enum class ModelCall { Read, Write, Flush, Close };

struct ModelState;
struct ModelNode;

// Another program holding a file open (a scanner, an editor) until the hold goes.
class ModelHold {
public:
    ModelHold(std::shared_ptr<ModelState> state, std::shared_ptr<ModelNode> node, std::uint64_t id);
    ~ModelHold();
    ModelHold(const ModelHold&) = delete;
    ModelHold& operator=(const ModelHold&) = delete;

private:
    std::shared_ptr<ModelState> state_;
    std::shared_ptr<ModelNode> node_;
    std::uint64_t id_;
};

// What cmd.exe does with a working folder: the folder the script's own
// relative names resolve in (a share's as the share's own path), or nothing
// when the script does not run.
struct CmdStart {
    std::optional<std::string> folder;
    bool warned = false;    // cmd printed its "UNC paths are not supported" warning
    char drive = '\0';      // the letter pushd mapped to the share
    bool released = false;  // popd released it again once the script ended
};

class WindowsModel : public win::FileCalls {
public:
    explicit WindowsModel(ModelOptions options = {});
    explicit WindowsModel(ModelProfile profile) : WindowsModel(ModelOptions{profile}) {}
    ~WindowsModel() override;

    // win::FileCalls, for the code under test.
    win::Error LastError() override;
    std::optional<std::string> CurrentDirectory() override;
    // GetFullPathNameW's rules: relative parts resolved, separators collapsed,
    // a last segment's trailing blanks and dots trimmed, a device name turned
    // into \\.\NAME. The launcher never asks for them; the rule table does.
    std::optional<std::string> FullPathName(const std::string& path);
    std::unique_ptr<win::FileHandle> Create(const std::string& path, win::Access access, unsigned share,
                                            win::Disposition disposition, bool openLink) override;
    bool Delete(const std::string& path) override;
    bool Move(const std::string& from, const std::string& to, bool replace) override;
    std::optional<std::uint32_t> GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::optional<std::vector<win::FoundFile>> Find(const std::string& pattern) override;
    std::optional<std::string> FinalPath(const std::string& path) override;
    std::uint32_t DrivesInUse() override;
    void Sleep(unsigned milliseconds) override;

    // Planting and inspecting, for tests. Paths are full (`C:\...`,
    // `\\server\share\...`, either with `\\?\`) and taken verbatim: no
    // trimming, no device names, no 8.3 names, the VirtualStore's layer not
    // merged. Missing folders on the way are made. Links are not followed
    // except by ReadFile (which reads what a plain reader would).
    void MakeFolder(const std::string& path);
    // `marks` are Attribute::Marks bits; the file also gets Archive. The
    // bytes are on the disk (durable); a second name of the file shares them.
    void WriteFile(const std::string& path, const std::string& bytes, std::uint32_t marks = 0);
    // `target` is any path, inside the install or not, existing or not; a
    // relative target is taken from the link's folder.
    void MakeLink(const std::string& path, const std::string& target);
    // A second name `path` of the file `existing` (CreateHardLinkW).
    void MakeHardLink(const std::string& path, const std::string& existing);
    // A file behind a reparse point that is no link (compressed by
    // `compact /exe`, a cloud placeholder, deduplicated): ReparsePoint set,
    // read as the file it is.
    void MakeReparseFile(const std::string& path, const std::string& bytes);
    // A name that opens as a device: Character reads zeros without end (as
    // /dev/zero), Pipe blocks every read (a FIFO with no writer). Planted in
    // a Wine install through a link (MakeLink) as Linux players may have it.
    void MakeDevice(const std::string& path, win::FileType type);
    std::unique_ptr<ModelHold> Hold(const std::string& path, unsigned share, win::Access access = win::Access::Read);
    // A scanner's brief hold (reading): let go once the code under test has
    // slept `milliseconds` in all since, as a real one lets go meanwhile.
    void HoldFor(const std::string& path, unsigned share, unsigned milliseconds);
    // Drive letters in use besides the model's own drives (bit n: 'A' + n),
    // as network drives or removable disks take them.
    void SetDrivesInUse(std::uint32_t letters);
    void SetCurrentDirectory(const std::string& path);

    std::optional<std::string> ReadFile(const std::string& path) const;
    std::optional<std::uint32_t> Attributes(const std::string& path) const;  // the entry's own
    bool Exists(const std::string& path) const;                              // a dangling link exists
    std::vector<ModelEntry> Entries() const;                                 // every entry, sorted by path
    // The entries a power cut right now leaves: each file with the bytes it
    // had when last flushed (none when never flushed); names as they are.
    std::vector<ModelEntry> PowerCutEntries() const;

    // The game's view: what another virtualized 32-bit program reads (the
    // merged layers under a protected folder; the plain file elsewhere).
    std::optional<std::string> GameRead(const std::string& path) const;
    // The same after a power cut right now.
    std::optional<std::string> GameReadAfterPowerCut(const std::string& path) const;
    // Where the VirtualStore keeps its copy of `path` (a protected path
    // under a virtualized profile), or nothing when `path` is not virtualized.
    std::optional<std::string> VirtualStorePath(const std::string& path) const;

    // Failures and the disk, for fault-injection tests. The k-th call (from
    // 1, counted over the model's life) of `call` on any file fails with
    // `error`: a failed Write writes the first half of its bytes, a failed
    // Close closes the handle all the same.
    void FailAt(ModelCall call, std::uint64_t k, win::Error error = win::Error::Other);
    std::uint64_t Calls(ModelCall call) const;  // how many were made so far
    // Only `bytes` more may go to the files (all drives together): a write
    // beyond writes what fits and fails with DiskFull.
    void SetFreeBytes(std::uint64_t bytes);
    // Runs `check` before every win::FileCalls and win::FileHandle call (LastError
    // aside), so a test can hold a property at any moment of a launch.
    void BeforeEachCall(std::function<void()> check);
    std::uint64_t BlockedReads() const;  // reads of a pipe, which would have blocked for good

    // What cmd.exe does when started with `commandLine` (the whole line,
    // `cmd.exe /d /c "..."`) in `workingFolder`. A `\\server\share` working
    // folder is refused (cmd warns and runs in `C:\Windows`) unless the
    // command first changes there with `pushd "<folder>"`, which maps the
    // highest free drive letter from Z: down to the share when command
    // extensions are on (`extensions`: the registry's choice, which /e:on
    // and /e:off on the line override), and fails with every letter taken.
    // The letter stays in use after cmd ends unless a `popd` runs after the
    // script. Sources: "pushd", "popd" (Windows Commands), Remarks; Raymond
    // Chen, "Why can't you set the command prompt's current directory to a
    // UNC?".
    CmdStart CmdWorkingFolder(const std::string& workingFolder, const std::string& commandLine, bool extensions = true);

    const std::vector<unsigned>& Sleeps() const { return sleeps_; }
    unsigned SleptMilliseconds() const;

private:
    std::optional<std::string> GameReadOf(const std::string& path, bool powerCut) const;

    std::shared_ptr<ModelState> state_;
    std::vector<unsigned> sleeps_;
};

}  // namespace zorth::test
