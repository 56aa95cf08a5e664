#include "core/config_rewrite.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/character_roster.h"
#include "core/install_layout.h"

namespace zorth {
namespace {

// Every search text starts with this; the digit and a closing quote follow.
constexpr std::string_view CharacterLinePrefix = "set character \"";
// A search text names a roster number with one digit. The numbers are the
// rows, so the roster's size gives the highest digit.
constexpr bool NumbersAreRowsOfOneDigit() {
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row)
        if (CharacterRoster::Rows[row].number != static_cast<std::int16_t>(row)) return false;
    return CharacterRoster::Rows.size() <= 10;
}
static_assert(NumbersAreRowsOfOneDigit(), "each roster number is its row, and has one digit");
constexpr char HighestDigit = static_cast<char>('0' + CharacterRoster::Rows.size() - 1);
constexpr std::size_t SearchTextLength = CharacterLinePrefix.size() + 2;
// A search text that starts this close to the end of the text seen so far
// may still be incomplete.
constexpr std::size_t OpenTail = SearchTextLength - 1;
constexpr std::size_t NotFound = std::string_view::npos;

// Horspool skips for the prefix: most bytes of a config are passed over
// without being compared.
constexpr std::array<std::uint8_t, 256> PrefixSkips = [] {
    std::array<std::uint8_t, 256> skips{};
    skips.fill(static_cast<std::uint8_t>(CharacterLinePrefix.size()));
    for (std::size_t i = 0; i + 1 < CharacterLinePrefix.size(); ++i)
        skips[static_cast<unsigned char>(CharacterLinePrefix[i])] =
            static_cast<std::uint8_t>(CharacterLinePrefix.size() - 1 - i);
    return skips;
}();

std::size_t FindPrefix(std::string_view text, std::size_t from) {
    constexpr std::size_t n = CharacterLinePrefix.size();
    for (std::size_t at = from; at + n <= text.size();) {
        const char last = text[at + n - 1];
        if (last == '"' && text[at] == 's' && text.compare(at, n - 1, CharacterLinePrefix.substr(0, n - 1)) == 0)
            return at;
        at += PrefixSkips[static_cast<unsigned char>(last)];
    }
    return NotFound;
}

// The byte of the prefix that the line scan watches for: "set c[h]aracter".
// Few settings hold an h, so the scan seldom stops for nothing.
constexpr std::size_t AnchorOffset = 5;
constexpr char Anchor = CharacterLinePrefix[AnchorOffset];
static_assert(Anchor == 'h');

// The first CR or LF at or after `from`, or with `WithAnchor` also the first
// anchor byte. Eight bytes are tested at a time, since nearly every byte of a
// config is none of them.
template <bool WithAnchor>
std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const char* p = text.data() + from;
    const char* const end = text.data() + text.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t cr = word ^ (Ones * '\r'), lf = word ^ (Ones * '\n');
        // The lowest marked byte is exact; marks above it may be false.
        std::uint64_t marks = ((cr - Ones) & ~cr) | ((lf - Ones) & ~lf);
        if constexpr (WithAnchor) {
            const std::uint64_t anchor = word ^ (Ones * static_cast<unsigned char>(Anchor));
            marks |= (anchor - Ones) & ~anchor;
        }
        marks &= Highs;
        if (marks == 0) continue;
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<std::size_t>(p - text.data()) + std::countr_zero(marks) / 8;
        break;
    }
    for (; p != end; ++p)
        if (*p == '\r' || *p == '\n' || (WithAnchor && *p == Anchor)) return static_cast<std::size_t>(p - text.data());
    return NotFound;
}

// The end of the line that starts at `from` (NotFound when it does not end in
// `text`), found in the same pass that tells whether the line holds the
// prefix of a search text.
std::size_t FindLineEnd(std::string_view text, std::size_t from, bool& hasPrefix) {
    hasPrefix = false;
    for (std::size_t at = from;; ++at) {
        at = FindLineBreak<true>(text, at);
        if (at == NotFound || text[at] != Anchor) return at;
        // A prefix holds no line break, so it cannot start before the line.
        if (at >= from + AnchorOffset &&
            text.compare(at - AnchorOffset, CharacterLinePrefix.size(), CharacterLinePrefix) == 0) {
            hasPrefix = true;
            return FindLineBreak<false>(text, at + 1);
        }
    }
}

// The roster number of the search text whose prefix starts at `at`, or -1
// when the prefix is not followed by a roster digit and a quote.
int SearchTextNumberAt(std::string_view text, std::size_t at) {
    if (at + SearchTextLength > text.size()) return -1;
    const char digit = text[at + CharacterLinePrefix.size()];
    if (digit < '0' || digit > HighestDigit || text[at + SearchTextLength - 1] != '"') return -1;
    return digit - '0';
}

// The roster number whose search text the line holds, taking the lowest one
// when it holds several: S0 wins over S1, S1 over S2 and so on. -1 when none.
int FirstMatchingNumber(std::string_view line) {
    int best = -1;
    for (auto at = FindPrefix(line, 0); at != NotFound; at = FindPrefix(line, at + 1)) {
        int number = SearchTextNumberAt(line, at);
        if (number >= 0 && (best < 0 || number < best)) best = number;
        if (best == 0) break;
    }
    return best;
}

