// What the rest of the program relies on from the Win32 platform, checked on
// the real system calls: Windows' sharing and attribute rules, names outside
// ASCII, a scanner holding a fresh file, the manifest, and what a started
// program or script really receives. The rules both platforms share are in
// platform_contract_test.cpp.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/late_calls.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/real_platform.h"

namespace zorth {
namespace {
namespace fs = std::filesystem;
using test::ReadAll;

// Waits for every process this one started, so whatever they write is
// complete. The bound only keeps a hung child from hanging the suite.
void WaitForChildren() {
    const ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    ASSERT_TRUE(snapshot);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId()) continue;
        if (const ScopedHandle child(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)); child)
            WaitForSingleObject(child.Get(), 60000);
    }
}

// Another program (a virus scanner, an indexer) holding a file without
// letting anyone delete or rename it, until it lets go: after `holdMs`
// (INFINITE: when this object goes).
class Scanner {
public:
    Scanner(const fs::path& file, DWORD holdMs)
        : file_(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)),
          holdMs_(holdMs),
          thread_(CreateThread(nullptr, 0, &Scanner::LetGo, this, 0, nullptr)) {}
    ~Scanner() {
        if (thread_) WaitForSingleObject(thread_.Get(), INFINITE);
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
    bool Holds() const { return file_ && thread_; }

private:
    static DWORD WINAPI LetGo(void* self) {
        auto& scanner = *static_cast<Scanner*>(self);
        if (scanner.holdMs_ == INFINITE) return 0;
        Sleep(scanner.holdMs_);
        scanner.file_.Reset();
        return 0;
    }

    ScopedHandle file_;
    const DWORD holdMs_;
    ScopedHandle thread_;  // last: it runs on the members above
};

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

// A DLL loaded here, freed at the end of the scope.
struct LoadedModule : scoped_traits::NullIsNone<HMODULE> {
    static bool Close(HMODULE module) { return FreeLibrary(module) != FALSE; }
};
using ScopedModule = ScopedOwner<LoadedModule>;

fs::path ThisProgramsFolder() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return fs::path(self).parent_path();
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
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
        const ScopedHandle held(CreateFileW(tree.Native("\\dm.cfg").c_str(), holder.access, holder.share, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << holder.what;
        auto in = platform.OpenForReading(Path("\\dm.cfg"));
        EXPECT_EQ(in != nullptr, holder.readable) << holder.what;
        if (in) {
            EXPECT_EQ(ReadAll(*in), "set character \"2\"\r\nbind x quit\r\n") << holder.what;
        }
    }
}

// Reading shares everything: a file being read can still be renamed. It is
// deleted only once the reader lets go: the launcher deletes by renaming a
// file of its own over the name, and no rename replaces an open file.
TEST_F(Win32PlatformTest, AFileBeingReadCanStillBeRenamedAndIsDeletedOnceLetGo) {
    tree.Write("\\dm.cfg", "text");
    tree.Write("\\pak5.pak", "pak");
    auto config = platform.OpenForReading(Path("\\dm.cfg"));
    auto pak = platform.OpenForReading(Path("\\pak5.pak"));
    ASSERT_TRUE(config && pak);
    EXPECT_TRUE(platform.Rename(Path("\\pak5.pak"), Path("\\unused_pak5.pak")));
    EXPECT_EQ(ReadAll(*pak), "pak");
    EXPECT_FALSE(platform.Delete(Path("\\dm.cfg")));
    EXPECT_EQ(tree.Read("\\dm.cfg"), "text");
    config.reset();
    EXPECT_TRUE(platform.Delete(Path("\\dm.cfg")));
    EXPECT_FALSE(tree.Exists("\\dm.cfg"));
}

