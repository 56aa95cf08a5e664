// What a kill test cannot show: that the rewrite's files reach the disk in
// the right order. A spy on the real POSIX platform watches every fsync,
// fdatasync and rename the process makes (they are interposed below) and every
// call the config rewrite makes: each Commit must flush its file, each Replace
// the folder it renamed in, after the rename, and the rewrite must write out
// before it has read its source to the end. The spy can also fail a flush, a
// rename or a write, as a failing disk or a full one would.
#ifndef _WIN32

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/characters.h"
#include "tests/support/forwarding_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/rewritten_text.h"

namespace {

// What the process did, in order: a flush or a rename names the file or
// folder it reached; the platform's calls name their path as the launcher wrote it.
struct Event {
    enum Kind { Flush, CommitStart, CommitEnd, ReplaceStart, ReplaceEnd, Read, Write, Rename } kind;
    std::string path;
};

std::vector<Event>* spied = nullptr;  // set while a test watches

// The calls a test makes fail, each chosen by the path it reaches (the file or
// folder behind the descriptor, or a rename's target); an empty text fails nothing.
struct Failures {
    std::string flush;   // the path's end; fails with EIO
    std::string rename;  // the target's end; fails with EIO
    // Anywhere in the path, as a copy is written at a fresh name beside its
    // target: takes `writeRoom` bytes in all, then fails with ENOSPC.
    std::string write;
    std::size_t writeRoom = 0;
};
Failures failing;

bool EndsWith(std::string_view text, std::string_view end) {
    return !end.empty() && text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string DescriptorPath(int fd) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string("?") : path.string();
}

// Records the flush; true when the test has it fail.
bool FlushFails(int fd) {
    if (!spied && failing.flush.empty()) return false;
    const std::string path = DescriptorPath(fd);
    if (spied) spied->push_back({Event::Flush, path});
    return EndsWith(path, failing.flush);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The program's own definitions come before the C library's, for every call
// the platform makes.
extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    if (FlushFails(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = Next<int (*)(int)>("fdatasync");
    if (FlushFails(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    if (EndsWith(to, failing.rename)) {
        errno = EIO;
        return -1;
    }
    const int result = real(from, to);
    if (spied && result == 0) {
        std::error_code error;
        spied->push_back({Event::Rename, std::filesystem::weakly_canonical(to, error).string()});
    }
    return result;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (!failing.write.empty() && DescriptorPath(fd).find(failing.write) != std::string::npos) {
        if (failing.writeRoom == 0) {
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, failing.writeRoom);
        failing.writeRoom -= size;
    }
    return real(fd, data, size);
}

namespace zorth {
namespace {

using test::InstallTree;

class SpyFile final : public test::ForwardingOutputFile {
public:
    SpyFile(std::unique_ptr<OutputFile> inner, std::string path)
        : test::ForwardingOutputFile(std::move(inner)), path_(std::move(path)) {}
    bool Write(const char* data, std::size_t size) override {
        spied->push_back({Event::Write, path_});
        return Inner().Write(data, size);
    }
    bool Commit() override {
        spied->push_back({Event::CommitStart, path_});
        const bool done = Inner().Commit();
        spied->push_back({Event::CommitEnd, path_});
        return done;
    }

private:
    std::string path_;
};

class SpySource final : public test::ForwardingInputFile {
public:
    SpySource(std::unique_ptr<InputFile> inner, std::string path)
        : test::ForwardingInputFile(std::move(inner)), path_(std::move(path)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        spied->push_back({Event::Read, path_});
        return Inner().Read(buffer, size);
    }

private:
    std::string path_;
};

class SpyPlatform final : public test::ForwardingPlatform {
public:
    using test::ForwardingPlatform::ForwardingPlatform;
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
        auto file = Inner().OpenForReading(path);
        if (!file) return nullptr;
        return std::make_unique<SpySource>(std::move(file), path);
    }
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override {
        auto file = Inner().CreateForWriting(path);
        if (!file) return nullptr;
        return std::make_unique<SpyFile>(std::move(file), path);
    }
    bool Replace(const std::string& from, const std::string& to) override {
        spied->push_back({Event::ReplaceStart, to});
        const bool done = Inner().Replace(from, to);
        spied->push_back({Event::ReplaceEnd, to});
        return done;
    }
};

// The path as a descriptor shows it: slashes, links resolved.
std::string OnDisk(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return std::filesystem::weakly_canonical(native).string();
}

bool FlushedBetween(const std::vector<Event>& events, std::size_t from, std::size_t to, const std::string& path) {
    return std::any_of(events.begin() + from, events.begin() + to,
                       [&](const Event& e) { return e.kind == Event::Flush && e.path == path; });
}

// A launch's config step over the spy; returns what happened.
std::vector<Event> Watch(const InstallTree& tree, const std::string& configName) {
    PosixPlatform real;
    SpyPlatform spy(real);
    std::vector<Event> events;
    spied = &events;
    EditConfig(spy, tree.Root(), configName, 2);
    spied = nullptr;
    return events;
}

// Several read blocks long.
std::string LongConfig() {
    std::string text;
    for (int i = 0; text.size() < 1 << 20; ++i)
        text += i == 100 ? test::S0 + "\r\n" : "seta cl_setting" + std::to_string(i) + " \"1\"\r\n";
    return text;
}

struct SpyCase {
    const char* name;
    std::string configName;
    std::size_t commits;  // and as many replaces
};

void PrintTo(const SpyCase& c, std::ostream* out) {
    *out << c.name;
}

class SyncSpy : public testing::TestWithParam<SpyCase> {};

TEST_P(SyncSpy, EveryCommitFlushesItsFileAndEveryReplaceItsFolder) {
    const auto& c = GetParam();
    InstallTree tree;
    tree.Write("\\data\\current.cfg", "published earlier\r\n");
    tree.Write("\\data\\" + c.configName, LongConfig());
    const auto events = Watch(tree, c.configName);

    std::size_t commits = 0, replaces = 0;
    for (std::size_t start = 0; start < events.size(); ++start) {
        const auto& e = events[start];
        if (e.kind != Event::CommitStart && e.kind != Event::ReplaceStart) continue;
        const auto end = static_cast<std::size_t>(
            std::find_if(events.begin() + start, events.end(),
                         [&](const Event& x) { return x.kind == e.kind + 1 && x.path == e.path; }) -
            events.begin());
        ASSERT_LT(end, events.size());
        if (e.kind == Event::CommitStart) {
            ++commits;
            EXPECT_TRUE(FlushedBetween(events, start, end, OnDisk(e.path))) << "commit of " << e.path;
        } else {
            ++replaces;
            // Flushed after the rename, the folder holds the new name on the disk.
            const auto renamed = std::find_if(events.begin() + start, events.begin() + end, [&](const Event& x) {
                return x.kind == Event::Rename && x.path == OnDisk(e.path);
            });
            ASSERT_NE(renamed, events.begin() + end) << "replace of " << e.path;
            const std::string folder = std::filesystem::path(OnDisk(e.path)).parent_path().string();
            EXPECT_TRUE(FlushedBetween(events, renamed - events.begin(), end, folder)) << "replace of " << e.path;
        }
    }
    EXPECT_EQ(commits, c.commits);
    EXPECT_EQ(replaces, c.commits);
    EXPECT_EQ(tree.Read("\\data\\" + c.configName), RewriteConfigText(LongConfig(), 2));
}

TEST_P(SyncSpy, TheRewriteWritesOutBeforeItHasReadItsSourceToTheEnd) {
    const auto& c = GetParam();
    InstallTree tree;
    tree.Write("\\data\\" + c.configName, LongConfig());
    const auto events = Watch(tree, c.configName);

    const std::string config = tree.Root() + "\\data\\" + c.configName;
    auto isRead = [&](const Event& e) { return e.kind == Event::Read && e.path == config; };
    auto isWrite = [&](const Event& e) { return e.kind == Event::Write && e.path.starts_with(config + ".new~"); };
    const auto firstWrite = std::find_if(events.begin(), events.end(), isWrite);
    ASSERT_NE(firstWrite, events.end());
    // The last read is the one that finds the end; a read with data must follow the first write.
    EXPECT_GT(std::count_if(firstWrite, events.end(), isRead), 1);
}

INSTANTIATE_TEST_SUITE_P(Configs, SyncSpy,
                         testing::Values(SpyCase{"AConfigRewrittenAndPublished", "dm.cfg", 2},
                                         SpyCase{"CurrentCfgChosen", "current.cfg", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

Failures FailFlushOf(std::string path) {
    Failures failures;
    failures.flush = std::move(path);
    return failures;
}
Failures FailRenameTo(std::string path) {
    Failures failures;
    failures.rename = std::move(path);
    return failures;
}
Failures DiskFullAfter(std::string path, std::size_t bytes) {
    Failures failures;
    failures.write = std::move(path);
    failures.writeRoom = bytes;
    return failures;
}

// The steps a row fails, each in the data folder `data` (backslash included).
bool WriteAndCommit(Platform& platform, const std::string& data) {
    auto file = platform.CreateForWriting(data + "written.cfg");
    return file && file->Write("new", 3) && file->Commit();
}
bool ReplaceConfig(Platform& platform, const std::string& data) {
    return platform.Replace(data + "dm.cfg.next", data + "dm.cfg");
}
bool CopySkin(Platform& platform, const std::string& data) {
    return platform.Copy(data + "skins\\m_handh_arlen.tga", data + "skins\\m_handh.tga");
}

struct FailureCase {
    const char* name;
    Failures failures;
    bool (*step)(Platform&, const std::string& data);
    bool succeeds;
    std::vector<std::pair<const char*, std::optional<std::string>>> files;  // afterwards
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailingCall : public testing::TestWithParam<FailureCase> {
protected:
    ~FailingCall() override { failing = {}; }
};

// Four blocks of the copy's buffer.
const std::string Skin(std::size_t{1} << 20, 's');

// Each step's failure reaches its caller, and leaves no half-done file behind.
TEST_P(FailingCall, IsReportedAndLeavesNothingHalfDone) {
    const auto& c = GetParam();
    InstallTree tree;
    tree.Write("\\data\\dm.cfg", "old");
    tree.Write("\\data\\dm.cfg.next", "new");
    tree.Write("\\data\\skins\\m_handh_arlen.tga", Skin);
    PosixPlatform platform;
    const auto before = tree.Paths();

    failing = c.failures;
    const bool succeeded = c.step(platform, tree.Root() + "\\data\\");
    failing = {};

    EXPECT_EQ(succeeded, c.succeeds);
    for (const auto& [file, content] : c.files) EXPECT_EQ(tree.Read(file), content) << file;
    // The step's target may appear; nothing else may.
    EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths(), {"\\data\\written.cfg", "\\data\\skins\\m_handh.tga"}),
              std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingCall,
    testing::Values(
        FailureCase{"FlushFailsTheCommit", FailFlushOf("/data/written.cfg"), WriteAndCommit, false, {}},
        FailureCase{"RenameFailsTheReplace", FailRenameTo("/data/dm.cfg"), ReplaceConfig, false,
                    {{"\\data\\dm.cfg", "old"}, {"\\data\\dm.cfg.next", "new"}}},
        // The rename has happened: a folder not flushed only weakens how long it lasts.
        FailureCase{"FolderFlushLeavesTheReplaceDone", FailFlushOf("/data"), ReplaceConfig, true,
                    {{"\\data\\dm.cfg", "new"}, {"\\data\\dm.cfg.next", std::nullopt}}},
        FailureCase{"FullDiskLeavesNoCutCopy", DiskFullAfter("/data/skins/m_handh.tga", 300000), CopySkin, false,
                    {{"\\data\\skins\\m_handh.tga", std::nullopt}}},
        FailureCase{"CopyWithRoomEnough", DiskFullAfter("/data/skins/m_handh.tga", std::size_t{1} << 20), CopySkin,
                    true, {{"\\data\\skins\\m_handh.tga", Skin}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace zorth

#endif
