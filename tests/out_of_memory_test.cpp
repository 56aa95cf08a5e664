// Memory that runs out: a character line too long to hold leaves the config
// as it is and publishes it as it is; an allocation that fails anywhere in a
// launch stops the launch inside its handler, with the player's files whole
// and the window still there.
#include <gtest/gtest.h>

#include <string>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "core/install_layout.h"
#include "tests/support/characters.h"
#include "tests/support/faulty_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/memory_view.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/rewritten_text.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::FaultyPlatform;
using test::InstallTree;
using test::Operation;
using test::S0;
using test::S1;
using test::S2;

// A line with an S1 early on and no line break for `held` bytes after it: the
// rewrite holds all of it, waiting to see whether an S0 follows.
std::string ConfigHolding(std::size_t held) {
    return "bind x jump\r\n" + S1 + std::string(held, 'x') + S0 + "\r\n" + S1 + "\r\n";
}

struct HeldLineCase {
    const char* name;
    std::size_t held;
    bool rewritten;
};

void PrintTo(const HeldLineCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldLine : public testing::TestWithParam<HeldLineCase> {};

TEST_P(HeldLine, PastTheLimitTheConfigStaysAndIsPublishedAsItIs) {
    const auto& c = GetParam();
    InstallTree tree;
    tree.Write("\\data\\current.cfg", "published earlier\r\n");
    const std::string config = ConfigHolding(c.held);
    tree.Write("\\data\\dm.cfg", config);
    auto platform = test::MakeRealPlatform();
    const auto before = tree.Paths();

    EditConfig(*platform, tree.Root(), "dm.cfg", 2);

    const std::string expected = c.rewritten ? RewriteConfigText(config, 2) : config;
    ASSERT_NE(RewriteConfigText(config, 2), config);
    EXPECT_TRUE(tree.Read("\\data\\dm.cfg") == expected);
    EXPECT_TRUE(tree.Read("\\data\\current.cfg") == expected);
    EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lines, HeldLine,
                         // The limit is 16 MiB.
                         testing::Values(HeldLineCase{"WithinTheLimit", std::size_t{15} << 20, true},
                                         HeldLineCase{"PastTheLimit", std::size_t{17} << 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit binds only a line that must be held: one whose S0 has been seen
// streams out whatever its length.
TEST(HeldLineLimit, BindsOnlyALineThatMustBeHeld) {
    const std::string filler(100, 'x');
    ConfigRewriter streaming(2, 1000);
    std::string out;
    EXPECT_TRUE(streaming.Feed(S0, out));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(streaming.Feed(filler, out));

    ConfigRewriter holding(2, 1000);
    out.clear();
    EXPECT_TRUE(holding.Feed(S1, out));
    int fed = 0;
    while (fed < 20 && holding.Feed(filler, out)) ++fed;
    EXPECT_EQ(fed, 9);  // 17 + 9 * 100 bytes held; one more block passes 1000
    EXPECT_FALSE(holding.Feed("\r\n", out));
    EXPECT_TRUE(out.empty());
}

// A held line of exactly 16 MiB is still rewritten; one byte more is not,
// whether the line comes in one block or goes on from an earlier one.
TEST(HeldLineLimit, IsSixteenMebibytesOfTheHeldLine) {
    const struct {
        std::size_t held;  // from the S1 that starts the line
        bool rewritten;
    } cases[] = {{16777215, true}, {16777216, true}, {16777217, false}};
    for (const auto& c : cases) {
        const std::string line = S1 + std::string(c.held - S1.size(), 'x');
        for (const std::size_t firstBlock : {line.size(), std::size_t{1} << 20}) {
            ConfigRewriter rewriter(2);
            std::string out;
            rewriter.Feed(std::string_view(line).substr(0, firstBlock), out);
            EXPECT_EQ(rewriter.Feed(std::string_view(line).substr(firstBlock), out), c.rewritten) << c.held;
            EXPECT_EQ(rewriter.Feed("\r\n", out), c.rewritten) << c.held;
            EXPECT_EQ(out.size(), c.rewritten ? c.held + 2 : 0) << c.held << " first block " << firstBlock;
        }
    }
}

// Each operation of a client launch in turn runs out of memory.
TEST(OutOfMemory, ALaunchStopsInsideItsHandlerAndLeavesTheFilesWhole) {
    const std::string oldConfig = "bind x jump\r\n" + S0 + "\r\n";
    const std::string newConfig = "bind x jump\r\n" + S2 + "\r\n";
    const std::string oldPublished = "published earlier\r\n";
    auto files = test::MakeRealPlatform();

    bool sawRunWithoutFault = false;
    for (int k = 1; !sawRunWithoutFault && k < 200; ++k) {
        InstallTree tree;
        tree.MakeStandardLayout();
        tree.Write(InstallPaths::ModPakActive, "pak");
        tree.Write("\\data\\current.cfg", oldPublished);
        tree.Write("\\data\\dm.cfg", oldConfig);

        test::RecordingPlatform recorder(*files, tree.Root());
        FaultyPlatform faulty(recorder, 0, test::Fault::OutOfMemory);
        test::MemoryView view;
        LauncherPresenter presenter(view, faulty);
        presenter.Load();
        view.UserClicks(ControlId::optGorrim);
        presenter.ControlClicked(ControlId::optGorrim);
        view.UserPicks(ControlId::cboConfig, "dm.cfg");

        const auto before = tree.Paths();
        faulty.FailAfter(k);
        EXPECT_NO_THROW(presenter.ControlClicked(ControlId::cmdLaunch));
        const Operation failed = faulty.FailedOperation();
        sawRunWithoutFault = failed == Operation::None;
        SCOPED_TRACE("out of memory at operation " + std::to_string(k) + " " + std::string(test::NameOf(failed)) + " " +
                     faulty.FailedPath());

        const auto config = tree.Read("\\data\\dm.cfg");
        EXPECT_TRUE(config == oldConfig || config == newConfig);
        const auto published = tree.Read("\\data\\current.cfg");
        EXPECT_TRUE(published == oldPublished || published == config);
        EXPECT_NE(tree.Read(InstallPaths::ModPakActive) == "pak", tree.Read(InstallPaths::ModPakParked) == "pak");
        EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths(), test::LaunchOutputs(faulty.UnremovedBelow(tree.Root()))),
                  std::vector<std::string>{});
        EXPECT_EQ(view.closes, 0);
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(recorder.ends, sawRunWithoutFault ? 1 : 0);
    }
    EXPECT_TRUE(sawRunWithoutFault) << "the walk never reached the end of the launch";
}

}  // namespace
}  // namespace zorth
