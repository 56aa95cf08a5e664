// The rewrite of lines longer than the blocks they arrive in: the stream
// writes out what can no longer change before the line ends, and must give
// the same text as a rewrite of the whole line at once.
#include <gtest/gtest.h>

#include "core/config_rewrite.h"
#include "tests/support/characters.h"

namespace zorth {
namespace {

using test::S0;
using test::S1;
using test::S2;
// Settings text full of the prefix's letters and quotes, but no search text.
const std::string Filler = [] {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "seta character \"7\"; set charactex \"0\"; ";
    return text;
}();

struct LongLineCase {
    const char* name;
    std::string input;
    std::int16_t number;
    std::string expected;
};

std::string Fed(const std::string& text, std::int16_t number, std::size_t blockSize) {
    ConfigRewriter rewriter(number);
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += blockSize)
        rewriter.Feed(std::string_view(text).substr(at, blockSize), out);
    rewriter.Finish(out);
    return out;
}

class LongLine : public testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, GivesTheSameTextForEveryBlockSize) {
    const auto& c = GetParam();
    for (std::size_t blockSize : {1, 2, 7, 16, 17, 18, 33, 256, 4096, 1 << 20})
        EXPECT_EQ(Fed(c.input, c.number, blockSize), c.expected) << "blocks of " << blockSize;
}

std::string CaseName(const testing::TestParamInfo<LongLineCase>& info) {
    return info.param.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, LongLine, testing::Values(
    LongLineCase{"NoSearchTextPassesThrough", Filler + Filler + "\r\n", 2, Filler + Filler + "\r\n"},
    LongLineCase{"S0ReplacedThroughout", S0 + Filler + S0 + Filler + S0 + "\r\n", 1,
                 S1 + Filler + S1 + Filler + S1 + "\r\n"},
    LongLineCase{"LateS0OutranksAnEarlierS1", S1 + Filler + S0 + Filler + S1 + "\r\n", 2,
                 S1 + Filler + S2 + Filler + S1 + "\r\n"},
    LongLineCase{"S1ReplacedWhenNoS0Follows", Filler + S2 + Filler + S1 + Filler + S1 + "\r\n", 0,
                 Filler + S2 + Filler + S0 + Filler + S0 + "\r\n"},
    LongLineCase{"S0AtTheVeryEndOfAnUnendedLine", Filler + S2 + Filler + S0, 1, Filler + S2 + Filler + S1 + "\r\n"},
    LongLineCase{"S0RightBeforeTheLineBreak", S1 + Filler + S0 + "\rnext " + S1 + "\n", 2,
                 S1 + Filler + S2 + "\r\nnext " + S2 + "\r\n"},
    LongLineCase{"PrefixAtTheEndOfALineDoesNotReachIntoTheNext", Filler + "set character \"\r\n0\" " + S2 + "\r\n", 1,
                 Filler + "set character \"\r\n0\" " + S1 + "\r\n"},
    LongLineCase{"AdjacentS0sAfterLongText", Filler + S0 + S0 + S1, 2, Filler + S2 + S2 + S1 + "\r\n"}),
    CaseName);
// clang-format on

// The point of streaming a long line: its settled part leaves before it ends.
TEST(LongLineStream, WritesALongLineOutOnceItsS0HasBeenSeen) {
    ConfigRewriter rewriter(2);
    std::string out;
    rewriter.Feed(S0, out);
    for (int i = 0; i < 100; ++i) rewriter.Feed(Filler, out);
    EXPECT_GE(out.size(), S2.size() + 100 * Filler.size() - S0.size());
    EXPECT_EQ(out.compare(0, S2.size(), S2), 0);
}

TEST(LongLineStream, HoldsALongLineAfterAnS1UntilItIsKnownWhetherAnS0Follows) {
    ConfigRewriter rewriter(2);
    std::string out, rest;
    rewriter.Feed(Filler + S1, out);
    for (int i = 0; i < 20; ++i) {
        rewriter.Feed(Filler, out);
        rest += Filler;
    }
    EXPECT_EQ(out, Filler);
    rewriter.Feed("\r\n", out);
    EXPECT_EQ(out, Filler + S2 + rest + "\r\n");
}

}  // namespace
}  // namespace zorth
