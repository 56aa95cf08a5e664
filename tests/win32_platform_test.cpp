// What the rest of the program relies on from the Win32 platform, checked on
// the real system calls: Windows' sharing, attribute and rename rules, names
// outside ASCII, and what a started program or script really receives.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/win32_platform.h"
#include "tests/support/install_tree.h"

namespace zorth {
namespace {
namespace fs = std::filesystem;

// Waits for every process this one started, so whatever they write is
// complete. The bound only keeps a hung child from hanging the suite.
void WaitForChildren() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId()) continue;
        if (const HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            WaitForSingleObject(child, 60000);
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
}

// The working folder for one scope, as the launcher finds it at start.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path before_;
};

fs::path ThisProgramsFolder() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return fs::path(self).parent_path();
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(InputFile& file) {
    std::string text;
    char buffer[7];  // small, so a read that loses or repeats bytes shows
    while (auto count = file.Read(buffer, sizeof buffer)) {
        if (*count == 0) return text;
        text.append(buffer, *count);
    }
    ADD_FAILURE() << "read failed";
    return text;
}

class Win32PlatformTest : public ::testing::Test {
protected:
    std::string Path(std::string_view relative) const { return tree.Root() + std::string(relative); }
    void SetAttributes(std::string_view relative, DWORD attributes) const {
        ASSERT_TRUE(SetFileAttributesW(tree.Native(relative).c_str(), attributes)) << relative;
    }

    test::InstallTree tree{"Välkommen Велт"};
    Win32Platform platform;
};

TEST_F(Win32PlatformTest, ListingLeavesOutHiddenAndSystemFilesAndFolders) {
    for (auto name : {"a.cfg", "Välkommen Велт.cfg", "readonly.cfg", "hidden.cfg", "system.cfg", "notes.txt"})
        tree.Write(std::string("\\data\\") + name, name);
    tree.MakeFolder("\\data\\folder.cfg");
    SetAttributes("\\data\\readonly.cfg", FILE_ATTRIBUTE_READONLY);
    SetAttributes("\\data\\hidden.cfg", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes("\\data\\system.cfg", FILE_ATTRIBUTE_SYSTEM);

    EXPECT_EQ(Sorted(platform.ListFiles(Path("\\data\\*.cfg"))),
              (std::vector<std::string>{"Välkommen Велт.cfg", "a.cfg", "readonly.cfg"}));
    EXPECT_TRUE(platform.ListFiles(Path("\\missing\\*.cfg")).empty());
    SetAttributes("\\data\\readonly.cfg", FILE_ATTRIBUTE_NORMAL);  // or the tree cannot be removed
}

TEST_F(Win32PlatformTest, NamesOutsideAsciiRoundTrip) {
    {
        const WorkingFolder root(tree.Native(""));
        EXPECT_EQ(platform.CurrentDirectory(), tree.Root());
    }

    tree.MakeFolder("\\data");
    const std::string name = "Välkommen Велт.cfg";
    auto out = platform.CreateForWriting(Path("\\data\\" + name));
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write("set character \"1\"\r\n", 19));
    ASSERT_TRUE(out->Commit());
    EXPECT_EQ(tree.Read("\\data\\" + name), "set character \"1\"\r\n");

    const auto listed = platform.ListFiles(Path("\\data\\*.cfg"));
    ASSERT_EQ(listed, std::vector<std::string>{name});
    auto in = platform.OpenForReading(Path("\\data\\" + listed.front()));
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAll(*in), "set character \"1\"\r\n");
}

TEST_F(Win32PlatformTest, RenameRefusesAnExistingTargetWhileReplaceTakesItsPlace) {
    tree.Write("\\dm.cfg.new", "new");
    tree.Write("\\dm.cfg", "old text, longer");
    EXPECT_FALSE(platform.Rename(Path("\\dm.cfg.new"), Path("\\dm.cfg")));
    EXPECT_EQ(tree.Read("\\dm.cfg.new"), "new");
    EXPECT_EQ(tree.Read("\\dm.cfg"), "old text, longer");
    EXPECT_FALSE(platform.Rename(Path("\\missing"), Path("\\other")));

    EXPECT_TRUE(platform.Replace(Path("\\dm.cfg.new"), Path("\\dm.cfg")));
    EXPECT_FALSE(tree.Exists("\\dm.cfg.new"));
    EXPECT_EQ(tree.Read("\\dm.cfg"), "new");

    EXPECT_TRUE(platform.Rename(Path("\\dm.cfg"), Path("\\current.cfg")));
    EXPECT_EQ(tree.Read("\\current.cfg"), "new");
    EXPECT_FALSE(tree.Exists("\\dm.cfg"));
}

