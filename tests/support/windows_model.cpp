#include "tests/support/windows_model.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace zorth::test {

using win::Access;
using win::Attribute;
using win::Disposition;
using win::Error;
using win::Share;

struct Holder {
    Access access;
    unsigned share;
};

struct ModelNode {
    ModelEntry::Kind kind;
    std::string name;              // as stored, with its case
    std::uint32_t attributes = 0;  // Marks and Archive; the kind adds Directory or ReparsePoint
    std::string bytes;
    std::string target;                                          // a link's target as planted
    std::string resolved;                                        // and as a full path
    std::map<std::string, std::shared_ptr<ModelNode>> children;  // by folded name
    std::map<std::uint64_t, Holder> holders;                     // the open handles
};

struct ModelState {
    ModelOptions options;
    std::map<std::string, std::shared_ptr<ModelNode>> roots;  // "C:", "\\SERVER\SHARE", folded
    std::string current = "C:\\";
    Error last = Error::None;
    std::uint64_t nextHolder = 1;
    struct TimedHold {
        std::shared_ptr<ModelNode> node;
        std::uint64_t id;
        unsigned until;  // in milliseconds slept
    };
    std::vector<TimedHold> timedHolds;
    unsigned slept = 0;

    bool Wine() const { return options.profile == ModelProfile::Wine; }
    bool Fail(Error error) {
        last = error;
        return false;
    }
};

namespace {

using Kind = ModelEntry::Kind;

// ---- Text: UTF-8 code points, case folding, lengths ----

// Decodes one code point at `i`; a byte that does not start valid UTF-8 (or
// a surrogate) comes back as 0xFFFFFFFF and counts one unit.
char32_t Decode(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFFFFFF;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFFFFFF;
        }
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++i;
        return 0xFFFFFFFF;
    }
    i += length;
    return point;
}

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

// The upper case NTFS compares by, for the letters the model knows.
char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137 && c % 2 == 1) return c - 1;  // Latin Extended-A, in pairs
    if (c >= 0x139 && c <= 0x148 && c % 2 == 0) return c - 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 1) return c - 1;
    if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::vector<char32_t> Points(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t point = Decode(text, i);
        // Undecodable bytes keep their own value, above every code point.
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
        if (Decode(text, i) == 0xFFFFFFFF) return false;
    }
    return true;
}

std::size_t Utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (const char32_t point : Points(text)) units += point >= 0x10000 && point < 0x110000 ? 2 : 1;
    return units;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && Fold(text.substr(0, prefix.size())) == Fold(prefix);
}

bool IsDrive(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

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

// ---- Paths ----

struct Path {
    Path() = default;
    Path(Error failed) : error(failed) {}  // NOLINT: a failure converts
    Error error = Error::None;
    std::string root;  // "C:" or "\\server\share", as written
    std::vector<std::string> names;
    std::string device;   // set for \\.\NAME
    bool closed = false;  // written with a closing separator, which GetFullPathNameW keeps
};

std::string Text(const Path& path) {
    if (!path.device.empty()) return "\\\\.\\" + path.device;
    std::string text = path.root;
    if (path.names.empty()) return IsDrive(path.root) ? text + "\\" : text;
    for (const auto& name : path.names) text += "\\" + name;
    return path.closed ? text + "\\" : text;
}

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
    std::string base = segment.substr(0, segment.find('.'));
    if (!extension && base.size() != segment.size()) return {};
    while (!base.empty() && base.back() == ' ') base.pop_back();
    base = Fold(base);
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* name : plain) {
        if (base == name) return base;
    }
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9') {
        return base;
    }
    return {};
}

// A `\\?\` path: no parsing beyond the root and the separators.
Path Verbatim(const std::string& rest, bool lastIsPattern = false) {
    Path path;
    std::vector<std::string> parts;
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
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // a closing separator
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!ValidName(parts[i], lastIsPattern && i + 1 == parts.size())) return {Error::InvalidName};
        path.names.push_back(std::move(parts[i]));
    }
    return path;
}