// Appends `text` with every search text of `number` replaced, up to `upTo`:
// search texts that start before it are replaced whole. Returns where the
// appended text ended.
std::size_t AppendReplaced(std::string_view text, int number, std::string_view replacement, std::size_t upTo,
                           std::string& out) {
    std::size_t from = 0;
    for (auto at = FindPrefix(text, 0); at != NotFound && at < upTo; at = FindPrefix(text, at + 1)) {
        if (SearchTextNumberAt(text, at) != number) continue;
        out.append(text.substr(from, at - from));
        out += replacement;
        from = at + SearchTextLength;
        at = from - 1;
    }
    const std::size_t end = std::max(from, upTo);
    out.append(text.substr(from, end - from));
    return end;
}

}  // namespace

ConfigRewriter::ConfigRewriter(std::int16_t characterNumber, std::size_t heldLineLimit)
    : replacement_(std::string(CharacterLinePrefix) + std::to_string(std::abs(int{characterNumber})) + '"'),
      heldLineLimit_(heldLineLimit) {}

void ConfigRewriter::EmitLine(std::string_view line, int number, std::string& out) const {
    if (number < 0)
        out += line;
    else
        AppendReplaced(line, number, replacement_, line.size(), out);
    out += "\r\n";
}

void ConfigRewriter::EmitOpenLine(std::string& out) {
    EmitLine(partialLine_, openLineHasS0_ ? 0 : FirstMatchingNumber(partialLine_), out);
    partialLine_.clear();
    openLineHasS0_ = false;
}

// Writes out the part of the open line that no later byte can change, so a
// long line does not pile up: while the line has shown no search text, all
// but its open tail; once it has shown S0 (which rules whatever follows),
// the same with S0 replaced. After another search text alone it waits, since
// a later S0 would leave that one unreplaced. Only bytes from `newFrom` on are
// new.
void ConfigRewriter::WriteSettledPart(std::size_t newFrom, std::string& out) {
    const std::string_view open = partialLine_;
    if (open.size() <= OpenTail) return;
    const std::size_t settled = open.size() - OpenTail;  // search texts starting before this are complete
    if (!openLineHasS0_) {
        // Another search text at the very start is one an earlier call waited at.
        std::size_t firstText = SearchTextNumberAt(open, 0) > 0 ? 0 : NotFound;
        const std::size_t scanFrom = newFrom > OpenTail ? newFrom - OpenTail : 0;
        for (auto at = FindPrefix(open, scanFrom); at < settled; at = FindPrefix(open, at + 1)) {
            int number = SearchTextNumberAt(open, at);
            if (number < 0) continue;
            if (number == 0) {
                openLineHasS0_ = true;
                break;
            }
            if (firstText == NotFound) firstText = at;
        }
        if (!openLineHasS0_) {
            const std::size_t done = firstText == NotFound ? settled : firstText;
            out.append(open.substr(0, done));
            partialLine_.erase(0, done);
            return;
        }
    }
    partialLine_.erase(0, AppendReplaced(open, 0, replacement_, settled, out));
}

std::size_t ConfigRewriter::PassLineBreak(std::string_view block, std::size_t at) {
    std::size_t next = at + 1;
    if (block[at] == '\r') {
        if (next == block.size())
            afterCarriageReturn_ = true;  // its LF, if any, starts the next block
        else if (block[next] == '\n')
            ++next;
    }
    return next;
}

std::size_t ConfigRewriter::ContinueOpenLine(std::string_view block, std::size_t pos, std::string& out) {
    const auto end = FindLineBreak<false>(block, pos);
    if (end == NotFound) {
        const std::size_t newFrom = partialLine_.size();
        partialLine_.append(block.substr(pos));
        WriteSettledPart(newFrom, out);
        return NotFound;
    }
    partialLine_.append(block.substr(pos, end - pos));
    EmitOpenLine(out);
    return PassLineBreak(block, end);
}

bool ConfigRewriter::Feed(std::string_view block, std::string& out) {
    if (overflowed_) return false;
    std::size_t pos = 0;
    if (afterCarriageReturn_ && !block.empty()) {
        afterCarriageReturn_ = false;
        if (block[0] == '\n') pos = 1;
    }

    if (!partialLine_.empty() || openLineHasS0_) {
        pos = ContinueOpenLine(block, pos, out);
        if (pos == NotFound) {
            overflowed_ = partialLine_.size() > heldLineLimit_;
            return !overflowed_;
        }
    }

    // Lines that end in CR LF and hold no prefix of a search text come out
    // as they went in: they are passed over and copied in one run.
    std::size_t runStart = pos;
    while (pos < block.size()) {
        bool hasPrefix;
        const auto end = FindLineEnd(block, pos, hasPrefix);
        if (end == NotFound) break;
        if (!hasPrefix && block[end] == '\r' && end + 1 < block.size() && block[end + 1] == '\n') {
            pos = end + 2;
            continue;
        }
        out.append(block.substr(runStart, pos - runStart));
        const std::string_view line = block.substr(pos, end - pos);
        EmitLine(line, hasPrefix ? FirstMatchingNumber(line) : -1, out);
        pos = PassLineBreak(block, end);
        runStart = pos;
    }
    out.append(block.substr(runStart, pos - runStart));
    if (pos < block.size()) {
        partialLine_.assign(block.substr(pos));
        WriteSettledPart(0, out);
    }
    overflowed_ = partialLine_.size() > heldLineLimit_;
    return !overflowed_;
}

void ConfigRewriter::Finish(std::string& out) {
    if (overflowed_) return;
    if (!partialLine_.empty() || openLineHasS0_) EmitOpenLine(out);
    afterCarriageReturn_ = false;
}

}  // namespace zorth