TEST_F(Win32PlatformTest, AFileBeingWrittenLetsReadersInButNoSecondWriter) {
    // A name that is taken is never written over: new files only.
    tree.Write("\\taken.new", "another program's");
    EXPECT_FALSE(platform.CreateForWriting(Path("\\taken.new")));
    EXPECT_EQ(tree.Read("\\taken.new"), "another program's");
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

// A scanner that opens a fresh file for a moment must not decide the
// launch: the replace, the pak's rename and the temporary files' deletes
// wait for it briefly. One that holds on for good fails them as before.
TEST_F(Win32PlatformTest, ReplaceRenameAndDeleteRideOutAScannerHoldingTheFileForAMoment) {
    const struct {
        const char* what;
        const char* held;
        std::function<bool(Platform&, const std::string&)> step;
        const char* after;  // the file that must hold "fresh" when the step worked
    } cases[] = {
        {"replace", "\\dm.cfg.new",
         [](Platform& p, const std::string& root) { return p.Replace(root + "\\dm.cfg.new", root + "\\dm.cfg"); },
         "\\dm.cfg"},
        {"rename of the pak", "\\pak5.pak",
         [](Platform& p, const std::string& root) { return p.Rename(root + "\\pak5.pak", root + "\\unused_pak5.pak"); },
         "\\unused_pak5.pak"},
        {"delete", "\\current.cfg.tmp",
         [](Platform& p, const std::string& root) { return p.Delete(root + "\\current.cfg.tmp"); }, nullptr},
    };
    for (const auto& c : cases) {
        for (const DWORD holdMs : {DWORD{150}, DWORD{INFINITE}}) {
            const bool letsGo = holdMs != INFINITE;
            tree.Write("\\dm.cfg", "old");
            tree.Write(c.held, "fresh");
            {
                const Scanner scanner(tree.Native(c.held), holdMs);
                ASSERT_TRUE(scanner.Holds()) << c.what;
                EXPECT_EQ(c.step(platform, tree.Root()), letsGo) << c.what << " held " << holdMs;
            }
            EXPECT_EQ(tree.Exists(c.held), !letsGo) << c.what << " held " << holdMs;
            if (c.after && letsGo) {
                EXPECT_EQ(tree.Read(c.after), "fresh") << c.what;
            }
            if (!letsGo) {
                EXPECT_EQ(tree.Read("\\dm.cfg"), "old") << c.what;
            }
            tree.Remove(c.held);
            tree.Remove("\\unused_pak5.pak");
        }
    }
}

TEST(Utf, ANameThatCannotComeBackAsItselfIsNoName) {
    EXPECT_EQ(NarrowExactly(L"V\u00e4lkommen \u0412\u0435\u043b\u0442.cfg"), "Välkommen Велт.cfg");
    EXPECT_EQ(NarrowExactly(L"\U0001F600.cfg"), "\xF0\x9F\x98\x80.cfg");  // a pair is fine
    EXPECT_EQ(NarrowExactly(L""), "");
    for (const std::wstring& lone : {std::wstring(L"a") + wchar_t(0xD800) + L".cfg",
                                     std::wstring(L"a") + wchar_t(0xDC00) + L".cfg", std::wstring(1, wchar_t(0xDBFF))})
        EXPECT_EQ(NarrowExactly(lone), std::nullopt);
    // Shown text still shows: the lone half becomes U+FFFD.
    EXPECT_EQ(Narrow(std::wstring(L"a") + wchar_t(0xD800)), "a\xEF\xBF\xBD");
    // And a malformed UTF-8 name can only fail to be found.
    for (const char* bad : {"a\xFF.cfg", "a\xC3.cfg", "\xED\xA0\x80.cfg"}) EXPECT_EQ(Widen(bad), L"") << bad;
}

// A DLL planted in the game folder (planted.dll beside the test program) is
// loaded neither by a run-time lookup nor, once the launcher has restricted
// the search at its start, by any load by name.
TEST(LateCalls, DllsComeFromTheSystemFolderOnly) {
    ASSERT_TRUE(ScopedModule(LoadLibraryW(L"planted.dll")))
        << "planted.dll belongs beside the test program, found there by name";
    EXPECT_FALSE(ScopedModule(late::LoadSystemDll(L"planted.dll")));
    EXPECT_TRUE(ScopedModule(late::LoadSystemDll(L"ole32.dll")));
    const late::PageCalls& page = late::Page();
    EXPECT_TRUE(page.CoInitializeEx && page.CoUninitialize && page.CLSIDFromProgID && page.CoCreateInstance);
    EXPECT_TRUE(page.VariantInit && page.VariantClear && page.VariantChangeType && page.SysAllocStringLen);
    EXPECT_TRUE(page.ShellExecuteW);

    ASSERT_TRUE(late::LoadDllsFromSystemFolderOnly()) << "Wine 8 has SetDefaultDllDirectories";
    EXPECT_FALSE(ScopedModule(LoadLibraryW(L"planted.dll")));
    // The tests after this one load as before.
    late::System().SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

// The manifest compiled into the launcher, read back out of the built .exe.
TEST(LauncherManifest, KeepsVirtualizationLongPathsCommonControlsAndDpiAwareness) {
    const fs::path launcher = ThisProgramsFolder().parent_path() / "app" / "zorthdm_launcher.exe";
    const ScopedModule image(
        LoadLibraryExW(launcher.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(image) << "zorthdm_launcher.exe belongs in ../app beside the test program";
    const HRSRC found = FindResourceW(image.Get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_TRUE(found);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(image.Get(), found)));
    const std::string manifest(bytes, SizeofResource(image.Get(), found));

    // Its absence keeps launcher and game in the same (virtualized) files.
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos);
    EXPECT_EQ(manifest.find("trustInfo"), std::string::npos);
    for (const char* kept :
         {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "<dpiAware", "PerMonitorV2", "<longPathAware",
          ">true</longPathAware>", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_NE(manifest.find(kept), std::string::npos) << kept;
}

}  // namespace
}  // namespace zorth
#endif
