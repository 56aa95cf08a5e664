#include <gtest/gtest.h>

#include "tests/hostile/fixed_cases.h"
#include "tests/hostile/generate.h"
#include "tests/hostile/native_run.h"
#include "tests/hostile/tree_text.h"

namespace zorth::hostile {
namespace {

// The shrunk tree of every fault found so far holds on every profile.
TEST(HostileInstalls, FixedCasesHold) {
    std::vector<Profile> profiles;
    profiles.push_back(PosixProfile());
    for (auto& profile : ModelProfiles()) profiles.push_back(std::move(profile));
    for (const auto& failure : RunFixedCases(profiles)) ADD_FAILURE() << failure;
}

// A tree's text form reads back as the same tree, so a printed tree can be
// made a fixed case, and a seed draws the same tree every time.
TEST(HostileInstalls, TreesAreReproducibleAndReadBack) {
    for (std::uint64_t i = 0; i < 100; ++i) {
        const Tree tree = Generate(TreeSeed(42, i));
        EXPECT_EQ(tree, Generate(TreeSeed(42, i)));
        const auto back = Parse(Describe(tree));
        ASSERT_TRUE(back) << Describe(tree);
        EXPECT_EQ(Describe(*back), Describe(tree));
        EXPECT_TRUE(*back == tree) << Describe(tree);
    }
}

}  // namespace
}  // namespace zorth::hostile
