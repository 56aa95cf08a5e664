/*
 * Writes a tree as lines of text and reads it back. Describe emits a seed line, a root line, one
 * "in" or "out" line per entry and a "choose" line, putting every free text through Quote. Parse
 * splits the text into lines and reads each with Words, which undoes Quote's escapes and repeat
 * counts.
 */
#include "tests/hostile/tree_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace zorth::hostile {

namespace {

// Runs longer than six bytes are written once followed by \{n}, n being the extra copies: ten 'a'
// bytes give a\{9}, eight newlines \n\{7}. Bytes from 0x80 up pass through unescaped.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = 1;
        while (i + run < text.size() && text[i + run] == text[i]) ++run;
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string one;
        if (byte == '"' || byte == '\\') {
            one = std::string("\\") + text[i];
        } else if (byte == '\r') {
            one = "\\r";
        } else if (byte == '\n') {
            one = "\\n";
        } else if (byte == '\t') {
            one = "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            one = hex;
        } else {
            one = std::string(1, text[i]);
        }
        if (run > 6) {
            out += one + "\\{" + std::to_string(run - 1) + "}";
            i += run;
        } else {
            out += one;
            ++i;
        }
    }
    return out + "\"";
}

// Letters in the order r, h, s; bits other than these three marks are not written.
std::string MarksText(unsigned marks) {
    std::string text;
    if (marks & Mark::ReadOnly) text += 'r';
    if (marks & Mark::Hidden) text += 'h';
    if (marks & Mark::System) text += 's';
    return text;
}

// Words and quoted texts of one line.
class Words {
public:
    explicit Words(std::string_view line) : line_(line) {}
    // An unquoted word runs to the next space; a quoted text runs to the closing quote, or to the
    // end of the line if there is none.
    std::optional<std::string> Next() {
        while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
        if (pos_ >= line_.size()) return std::nullopt;
        if (line_[pos_] != '"') {
            const std::size_t end = std::min(line_.find(' ', pos_), line_.size());
            std::string word(line_.substr(pos_, end - pos_));
            pos_ = end;
            return word;
        }
        std::string text;
        ++pos_;
        while (pos_ < line_.size() && line_[pos_] != '"') {
            char c = line_[pos_++];
            // A backslash as the last character of the line is kept as itself.
            if (c != '\\' || pos_ >= line_.size()) {
                text += c;
                continue;
            }
            c = line_[pos_++];
            if (c == 'r') {
                text += '\r';
            } else if (c == 'n') {
                text += '\n';
            } else if (c == 't') {
                text += '\t';
            } else if (c == 'x' && pos_ + 2 <= line_.size()) {
                text += static_cast<char>(std::stoi(std::string(line_.substr(pos_, 2)), nullptr, 16));
                pos_ += 2;
            } else if (c == '{') {
                const std::size_t end = line_.find('}', pos_);
                if (end == std::string_view::npos || text.empty()) return std::nullopt;
                text.append(std::stoul(std::string(line_.substr(pos_, end - pos_))), text.back());
                pos_ = end + 1;
            } else {
                text += c;
            }
        }
        ++pos_;
        return text;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

}  // namespace

// An entry line looks like: in file "\data" "a.cfg" marks rh "text"; marks appear only when
// nonzero, bytes only for files and a target only for links.
std::string Describe(const Tree& tree) {
    std::string text = "seed " + std::to_string(tree.seed) + "\nroot";
    for (const auto& folder : tree.folders) text += " " + Quote(folder);
    text += "\n";
    for (const auto& e : tree.entries) {
        text += e.outside ? "out " : "in ";
        text += e.kind == Kind::File ? "file " : e.kind == Kind::Folder ? "folder " : "link ";
        text += Quote(e.folder) + " " + Quote(e.name);
        if (e.marks) text += " marks " + MarksText(e.marks);
        if (e.kind == Kind::File) text += " " + Quote(e.bytes);
        if (e.kind == Kind::Link) text += " -> " + Quote(e.target);
        text += "\n";
    }
    const Choices& c = tree.choices;
    text += "choose row " + std::to_string(c.row) + " config " + Quote(c.config) +
            (c.dedicated ? " server" : " client") + (c.publicChecked ? " public" : "") + (c.demoMod ? " mod" : "") +
            " port " + Quote(c.port) + " text " + Quote(c.commandLine) + "\n";
    return text;
}

// Blank lines are skipped and any unknown first word fails the parse; a later seed line
// overwrites, and a later root line adds folders.
std::optional<Tree> Parse(const std::string& text) {
    Tree tree;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Words words(std::string_view(text).substr(start, end - start));
        start = end + 1;
        auto first = words.Next();
        if (!first) continue;
        if (*first == "seed") {
            auto value = words.Next();
            if (!value) return std::nullopt;
            tree.seed = std::stoull(*value);
        } else if (*first == "root") {
            while (auto folder = words.Next()) tree.folders.push_back(*folder);
        } else if (*first == "in" || *first == "out") {
            Entry e;
            e.outside = *first == "out";
            auto kind = words.Next();
            auto folder = words.Next();
            auto name = words.Next();
            if (!kind || !folder || !name) return std::nullopt;
            // Any kind word other than "file" or "folder" makes a link.
            e.kind = *kind == "file" ? Kind::File : *kind == "folder" ? Kind::Folder : Kind::Link;
            e.folder = *folder;
            e.name = *name;
            while (auto word = words.Next()) {
                if (*word == "marks") {
                    auto marks = words.Next();
                    if (!marks) return std::nullopt;
                    // Any mark letter other than r or h sets System.
                    for (char m : *marks) e.marks |= m == 'r' ? Mark::ReadOnly : m == 'h' ? Mark::Hidden : Mark::System;
                } else if (*word == "->") {
                    auto target = words.Next();
                    if (!target) return std::nullopt;
                    e.target = *target;
                } else {
                    // Any other word is taken as the file's bytes; if there are several, the last
                    // wins.
                    e.bytes = *word;
                }
            }
            tree.entries.push_back(std::move(e));
        } else if (*first == "choose") {
            Choices& c = tree.choices;
            while (auto word = words.Next()) {
                if (*word == "row") {
                    // The row is taken modulo 3, e.g. "row 4" gives 1; with no number it is 0.
                    // Unknown words on this line are ignored.
                    c.row = std::stoul(words.Next().value_or("0")) % 3;
                } else if (*word == "config") {
                    c.config = words.Next().value_or("");
                } else if (*word == "server") {
                    c.dedicated = true;
                } else if (*word == "public") {
                    c.publicChecked = true;
                } else if (*word == "mod") {
                    c.demoMod = true;
                } else if (*word == "port") {
                    c.port = words.Next().value_or("");
                } else if (*word == "text") {
                    c.commandLine = words.Next().value_or("");
                }
            }
        } else {
            return std::nullopt;
        }
    }
    // A tree with no root line, or an empty one, is rejected.
    if (tree.folders.empty()) return std::nullopt;
    return tree;
}

}  // namespace zorth::hostile
