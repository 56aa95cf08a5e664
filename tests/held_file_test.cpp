// A virus scanner or an indexer holding a fresh file for a moment: each
// delete, rename and replace of a client launch in turn finds its file held,
// and the launch must end exactly as it does when nothing is held, because
// the platform tries again until the file is let go.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "core/launch.h"
#include "tests/support/characters.h"
#include "tests/support/faulty_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/rewritten_text.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::FaultyPlatform;
using test::InstallTree;
using test::Operation;

TEST(HeldFile, TheLaunchRidesOutAFileHeldForAMoment) {
#ifndef _WIN32
    GTEST_SKIP() << "POSIX renames and removes a file that another program holds open";
#endif
    std::string oldConfig;
    for (int i = 0; i < 20000; ++i)
        oldConfig += i == 7 ? test::S0 + "\n" : "seta cl_setting" + std::to_string(i) + " 1\n";
    const std::string newConfig = RewriteConfigText(oldConfig, 2);
    auto files = test::MakeRealPlatform();

    std::set<Operation> held;
    bool sawRunWithoutHold = false;
    for (int k = 1; !sawRunWithoutHold && k < 1000; ++k) {
        InstallTree tree;
        tree.MakeStandardLayout();
        tree.Write(InstallPaths::ModPakActive, "pak");
        tree.Write("\\data\\current.cfg", "published earlier\r\n");
        tree.Write("\\data\\dm.cfg", oldConfig);

        const auto before = tree.Paths();
        test::RecordingPlatform recorder(*files);
        FaultyPlatform faulty(recorder, k, test::Fault::Held);
        LaunchSettings settings = test::WindowStartSettings(tree.Root());
        settings.configName = "dm.cfg";
        test::ChooseCharacter(settings, 2);
        const LaunchOutcome outcome = LaunchAndTell(faulty, settings);

        sawRunWithoutHold = faulty.Operations() < k;
        const Operation failed = faulty.FailedOperation();
        if (failed == Operation::None) continue;  // the k-th operation was nothing a scanner holds up
        held.insert(failed);
        SCOPED_TRACE("held at operation " + std::to_string(k) + " " + std::string(test::NameOf(failed)) + " " +
                     faulty.FailedPath());

        EXPECT_EQ(outcome, LaunchOutcome::Ended);
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_TRUE(tree.Read("\\data\\dm.cfg") == newConfig);
        EXPECT_TRUE(tree.Read("\\data\\current.cfg") == newConfig);
        EXPECT_EQ(tree.Read(InstallPaths::ModPakParked), "pak");
        EXPECT_FALSE(tree.Exists(InstallPaths::ModPakActive));
        EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths(), test::LaunchOutputs()), std::vector<std::string>{});
    }
    EXPECT_TRUE(sawRunWithoutHold) << "the walk never reached the end of the launch";
    EXPECT_TRUE(held.contains(Operation::Replace));
    EXPECT_TRUE(held.contains(Operation::Rename));
}

}  // namespace
}  // namespace zorth
