// Fails every operation of a launch in turn and checks what must hold
// whatever fails: each config holds its old or its new text in full,
// current.cfg holds what the config holds (or is gone when the config could
// not be opened), no name is left that the launch made and did not mean to,
// and the user sees only the two messages, where they belong.
#include <gtest/gtest.h>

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
using test::NamesLeftBehind;
using test::Operation;
using test::RecordingPlatform;

// Large enough that the rewrite reads and writes in several blocks.
std::string OldConfig() {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += i == 7 ? test::S0 + "\n" : "seta cl_setting" + std::to_string(i) + " 1\n";
    return text;
}

struct WalkCase {
    const char* name;
    bool dedicated;
    std::string configName;
    bool publishedBefore;
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FaultWalk, EveryFailureLeavesTheFilesWholeAndTheMessagesRight) {
    const auto& c = GetParam();
    const std::string oldText = OldConfig();
    const std::string newText = RewriteConfigText(oldText, 2);
    const std::string oldPublished = c.configName == "current.cfg" ? oldText : "published earlier\r\n";
    const std::string config = "\\data\\" + c.configName;
    auto files = test::MakeRealPlatform();

    bool sawRunWithoutFault = false;
    for (int k = 1; !sawRunWithoutFault && k < 1000; ++k) {
        InstallTree tree;
        tree.MakeStandardLayout();
        tree.Write(InstallPaths::ModPakActive, "pak");
        if (c.publishedBefore) tree.Write("\\data\\current.cfg", oldPublished);
        tree.Write(config, oldText);
        const auto before = tree.Paths();

        RecordingPlatform recorder(*files);
        FaultyPlatform faulty(recorder, k);
        LaunchSettings settings = test::WindowStartSettings(tree.Root());
        settings.configName = c.configName;
        test::ChooseCharacter(settings, 2);
        settings.dedicated = c.dedicated;
        LaunchOutcome outcome = LaunchAndTell(faulty, settings);

        const Operation failed = faulty.FailedOperation();
        sawRunWithoutFault = failed == Operation::None;
        SCOPED_TRACE(std::string(c.name) + ": failing operation " + std::to_string(k) + " " +
                     std::string(test::NameOf(failed)) + " " + faulty.FailedPath());

        auto configText = tree.Read(config);
        ASSERT_TRUE(configText.has_value());
        if (c.dedicated)
            EXPECT_EQ(*configText, oldText);
        else
            EXPECT_TRUE(*configText == oldText || *configText == newText);

        const auto published = tree.Read("\\data\\current.cfg");
        const bool choseCurrent = c.configName == "current.cfg";
        const bool configUnopened = failed == Operation::OpenForReading && faulty.FailedPath().ends_with(config);
        const bool configNotReplaced = failed == Operation::Replace && faulty.FailedPath().ends_with(config);
        if (c.dedicated) {
            EXPECT_EQ(published, c.publishedBefore ? std::optional(oldPublished) : std::nullopt);
        } else if (configUnopened && !choseCurrent) {
            // The game is not to start with another config than the one chosen.
            EXPECT_EQ(published, std::nullopt);
        } else {
            // One failure leaves the copy made afterwards free to make good a
            // failed put: current.cfg follows the config, rewritten or not,
            // or holds the rewritten text the config could not take.
            EXPECT_EQ(published, configNotReplaced && !choseCurrent ? newText : *configText);
        }
        // Without a fault in the rewrite itself, the launch ends with both in step.
        if (sawRunWithoutFault && !c.dedicated) {
            EXPECT_EQ(*configText, newText);
            EXPECT_EQ(published, newText);
        }

        // Temporary files go, unless the failed operation was their own removal.
        EXPECT_EQ(NamesLeftBehind(before, tree.Paths(), test::LaunchOutputs(faulty.UnremovedBelow(tree.Root()))),
                  std::vector<std::string>{});

        bool startFailed = failed == Operation::StartProgram || failed == Operation::StartScript;
        if (startFailed) {
            EXPECT_EQ(outcome, LaunchOutcome::StartFailed);
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_EQ(recorder.messages[0], (RecordingPlatform::Message{"Could not find zorthdm.exe in " + tree.Root(),
                                                                        MessageIcon::Error, "Error"}));
            EXPECT_EQ(recorder.ends, 0);
        } else {
            EXPECT_EQ(outcome, LaunchOutcome::Ended);
            EXPECT_TRUE(recorder.messages.empty());
            EXPECT_EQ(recorder.ends, 1);
        }
    }
    EXPECT_TRUE(sawRunWithoutFault) << "the walk never reached the end of the launch";
}