// The Win32 path rules, as GetFullPathNameW and every call without `\\?\` apply them.
Path Parse(const ModelState& state, std::string text, bool lastIsPattern = false) {
    if (text.starts_with("\\\\?\\")) return Verbatim(text.substr(4), lastIsPattern);
    if (text.starts_with("\\\\.\\")) {
        const std::string device = DeviceOf(text.substr(4), false);
        if (device.empty() || device.size() != text.size() - 4) return {Error::FileNotFound};
        Path path;
        path.device = device;
        return path;
    }
    std::replace(text.begin(), text.end(), '/', '\\');
    const bool bare = text.find('\\') == std::string::npos && !IsDrive(text);
    std::string full;
    if (text.starts_with("\\\\")) {
        full = text;
    } else if (IsDrive(text) && text.size() > 2 && text[2] == '\\') {
        full = text;
    } else if (IsDrive(text)) {
        const bool here = IsDrive(state.current) && Fold(state.current.substr(0, 1)) == Fold(text.substr(0, 1));
        full = (here ? state.current : text.substr(0, 2)) + "\\" + text.substr(2);
    } else if (text.starts_with("\\")) {
        full = Verbatim(state.current.starts_with("\\\\") ? "UNC" + state.current.substr(1) : state.current).root +
               text;
    } else {
        full = state.current + "\\" + text;
    }

    Path path;
    std::vector<std::string> parts;
    if (full.starts_with("\\\\")) {
        parts = Split(full.substr(2));
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return {Error::InvalidName};
        path.root = "\\\\" + parts[0] + "\\" + parts[1];
        parts.erase(parts.begin(), parts.begin() + 2);
    } else {
        path.root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])))) + ":";
        parts = Split(full.substr(3));
    }
    const bool closed = !parts.empty() && parts.back().empty();
    path.closed = closed && !lastIsPattern;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!path.names.empty()) path.names.pop_back();
            continue;
        }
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

    if (!lastIsPattern && IsDrive(path.root) && !path.names.empty() && !closed) {
        const std::string& leaf = path.names.back();
        std::string device;
        if (!state.options.windows11) {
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
    if (Utf16Length(Text(path)) >= 260) return {Error::FilenameTooLong};  // MAX_PATH counts the terminator
    return path;
}

// ---- The namespace ----

struct Found {
    Found(Error failed) : error(failed) {}  // NOLINT: a failure converts
    Found(Error failed, std::shared_ptr<ModelNode> folder, std::string last, std::shared_ptr<ModelNode> entry)
        : error(failed), parent(std::move(folder)), name(std::move(last)), node(std::move(entry)) {}
    Error error = Error::None;
    std::shared_ptr<ModelNode> parent;  // the folder holding the name
    std::string name;                   // the last name as given
    std::shared_ptr<ModelNode> node;    // the entry, or nothing
};

constexpr int kLinkDepth = 31;

Found Locate(ModelState& state, const Path& path, int depth = 0);

// The entry a link leads to, through further links; the result's node is
// empty for a dangling link.
Found Follow(ModelState& state, const std::shared_ptr<ModelNode>& link, int depth = 0) {
    if (depth > kLinkDepth) return {Error::Other};
    Found found = Locate(state, Parse(state, link->resolved), depth + 1);
    if (found.error == Error::PathNotFound) return {Error::FileNotFound};
    if (found.node && found.node->kind == Kind::Link) return Follow(state, found.node, depth + 1);
    return found;
}

Found Locate(ModelState& state, const Path& path, int depth) {
    if (path.error != Error::None) return {path.error};
    const auto root = state.roots.find(Fold(path.root));
    if (root == state.roots.end()) return {Error::PathNotFound};
    std::shared_ptr<ModelNode> folder = root->second;
    if (path.names.empty()) return {Error::None, nullptr, {}, folder};
    for (std::size_t i = 0; i + 1 < path.names.size(); ++i) {
        const auto child = folder->children.find(Fold(path.names[i]));
        if (child == folder->children.end()) return {Error::PathNotFound};
        folder = child->second;
        if (folder->kind == Kind::Link) {
            const Found through = Follow(state, folder, depth);
            if (through.error != Error::None && through.error != Error::FileNotFound) return through;
            folder = through.node;
        }
        if (!folder || folder->kind != Kind::Folder) return {Error::PathNotFound};
    }
    const auto child = folder->children.find(Fold(path.names.back()));
    return {Error::None, folder, path.names.back(), child == folder->children.end() ? nullptr : child->second};
}

std::uint32_t AttributesOf(const ModelNode& node) {
    switch (node.kind) {
        case Kind::Folder:
            return Attribute::Directory | node.attributes;
        case Kind::Link:
            return Attribute::ReparsePoint | node.attributes;
        case Kind::File:
            break;
    }
    return node.attributes == 0 ? Attribute::Normal : node.attributes;
}

// CreateFileW's sharing check against every handle already open.
bool Shares(const ModelNode& node, Access access, unsigned share) {
    for (const auto& [id, held] : node.holders) {
        const unsigned needed = access == Access::Read ? Share::Read : Share::Write;
        const unsigned mine = held.access == Access::Read ? Share::Read : Share::Write;
        if ((held.share & needed) == 0 || (share & mine) == 0) return false;
    }
    return true;
}

bool SharesDelete(const ModelNode& node) {
    return std::all_of(node.holders.begin(), node.holders.end(),
                       [](const auto& held) { return (held.second.share & Share::Delete) != 0; });
}

std::shared_ptr<ModelNode> NewNode(Kind kind, const std::string& name) {
    auto node = std::make_shared<ModelNode>();
    node->kind = kind;
    node->name = name;
    if (kind == Kind::File || kind == Kind::Link) node->attributes = Attribute::Archive;
    return node;
}

class ModelFile : public win::File {
public:
    ModelFile(std::shared_ptr<ModelState> state, std::shared_ptr<ModelNode> node, Access access, unsigned share)
        : state_(std::move(state)), node_(std::move(node)), access_(access) {
        if (node_) {
            id_ = state_->nextHolder++;
            node_->holders[id_] = {access, share};
        }
    }
    ~ModelFile() override { Close(); }

    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        if (!open_ || access_ != Access::Read) return Refuse(), std::nullopt;
        if (!node_ || position_ >= node_->bytes.size()) return 0;
        const std::size_t count = std::min(size, node_->bytes.size() - position_);
        std::copy_n(node_->bytes.data() + position_, count, buffer);
        position_ += count;
        return count;
    }
    bool Write(const char* data, std::size_t size) override {
        if (!open_ || access_ != Access::Write) return Refuse();
        if (!node_) return true;
        if (node_->bytes.size() < position_ + size) node_->bytes.resize(position_ + size);
        std::copy_n(data, size, node_->bytes.data() + position_);
        position_ += size;
        node_->attributes |= Attribute::Archive;
        return true;
    }
    // FlushFileBuffers needs GENERIC_WRITE.
    bool Flush() override { return open_ && access_ == Access::Write ? true : Refuse(); }
    win::FileType Type() override { return node_ ? win::FileType::Disk : win::FileType::Character; }
    std::optional<std::uint32_t> Attributes() override {
        if (!open_ || !node_) return Refuse(), std::nullopt;
        return AttributesOf(*node_);
    }
    bool Close() override {
        if (!open_) return false;
        open_ = false;
        if (node_) node_->holders.erase(id_);
        return true;
    }

private:
    bool Refuse() { return state_->Fail(open_ ? Error::AccessDenied : Error::Other); }

    std::shared_ptr<ModelState> state_;
    std::shared_ptr<ModelNode> node_;  // nothing for a device
    Access access_;
    std::uint64_t id_ = 0;
    std::size_t position_ = 0;
    bool open_ = true;
};

