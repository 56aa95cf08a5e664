// Bad installs, odd configs and failing disks, one row each: a full Launch on
// a real install tree, and what must hold afterwards. Whatever goes wrong,
// the config and current.cfg each hold their old or their new text in full,
// no temporary file is left, the failures of the file preparation stay
// silent, and the user sees only the two messages, where they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/launch.h"
#include "tests/support/characters.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/scoped_win.h"
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#endif

namespace zorth {
namespace {

using test::InstallTree;
using test::RecordingPlatform;
using Message = RecordingPlatform::Message;

using test::S0;
using test::S1;
using test::S2;

const std::string SmallConfig = "bind x jump\r\n" + S0 + "\r\n";
const std::string SmallConfigFor2 = "bind x jump\r\n" + S2 + "\r\n";
const std::string Published = "published earlier\r\n";

// A config larger than the rewrite's read blocks, already in the written
// form, so its rewrite for character 2 is the same text built with S2.
std::string LargeConfig(const std::string& characterLine) {
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += i % 500 == 0 ? characterLine + "\r\n" : "seta cl_setting" + std::to_string(i) + " \"1\"\r\n";
    return text;
}
const std::string Large = LargeConfig(S0);
const std::string LargeFor2 = LargeConfig(S2);

// Where the install lives, and what keeps the launcher from changing it.
enum class Medium {
    Disk,       // an ordinary folder
    SmallDisk,  // writes to new files fail once `room` bytes have gone to them
#ifndef _WIN32
    // POSIX has no per-file protection that binds root or survives a rename
    // over the file: a file's mode says nothing about replacing it. A
    // read-only mount refuses writes, deletes and replacement to everyone.
    // These run in a child process with a mount namespace of its own.
    ReadOnlyConfig,  // the config is a read-only mount of itself
    ReadOnlyData,    // the data folder is a read-only mount
    FullDisk,        // the install is on a small tmpfs, filled up to `room` bytes
#else
    ReadOnlyAttribute,  // the config has the read-only attribute
    ConfigLocked,       // another program holds the config open, sharing nothing
    PublishedLocked,    // the same for current.cfg
#endif
};

struct BadInputCase {
    const char* name;
    Medium medium = Medium::Disk;
    // The config as it is written before the launch; empty: none is written.
    std::optional<std::string> configBefore = SmallConfig;
    // Changes to the standard install and to the settings.
    void (*arrange)(const InstallTree&, LaunchSettings&) = nullptr;
    // What the config and current.cfg hold afterwards; empty: no such file.
    std::optional<std::string> configAfter = SmallConfigFor2;
    std::optional<std::string> publishedAfter = SmallConfigFor2;
    LaunchOutcome outcome = LaunchOutcome::Ended;
    // Further checks of the install afterwards.
    void (*alsoHolds)(const InstallTree&) = nullptr;
    std::size_t room = 0;
    std::string leaf = "Velt";  // the install folder's name
};

// Names the row in test output.
void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

// What the launcher did, apart from the files.
struct Observed {
    LaunchOutcome outcome{};
    std::vector<Message> messages;
    std::vector<RecordingPlatform::Start> starts;
    int ends = 0;
    std::vector<std::string> before;  // the install's names as the launch found them
};

// The standard install: the game, the skins, the mod pak, current.cfg and
// the config; a client launch of dm.cfg for the third character.
LaunchSettings Arrange(const BadInputCase& c, const InstallTree& tree) {
    tree.MakeStandardLayout();
    tree.Write(InstallPaths::ModPakActive, "mod pak");
    tree.Write("\\data\\current.cfg", Published);
    if (c.configBefore) tree.Write("\\data\\dm.cfg", *c.configBefore);
    LaunchSettings settings = test::WindowStartSettings(tree.Root());
    settings.configName = "dm.cfg";
    test::ChooseCharacter(settings, 2);
    if (c.arrange) c.arrange(tree, settings);
    return settings;
}

// A disk that fills up: writes to files the launcher creates fail once
// `room` bytes have gone to them. What fits is written; the write that
// overflows reports failure, as on a real full disk.
class RecordingSmallDisk : public RecordingPlatform {
public:
    RecordingSmallDisk(Platform& files, std::size_t room) : RecordingPlatform(files), room_(room) {}

    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override {
        auto file = RecordingPlatform::CreateForWriting(path);
        if (!file) return nullptr;
        return std::make_unique<Limited>(std::move(file), room_);
    }

private:
    class Limited final : public test::ForwardingOutputFile {
    public:
        Limited(std::unique_ptr<OutputFile> inner, std::size_t& room)
            : test::ForwardingOutputFile(std::move(inner)), room_(room) {}
        bool Write(const char* data, std::size_t size) override {
            const std::size_t fits = std::min(size, room_);
            room_ -= fits;
            return Inner().Write(data, fits) && fits == size;
        }