// The first operation of the copy that publishes current.cfg afterwards
// from the config (its opening of the config, the second of the launch),
// counting from 1; past the end when there was none.
int FallbackCopyStart(const std::vector<std::pair<Operation, std::string>>& calls) {
    int opened = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].first == Operation::OpenForReading && calls[i].second.ends_with("\\data\\dm.cfg") && ++opened == 2)
            return static_cast<int>(i) + 1;
    return static_cast<int>(calls.size()) + 1;
}

// When the copy made in the rewrite's own pass fails, current.cfg is published
// afterwards from the config as it stands. A second fault anywhere after the
// first (a read error above all, which must never pass for the end of the
// file) still leaves current.cfg a whole copy of the config; only a fault in
// that later copy itself may leave it absent, never another config's text
// nor a part.
TEST(FaultWalkAfterTheCopyFailed, CurrentCfgIsTheConfigsTextUnlessTheLaterCopyFails) {
    const std::string oldText = OldConfig();
    const std::string newText = RewriteConfigText(oldText, 2);
    const std::string oldPublished = "published earlier\r\n";
    auto files = test::MakeRealPlatform();
    auto arrange = [&](const InstallTree& tree) {
        tree.MakeStandardLayout();
        tree.Write("\\data\\current.cfg", oldPublished);
        tree.Write("\\data\\dm.cfg", oldText);
        LaunchSettings settings = test::WindowStartSettings(tree.Root());
        settings.configName = "dm.cfg";
        test::ChooseCharacter(settings, 2);
        return settings;
    };

    // The copy's own operations, found on a launch without faults.
    std::vector<int> copySteps;
    {
        InstallTree tree;
        RecordingPlatform recorder(*files);
        FaultyPlatform probe(recorder, 0);
        Launch(probe, arrange(tree));
        for (std::size_t i = 0; i < probe.Calls().size(); ++i) {
            const auto& [operation, path] = probe.Calls()[i];
            // A replace is known by its target, the rest by the copy's own name.
            const bool ofTheCopy = operation == Operation::Replace ? path.ends_with("\\data\\current.cfg")
                                                                   : path.find("current.cfg.tmp~") != std::string::npos;
            if (ofTheCopy &&
                (operation == Operation::Write || operation == Operation::Commit || operation == Operation::Replace))
                copySteps.push_back(static_cast<int>(i) + 1);
        }
    }
    ASSERT_FALSE(copySteps.empty());

    int walked = 0;
    for (int first : copySteps) {
        for (int second = first + 1;; ++second) {
            InstallTree tree;
            const LaunchSettings settings = arrange(tree);
            const auto before = tree.Paths();
            RecordingPlatform recorder(*files);
            FaultyPlatform faulty(recorder, first);
            faulty.AlsoFailAt(second);
            Launch(faulty, settings);
            if (faulty.Operations() < second) break;  // the launch ended before the second fault
            ++walked;
            const auto& failed = faulty.Calls()[static_cast<std::size_t>(second) - 1];
            SCOPED_TRACE("copy step " + std::to_string(first) + ", then " + std::string(test::NameOf(failed.first)) +
                         " " + failed.second);
            const auto config = tree.Read("\\data\\dm.cfg");
            EXPECT_TRUE(config == oldText || config == newText);
            const auto published = tree.Read("\\data\\current.cfg");
            const bool laterCopyFailed = second >= FallbackCopyStart(faulty.Calls()) &&
                                         failed.first != Operation::StartProgram;
            // Another config's text never stays: current.cfg goes instead.
            EXPECT_TRUE(published == config || (laterCopyFailed && !published))
                << (published ? std::to_string(published->size()) + " bytes" : "absent");
            EXPECT_EQ(NamesLeftBehind(before, tree.Paths(), test::LaunchOutputs(faulty.UnremovedBelow(tree.Root()))),
                      std::vector<std::string>{});
        }
    }
    EXPECT_GT(walked, 0);
}

INSTANTIATE_TEST_SUITE_P(Launches, FaultWalk,
                         testing::Values(WalkCase{"client", false, "dm.cfg", true},
                                         WalkCase{"client, nothing published yet", false, "dm.cfg", false},
                                         WalkCase{"client choosing current.cfg", false, "current.cfg", true},
                                         WalkCase{"server", true, "dm.cfg", true}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace zorth