// ---- The calls on one layer (NTFS or Wine rules) ----

std::unique_ptr<win::File> Open(const std::shared_ptr<ModelState>& shared, const Path& path, Access access,
                                unsigned share, Disposition disposition, bool openLink) {
    ModelState& state = *shared;
    if (!path.device.empty()) return std::make_unique<ModelFile>(shared, nullptr, access, share);
    const Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error), nullptr;
    if (!found.parent && found.node) return state.Fail(Error::AccessDenied), nullptr;  // a drive or share root
    std::shared_ptr<ModelNode> node = found.node;
    if (disposition == Disposition::CreateNew) {
        // Any entry takes the name, a dangling link too.
        if (node) return state.Fail(Error::FileExists), nullptr;
        node = NewNode(Kind::File, found.name);
        found.parent->children[Fold(found.name)] = node;
        return std::make_unique<ModelFile>(shared, node, access, share);
    }
    if (!node) return state.Fail(Error::FileNotFound), nullptr;
    if (node->kind == Kind::Link && (!openLink || state.Wine())) {
        const Found target = Follow(state, node);
        if (target.error != Error::None) return state.Fail(target.error), nullptr;
        if (!target.node) return state.Fail(Error::FileNotFound), nullptr;
        node = target.node;
    }
    const bool truncate = disposition == Disposition::TruncateExisting;
    if (truncate && access != Access::Write) return state.Fail(Error::Other), nullptr;
    if (node->kind == Kind::Folder) return state.Fail(Error::AccessDenied), nullptr;
    if (access == Access::Write && (node->attributes & Attribute::ReadOnly)) {
        return state.Fail(Error::AccessDenied), nullptr;
    }
    if (truncate && (node->attributes & (Attribute::Hidden | Attribute::System))) {
        return state.Fail(Error::AccessDenied), nullptr;
    }
    if (!Shares(*node, access, share)) return state.Fail(Error::SharingViolation), nullptr;
    if (truncate) node->bytes.clear();
    return std::make_unique<ModelFile>(shared, node, access, share);
}

