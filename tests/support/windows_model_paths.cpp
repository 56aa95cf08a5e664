/*
 * Turns path text into a Path (root, names, device or error). Parse applies the Win32 rules: it
 * makes a relative path full from the current folder, resolves `.` and `..`, trims the last name,
 * checks each name, turns device names into devices and enforces the length limit. `\\?\` text
 * skips all of that and goes to Verbatim, which only splits at separators and checks each name.
 * Plain sends every form through Verbatim. Text writes a Path back and gives Parse its length
 * check.
 */
#include "tests/support/windows_model_paths.h"

#include <algorithm>
#include <cctype>

#include "tests/support/windows_model_text.h"

namespace zorth::test::model {

using win::Error;

namespace {

// Every backslash cuts and empty parts are kept, so "a\\b\" gives "a", "", "b", "" and a closing
// separator shows as a trailing empty part that callers test for.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Bytes of 0x80 and above pass unchecked, so any UTF-8 name is accepted; `?` and `*` pass only
// where wildcards are allowed.
bool ValidName(const std::string& name, bool wildcards) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|') return false;
        if (!wildcards && (c == '?' || c == '*')) return false;
    }
    return true;
}

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, before any extension.
std::string DeviceOf(const std::string& segment, bool extension) {
    // The base ends at the first dot, and without `extension` a dotted segment is no device at
    // all; trailing blanks go and case folds, so "con .txt" gives "CON" only when extension is
    // true.
    std::string base = segment.substr(0, segment.find('.'));
    if (!extension && base.size() != segment.size()) return {};
    while (!base.empty() && base.back() == ' ') base.pop_back();
    base = Fold(base);
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* name : plain) {
        if (base == name) return base;
    }
    // Only the digits 1 to 9 count: "COM0" and "COM10" stay plain names.
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9') {
        return base;
    }
    return {};
}

// A `\\?\` path: no parsing beyond the root and the separators.
Path Verbatim(const std::string& rest, bool lastIsPattern = false) {
    Path path;
    std::vector<std::string> parts;
    // Both the server and the share must be non-empty, or the path is InvalidName.
    if (StartsWithFolded(rest, "UNC\\")) {
        parts = Split(rest.substr(4));
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return {Error::InvalidName};
        path.root = "\\\\" + parts[0] + "\\" + parts[1];
        parts.erase(parts.begin(), parts.begin() + 2);
    } else if (IsDrive(rest) && (rest.size() == 2 || rest[2] == '\\')) {
        path.root = rest.substr(0, 2);
        parts = rest.size() > 3 ? Split(rest.substr(3)) : std::vector<std::string>{};
    } else {
        return {Error::InvalidName};
    }
    // Only the one closing empty part goes; an empty part anywhere else fails ValidName, so
    // "C:\a\\b" is InvalidName, and nothing is trimmed.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // a closing separator
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!ValidName(parts[i], lastIsPattern && i + 1 == parts.size())) return {Error::InvalidName};
        path.names.push_back(std::move(parts[i]));
    }
    return path;
}

}  // namespace