    private:
        std::size_t& room_;
    };

    std::size_t room_;
};

Observed LaunchOn(Platform& files, const BadInputCase& c, const InstallTree& tree, const LaunchSettings& settings) {
    RecordingSmallDisk recorder(files, c.medium == Medium::SmallDisk ? c.room : SIZE_MAX);
    Observed seen;
    seen.before = tree.Paths();
    seen.outcome = LaunchAndTell(recorder, settings);
    seen.messages = recorder.messages;
    seen.starts = recorder.starts;
    seen.ends = recorder.ends;
    return seen;
}

#ifndef _WIN32

// ---- Rows in a mount namespace of their own ----

// The observations travel from the child to the test as length-prefixed texts.
void Put(std::string& out, const std::string& text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += text;
}

std::string Take(std::string_view& in) {
    std::uint32_t size = 0;
    if (in.size() < sizeof size) throw std::runtime_error("short report");
    std::memcpy(&size, in.data(), sizeof size);
    if (in.size() < sizeof size + size) throw std::runtime_error("short report");
    std::string text(in.substr(sizeof size, size));
    in.remove_prefix(sizeof size + size);
    return text;
}

std::string Encode(const Observed& seen) {
    std::string out;
    Put(out, std::to_string(static_cast<int>(seen.outcome)));
    Put(out, std::to_string(seen.ends));
    Put(out, std::to_string(seen.messages.size()));
    for (const auto& m : seen.messages) {
        Put(out, m.text);
        Put(out, std::to_string(static_cast<int>(m.icon)));
        Put(out, m.title);
    }
    Put(out, std::to_string(seen.starts.size()));
    for (const auto& s : seen.starts) {
        Put(out, std::to_string(static_cast<int>(s.kind)));
        Put(out, s.path);
        Put(out, s.arguments);
    }
    Put(out, std::to_string(seen.before.size()));
    for (const auto& path : seen.before) Put(out, path);
    return out;
}

Observed Decode(std::string_view in) {
    Observed seen;
    seen.outcome = static_cast<LaunchOutcome>(std::stoi(Take(in)));
    seen.ends = std::stoi(Take(in));
    for (int n = std::stoi(Take(in)); n > 0; --n) {
        Message m;
        m.text = Take(in);
        m.icon = static_cast<MessageIcon>(std::stoi(Take(in)));
        m.title = Take(in);
        seen.messages.push_back(m);
    }
    for (int n = std::stoi(Take(in)); n > 0; --n) {
        RecordingPlatform::Start s;
        s.kind = static_cast<RecordingPlatform::StartKind>(std::stoi(Take(in)));
        s.path = Take(in);
        s.arguments = Take(in);
        seen.starts.push_back(s);
    }
    for (int n = std::stoi(Take(in)); n > 0; --n) seen.before.push_back(Take(in));
    return seen;
}

constexpr int NoMountsHere = 77;

bool WriteText(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// A mount namespace of this process's own, where mounts do not reach the
// machine's. As root that needs nothing more; otherwise a user namespace
// brings the right to mount, where the system allows it.
bool EnterPrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountReadOnly(const std::filesystem::path& path) {
    return mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Takes all but `room` bytes of the file system that holds `folder`.
bool FillUpTo(const std::filesystem::path& folder, std::size_t room) {
    struct statvfs info;
    if (statvfs(folder.c_str(), &info) != 0) return false;
    const std::uint64_t free = std::uint64_t{info.f_bavail} * info.f_frsize;
    if (free <= room) return true;
    int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = posix_fallocate(fd, 0, static_cast<off_t>(free - room)) == 0;
    return close(fd) == 0 && ok;
}

// Runs the row in a child process with mounts of its own. The child arranges
// the install (on the small disk, for a full-disk row), mounts, launches and
// copies the install as it is left into `after`, which the test reads once
// the child's mounts are gone. Empty when mounting is not possible here.
std::optional<Observed> LaunchInPrivateMounts(const BadInputCase& c, const InstallTree& tree, const InstallTree& after,
                                              std::string& problem) {
    int report[2];
    if (pipe(report) != 0) {
        problem = "no pipe";
        return std::nullopt;
    }
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        problem = "no fork";
        return std::nullopt;
    }
    if (child == 0) {
        close(report[0]);
        if (!EnterPrivateMounts()) _exit(NoMountsHere);
        int status = 0;
        std::string what;
        try {
            const auto root = tree.Native("");
            if (c.medium == Medium::FullDisk && mount("zorth-full", root.c_str(), "tmpfs", 0, "size=2m,mode=0755") != 0)
                _exit(NoMountsHere);
            auto settings = Arrange(c, tree);
            bool ready = c.medium == Medium::FullDisk ? FillUpTo(root, c.room)
                         : c.medium == Medium::ReadOnlyData
                             ? MountReadOnly(tree.Native("\\data"))
                             : MountReadOnly(tree.Native("\\data\\" + settings.configName));
            if (!ready) _exit(NoMountsHere);
            auto files = test::MakeRealPlatform();
            what = Encode(LaunchOn(*files, c, tree, settings));
            std::filesystem::copy(root, after.Native(""), std::filesystem::copy_options::recursive);
            std::filesystem::remove(after.Native("\\filler"));
        } catch (const std::exception& e) {
            what = e.what();
            status = 1;
        }
        std::size_t done = 0;
        while (done < what.size()) {
            ssize_t n = write(report[1], what.data() + done, what.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(status);
    }
    close(report[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoMountsHere) {
        problem = "this system lets the test neither mount nor make a user namespace";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "the child running the launch failed: " + text;
        return std::nullopt;
    }
    return Decode(text);
}

#else

// ---- Rows where another program holds on to a file ----

// What another program does to the install while the launch runs: marks
// the config read-only, or holds the config or current.cfg open, sharing
// nothing. Undone when the row ends.
class OtherProgram {
public:
    OtherProgram(Medium medium, const std::filesystem::path& config, const std::filesystem::path& published)
        : readOnly_(medium == Medium::ReadOnlyAttribute ? config : std::filesystem::path()) {
        if (medium == Medium::ReadOnlyAttribute)
            ready_ = SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_READONLY);
        else if (medium == Medium::ConfigLocked || medium == Medium::PublishedLocked)
            ready_ = static_cast<bool>(
                held_ =
                    ScopedHandle(CreateFileW((medium == Medium::ConfigLocked ? config : published).c_str(),
                                             GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    }
    ~OtherProgram() {
        if (!readOnly_.empty()) SetFileAttributesW(readOnly_.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool Ready() const { return ready_; }

private:
    std::filesystem::path readOnly_;
    ScopedHandle held_;
    bool ready_ = true;
};

// Wine renames over a read-only file, which Windows refuses.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

#endif

// Compares file contents, describing a difference briefly: the texts can be
// hundreds of KiB long.
testing::AssertionResult Holds(const std::optional<std::string>& actual, const std::optional<std::string>& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    auto describe = [](const std::optional<std::string>& text) {
        return text ? std::to_string(text->size()) + " bytes" : std::string("no such file");
    };
    auto failure = testing::AssertionFailure() << "holds " << describe(actual) << ", expected " << describe(expected);
    if (actual && expected) {
        auto at = std::mismatch(actual->begin(), actual->end(), expected->begin(), expected->end());
        const auto offset = static_cast<std::size_t>(at.first - actual->begin());
        failure << "; they differ from byte " << offset << ": \"" << actual->substr(offset, 40) << "\" where \""
                << expected->substr(offset, 40) << "\" was expected";
    }
    return failure;
}

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, NothingIsLostAndOnlyTheRightMessagesAppear) {
    const BadInputCase& c = GetParam();
    InstallTree tree(c.leaf);
    InstallTree snapshot(c.leaf);  // the install as a child process left it
    const InstallTree* after = &tree;
    std::string configName = "dm.cfg";
    Observed seen;

#ifndef _WIN32
    if (c.medium == Medium::ReadOnlyConfig || c.medium == Medium::ReadOnlyData || c.medium == Medium::FullDisk) {
        std::string problem;
        auto result = LaunchInPrivateMounts(c, tree, snapshot, problem);
        if (!result && problem.rfind("this system", 0) == 0) GTEST_SKIP() << problem;
        ASSERT_TRUE(result) << problem;
        seen = *result;
        after = &snapshot;
    } else
#endif
    {
        auto settings = Arrange(c, tree);
        if (!settings.configName.empty()) configName = settings.configName;
#ifdef _WIN32
        if (c.medium == Medium::ReadOnlyAttribute && UnderWine())
            GTEST_SKIP() << "Wine replaces a read-only file on a rename; Windows refuses";
        OtherProgram other(c.medium, tree.Native("\\data\\" + configName), tree.Native("\\data\\current.cfg"));
        ASSERT_TRUE(other.Ready());
#endif
        auto files = test::MakeRealPlatform();
        seen = LaunchOn(*files, c, tree, settings);
    }

    const std::string config = "\\data\\" + configName;
    EXPECT_TRUE(Holds(after->Read(config), c.configAfter)) << "the config";
    EXPECT_TRUE(Holds(after->Read("\\data\\current.cfg"), c.publishedAfter)) << "current.cfg";
    EXPECT_EQ(test::NamesLeftBehind(seen.before, after->Paths(), test::LaunchOutputs()), std::vector<std::string>{});
    if (c.alsoHolds) c.alsoHolds(*after);

    EXPECT_EQ(seen.outcome, c.outcome);
    switch (c.outcome) {
        case LaunchOutcome::Ended:
            EXPECT_TRUE(seen.messages.empty());
            ASSERT_EQ(seen.starts.size(), 1u);
            EXPECT_EQ(seen.starts[0].path, tree.Root() + "\\zorthdm.exe");
            EXPECT_EQ(seen.ends, 1);
            break;
        case LaunchOutcome::StartFailed:
            EXPECT_EQ(seen.messages, (std::vector<Message>{{"Could not find zorthdm.exe in " + tree.Root(),
                                                            MessageIcon::Error, "Error"}}));
            EXPECT_TRUE(seen.starts.empty());
            EXPECT_EQ(seen.ends, 0);
            break;
        case LaunchOutcome::NoConfigSelected:
            EXPECT_EQ(seen.messages, (std::vector<Message>{{"Select a config file", MessageIcon::Warning, "Error"}}));
            EXPECT_TRUE(seen.starts.empty());
            EXPECT_EQ(seen.ends, 0);
            break;
    }
}

std::string CaseName(const testing::TestParamInfo<BadInputCase>& info) {
    return info.param.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Installs, BadInput, testing::Values(
    BadInputCase{.name = "ConfigIsAFolder",
                 .configBefore = std::nullopt,
                 .arrange = [](const InstallTree& t, LaunchSettings&) { t.Write("\\data\\dm.cfg\\inside.txt", "x"); },
                 .configAfter = std::nullopt,
                 .publishedAfter = std::nullopt,
                 .alsoHolds = [](const InstallTree& t) { EXPECT_EQ(t.Read("\\data\\dm.cfg\\inside.txt"), "x"); }},
    // A config that cannot be read takes the old current.cfg away and makes no config.
    BadInputCase{.name = "ConfigMissing",
                 .configBefore = std::nullopt,
                 .configAfter = std::nullopt,
                 .publishedAfter = std::nullopt},
    BadInputCase{.name = "DataFolderMissing",
                 .arrange = [](const InstallTree& t, LaunchSettings&) { t.Remove("\\data"); },
                 .configAfter = std::nullopt,
                 .publishedAfter = std::nullopt,
                 .alsoHolds = [](const InstallTree& t) { EXPECT_FALSE(t.Exists("\\data")); }},
    BadInputCase{.name = "SkinsFolderMissing",
                 .arrange = [](const InstallTree& t, LaunchSettings&) { t.Remove("\\data\\skins"); },
                 .alsoHolds = [](const InstallTree& t) { EXPECT_FALSE(t.Exists("\\data\\skins")); }},
    BadInputCase{.name = "BothPakNamesPresentDemoModOff",
                 .arrange = [](const InstallTree& t, LaunchSettings&) { t.Write(InstallPaths::ModPakParked, "parked"); },
                 .alsoHolds = [](const InstallTree& t) {
                     EXPECT_EQ(t.Read(InstallPaths::ModPakActive), "mod pak");
                     EXPECT_EQ(t.Read(InstallPaths::ModPakParked), "parked");
                 }},
    BadInputCase{.name = "BothPakNamesPresentDemoModOn",
                 .arrange = [](const InstallTree& t, LaunchSettings& s) {
                     t.Write(InstallPaths::ModPakParked, "parked");
                     s.demoMod = true;
                 },
                 .alsoHolds = [](const InstallTree& t) {
                     EXPECT_EQ(t.Read(InstallPaths::ModPakActive), "mod pak");
                     EXPECT_EQ(t.Read(InstallPaths::ModPakParked), "parked");
                 }},
    BadInputCase{.name = "ConfigNameAndInstallFolderWithAmpersandsAndBlanks",
                 .configBefore = std::nullopt,
                 .arrange = [](const InstallTree& t, LaunchSettings& s) {
                     s.configName = "my server & co  .cfg";
                     t.Write("\\data\\my server & co  .cfg", SmallConfig);
                 },
                 .leaf = "Velt & Co (x86) dm"},
    BadInputCase{.name = "DataFolderAndGameMissingShowTheStartFailureOnly",
                 .arrange = [](const InstallTree& t, LaunchSettings&) {
                     t.Remove("\\data");
                     t.Remove(InstallPaths::ClientProgram);
                 },
                 .configAfter = std::nullopt,
                 .publishedAfter = std::nullopt,
                 .outcome = LaunchOutcome::StartFailed},
    BadInputCase{.name = "NoConfigSelectedWithTheDataFolderMissingShowsTheWarningOnly",
                 .arrange = [](const InstallTree& t, LaunchSettings& s) {
                     t.Remove("\\data");
                     s.configName.clear();
                 },
                 .configAfter = std::nullopt,
                 .publishedAfter = std::nullopt,
                 .outcome = LaunchOutcome::NoConfigSelected}),
    CaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(ConfigTexts, BadInput, testing::Values(
    BadInputCase{.name = "EmptyConfigStaysEmpty", .configBefore = "", .configAfter = "", .publishedAfter = ""},
    BadInputCase{.name = "NoFinalLineBreak",
                 .configBefore = "bind x jump\r\n" + S0,
                 .configAfter = SmallConfigFor2,
                 .publishedAfter = SmallConfigFor2},
    BadInputCase{.name = "CrOnlyLineEndings",
                 .configBefore = "a\r" + S0 + "\rb\r",
                 .configAfter = "a\r\n" + S2 + "\r\nb\r\n",
                 .publishedAfter = "a\r\n" + S2 + "\r\nb\r\n"},
    BadInputCase{.name = "MixedLineEndings",
                 .configBefore = "a\r\n" + S1 + "\nb\rc\n\r\r\n" + S0 + " " + S1,
                 .configAfter = "a\r\n" + S2 + "\r\nb\r\nc\r\n\r\n\r\n" + S2 + " " + S1 + "\r\n",
                 .publishedAfter = "a\r\n" + S2 + "\r\nb\r\nc\r\n\r\n\r\n" + S2 + " " + S1 + "\r\n"},
    BadInputCase{.name = "NulAndHighBytes",
                 .configBefore = std::string("\0x\0", 3) + S0 + std::string("\0\xff\x80\r\n", 5),
                 .configAfter = std::string("\0x\0", 3) + S2 + std::string("\0\xff\x80\r\n", 5),
                 .publishedAfter = std::string("\0x\0", 3) + S2 + std::string("\0\xff\x80\r\n", 5)}),
    CaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(FailingDisks, BadInput, testing::Values(
    // No room for any copy: the config keeps its text, and the current.cfg
    // of another config goes rather than start the game with it.
    BadInputCase{.name = "SimulatedFullDiskNothingFits",
                 .medium = Medium::SmallDisk,
                 .configBefore = Large,
                 .configAfter = Large,
                 .publishedAfter = std::nullopt,
                 .room = 0},
    // current.cfg already holds the config's text: with no room to rewrite
    // either, it stays.
    BadInputCase{.name = "SimulatedFullDiskInStep",
                 .medium = Medium::SmallDisk,
                 .configBefore = Large,
                 .arrange = [](const InstallTree& tree, LaunchSettings&) { tree.Write("\\data\\current.cfg", Large); },
                 .configAfter = Large,
                 .publishedAfter = Large,
                 .room = 0},
    // ... but not another text of the same length.
    BadInputCase{.name = "SimulatedFullDiskOtherTextOfTheSameLength",
                 .medium = Medium::SmallDisk,
                 .configBefore = Large,
                 .arrange = [](const InstallTree& tree,
                               LaunchSettings&) { tree.Write("\\data\\current.cfg", LargeConfig(S1)); },
                 .configAfter = Large,
                 .publishedAfter = std::nullopt,
                 .room = 0},
    BadInputCase{.name = "SimulatedFullDiskMidwayThroughNew",
                 .medium = Medium::SmallDisk,
                 .configBefore = Large,
                 .configAfter = Large,
                 .publishedAfter = std::nullopt,
                 .room = 256 * 1024 + 100}
#ifndef _WIN32
    ,
    // No room for any copy: the config keeps its text, and the current.cfg
    // of another config goes rather than start the game with it.
    BadInputCase{.name = "FullDiskNothingFits",
                 .medium = Medium::FullDisk,
                 .configBefore = Large,
                 .configAfter = Large,
                 .publishedAfter = std::nullopt,
                 .room = 0},
    // The copy for current.cfg finds no room while the config is rewritten;
    // once the old config's space is free it is published from the config.
    BadInputCase{.name = "FullDiskRoomForTheConfigOnly",
                 .medium = Medium::FullDisk,
                 .configBefore = Large,
                 .configAfter = LargeFor2,
                 .publishedAfter = LargeFor2,
                 .room = LargeFor2.size() + 64 * 1024},
    // A config that cannot be replaced keeps its text; the game still starts
    // with the character chosen, from the rewritten text published.
    BadInputCase{.name = "ReadOnlyConfig",
                 .medium = Medium::ReadOnlyConfig,
                 .configAfter = SmallConfig,
                 .publishedAfter = SmallConfigFor2},
    BadInputCase{.name = "ReadOnlyDataFolder",
                 .medium = Medium::ReadOnlyData,
                 .configAfter = SmallConfig,
                 .publishedAfter = Published,
                 .alsoHolds = [](const InstallTree& t) {
                     EXPECT_EQ(t.Read(InstallPaths::ModPakActive), "mod pak");
                     EXPECT_FALSE(t.Exists(InstallPaths::ModPakParked));
                 }}
#else
    ,
    BadInputCase{.name = "ReadOnlyConfig",
                 .medium = Medium::ReadOnlyAttribute,
                 .configAfter = SmallConfig,
                 .publishedAfter = SmallConfigFor2},
    BadInputCase{.name = "ConfigLockedByAnotherProgram",
                 .medium = Medium::ConfigLocked,
                 .configAfter = SmallConfig,
                 .publishedAfter = std::nullopt},
    BadInputCase{.name = "CurrentCfgLockedByAnotherProgram",
                 .medium = Medium::PublishedLocked,
                 .publishedAfter = Published}
#endif
    ),
    CaseName);
// clang-format on

}  // namespace
}  // namespace zorth