bool Remove(ModelState& state, const Path& path) {
    if (!path.device.empty()) return state.Fail(Error::AccessDenied);
    Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error);
    if (!found.node) return state.Fail(Error::FileNotFound);
    if (found.node->kind == Kind::Link && state.Wine()) {
        found = Follow(state, found.node);  // Wine deletes what a Unix link points to
        if (found.error != Error::None) return state.Fail(found.error);
        if (!found.node) return state.Fail(Error::FileNotFound);
    }
    if (!found.parent || found.node->kind == Kind::Folder) return state.Fail(Error::AccessDenied);
    if (found.node->attributes & Attribute::ReadOnly) return state.Fail(Error::AccessDenied);
    if (!SharesDelete(*found.node)) return state.Fail(Error::SharingViolation);
    found.parent->children.erase(Fold(found.name));
    return true;
}

bool Rename(ModelState& state, const Path& from, const Path& to, bool replace) {
    if (!from.device.empty() || !to.device.empty()) return state.Fail(Error::AccessDenied);
    const Found source = Locate(state, from);
    if (source.error != Error::None) return state.Fail(source.error);
    if (!source.node) return state.Fail(Error::FileNotFound);
    const Found target = Locate(state, to);
    if (target.error != Error::None) return state.Fail(target.error);
    if (!source.parent || !target.parent) return state.Fail(Error::AccessDenied);
    if (Fold(from.root) != Fold(to.root)) return state.Fail(Error::NotSameDevice);
    if (!SharesDelete(*source.node)) return state.Fail(Error::SharingViolation);
    if (target.node && target.node != source.node) {
        if (!replace) return state.Fail(Error::AlreadyExists);
        if (source.node->kind == Kind::Folder || target.node->kind == Kind::Folder) {
            return state.Fail(Error::AccessDenied);
        }
        if ((target.node->attributes & Attribute::ReadOnly) && !state.Wine()) return state.Fail(Error::AccessDenied);
        if (!SharesDelete(*target.node)) return state.Fail(Error::AccessDenied);
    }
    const auto node = source.node;
    source.parent->children.erase(Fold(source.name));
    node->name = target.name;
    target.parent->children[Fold(target.name)] = node;
    return true;
}

std::optional<std::uint32_t> AttributesAt(ModelState& state, const Path& path) {
    if (!path.device.empty()) return Attribute::Archive;
    Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    if (found.node && found.node->kind == Kind::Link && state.Wine()) found = Follow(state, found.node);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    if (!found.node) return state.Fail(Error::FileNotFound), std::nullopt;
    return AttributesOf(*found.node);
}

bool Mark(ModelState& state, const Path& path, std::uint32_t attributes) {
    if (!path.device.empty()) return state.Fail(Error::AccessDenied);
    Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error);
    if (found.node && found.node->kind == Kind::Link && state.Wine()) found = Follow(state, found.node);
    if (found.error != Error::None) return state.Fail(found.error);
    if (!found.node) return state.Fail(Error::FileNotFound);
    found.node->attributes = attributes & (Attribute::Marks | Attribute::Archive);
    return true;
}

bool Matches(const std::vector<char32_t>& name, std::size_t n, const std::vector<char32_t>& pattern, std::size_t p) {
    if (p == pattern.size()) return n == name.size();
    if (pattern[p] == '*') {
        for (std::size_t k = n; k <= name.size(); ++k) {
            if (Matches(name, k, pattern, p + 1)) return true;
        }
        return false;
    }
    return n < name.size() && (pattern[p] == '?' || pattern[p] == name[n]) && Matches(name, n + 1, pattern, p + 1);
}

bool Matches(const std::string& name, std::string pattern) {
    if (pattern == "*.*") pattern = "*";
    return Matches(Points(Fold(name)), 0, Points(Fold(pattern)), 0);
}