bool IsDrive(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

std::string Text(const Path& path) {
    if (!path.device.empty()) return "\\\\.\\" + path.device;
    std::string text = path.root;
    // A bare drive gets its separator back as "C:\", but a bare share stays without one.
    if (path.names.empty()) return IsDrive(path.root) ? text + "\\" : text;
    for (const auto& name : path.names) text += "\\" + name;
    return path.closed ? text + "\\" : text;
}

std::string VerbatimText(const std::string& text) {
    return text.starts_with("\\\\") ? "\\\\?\\UNC\\" + text.substr(2) : "\\\\?\\" + text;
}

Path Parse(std::string text, const PathRules& rules, bool lastIsPattern) {
    // Verbatim paths skip every rule below, the length limit included.
    if (text.starts_with("\\\\?\\")) return Verbatim(text.substr(4), lastIsPattern);
    if (text.starts_with("\\\\.\\")) {
        const std::string device = DeviceOf(text.substr(4), false);
        // The whole rest must be the device name: `\\.\NUL` works, while `\\.\NUL.txt` or `\\.\NUL
        // ` give FileNotFound because the name found is shorter than the text.
        if (device.empty() || device.size() != text.size() - 4) return {Error::FileNotFound};
        Path path;
        path.device = device;
        return path;
    }
    std::replace(text.begin(), text.end(), '/', '\\');
    // A bare name such as "con" is what Windows 11 still takes as a device.
    const bool bare = text.find('\\') == std::string::npos && !IsDrive(text);
    std::string full;
    if (text.starts_with("\\\\")) {
        full = text;
    } else if (IsDrive(text) && text.size() > 2 && text[2] == '\\') {
        full = text;
    } else if (IsDrive(text)) {
        const bool here = IsDrive(rules.current) && Fold(rules.current.substr(0, 1)) == Fold(text.substr(0, 1));
        full = (here ? rules.current : text.substr(0, 2)) + "\\" + text.substr(2);
    } else if (text.starts_with("\\")) {
        // The current folder is rewritten to the UNC verbatim form so that Verbatim yields its
        // root: from "\\srv\share\dir", "\a" becomes "\\srv\share\a".
        full = Verbatim(rules.current.starts_with("\\\\") ? "UNC" + rules.current.substr(1) : rules.current).root +
               text;
    } else {
        full = rules.current + "\\" + text;
    }

    Path path;
    std::vector<std::string> parts;
    if (full.starts_with("\\\\")) {
        parts = Split(full.substr(2));
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return {Error::InvalidName};
        path.root = "\\\\" + parts[0] + "\\" + parts[1];
        parts.erase(parts.begin(), parts.begin() + 2);
    } else {
        // The drive letter is upper-cased; full[2] is the separator, so names start at index 3.
        path.root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])))) + ":";
        parts = Split(full.substr(3));
    }
    const bool closed = !parts.empty() && parts.back().empty();
    path.closed = closed && !lastIsPattern;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        const bool last = i + 1 == parts.size();
        // ".." never climbs above the root: "C:\..\a" gives "C:\a".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!path.names.empty()) path.names.pop_back();
            continue;
        }
        // A last name loses every trailing dot and blank, so "name. ." gives "name", and a last
        // name made only of them, as in "C:\a\...", drops out entirely.
        if (last && !closed && !lastIsPattern) {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
            if (part.empty()) continue;
        } else if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') {
            part.pop_back();  // a segment ending in a single period loses it
        }
        path.names.push_back(part);
    }
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (!ValidName(path.names[i], lastIsPattern && i + 1 == path.names.size())) return {Error::InvalidName};
    }

    // Before Windows 11, any last name whose base is a device name is a device: "C:\dir\con.txt"
    // gives CON. On Windows 11 only a bare undotted name or NUL in any folder is one.
    if (!lastIsPattern && IsDrive(path.root) && !path.names.empty() && !closed) {
        const std::string& leaf = path.names.back();
        std::string device;
        if (!rules.windows11) {
            device = DeviceOf(leaf, true);
        } else if (bare || Fold(leaf) == "NUL") {
            device = DeviceOf(leaf, false);
        }
        if (!device.empty()) {
            Path result;
            result.device = device;
            return result;
        }
    }
    // The length is counted in UTF-16 units of the full text, so 259 units pass and 260 fail.
    if (Utf16Length(Text(path)) >= 260) return {Error::FilenameTooLong};  // MAX_PATH counts the terminator
    return path;
}

// Names are kept exactly as written, with no trimming, no devices and no length limit;
// "\\srv\share" is fed to Verbatim as "UNC\srv\share".
Path Plain(const std::string& text) {
    Path path;
    if (text.starts_with("\\\\?\\")) {
        path = Verbatim(text.substr(4));
    } else if (text.starts_with("\\\\")) {
        path = Verbatim("UNC" + text.substr(1));
    } else {
        path = Verbatim(text);
    }
    path.exact = true;
    return path;
}

}  // namespace zorth::test::model
