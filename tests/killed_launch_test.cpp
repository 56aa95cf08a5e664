// Launches stopped half-way, as a kill or a power cut stops them, and the
// launcher's next run: whatever the stopped one left is gone once the next
// one has run. The stop is the system's own, so it lands inside the POSIX
// platform's copy as well as in the rewrite: a child process may write files
// of a limited size only and is killed (SIGXFSZ) by its first write past it.
// What was left is judged from the tree alone, so a temporary the launcher
// would not know as its own shows, whatever its name and wherever it landed.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "core/skins.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/characters.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/rewritten_text.h"

namespace zorth {
namespace {

using test::InstallTree;
using Paths = std::vector<std::string>;

// Every run's writes pass this many bytes in their first block.
constexpr rlim_t WriteLimit = 64 * 1024;
const std::string Large(std::size_t{1} << 20, 'x');

// Runs `run` in the install folder in a child process that the system kills
// at its first write past WriteLimit. True when it was killed so.
template <class Run>
bool KilledWriting(const InstallTree& tree, Run run) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0}, size{WriteLimit, WriteLimit};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, SIG_DFL);
        // The launcher runs from the game folder: a temporary made at a bare
        // name would land here.
        if (chdir(tree.Native("").c_str()) != 0) _exit(1);
        PosixPlatform platform;
        run(platform, tree.Root());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

struct KillCase {
    const char* name;
    std::size_t rootLeaf;  // length of the install root's last folder name
    std::string configName;
    bool skins;  // a skin copy is stopped, not a rewrite
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.name;
}

class KilledLaunch : public testing::TestWithParam<KillCase> {};

TEST_P(KilledLaunch, LeavesNothingTheNextRunDoesNotRemove) {
    const auto& c = GetParam();
    InstallTree tree(std::string(c.rootLeaf, 'v'));
    tree.MakeStandardLayout();
    const Character& character = CharacterRoster::Row(1);
    for (auto skin : character.skins) tree.Write(skin, Large);
    tree.Write("\\data\\current.cfg", "published earlier\r\n");
    tree.Write("\\data\\" + c.configName, test::S0 + "\n" + Large);
    const auto before = tree.Paths();
    PosixPlatform platform;

    ASSERT_TRUE(KilledWriting(tree, [&](Platform& p, const std::string& root) {
        if (c.skins)
            ApplyCharacterSkins(p, root, character);
        else
            EditConfig(p, root, c.configName, 2);
    }));
    ASSERT_NE(test::NamesLeftBehind(before, tree.Paths()), Paths{}) << "the stop left nothing to remove";

    // The launcher's next start clears the skins; its next client launch
    // rewrites the config.
    if (c.skins) {
        ClearCharacterSkins(platform, tree.Root());
        EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths()), Paths{});
    } else {
        EditConfig(platform, tree.Root(), c.configName, 1);
        EXPECT_EQ(tree.Read("\\data\\" + c.configName), RewriteConfigText(test::S0 + "\n" + Large, 1));
        EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths(), {"\\data\\current.cfg"}), Paths{});
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Stops, KilledLaunch,
    testing::Values(
        KillCase{"SkinCopy", 4, "dm.cfg", true},
        // Past a name's length in all: the copy's temporary still goes beside
        // the skin, not into the working folder.
        KillCase{"SkinCopyDeepInFolders", 250, "dm.cfg", true},
        KillCase{"ConfigRewrite", 4, "dm.cfg", false},
        KillCase{"RewriteOfCurrentCfg", 4, "current.cfg", false},
        KillCase{"RewriteOfALongestName", 4, std::string(251, 'r') + ".cfg", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace zorth
#endif