// The entries of one folder matching `pattern`, by folded name.
std::optional<std::map<std::string, win::FoundFile>> List(ModelState& state, Path folder, const std::string& pattern) {
    Found found = Locate(state, folder);
    if (found.node && found.node->kind == Kind::Link) found = Follow(state, found.node);
    if (found.error != Error::None || !found.node || found.node->kind != Kind::Folder) return std::nullopt;
    std::map<std::string, win::FoundFile> listed;
    if (!folder.names.empty()) {
        for (const char* dots : {".", ".."}) {
            if (Matches(dots, pattern)) listed[dots] = {dots, Attribute::Directory};
        }
    }
    for (const auto& [key, child] : found.node->children) {
        if (!Matches(child->name, pattern)) continue;
        std::uint32_t attributes = AttributesOf(*child);
        if (child->kind == Kind::Link && state.Wine()) {
            // Wine lists a Unix link as what it points to, and a dangling one not at all.
            const Found target = Follow(state, child);
            if (!target.node) continue;
            attributes = AttributesOf(*target.node);
        }
        listed[key] = {child->name, attributes};
    }
    return listed;
}

// A full path taken as written, for planting.
Path Plain(const std::string& text) {
    if (text.starts_with("\\\\?\\")) return Verbatim(text.substr(4));
    if (text.starts_with("\\\\")) return Verbatim("UNC" + text.substr(1));
    return Verbatim(text);
}

}  // namespace

// ---- ProgramFiles: the VirtualStore over the protected folders ----

namespace {

bool Protected(const ModelState& state, const Path& path) {
    if (state.options.profile != ModelProfile::ProgramFiles || !path.device.empty()) return false;
    if (Fold(path.root) != "C:" || path.names.empty()) return false;
    const std::string top = Fold(path.names.front());
    return top == "PROGRAM FILES (X86)" || top == "PROGRAM FILES" || top == "WINDOWS" || top == "PROGRAMDATA";
}

// Programs and scripts are never virtualized: writing one there just fails.
bool Executable(const Path& path) {
    const std::string name = Fold(path.names.back());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    static const char* const kinds[] = {"EXE", "DLL", "BAT", "CMD", "COM", "SCR", "VBS", "MSI", "SYS", "OCX", "CPL"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const char* kind) { return name.substr(dot + 1) == kind; });
}

Path Virtual(const ModelState& state, const Path& path) {
    Path store;
    store.root = "C:";
    store.names = {"Users", state.options.user, "AppData", "Local", "VirtualStore"};
    store.names.insert(store.names.end(), path.names.begin(), path.names.end());
    return store;
}

std::shared_ptr<ModelNode> MakeFolders(ModelState& state, const std::string& root,
                                       const std::vector<std::string>& names) {
    auto& top = state.roots[Fold(root)];
    if (!top) top = NewNode(Kind::Folder, root);
    std::shared_ptr<ModelNode> folder = top;
    for (const auto& name : names) {
        auto& child = folder->children[Fold(name)];
        if (!child || child->kind != Kind::Folder) child = NewNode(Kind::Folder, name);
        folder = child;
    }
    return folder;
}

// Where a virtualized program's call on a protected path lands.
struct Layers {
    Path install;
    Path store;
    Found inInstall;
    Found inStore;
    bool Exists() const { return inInstall.node || inStore.node; }
    bool InStore() const { return inStore.node != nullptr; }
    bool ParentExists() const { return inInstall.parent || inStore.parent; }
    Error Missing() const { return ParentExists() ? Error::FileNotFound : Error::PathNotFound; }
};

Layers LayersOf(ModelState& state, const Path& path) {
    const Path store = Virtual(state, path);
    return {path, store, Locate(state, path), Locate(state, store)};
}

// A new name in the VirtualStore: its folders are made as the install has them.
void PrepareStore(ModelState& state, const Layers& layers) {
    const Path& store = layers.store;
    MakeFolders(state, store.root, std::vector<std::string>(store.names.begin(), store.names.end() - 1));
}

}  // namespace

// ---- WindowsModel ----

ModelHold::ModelHold(std::shared_ptr<ModelNode> node, std::uint64_t id) : node_(std::move(node)), id_(id) {}
ModelHold::~ModelHold() {
    node_->holders.erase(id_);
}

WindowsModel::WindowsModel(ModelOptions options) : state_(std::make_shared<ModelState>()) {
    state_->options = std::move(options);
    MakeFolder("C:\\");
}

WindowsModel::~WindowsModel() = default;

