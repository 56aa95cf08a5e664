// A place to run the platform contract in: a platform under test and the
// means to set the scene for it the way another program (an installer, a
// copied disc, a scanner, an attacker) would, and to look at the result.
// Two kinds: the real disk with the build's own platform, and the Windows
// model with the Win32 file logic over it. The same cases run in both, so the
// model cannot say what the system it stands for does not do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tests/support/windows_model.h"

namespace zorth::test {

// What a case may need that not every world has.
enum class Need {
    HardLink,
    SymbolicLink,
    SharingModes,
    HiddenAndSystem,
    WindowsCalls,  // the win::FileCalls calls beneath the platform
    WineRules,     // and those calls as Wine makes them
};
enum class LinkKind { Hard, Symbolic };

class FileWorld {
public:
    virtual ~FileWorld() = default;

    virtual Platform& Files() = 0;
    // The Win32 file calls beneath Files(), where the world has them; they
    // take full `\\?\` paths (Verbatim).
    virtual win::FileCalls* Calls() { return nullptr; }
    std::string Verbatim(std::string_view relative) const { return "\\\\?\\" + Path(relative); }
    // The install root as the platform takes it.
    virtual const std::string& Root() const = 0;
    std::string Path(std::string_view relative) const { return Root() + std::string(relative); }

    // Why this world cannot show what a case needs, or nothing when it can.
    virtual std::optional<std::string> Lacks(Need need) const = 0;

    // `relative` is a text like "\data\dm.cfg"; missing folders are made.
    virtual void Plant(std::string_view relative, std::string_view bytes) = 0;
    virtual void MakeFolder(std::string_view relative) = 0;
    // Gives a file the marks of win::Attribute::Marks this world has (POSIX:
    // read-only only) and clears the others; false when that failed.
    virtual bool Mark(std::string_view relative, std::uint32_t marks) = 0;
    // No read-only mark, nor hidden or system where the world has them.
    virtual bool IsOrdinary(std::string_view relative) = 0;
    // A hidden file's name for a plain one: POSIX hides by a leading dot,
    // Windows by a mark (give it with Mark).
    virtual std::string HiddenName(std::string_view name) const = 0;
    // A link at `link` to `target`; false when nothing was made.
    virtual bool Link(LinkKind kind, std::string_view link, std::string_view target) = 0;
    // Another program holding the file open, sharing `share` (win::Share
    // bits), until the returned token goes.
    virtual std::shared_ptr<void> Hold(std::string_view relative, unsigned share) = 0;
    // What a plain reader gets (through links); nothing when no file is there.
    virtual std::optional<std::string> Read(std::string_view relative) = 0;
    virtual bool Exists(std::string_view relative) = 0;
    // The names of every entry in a folder, sorted.
    virtual std::vector<std::string> Names(std::string_view folder) = 0;

    // A name that stands for a device on this system (NUL, COM1; on POSIX a
    // link to /dev/null), with the file really on the disk there holding
    // "on the disk" where the system keeps one.
    virtual void PlantDeviceName(std::string_view relative) = 0;
    virtual void RemoveDeviceName(std::string_view relative) = 0;
    // The file on the disk under such a name, not the device.
    virtual std::optional<std::string> ReadOnDisk(std::string_view relative) = 0;
};

// The build's own platform on a temporary folder named `leaf`.
std::unique_ptr<FileWorld> MakeRealWorld(std::string_view leaf);
// The Win32 file logic over the model, with the install at C:\Users\player\AppData\Local\Games\<leaf>.
std::unique_ptr<FileWorld> MakeModelWorld(ModelProfile profile, std::string_view leaf);

}  // namespace zorth::test
