// An in-memory Windows file system behind win::Files, for the native tests:
// the Win32 platform's file logic runs on it as it runs on the real calls,
// and meets Windows' documented rules (and Wine's measured ones) where Wine
// under the tests cannot show them. Each rule is a row of
// tests/windows_model_test.cpp, with the document it comes from; where the
// documents are silent the model takes the case worst for the launcher.
//
// Names compare ordinal, ignoring case, as NTFS's upcase table does for ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic; other letters compare as
// they are (so the model is stricter than Windows there, never looser).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_files.h"

namespace zorth::test {

enum class ModelProfile {
    Ntfs,          // an ordinary user folder on NTFS
    ProgramFiles,  // UAC file virtualization: a 32-bit program, standard user
    Wine,          // Wine 8 as players run it on Linux (Unix links inside)
};

struct ModelOptions {
    ModelProfile profile = ModelProfile::Ntfs;
    // Windows 11 no longer turns `con.txt` or `C:\x\con` into devices: only
    // `nul` as a last segment, and a bare device name given alone.
    bool windows11 = false;
    std::string user = "player";  // whose VirtualStore (ProgramFiles)
};

// One entry of the whole namespace, for before/after snapshots.
struct ModelEntry {
    enum class Kind { File, Folder, Link };
    std::string path;  // full, with each name's stored case
    Kind kind;
    std::string bytes;         // a file's content
    std::uint32_t attributes;  // as stored (links: their own)
    std::string target;        // a link's target, as planted
    bool operator==(const ModelEntry&) const = default;
};

struct ModelState;
struct ModelNode;

// Another program holding a file open (a scanner, an editor) until the hold goes.
class ModelHold {
public:
    ModelHold(std::shared_ptr<ModelNode> node, std::uint64_t id);
    ~ModelHold();
    ModelHold(const ModelHold&) = delete;
    ModelHold& operator=(const ModelHold&) = delete;

private:
    std::shared_ptr<ModelNode> node_;
    std::uint64_t id_;
};

class WindowsModel : public win::Files {
public:
    explicit WindowsModel(ModelOptions options = {});
    explicit WindowsModel(ModelProfile profile) : WindowsModel(ModelOptions{profile}) {}
    ~WindowsModel() override;

    // win::Files, for the code under test.
    win::Error LastError() override;
    std::optional<std::string> CurrentDirectory() override;
    // GetFullPathNameW's rules: relative parts resolved, separators collapsed,
    // a last segment's trailing blanks and dots trimmed, a device name turned
    // into \\.\NAME. The launcher never asks for them; the rule table does.
    std::optional<std::string> FullPathName(const std::string& path);
    std::unique_ptr<win::File> Create(const std::string& path, win::Access access, unsigned share,
                                      win::Disposition disposition, bool openLink) override;
    bool Delete(const std::string& path) override;
    bool Move(const std::string& from, const std::string& to, bool replace) override;
    std::optional<std::uint32_t> GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::optional<std::vector<win::FoundFile>> Find(const std::string& pattern) override;
    bool RunsVirtualized() override;
    void Sleep(unsigned milliseconds) override;

    // Planting and inspecting, for tests. Paths are full (`C:\...`,
    // `\\server\share\...`, either with `\\?\`) and taken verbatim: no
    // trimming, no device names, the layers of ProgramFiles not merged.
    // Missing folders on the way are made. Links are not followed except by
    // ReadFile (which reads what a plain reader would).
    void MakeFolder(const std::string& path);
    // `marks` are Attribute::Marks bits; the file also gets Archive.
    void WriteFile(const std::string& path, const std::string& bytes, std::uint32_t marks = 0);
    // `target` is any path, inside the install or not, existing or not; a
    // relative target is taken from the link's folder.
    void MakeLink(const std::string& path, const std::string& target);
    std::unique_ptr<ModelHold> Hold(const std::string& path, unsigned share, win::Access access = win::Access::Read);
    // A scanner's brief hold (reading): let go once the code under test has
    // slept `milliseconds` in all since, as a real one lets go meanwhile.
    void HoldFor(const std::string& path, unsigned share, unsigned milliseconds);
    std::optional<std::string> ReadFile(const std::string& path) const;
    std::optional<std::uint32_t> Attributes(const std::string& path) const;  // the entry's own
    bool Exists(const std::string& path) const;                              // a dangling link exists
    std::vector<ModelEntry> Entries() const;                                 // every entry, sorted by path
    void SetCurrentDirectory(const std::string& path);

    // The game's view: what another virtualized 32-bit program reads (the
    // merged layers under ProgramFiles; the plain file elsewhere).
    std::optional<std::string> GameRead(const std::string& path) const;
    // Where ProgramFiles keeps its copy of `path` (a protected path), or
    // nothing when `path` is not virtualized.
    std::optional<std::string> VirtualStorePath(const std::string& path) const;

    const std::vector<unsigned>& Sleeps() const { return sleeps_; }
    unsigned SleptMilliseconds() const;

private:
    std::shared_ptr<ModelState> state_;
    std::vector<unsigned> sleeps_;
};

// What cmd.exe does with a working folder: the folder the script's own
// relative names resolve in, or nothing when the script does not run.
struct CmdStart {
    std::optional<std::string> folder;
    bool warned = false;  // cmd printed its "UNC paths are not supported" warning
};
// `commandLine` is the whole line handed to cmd.exe (`cmd.exe /d /c "..."`).
// A `\\server\share` working folder is refused (cmd warns and runs in
// `C:\Windows`) unless the command first changes there with
// `pushd "<folder>" &&`, which maps a drive letter to the share when command
// extensions are on (`extensions`: the registry's choice, which /e:on and
// /e:off on the line override). Sources: "pushd (Windows Commands)", Remarks; Raymond
// Chen, "Why can't you set the command prompt's current directory to a UNC?".
CmdStart CmdWorkingFolder(const std::string& workingFolder, const std::string& commandLine, bool extensions = true);

}  // namespace zorth::test