Error WindowsModel::LastError() {
    return state_->last;
}

std::optional<std::string> WindowsModel::CurrentDirectory() {
    return state_->current;
}

std::optional<std::string> WindowsModel::FullPathName(const std::string& path) {
    if (path.starts_with("\\\\?\\")) return path;
    const Path full = Parse(*state_, path);
    if (full.error != Error::None) return state_->Fail(full.error), std::nullopt;
    return Text(full);
}

std::unique_ptr<win::File> WindowsModel::Create(const std::string& path, Access access, unsigned share,
                                                Disposition disposition, bool openLink) {
    ModelState& state = *state_;
    const Path parsed = Parse(state, path);
    if (!Protected(state, parsed)) return Open(state_, parsed, access, share, disposition, openLink);
    const bool writes = access == Access::Write || disposition == Disposition::CreateNew;
    if (writes && Executable(parsed)) return state.Fail(Error::AccessDenied), nullptr;
    const Layers layers = LayersOf(state, parsed);
    if (layers.InStore()) return Open(state_, layers.store, access, share, disposition, openLink);
    if (disposition == Disposition::CreateNew) {
        if (layers.inInstall.node) return state.Fail(Error::FileExists), nullptr;
        if (!layers.ParentExists()) return state.Fail(Error::PathNotFound), nullptr;
        PrepareStore(state, layers);
        return Open(state_, layers.store, access, share, disposition, openLink);
    }
    if (!layers.Exists()) return state.Fail(layers.Missing()), nullptr;
    if (access == Access::Read) return Open(state_, layers.install, access, share, disposition, openLink);
    // Copy on write: the install's file is checked as opened for writing,
    // then copied into the VirtualStore, and the copy is what gets written.
    auto original = Open(state_, layers.install, Access::Read, share, Disposition::OpenExisting, openLink);
    if (!original) return nullptr;
    const auto node = layers.inInstall.node;
    if (node->attributes & Attribute::ReadOnly) return state.Fail(Error::AccessDenied), nullptr;
    original.reset();
    PrepareStore(state, layers);
    Path copy = layers.store;
    copy.names.back() = node->name;  // the copy keeps the install's name
    WriteFile(Text(copy), node->bytes, node->attributes & Attribute::Marks);
    return Open(state_, copy, access, share, disposition, openLink);
}

bool WindowsModel::Delete(const std::string& path) {
    ModelState& state = *state_;
    const Path parsed = Parse(state, path);
    if (!Protected(state, parsed)) return Remove(state, parsed);
    const Layers layers = LayersOf(state, parsed);
    if (layers.InStore()) return Remove(state, layers.store);
    if (layers.Exists()) return state.Fail(Error::AccessDenied);
    return state.Fail(layers.Missing());
}

bool WindowsModel::Move(const std::string& from, const std::string& to, bool replace) {
    ModelState& state = *state_;
    Path source = Parse(state, from);
    Path target = Parse(state, to);
    if (Protected(state, source)) {
        const Layers layers = LayersOf(state, source);
        if (!layers.InStore()) return state.Fail(layers.Exists() ? Error::AccessDenied : layers.Missing());
        source = layers.store;
    }
    if (Protected(state, target)) {
        if (Executable(target)) return state.Fail(Error::AccessDenied);
        const Layers layers = LayersOf(state, target);
        if (!layers.InStore() && layers.inInstall.node) {
            return state.Fail(replace ? Error::AccessDenied : Error::AlreadyExists);
        }
        if (!layers.ParentExists()) return state.Fail(Error::PathNotFound);
        if (!layers.InStore() && Locate(state, source).node) PrepareStore(state, layers);
        target = layers.store;
    }
    return Rename(state, source, target, replace);
}

std::optional<std::uint32_t> WindowsModel::GetAttributes(const std::string& path) {
    ModelState& state = *state_;
    const Path parsed = Parse(state, path);
    if (!Protected(state, parsed)) return AttributesAt(state, parsed);
    const Layers layers = LayersOf(state, parsed);
    return AttributesAt(state, layers.InStore() ? layers.store : layers.install);
}

bool WindowsModel::SetAttributes(const std::string& path, std::uint32_t attributes) {
    ModelState& state = *state_;
    const Path parsed = Parse(state, path);
    if (!Protected(state, parsed)) return Mark(state, parsed, attributes);
    const Layers layers = LayersOf(state, parsed);
    if (layers.InStore()) return Mark(state, layers.store, attributes);
    return state.Fail(layers.Exists() ? Error::AccessDenied : layers.Missing());
}

