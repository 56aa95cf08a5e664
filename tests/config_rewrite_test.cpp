/*
 * Checks RewriteConfigText against tables of exact expected outputs, and the streaming
 * ConfigRewriter against RewriteConfigText. Each RewriteCase pairs an input and a character number
 * with the exact output. The three tables cover which search text is replaced, how every line
 * ending becomes CR LF, and which bytes pass through unchanged. The remaining tests tie the search
 * texts to CharacterRoster::Rows, feed a ConfigRewriter at every two-point split, and push one
 * line of tens of megabytes through it in blocks.
 */
#include <gtest/gtest.h>

#include "core/character_roster.h"
#include "core/config_rewrite.h"
#include "core/install_layout.h"
#include "tests/support/characters.h"
#include "tests/support/rewritten_text.h"

namespace zorth {
namespace {

using test::S0;
using test::S1;
using test::S2;

// CaseName turns name into the test's suffix, so it must be unique within a table and hold only
// letters, digits and underscores, as gtest requires of parameter names.
struct RewriteCase {
    const char* name;
    std::string input;
    // The tables show numbers beyond the roster written as plain digits (12 gives "12") and
    // negative numbers written without their sign (-3 gives "3").
    std::int16_t number;
    std::string expected;
};

class Rewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, GivesTheExpectedText) {
    const auto& c = GetParam();
    EXPECT_EQ(RewriteConfigText(c.input, c.number), c.expected);
}

std::string CaseName(const testing::TestParamInfo<RewriteCase>& info) {
    return info.param.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SearchTexts, Rewrite, testing::Values(
    RewriteCase{"S0BecomesS2", S0 + "\r\n", 2, S2 + "\r\n"},
    RewriteCase{"S2BecomesS0", S2 + "\r\n", 0, S0 + "\r\n"},
    RewriteCase{"S1BecomesS1", S1 + "\r\n", 1, S1 + "\r\n"},
    RewriteCase{"OnlyTheFirstSearchTextInRosterOrderIsReplaced", S1 + " " + S0 + "\r\n", 2, S1 + " " + S2 + "\r\n"},
    RewriteCase{"S1BeforeS2OnlyS1Replaced", S2 + S1 + "\r\n", 0, S2 + S0 + "\r\n"},
    RewriteCase{"EveryOccurrenceIsReplaced", S1 + ";" + S1 + "\r\n", 2, S2 + ";" + S2 + "\r\n"},
    RewriteCase{"AdjacentOccurrences", S1 + S1 + "\r\n", 0, S0 + S0 + "\r\n"},
    RewriteCase{"TextAroundStays", " " + S0 + " // Arlen\r\n", 1, " " + S1 + " // Arlen\r\n"},
    RewriteCase{"SetAndDigitInsideLongerText", "seta " + S2 + "x\r\n", 1, "seta " + S1 + "x\r\n"},
    RewriteCase{"CapitalisedSetDoesNotMatch", "Set character \"0\"\r\n", 2, "Set character \"0\"\r\n"},
    RewriteCase{"CapitalisedCharacterDoesNotMatch", "set Character \"0\"\r\n", 2, "set Character \"0\"\r\n"},
    RewriteCase{"MissingBlankDoesNotMatch", "set character\"0\"\r\n", 2, "set character\"0\"\r\n"},
    RewriteCase{"DigitWithoutQuotesDoesNotMatch", "set character 0\r\n", 2, "set character 0\r\n"},
    RewriteCase{"DigitOutsideTheRosterDoesNotMatch", "set character \"3\"\r\n", 0, "set character \"3\"\r\n"},
    RewriteCase{"TwoDigitsDoNotMatch", "set character \"10\"\r\n", 2, "set character \"10\"\r\n"},
    RewriteCase{"TruncatedAtTheEndOfTheLine", "set character \"1\r\n", 0, "set character \"1\r\n"},
    RewriteCase{"SearchTextSplitByALineBreakDoesNotMatch", "set character\r\n\"0\"\r\n", 2,
                "set character\r\n\"0\"\r\n"},
    RewriteCase{"ReplacedTextIsNotScannedAgain", "set character \"set character \"0\"\"\r\n", 1,
                "set character \"set character \"1\"\"\r\n"},
    RewriteCase{"NumbersBeyondTheRosterAreWrittenAsDigits", S0 + "\r\n", 12, "set character \"12\"\r\n"},
    RewriteCase{"NoSignIsWritten", S0 + "\r\n", -3, "set character \"3\"\r\n"},
    RewriteCase{"OnlyTheCharacterLineChanges", "bind x jump\r\n" + S0 + "\r\nname Arlen\r\n", 2,
                "bind x jump\r\n" + S2 + "\r\nname Arlen\r\n"},
    RewriteCase{"NoCharacterLineIsAdded", "bind x jump\r\n", 2, "bind x jump\r\n"}),
    CaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(LineBreaks, Rewrite, testing::Values(
    RewriteCase{"EmptyTextStaysEmpty", "", 1, ""},
    RewriteCase{"LastLineGetsCrLf", "a\r\nb", 1, "a\r\nb\r\n"},
    RewriteCase{"LfBecomesCrLf", "a\nb\n", 1, "a\r\nb\r\n"},
    RewriteCase{"LoneCrEndsALine", "a\rb\r", 1, "a\r\nb\r\n"},
    RewriteCase{"MixedEndings", "a\r\nb\nc\rd", 1, "a\r\nb\r\nc\r\nd\r\n"},
    RewriteCase{"CrCrLfIsAnEmptyLineBetween", "a\r\r\nb", 1, "a\r\n\r\nb\r\n"},
    RewriteCase{"LfCrIsTwoLineBreaks", "a\n\rb", 1, "a\r\n\r\nb\r\n"},
    RewriteCase{"EmptyLinesStay", "\r\n\n\r", 1, "\r\n\r\n\r\n"},
    RewriteCase{"CharacterLineWithLfOnly", "x\n" + S0 + "\nz", 1, "x\r\n" + S1 + "\r\nz\r\n"}),
    CaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, Rewrite, testing::Values(
    RewriteCase{"NulBytesPassThrough", std::string("a\0b\r\n", 5), 1, std::string("a\0b\r\n", 5)},
    RewriteCase{"NulNextToASearchText", std::string("\0", 1) + S2 + std::string("\0", 1), 0,
                std::string("\0", 1) + S0 + std::string("\0", 1) + "\r\n"},
    RewriteCase{"HighBytesPassThrough", "name \xC4\xF6\xFF\x80 " + S1 + "\r\n", 0, "name \xC4\xF6\xFF\x80 " + S0 + "\r\n"},
    RewriteCase{"Utf8PassesThrough", "name \xD0\x92\xD0\xB5\xD0\xBB\xD1\x82\n", 0, "name \xD0\x92\xD0\xB5\xD0\xBB\xD1\x82\r\n"},
    RewriteCase{"TabsAndControlBytes", "\t\x01\x1b[0m\r\n", 0, "\t\x01\x1b[0m\r\n"}),
    CaseName);
// clang-format on

// The search texts follow the roster: a character added to it is found in
// the configs, and the digit after the last number is not a search text.
TEST(Rewrite, KnowsTheSearchTextOfEveryRosterNumberAndNoOther) {
    // Builds the matched form for any number, so the same lambda makes both the input line and the
    // expected replacement.
    const auto searchText = [](std::size_t number) { return "set character \"" + std::to_string(number) + '"'; };
    for (const auto& character : CharacterRoster::Rows) {
        const auto number = static_cast<std::size_t>(character.number);
        // Rewrites to a different number so a replacement is visible: row 0 goes to 1, every other
        // row goes to 0.
        const std::int16_t other = character.number == 0 ? 1 : 0;
        EXPECT_EQ(RewriteConfigText(searchText(number) + "\r\n", other), searchText(other) + "\r\n")
            << character.caption;
    }
    // The number equal to the row count is treated as outside the roster; its line must come back
    // unchanged, with its CR LF kept.
    const std::string beyond = searchText(CharacterRoster::Rows.size()) + "\r\n";
    EXPECT_EQ(RewriteConfigText(beyond, 0), beyond);
}

// The rewrite must not depend on where the reads happen to split the text.
TEST(ConfigRewriter, GivesTheSameTextWhereverTheBlocksSplit) {
    // The text splits a CR LF into " x\r" and "\n\r\n" and ends on a search text with no line
    // break. A split may therefore fall between CR and LF, inside a search text, or leave Finish
    // to flush the held tail.
    const std::string text = "a\r\n" + S0 + " x\r" + "\n\r\n" + S1 + S2 + "\rtail " + S0;
    const std::string whole = RewriteConfigText(text, 2);
    // Covers every pair first <= second, including empty pieces at either end. Each run starts
    // from a fresh rewriter, so no state carries over between runs.
    for (std::size_t first = 0; first <= text.size(); ++first) {
        for (std::size_t second = first; second <= text.size(); ++second) {
            ConfigRewriter rewriter(2);
            std::string out;
            rewriter.Feed(std::string_view(text).substr(0, first), out);
            rewriter.Feed(std::string_view(text).substr(first, second - first), out);
            rewriter.Feed(std::string_view(text).substr(second), out);
            rewriter.Finish(out);
            // ASSERT stops at the first bad split, so a failure does not repeat for each of the
            // thousands of later splits.
            ASSERT_EQ(out, whole) << "split at " << first << " and " << second;
        }
    }
}

TEST(ConfigRewriter, HandlesALineOfTensOfMegabytes) {
    // The line is 40 MiB of 'x'. S1 overwrites bytes starting at 30 MiB, so the line keeps its
    // length.
    std::string line(40u << 20, 'x');
    line.replace(30u << 20, S1.size(), S1);
    ConfigRewriter rewriter(0);
    std::string out;
    // The feeds use blocks of 64 KiB. 30 << 20 divided by 1 << 16 is 480, so S1 begins exactly at
    // the start of block 480 and never straddles a feed.
    for (std::size_t at = 0; at < line.size(); at += 1u << 16)
        rewriter.Feed(std::string_view(line).substr(at, 1u << 16), out);
    rewriter.Finish(out);
    // The plus two is the CR LF that Finish adds to an unended line. The equality also relies on
    // S0 and S1 being the same length.
    ASSERT_EQ(out.size(), line.size() + 2);
    EXPECT_EQ(out.compare(30u << 20, S0.size(), S0), 0);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

}  // namespace
}  // namespace zorth
