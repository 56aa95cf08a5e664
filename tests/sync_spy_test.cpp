// What a kill test cannot show: that the rewrite's files reach the disk in
// the right order. A spy on the real POSIX platform watches every fsync and
// fdatasync the process makes (they are interposed below) and every call the
// config rewrite makes: each Commit must flush its file, each Replace the
// folder it renames in, and the rewrite must write out before it has read its
// source to the end.
#ifndef _WIN32

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "platform/forwarding_platform.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/characters.h"
#include "tests/support/install_tree.h"

namespace {

// What the process did, in order: a flush names the file or folder behind
// its descriptor; the platform's calls name their path as the launcher wrote it.
struct Event {
    enum Kind { Flush, CommitStart, CommitEnd, ReplaceStart, ReplaceEnd, Read, Write } kind;
    std::string path;
};

std::vector<Event>* spied = nullptr;  // set while a test watches

void RecordFlush(int fd) {
    if (!spied) return;
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    spied->push_back({Event::Flush, error ? std::string("?") : path.string()});
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The program's own definitions come before the C library's, for every call
// the platform makes.
extern "C" int fsync(int fd) {
    RecordFlush(fd);
    static const auto real = Next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    RecordFlush(fd);
    static const auto real = Next<int (*)(int)>("fdatasync");
    return real(fd);
}

namespace zorth {
namespace {

using test::InstallTree;

class SpyFile final : public ForwardingOutputFile {
public:
    SpyFile(std::unique_ptr<OutputFile> inner, std::string path)
        : ForwardingOutputFile(std::move(inner)), path_(std::move(path)) {}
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

class SpySource final : public ForwardingInputFile {
public:
    SpySource(std::unique_ptr<InputFile> inner, std::string path)
        : ForwardingInputFile(std::move(inner)), path_(std::move(path)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        spied->push_back({Event::Read, path_});
        return Inner().Read(buffer, size);
    }

private:
    std::string path_;
};

class SpyPlatform final : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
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
            const std::string folder = std::filesystem::path(OnDisk(e.path)).parent_path().string();
            EXPECT_TRUE(FlushedBetween(events, start, end, folder)) << "replace of " << e.path;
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

}  // namespace
}  // namespace zorth

#endif