std::optional<std::vector<win::FoundFile>> WindowsModel::Find(const std::string& pattern) {
    ModelState& state = *state_;
    Path folder = Parse(state, pattern, true);
    if (folder.error != Error::None) return state.Fail(folder.error), std::nullopt;
    if (folder.names.empty()) return state.Fail(Error::FileNotFound), std::nullopt;
    const std::string name = folder.names.back();
    folder.names.pop_back();
    auto listed = List(state, folder, name);
    if (Protected(state, folder)) {
        // The VirtualStore's entries show over the install's of the same name.
        if (auto stored = List(state, Virtual(state, folder), name)) {
            if (!listed) listed.emplace();
            for (auto& [key, found] : *stored) (*listed)[key] = found;
        }
    }
    if (!listed) return state.Fail(Error::PathNotFound), std::nullopt;
    std::vector<win::FoundFile> files;
    for (auto& [key, found] : *listed) {
        if (ExactText(found.name)) files.push_back(found);
    }
    if (files.empty()) return state.Fail(Error::FileNotFound), std::nullopt;
    return files;
}

bool WindowsModel::RunsVirtualized() {
    return state_->options.profile == ModelProfile::ProgramFiles;
}

void WindowsModel::Sleep(unsigned milliseconds) {
    sleeps_.push_back(milliseconds);
    state_->slept += milliseconds;
    std::erase_if(state_->timedHolds, [&](const ModelState::TimedHold& hold) {
        if (hold.until > state_->slept) return false;
        hold.node->holders.erase(hold.id);
        return true;
    });
}

unsigned WindowsModel::SleptMilliseconds() const {
    return state_->slept;
}

// ---- Planting ----

namespace {

Path PlantPath(const std::string& text) {
    Path path = Plain(text);
    if (path.error != Error::None) throw std::invalid_argument("not a full path: " + text);
    return path;
}

}  // namespace

void WindowsModel::MakeFolder(const std::string& path) {
    const Path parsed = PlantPath(path);
    MakeFolders(*state_, parsed.root, parsed.names);
}

void WindowsModel::WriteFile(const std::string& path, const std::string& bytes, std::uint32_t marks) {
    Path parsed = PlantPath(path);
    if (parsed.names.empty()) throw std::invalid_argument("a root is not a file: " + path);
    const std::string name = parsed.names.back();
    parsed.names.pop_back();
    auto folder = MakeFolders(*state_, parsed.root, parsed.names);
    auto& node = folder->children[Fold(name)];
    if (!node || node->kind != Kind::File) node = NewNode(Kind::File, name);
    node->bytes = bytes;
    node->attributes = Attribute::Archive | (marks & Attribute::Marks);
}

void WindowsModel::MakeLink(const std::string& path, const std::string& target) {
    Path parsed = PlantPath(path);
    if (parsed.names.empty()) throw std::invalid_argument("a root is not a link: " + path);
    const std::string name = parsed.names.back();
    parsed.names.pop_back();
    auto folder = MakeFolders(*state_, parsed.root, parsed.names);
    auto node = NewNode(Kind::Link, name);
    node->target = target;
    const bool full = target.starts_with("\\\\") || (IsDrive(target) && target.size() > 2 && target[2] == '\\');
    node->resolved = full ? target : Text(parsed) + "\\" + target;
    folder->children[Fold(name)] = node;
}

namespace {

std::pair<std::shared_ptr<ModelNode>, std::uint64_t> Held(ModelState& state, const std::string& path, unsigned share,
                                                          Access access) {
    Found found = Locate(state, PlantPath(path));
    if (found.node && found.node->kind == Kind::Link) found = Follow(state, found.node);
    if (!found.node || found.node->kind != Kind::File) throw std::invalid_argument("nothing to hold: " + path);
    const std::uint64_t id = state.nextHolder++;
    found.node->holders[id] = {access, share};
    return {found.node, id};
}

}  // namespace

std::unique_ptr<ModelHold> WindowsModel::Hold(const std::string& path, unsigned share, Access access) {
    auto [node, id] = Held(*state_, path, share, access);
    return std::make_unique<ModelHold>(node, id);
}

void WindowsModel::HoldFor(const std::string& path, unsigned share, unsigned milliseconds) {
    auto [node, id] = Held(*state_, path, share, Access::Read);
    state_->timedHolds.push_back({node, id, state_->slept + milliseconds});
}

