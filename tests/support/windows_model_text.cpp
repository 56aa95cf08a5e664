/*
 * Handles UTF-8 text for names. Points decodes it into code points and keeps each invalid byte as
 * its own value above 0x10FFFF. Fold upper-cases those points for comparison and writes them back,
 * so invalid input passes through unchanged. Utf16Length counts units for the path length limit,
 * and IsShortName and ShortName check and build 8.3 names.
 */
#include "tests/support/windows_model_text.h"

#include <algorithm>
#include <string_view>

namespace zorth::test::model {
namespace {

// Decodes one code point at `i`; a byte that does not start valid UTF-8 (or
// a surrogate) comes back as 0xFFFFFFFF and counts one unit.
char32_t Decode(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a stray
    // continuation byte or a lead from 0xF8 up gives 0 and is invalid.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFFFFFF;
    }
    // `0x7F >> length` keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the next byte is decoded afresh.
            ++i;
            return 0xFFFFFFFF;
        }
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // This refuses overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and
    // surrogates.
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++i;
        return 0xFFFFFFFF;
    }
    i += length;
    return point;
}

// The point must be at most 0x10FFFF; Fold writes invalid-byte values back itself and never sends
// them here.
void Encode(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The upper case NTFS compares by, for ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic; other letters compare as they are (so the model is
// stricter than Windows there, never looser).
char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
    if (c == 0xFF) return 0x178;
    // Within these ranges lower and upper cases alternate, with the lower case odd in 0x100-0x137,
    // even in 0x139-0x148 and odd again in 0x14A-0x177: 0x101 gives 0x100 and 0x13A gives 0x139,
    // while 0x138 stays.
    if (c >= 0x100 && c <= 0x137 && c % 2 == 1) return c - 1;  // Latin Extended-A, in pairs
    if (c >= 0x139 && c <= 0x148 && c % 2 == 0) return c - 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 1) return c - 1;
    if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
    // 0x3C2 is left out of the range above and gets an upper case of its own, 0x3A3.
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// A character an 8.3 name may hold besides letters and digits.
bool ShortNameMark(char32_t c) {
    static constexpr std::string_view marks = "!#$%&'()-@^_`{}~";
    return c < 0x80 && marks.find(static_cast<char>(c)) != std::string_view::npos;
}

bool ShortNameCharacter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || ShortNameMark(c);
}

// One part of a long name as a short name has it: upper case, blanks and
// dots left out, anything else an 8.3 name cannot hold made `_`.
std::string ShortPart(const std::vector<char32_t>& points) {
    std::string part;
    for (const char32_t c : points) {
        if (c == ' ' || c == '.') continue;
        // Non-ASCII letters also become `_`, since ShortNameCharacter takes only ASCII.
        part += ShortNameCharacter(c) ? static_cast<char>(Upper(c)) : '_';
    }
    return part;
}

}  // namespace

std::vector<char32_t> Points(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t point = Decode(text, i);
        // An invalid byte b becomes 0x110000 + b, so different bad bytes stay distinct and can be
        // restored exactly.
        points.push_back(point == 0xFFFFFFFF ? 0x110000 + static_cast<unsigned char>(text[at]) : point);
    }
    return points;
}

std::string Fold(const std::string& text) {
    std::string folded;
    for (const char32_t point : Points(text)) {
        if (point >= 0x110000) {
            folded += static_cast<char>(point - 0x110000);
        } else {
            Encode(Upper(point), folded);
        }
    }
    return folded;
}

bool ExactText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        // True only when the whole text is valid UTF-8, with no overlong forms and no surrogates.
        if (Decode(text, i) == 0xFFFFFFFF) return false;
    }
    return true;
}

std::size_t Utf16Length(const std::string& text) {
    std::size_t units = 0;
    // Points from 0x10000 up take two units; invalid bytes and all other points take one: "a" plus
    // one four-byte character counts 3.
    for (const char32_t point : Points(text)) units += point >= 0x10000 && point < 0x110000 ? 2 : 1;
    return units;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    // The prefix's byte length picks the piece of `text` to fold.
    return text.size() >= prefix.size() && Fold(text.substr(0, prefix.size())) == Fold(prefix);
}

bool IsShortName(const std::string& name) {
    const auto points = Points(name);
    const auto dot = std::find(points.begin(), points.end(), U'.');
    const auto base = dot - points.begin();
    const auto extension = dot == points.end() ? 0 : points.end() - dot - 1;
    // The first dot splits; a second dot then fails as an extension character. "README.TXT"
    // passes, while ".X" (empty base) and "A." (empty extension) fail; lower case is accepted.
    if (base < 1 || base > 8 || (dot != points.end() && (extension < 1 || extension > 3))) return false;
    return std::all_of(points.begin(), dot, ShortNameCharacter) &&
           (dot == points.end() || std::all_of(dot + 1, points.end(), ShortNameCharacter));
}

// The split is at the last dot. With n 1, "my file.html" gives base "MYFILE" and extension "HTML",
// and the result is "MYFILE~1.HTM"; with n 10 the longer tail cuts the base to five characters,
// giving "MYFIL~10.HTM".
std::string ShortName(const std::string& name, int n) {
    const auto points = Points(name);
    const auto dot = std::find(points.rbegin(), points.rend(), U'.');
    // A name whose only dot leads it has no extension.
    const bool extended = dot != points.rend() && dot.base() - 1 != points.begin();
    std::string base = ShortPart(extended ? std::vector<char32_t>(points.begin(), dot.base() - 1) : points);
    std::string extension = extended ? ShortPart(std::vector<char32_t>(dot.base(), points.end())) : "";
    // For "..txt" the base comes out empty, so the extension takes its place and the result is
    // "TXT~1"; a name made only of dots and blanks becomes "_~1".
    if (base.empty()) std::swap(base, extension);
    if (base.empty()) base = "_";
    const std::string tail = "~" + std::to_string(n);
    // Capping the tail's length at 7 keeps at least one base character however large n is.
    return base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail +
           (extension.empty() ? "" : "." + extension.substr(0, 3));
}

}  // namespace zorth::test::model