TEST_F(Win32PlatformTest, ReadsAFileAnotherProgramHoldsOpenUnlessItLocksOthersOut) {
    struct Holder {
        const char* what;
        DWORD access;
        DWORD share;
        bool readable;
    };
    const Holder holders[] = {
        {"writer sharing read and write", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"writer sharing read only", GENERIC_WRITE, FILE_SHARE_READ, true},
        {"reader sharing read only", GENERIC_READ, FILE_SHARE_READ, true},
        {"exclusive", GENERIC_READ | GENERIC_WRITE, 0, false},
    };
    tree.Write("\\dm.cfg", "set character \"2\"\r\nbind x quit\r\n");
    for (const auto& holder : holders) {
        const HANDLE held = CreateFileW(tree.Native("\\dm.cfg").c_str(), holder.access, holder.share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << holder.what;
        auto in = platform.OpenForReading(Path("\\dm.cfg"));
        EXPECT_EQ(in != nullptr, holder.readable) << holder.what;
        if (in) {
            EXPECT_EQ(ReadAll(*in), "set character \"2\"\r\nbind x quit\r\n") << holder.what;
        }
        CloseHandle(held);
    }
}

TEST_F(Win32PlatformTest, AFileBeingReadCanStillBeRenamedAndDeleted) {
    tree.Write("\\dm.cfg", "text");
    tree.Write("\\pak5.pak", "pak");
    auto config = platform.OpenForReading(Path("\\dm.cfg"));
    auto pak = platform.OpenForReading(Path("\\pak5.pak"));
    ASSERT_TRUE(config && pak);
    EXPECT_TRUE(platform.Delete(Path("\\dm.cfg")));
    EXPECT_TRUE(platform.Rename(Path("\\pak5.pak"), Path("\\unused_pak5.pak")));
    EXPECT_EQ(ReadAll(*pak), "pak");
}

TEST_F(Win32PlatformTest, AFileBeingWrittenLetsReadersInButNoSecondWriter) {
    tree.Write("\\dm.cfg.new", "old text that is longer than the new one");
    auto out = platform.CreateForWriting(Path("\\dm.cfg.new"));
    ASSERT_TRUE(out);
    EXPECT_EQ(tree.Read("\\dm.cfg.new"), "");
    EXPECT_FALSE(platform.CreateForWriting(Path("\\dm.cfg.new")));
    ASSERT_TRUE(out->Write("new", 3));
    EXPECT_TRUE(out->Commit());
    EXPECT_FALSE(out->Write("more", 4));
    EXPECT_FALSE(out->Commit());
    EXPECT_EQ(tree.Read("\\dm.cfg.new"), "new");
}

TEST_F(Win32PlatformTest, StartedProgramGetsItsPathQuotedTheArgumentsAsTypedAndTheLaunchersFolder) {
    std::error_code copied;
    fs::copy_file(ThisProgramsFolder() / "command_line_probe.exe", tree.Native("\\zorthdm.exe"), copied);
    ASSERT_FALSE(copied) << "command_line_probe.exe belongs beside the test program";

    {
        const WorkingFolder root(tree.Native(""));
        ASSERT_TRUE(platform.StartProgram(Path("\\zorthdm.exe"), " +set console 1 +map \"dm 1\""));
    }
    WaitForChildren();

    const auto report = tree.Read("\\started.txt");
    ASSERT_TRUE(report) << "the program did not run";
    EXPECT_EQ(*report, "\"" + Path("\\zorthdm.exe") + "\" +set console 1 +map \"dm 1\"\n" + tree.Root() + "\n" +
                           std::to_string(SW_SHOWNORMAL) + "\n");
}

TEST_F(Win32PlatformTest, StartingAProgramThatIsNotThereFails) {
    tree.MakeFolder("\\zorthdm.exe.folder");
    for (auto program : {"\\zorthdm.exe", "\\zorthdm.exe.folder"})
        EXPECT_FALSE(platform.StartProgram(Path(program), " +set console 1")) << program;
}

// The script runs in a folder full of characters cmd.exe acts on, and writes
// its argument text in quotes, where cmd.exe takes it as plain text.
class Win32ScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    test::InstallTree tree{"Velt & Co (x86) Välkommen"};
    Win32Platform platform;
};

TEST_P(Win32ScriptTest, ScriptReceivesExactlyTheArgumentText) {
    tree.Write("\\server_restart_manager.bat", "@echo off\r\n>\"%~dp0args.txt\" echo \"%*\"\r\n");
    const std::string arguments = GetParam();
    ASSERT_TRUE(platform.StartScript(tree.Root() + "\\server_restart_manager.bat", " " + arguments));
    WaitForChildren();
    EXPECT_EQ(tree.Read("\\args.txt"), "\"" + arguments + "\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Arguments, Win32ScriptTest,
                         ::testing::Values("+set dedicated 1 +set port 27992 +set public 0 +set console 1",
                                           "+set sv_hostname Tom&Jerry (1) <2> | ^3 !4"));

TEST(Win32Script, AMissingScriptFailsThoughCmdWouldStart) {
    test::InstallTree tree;
    Win32Platform platform;
    tree.MakeFolder("\\folder.bat");
    for (auto script : {"\\server_restart_manager.bat", "\\folder.bat"})
        EXPECT_FALSE(platform.StartScript(tree.Root() + script, " +set dedicated 1")) << script;
}

}  // namespace
}  // namespace zorth
#endif