std::optional<std::string> WindowsModel::ReadFile(const std::string& path) const {
    Found found = Locate(*state_, PlantPath(path));
    if (found.node && found.node->kind == Kind::Link) found = Follow(*state_, found.node);
    if (!found.node || found.node->kind != Kind::File) return std::nullopt;
    return found.node->bytes;
}

std::optional<std::uint32_t> WindowsModel::Attributes(const std::string& path) const {
    const Found found = Locate(*state_, PlantPath(path));
    if (!found.node) return std::nullopt;
    return AttributesOf(*found.node);
}

bool WindowsModel::Exists(const std::string& path) const {
    return Locate(*state_, PlantPath(path)).node != nullptr;
}

std::vector<ModelEntry> WindowsModel::Entries() const {
    std::vector<ModelEntry> entries;
    const auto walk = [&](auto& self, const ModelNode& folder, const std::string& at) -> void {
        for (const auto& [key, child] : folder.children) {
            const std::string path = at + "\\" + child->name;
            entries.push_back({path, child->kind, child->bytes, child->attributes, child->target});
            if (child->kind == Kind::Folder) self(self, *child, path);
        }
    };
    for (const auto& [key, root] : state_->roots) walk(walk, *root, root->name);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}

void WindowsModel::SetCurrentDirectory(const std::string& path) {
    state_->current = path;
}

std::optional<std::string> WindowsModel::GameRead(const std::string& path) const {
    const Path parsed = Parse(*state_, path);
    if (parsed.error != Error::None || !parsed.device.empty()) return std::nullopt;
    if (Protected(*state_, parsed)) {
        if (auto copy = ReadFile(Text(Virtual(*state_, parsed)))) return copy;
    }
    return ReadFile(Text(parsed));
}

std::optional<std::string> WindowsModel::VirtualStorePath(const std::string& path) const {
    const Path parsed = Plain(path);
    if (parsed.error != Error::None || !Protected(*state_, parsed)) return std::nullopt;
    return Text(Virtual(*state_, parsed));
}

// ---- cmd.exe ----

CmdStart CmdWorkingFolder(const std::string& workingFolder, const std::string& commandLine, bool extensions) {
    const bool network = workingFolder.starts_with("\\\\") && !workingFolder.starts_with("\\\\?\\") &&
                         !workingFolder.starts_with("\\\\.\\");
    CmdStart start;
    start.warned = network;
    std::string folder = network ? "C:\\Windows" : workingFolder;

    // The command after /c (or /k), its outer quotes taken off as cmd does;
    // /e:on or /e:off before it overrides the registry's choice.
    std::string command;
    for (const char* flag : {"/c ", "/C ", "/k ", "/K "}) {
        const auto at = commandLine.find(flag);
        if (at != std::string::npos) {
            command = commandLine.substr(at + 3);
            const std::string switches = Fold(commandLine.substr(0, at));
            if (switches.find("/E:ON") != std::string::npos) extensions = true;
            if (switches.find("/E:OFF") != std::string::npos) extensions = false;
            break;
        }
    }
    while (!command.empty() && command.front() == ' ') command.erase(0, 1);
    if (command.size() >= 2 && command.front() == '"') {
        const auto last = command.rfind('"');
        command = command.substr(1, last - 1) + command.substr(last + 1);
    }
    if (StartsWithFolded(command, "pushd ")) {
        std::string rest = command.substr(6);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        std::string target;
        std::size_t end;
        if (!rest.empty() && rest.front() == '"') {
            end = rest.find('"', 1);
            if (end == std::string::npos) return start;
            target = rest.substr(1, end - 1);
            ++end;
        } else {
            end = rest.find(' ');
            target = rest.substr(0, end);
        }
        // `%%cd:~,%` stands for a literal `%` on a command line.
        for (std::size_t at; (at = target.find("%%cd:~,%")) != std::string::npos;) target.replace(at, 8, "%");
        const std::string after = end == std::string::npos ? "" : rest.substr(end);
        const auto chained = after.find_first_not_of(' ');
        if (chained != std::string::npos && after.compare(chained, 2, "&&") == 0) {
            // pushd maps a drive letter for a share only with command
            // extensions; when it fails, `&&` runs nothing.
            if (target.starts_with("\\\\") && !extensions) return {std::nullopt, start.warned};
            folder = target;
        }
    }
    start.folder = folder;
    return start;
}

}  // namespace zorth::test
