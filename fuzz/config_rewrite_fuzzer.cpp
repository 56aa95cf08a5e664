// Fuzzes the config rewrite against a second implementation of its rules,
// written here from the rules alone and kept deliberately plain: one
// character at a time, no search functions, nothing shared with core/.
//
// Input: the first two bytes are the character number (any 16-bit value,
// little-endian), the rest is the config text. Each input is
//   - rewritten by EditConfig through the POSIX platform, on a real install
//     tree (one per process): the config and current.cfg must hold the
//     expected text afterwards, with no temporary of either
//     left behind;
//   - fed to ConfigRewriter in blocks split at random places (empty blocks
//     included), which must give the same text.
// Any difference aborts with the input's details.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "platform/posix/posix_platform.h"
#include "platform/temporary_name.h"

namespace {

// ---- The rules, written out once more ----
//
// Lines end at CR LF, LF or a lone CR. Every output line ends with CR LF, the
// last one too; an empty text stays empty. In each line, the first of S0, S1,
// S2 (in that order) that occurs anywhere is chosen; every occurrence of that
// one text is replaced, left to right, without looking at replaced text
// again, by the text for the number's digits without a sign. All other bytes
// pass through.

std::string SearchText(char digit) {
    std::string text = "set character \"";
    text += digit;
    text += '"';
    return text;
}

bool OccursAt(const std::string& line, std::size_t at, const std::string& text) {
    if (at + text.size() > line.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (line[at + i] != text[i]) return false;
    return true;
}

bool Occurs(const std::string& line, const std::string& text) {
    for (std::size_t at = 0; at < line.size(); ++at)
        if (OccursAt(line, at, text)) return true;
    return false;
}

std::string Digits(std::int16_t number) {
    int value = number < 0 ? -static_cast<int>(number) : number;
    std::string reversed;
    do {
        reversed += static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string ExpectedLine(const std::string& line, const std::string& replacement) {
    for (char digit : {'0', '1', '2'}) {
        const std::string search = SearchText(digit);
        if (!Occurs(line, search)) continue;
        std::string out;
        std::size_t at = 0;
        while (at < line.size()) {
            if (OccursAt(line, at, search)) {
                out += replacement;
                at += search.size();
            } else {
                out += line[at++];
            }
        }
        return out;
    }
    return line;
}

std::string ExpectedText(const std::string& text, std::int16_t number) {
    const std::string replacement = "set character \"" + Digits(number) + "\"";
    std::string out, line;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i++];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            out += ExpectedLine(line, replacement) + "\r\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out += ExpectedLine(line, replacement) + "\r\n";
    return out;
}

// ---- The install tree, one per process ----

class Tree {
public:
    Tree() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorth-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        base_ = pattern;
        root_ = base_ + "/Velt";
        std::filesystem::create_directories(root_ + "/data");
    }
    ~Tree() {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    const std::string& Root() const { return root_; }
    std::string Data(const std::string& name) const { return root_ + "/data/" + name; }

private:
    std::string base_, root_;
};

void WriteFile(const std::string& path, std::string_view text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || close(fd) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

std::optional<std::string> ReadFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

// Whether the data folder holds a temporary of the launcher's (a name with
// a ".new" or ".tmp" stem and its random tail).
bool AnyTemporary(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (zorth::IsLeftoverTemporary(entry.path().filename().string())) return true;
    return false;
}

// ---- Reporting ----

std::string Visible(std::string_view text, std::size_t limit = 200) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 32 || c >= 127 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

void Check(bool ok, const char* what, std::int16_t number, const std::string& input, const std::string& expected,
           const std::optional<std::string>& got) {
    if (ok) return;
    std::fprintf(stderr, "\nMISMATCH: %s\n  character number %d\n  config (%zu bytes): %s\n", what, number,
                 input.size(), Visible(input).c_str());
    std::fprintf(stderr, "  expected (%zu bytes): %s\n", expected.size(), Visible(expected).c_str());
    if (!got) {
        std::fprintf(stderr, "  got: no file\n");
    } else {
        std::size_t at = 0;
        while (at < got->size() && at < expected.size() && (*got)[at] == expected[at]) ++at;
        std::fprintf(stderr, "  got (%zu bytes): %s\n  first difference at byte %zu\n", got->size(),
                     Visible(*got).c_str(), at);
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tree tree;
    static zorth::PosixPlatform platform;

    const auto low = size > 0 ? data[0] : 0, high = size > 1 ? data[1] : 0;
    const auto number = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    const std::string text(reinterpret_cast<const char*>(data) + (size < 2 ? size : 2), size < 2 ? 0 : size - 2);
    const std::string expected = ExpectedText(text, number);

    // Through the platform, on real files. The input's length picks whether
    // current.cfg exists beforehand and whether it is itself the chosen config.
    const bool chooseCurrent = text.size() % 7 == 3;
    const bool publishedBefore = text.size() % 3 != 0;
    const std::string name = chooseCurrent ? "current.cfg" : "dm.cfg";
    if (publishedBefore)
        WriteFile(tree.Data("current.cfg"), "published earlier\r\n");
    else
        unlink(tree.Data("current.cfg").c_str());
    WriteFile(tree.Data(name), text);
    zorth::EditConfig(platform, tree.Root(), name, number);
    const auto config = ReadFile(tree.Data(name));
    Check(config == expected, "the rewritten config", number, text, expected, config);
    const auto published = ReadFile(tree.Data("current.cfg"));
    Check(published == expected, "current.cfg", number, text, expected, published);
    Check(!AnyTemporary(tree.Data("")), "no temporary left behind", number, text, expected, std::nullopt);

    // In blocks: a few random splits, reproducible from the input.
    std::seed_seq seed(text.begin(), text.end());
    std::mt19937 random(seed);
    for (int round = 0; round < 4; ++round) {
        // Mostly short blocks, so that line breaks and search texts straddle them.
        std::uniform_int_distribution<std::size_t> length(0, round == 0 ? 1 : round == 1 ? 4 : round == 2 ? 19 : 300);
        zorth::ConfigRewriter rewriter(number);
        std::string out;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t n = std::min(length(random), text.size() - at);
            rewriter.Feed(std::string_view(text).substr(at, n), out);
            at += n;
        }
        rewriter.Finish(out);
        Check(out == expected, "ConfigRewriter fed in blocks", number, text, expected, out);
    }
    return 0;
}
