// What the launcher relies on from the real platform, as one table run in
// both builds: natively on POSIX, and cross-built under Wine on Win32. Each
// case holds on both systems; what only one system has is in its own test file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/install_tree.h"
#include "tests/support/real_platform.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/scoped_win.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zorth {
namespace {

using test::InstallTree;
using test::ReadAll;

// The system calls a test needs to set the scene, done the way another
// program (an installer, a copied disc, an attacker) would.
#ifdef _WIN32
bool MakeHardLink(const InstallTree& tree, std::string_view link, std::string_view target) {
    return CreateHardLinkW(tree.Native(link).c_str(), tree.Native(target).c_str(), nullptr);
}
bool MakeSymbolicLink(const InstallTree& tree, std::string_view link, std::string_view target) {
    return CreateSymbolicLinkW(tree.Native(link).c_str(), tree.Native(target).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
}
// As files copied from a disc, and more: read-only, hidden and system.
bool MakeReadOnly(const InstallTree& tree, std::string_view file) {
    return SetFileAttributesW(tree.Native(file).c_str(),
                              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}
bool IsOrdinary(const InstallTree& tree, std::string_view file) {
    const DWORD attributes = GetFileAttributesW(tree.Native(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}
// On Windows the name alone stands for the device; what sits on the disk
// under it is a plain file another program put there.
void PlantDeviceName(const InstallTree& tree, std::string_view name) {
    const std::wstring verbatim = L"\\\\?\\" + tree.Native(name).wstring();
    const ScopedHandle file(CreateFileW(verbatim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << name;
    DWORD written = 0;
    ::WriteFile(file.Get(), "on the disk", 11, &written, nullptr);
}
// Gone before the tree is removed, which would look at it as the device.
void RemoveDeviceName(const InstallTree& tree, std::string_view name) {
    DeleteFileW((L"\\\\?\\" + tree.Native(name).wstring()).c_str());
}
std::optional<std::string> ReadOnDisk(const InstallTree& tree, std::string_view name) {
    const std::wstring verbatim = L"\\\\?\\" + tree.Native(name).wstring();
    const ScopedHandle file(
        CreateFileW(verbatim.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    char buffer[64];
    DWORD got = 0;
    ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
}
#else
bool MakeHardLink(const InstallTree& tree, std::string_view link, std::string_view target) {
    return ::link(tree.Native(target).c_str(), tree.Native(link).c_str()) == 0;
}
bool MakeSymbolicLink(const InstallTree& tree, std::string_view link, std::string_view target) {
    return symlink(tree.Native(target).c_str(), tree.Native(link).c_str()) == 0;
}
bool MakeReadOnly(const InstallTree& tree, std::string_view file) {
    return chmod(tree.Native(file).c_str(), 0444) == 0;
}
bool IsOrdinary(const InstallTree& tree, std::string_view file) {
    struct stat info;
    return stat(tree.Native(file).c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}
// On POSIX a name stands for a device when it is a link to one.
void PlantDeviceName(const InstallTree& tree, std::string_view name) {
    ASSERT_EQ(symlink("/dev/null", tree.Native(name).c_str()), 0) << name;
}
void RemoveDeviceName(const InstallTree& tree, std::string_view name) {
    unlink(tree.Native(name).c_str());
}
std::optional<std::string> ReadOnDisk(const InstallTree& tree, std::string_view name) {
    return tree.Read(name);
}
#endif

bool WriteFile(Platform& platform, const std::string& path, std::string_view text) {
    auto out = platform.CreateForWriting(path);
    return out && out->Write(text.data(), text.size()) && out->Commit();
}

class PlatformContract : public ::testing::Test {
protected:
    std::string Path(std::string_view relative) const { return tree.Root() + std::string(relative); }

    InstallTree tree;
    std::unique_ptr<Platform> platform = test::MakeRealPlatform();
};

TEST_F(PlatformContract, RenameRefusesAnExistingTargetWhileReplaceTakesItsPlace) {
    tree.Write("\\dm.cfg.new", "new");
    tree.Write("\\dm.cfg", "old text, longer");
    EXPECT_FALSE(platform->Rename(Path("\\dm.cfg.new"), Path("\\dm.cfg")));
    EXPECT_EQ(tree.Read("\\dm.cfg.new"), "new");
    EXPECT_EQ(tree.Read("\\dm.cfg"), "old text, longer");
    EXPECT_FALSE(platform->Rename(Path("\\missing"), Path("\\other")));

    EXPECT_TRUE(platform->Replace(Path("\\dm.cfg.new"), Path("\\dm.cfg")));
    EXPECT_FALSE(tree.Exists("\\dm.cfg.new"));
    EXPECT_EQ(tree.Read("\\dm.cfg"), "new");

    EXPECT_TRUE(platform->Rename(Path("\\dm.cfg"), Path("\\current.cfg")));
    EXPECT_EQ(tree.Read("\\current.cfg"), "new");
    EXPECT_FALSE(tree.Exists("\\dm.cfg"));
}

TEST_F(PlatformContract, CopyReplacesTheDestinationAndFailsWithoutASource) {
    tree.Write("\\src", "new");
    tree.Write("\\dst", "older and longer");
    EXPECT_TRUE(platform->Copy(Path("\\src"), Path("\\dst")));
    EXPECT_EQ(tree.Read("\\dst"), "new");
    EXPECT_FALSE(platform->Copy(Path("\\missing"), Path("\\dst")));
    EXPECT_EQ(tree.Read("\\dst"), "new");
    EXPECT_FALSE(platform->Delete(Path("\\missing")));
}

// A link planted at a name the launcher writes (a temporary name, a generic
// skin): a new file is never made there, a copy replaces the link itself,
// and what the link points to is left alone.
TEST_F(PlatformContract, WritingAtANameHoldingALinkNeverWritesThroughIt) {
    using Write = std::function<bool(Platform&, const std::string&)>;
    const struct {
        const char* what;
        bool (*link)(const InstallTree&, std::string_view, std::string_view);
        Write write;
        bool replacesTheLink;
    } cases[] = {
        {"hard link, new file", MakeHardLink,
         [](Platform& p, const std::string& to) { return WriteFile(p, to, "new"); }, false},
        {"symbolic link, new file", MakeSymbolicLink,
         [](Platform& p, const std::string& to) { return WriteFile(p, to, "new"); }, false},
        {"hard link, copy", MakeHardLink,
         [this](Platform& p, const std::string& to) { return p.Copy(Path("\\source"), to); }, true},
        {"symbolic link, copy", MakeSymbolicLink,
         [this](Platform& p, const std::string& to) { return p.Copy(Path("\\source"), to); }, true},
    };
    tree.Write("\\source", "new");
    tree.MakeFolder("\\data");
    for (const auto& c : cases) {
        tree.Write("\\outside.txt", "the player's file");
        ASSERT_TRUE(c.link(tree, "\\data\\current.cfg.tmp", "\\outside.txt")) << c.what;
        if (!tree.Exists("\\data\\current.cfg.tmp")) continue;  // Wine's CreateSymbolicLinkW makes nothing
        EXPECT_EQ(c.write(*platform, Path("\\data\\current.cfg.tmp")), c.replacesTheLink) << c.what;
        EXPECT_EQ(tree.Read("\\outside.txt"), "the player's file") << c.what;
        if (c.replacesTheLink) {
            EXPECT_EQ(tree.Read("\\data\\current.cfg.tmp"), "new") << c.what;
        }
        tree.Remove("\\data\\current.cfg.tmp");
    }
}

// Removing a name that holds a link removes the link, never what it points to.
TEST_F(PlatformContract, DeletingALinkLeavesWhatItPointsTo) {
    tree.MakeFolder("\\data");
    for (auto link : {MakeHardLink, MakeSymbolicLink}) {
        tree.Write("\\outside.txt", "the player's file");
        ASSERT_TRUE(link(tree, "\\data\\m_handh.tga", "\\outside.txt"));
        if (!tree.Exists("\\data\\m_handh.tga")) continue;  // Wine's CreateSymbolicLinkW makes nothing
        EXPECT_TRUE(platform->Delete(Path("\\data\\m_handh.tga")));
        EXPECT_FALSE(tree.Exists("\\data\\m_handh.tga"));
        EXPECT_EQ(tree.Read("\\outside.txt"), "the player's file");
        EXPECT_EQ(tree.Temporaries(), std::vector<std::string>{});
    }
}

// A name that stands for a device (NUL, COM1) is never read or written as
// the device: reading it as empty would publish an empty config, and a port
// can block. Refused, or (where the system does not map the name) the file
// that is really on the disk.
TEST_F(PlatformContract, NamesOfDevicesAreNeverOpenedAsTheDevice) {
    tree.MakeFolder("\\data");
    for (const char* name : {"\\data\\nul.cfg", "\\data\\com1.cfg"}) {
        PlantDeviceName(tree, name);
        auto in = platform->OpenForReading(Path(name));
        if (in) {
            EXPECT_EQ(ReadAll(*in), "on the disk") << name;
        }
        in.reset();
        tree.Write("\\data\\dm.cfg", "set character \"1\"\r\n");
        EXPECT_FALSE(platform->Copy(Path(name), Path("\\data\\dm.cfg")) && tree.Read("\\data\\dm.cfg") == "") << name;
        RemoveDeviceName(tree, name);
    }
    for (const char* name : {"\\data\\nul.cfg.new", "\\data\\com1.cfg.tmp"}) {
        PlantDeviceName(tree, name);
        if (WriteFile(*platform, Path(name), "written")) {
            EXPECT_EQ(ReadOnDisk(tree, name), "written") << name;
        }
        RemoveDeviceName(tree, name);
    }
}

// Copied from a disc, files are read-only (on Windows also hidden or system
// at times); the launcher's own generic skins are made ordinary before they
// are overwritten or deleted, and a copy never carries those marks.
TEST_F(PlatformContract, ReadOnlyFilesMadeOrdinaryCanBeOverwrittenAndDeleted) {
    tree.Write("\\data\\skins\\arlen_hand.png", "arlen");
    tree.Write("\\data\\skins\\kell_hand.png", "kell");
    ASSERT_TRUE(MakeReadOnly(tree, "\\data\\skins\\arlen_hand.png"));
    ASSERT_TRUE(MakeReadOnly(tree, "\\data\\skins\\kell_hand.png"));

    ASSERT_TRUE(platform->Copy(Path("\\data\\skins\\arlen_hand.png"), Path("\\data\\hand.png")));
    EXPECT_TRUE(IsOrdinary(tree, "\\data\\hand.png"));
    ASSERT_TRUE(MakeReadOnly(tree, "\\data\\hand.png"));  // as a copy made by another program would be
    EXPECT_TRUE(platform->MakeOrdinary(Path("\\data\\hand.png")));
    EXPECT_TRUE(IsOrdinary(tree, "\\data\\hand.png"));
    EXPECT_TRUE(platform->Copy(Path("\\data\\skins\\kell_hand.png"), Path("\\data\\hand.png")));
    EXPECT_EQ(tree.Read("\\data\\hand.png"), "kell");

    ASSERT_TRUE(MakeReadOnly(tree, "\\data\\hand.png"));
    EXPECT_TRUE(platform->MakeOrdinary(Path("\\data\\hand.png")));
    EXPECT_TRUE(platform->Delete(Path("\\data\\hand.png")));
    EXPECT_FALSE(tree.Exists("\\data\\hand.png"));
    EXPECT_FALSE(platform->MakeOrdinary(Path("\\data\\hand.png")));

    // Nothing else loses its marks: the character files stay read-only.
    EXPECT_FALSE(IsOrdinary(tree, "\\data\\skins\\arlen_hand.png"));
    for (auto skin : {"\\data\\skins\\arlen_hand.png", "\\data\\skins\\kell_hand.png"})
        ASSERT_TRUE(platform->MakeOrdinary(Path(skin)));  // or the tree cannot be removed
}

// An install folder far beyond the old 260-character limit: every file
// operation of a launch still works there.
TEST(PlatformContractLongPath, EveryFileOperationWorksBeyond260Characters) {
    const InstallTree tree(std::string(250, 'v'));
    ASSERT_GT(tree.Root().size() + std::string_view("\\data\\dm.cfg.new").size(), 300u);
    auto platform = test::MakeRealPlatform();
    const auto path = [&](std::string_view relative) { return tree.Root() + std::string(relative); };
    tree.Write("\\data\\dm.cfg", "old");
    tree.Write("\\data\\skins\\arlen_hand.png", "arlen");
    tree.Write("\\data\\pak5.pak", "pak");

    EXPECT_EQ(platform->ListFiles(path("\\data\\*.cfg")), std::vector<std::string>{"dm.cfg"});
    auto in = platform->OpenForReading(path("\\data\\dm.cfg"));
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAll(*in), "old");
    in.reset();
    EXPECT_TRUE(WriteFile(*platform, path("\\data\\dm.cfg.new"), "new"));
    EXPECT_TRUE(platform->Replace(path("\\data\\dm.cfg.new"), path("\\data\\dm.cfg")));
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), "new");
    EXPECT_TRUE(WriteFile(*platform, path("\\data\\current.cfg.tmp"), "new"));
    EXPECT_TRUE(platform->Replace(path("\\data\\current.cfg.tmp"), path("\\data\\current.cfg")));
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), "new");
    EXPECT_TRUE(platform->Rename(path("\\data\\pak5.pak"), path("\\data\\unused_pak5.pak")));
    EXPECT_TRUE(tree.Exists("\\data\\unused_pak5.pak"));
    EXPECT_TRUE(platform->MakeOrdinary(path("\\data\\skins\\arlen_hand.png")));
    EXPECT_TRUE(platform->Copy(path("\\data\\skins\\arlen_hand.png"), path("\\data\\hand.png")));
    EXPECT_EQ(tree.Read("\\data\\hand.png"), "arlen");
    EXPECT_TRUE(platform->Delete(path("\\data\\hand.png")));
    EXPECT_FALSE(tree.Exists("\\data\\hand.png"));
}

}  // namespace
}  // namespace zorth
