/*
 * An in-memory model of a Windows file namespace that tests drive in place of the real file
 * system. Each drive or share root holds folder nodes whose children are NameEntry objects, and
 * each entry points to a shared ModelNode, so one node can carry several names and counts them in
 * `links`. Locate walks a parsed Path and follows link nodes through Follow. Open, Remove,
 * MoveEntry, Rename, AttributesAt, Mark, List and FinalPathAt act on what Locate finds and report
 * errors through state.Fail, switching to Wine's rules wherever state.Wine() is true. A ModelFile
 * handle registers itself in its node's holders for the sharing checks, and Release finishes any
 * pending deletes once the node's last holder goes.
 */
#include "tests/support/windows_model_namespace.h"

#include <algorithm>
#include <limits>
#include <set>

#include "tests/support/windows_model_store.h"
#include "tests/support/windows_model_text.h"

namespace zorth::test {

using win::Access;
using win::Attribute;
using win::Disposition;
using win::Error;
using win::Share;

// Runs the test's beforeEach hook at the start of each modelled call. `inHook` stops calls made by
// the hook itself from re-entering it, and the last error is saved and put back so the hook's own
// calls do not change what the caller then reads.
void ModelState::BeforeCall() {
    if (!beforeEach || inHook) return;
    inHook = true;
    const Error kept = last;
    beforeEach();
    last = kept;
    inHook = false;
}

// Counts calls of each kind from 1, so a failure registered for (call, n) fires on the nth such
// call only. For example, {(Write, 2) -> DiskFull} leaves the first Write alone and fails the
// second. ModelFile asks here before its open and access checks, so a refused call still advances
// the count.
std::optional<Error> ModelState::Injected(ModelCall call) {
    const std::uint64_t number = ++calls[call];
    const auto failure = failures.find({call, number});
    if (failure == failures.end()) return std::nullopt;
    return failure->second;
}

namespace model {
namespace {

// Caps a chain of links: Follow returns Error::Other once its depth passes 31, so a loop of links
// ends instead of recursing without end.
constexpr int kLinkDepth = 31;

// The FILE_SHARE_* bits an access needs every other handle to share.
unsigned Needs(Access access) {
    // An attributes-only access needs no sharing bits, and the 0 it returns means such a handle
    // neither asks for sharing nor limits anyone else's.
    switch (access) {
        case Access::Read:
            return Share::Read;
        case Access::Write:
            return Share::Write;
        case Access::WriteDelete:
            return Share::Write | Share::Delete;
        case Access::Attributes:
            break;
    }
    return 0;
}

bool Writes(Access access) {
    return access == Access::Write || access == Access::WriteDelete;
}

// CreateFileW's sharing check, both ways, against every handle already
// open; a handle of attributes alone meets no sharing at all.
bool Shares(const ModelNode& node, Access access, unsigned share) {
    // Checks both directions against each holder. For example, a holder opened for Read that
    // shares only Read refuses a new Write, because the holder's share lacks Share::Write.
    const unsigned wanted = Needs(access);
    if (wanted == 0) return true;
    return std::all_of(node.holders.begin(), node.holders.end(), [&](const auto& held) {
        const unsigned had = Needs(held.second.access);
        return had == 0 || ((held.second.share & wanted) == wanted && (share & had) == had);
    });
}

// The open for deleting that DeleteFileW and MoveFileExW make.
bool SharesDelete(const ModelNode& node) {
    // Only holders that need something can block the delete; each of them must have shared Delete.
    return std::all_of(node.holders.begin(), node.holders.end(), [](const auto& held) {
        return Needs(held.second.access) == 0 || (held.second.share & Share::Delete) != 0;
    });
}

// A name in `folder`, by its long name or (unless `longOnly`) its 8.3 name.
std::shared_ptr<NameEntry> Child(const ModelNode& folder, const std::string& name, bool longOnly) {
    // A long name is found by its folded key in the children map. An 8.3 name needs a linear scan
    // comparing each stored short name with the folded name, and an entry with no short name never
    // matches.
    const std::string key = Fold(name);
    if (const auto found = folder.children.find(key); found != folder.children.end()) return found->second;
    if (longOnly) return nullptr;
    for (const auto& [ignored, child] : folder.children)
        if (!child->shortName.empty() && child->shortName == key) return child;
    return nullptr;
}

// The 8.3 name a new long name gets in `folder`: the first number free.
std::string FreeShortName(const ModelNode& folder, const std::string& name) {
    // A name that already fits 8.3 gets no short name (empty). Otherwise ShortName(name, 1),
    // ShortName(name, 2) and so on are tried until one is taken by no long or short name in the
    // folder.
    if (IsShortName(name)) return {};
    for (int n = 1;; ++n) {
        const std::string candidate = ShortName(name, n);
        if (!Child(folder, candidate, false)) return candidate;
    }
}

// Takes a name out of its folder, leaving the node's count of names alone.
bool Detach(const NameEntry& entry) {
    // Fails for a root, which has no parent. It also fails when the folder's slot under this
    // folded name now holds a different entry, so a stale entry cannot erase the name that
    // replaced it.
    const auto parent = entry.parent.lock();
    if (!parent) return false;
    auto& children = parent->node->children;
    const auto at = children.find(Fold(entry.name));
    if (at == children.end() || at->second.get() != &entry) return false;
    children.erase(at);
    return true;
}

// The same entry keeps naming the same node, so `links` is untouched. The short name is recomputed
// after Detach, so the entry's own old short name does not count as taken when it stays in the
// same folder. Callers must clear any entry already at `name`, since the assignment overwrites it.
void MoveName(const std::shared_ptr<NameEntry>& entry, const std::shared_ptr<NameEntry>& folder,
              const std::string& name) {
    Detach(*entry);
    entry->name = name;
    entry->parent = folder;
    entry->shortName = FreeShortName(*folder->node, name);
    folder->node->children[Fold(name)] = entry;
}

// Climbs the parents up to the drive or share entry, which has none.
const NameEntry& RootOf(const NameEntry& entry) {
    const auto parent = entry.parent.lock();
    return parent ? RootOf(*parent) : entry;
}

// One serial number per drive or share, as each volume has its own.
std::uint32_t VolumeSerial(const NameEntry& entry) {
    // An FNV-1a hash of the folded root name. Every name under one root gets the same serial,
    // whatever the case of the root's spelling.
    std::uint32_t hash = 2166136261u;
    for (const char c : Fold(RootOf(entry).name)) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Every name of `node`.
std::vector<std::shared_ptr<NameEntry>> NamesOf(const ModelState& state, const ModelNode& node) {
    // Walks every root's whole tree, comparing node pointers. Link nodes are not of kind Folder,
    // so the walk never descends through them.
    std::vector<std::shared_ptr<NameEntry>> names;
    const auto walk = [&](auto& self, const ModelNode& folder) -> void {
        for (const auto& [key, child] : folder.children) {
            if (child->node.get() == &node) names.push_back(child);
            if (child->node->kind == Kind::Folder) self(self, *child->node);
        }
    };
    for (const auto& [key, root] : state.roots) walk(walk, *root->node);
    return names;
}

// A '*' tries each split from n to the end of the name, so it takes zero or more characters; a '?'
// takes exactly one; anything else must equal the code point. For example, "a*c" against "abbc"
// succeeds when the '*' takes "bb".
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

bool Matches(const std::string& name, const std::string& pattern) {
    // `*.*` is `*`: a name without a dot matches it too.
    const std::string& wanted = pattern == "*.*" ? std::string("*") : pattern;
    // Both sides are folded, so matching ignores case. An empty name never matches, which keeps an
    // entry with no short name from being listed through that name.
    return !name.empty() && Matches(Points(Fold(name)), 0, Points(Fold(wanted)), 0);
}

// A name whose file waits for its last handle to be deleted: Windows refuses
// every open of it (DeleteFileW, Remarks); Wine opens it as ever (measured).
bool RefusedAsPending(const ModelState& state, const NameEntry& entry) {
    return entry.deletePending && !state.Wine();
}

// A handle on a model node. It keeps the name it was opened by, so a rename through the handle
// moves that very entry, and it reads and writes the node's bytes at its own position.
class ModelFile : public win::FileHandle {
public:
    // A device handle has no entry, so it registers no holder; it never meets a sharing check and
    // never calls Release. Holder ids come from a per-state counter, so they are unique within one
    // state.
    ModelFile(std::shared_ptr<ModelState> state, std::shared_ptr<NameEntry> entry, Access access, unsigned share)
        : state_(std::move(state)), entry_(std::move(entry)), access_(access) {
        if (entry_) {
            node_ = entry_->node;
            id_ = state_->nextHolder++;
            node_->holders[id_] = {access, share};
        }
    }
    // A handle that was already closed has released its holder, so release happens once whichever
    // comes first.
    ~ModelFile() override {
        if (open_ && node_) Release(node_, id_);
    }

    // Order of checks: the injection count first, then a closed or non-Read handle is refused,
    // then an injected failure. A pipe counts a blocked read and fails. A file copies from its
    // position, for example 10 bytes at position 8 with size 5 gives 2, and gives 0 at the end.
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        state_->BeforeCall();
        const auto injected = state_->Injected(ModelCall::Read);
        if (!open_ || access_ != Access::Read) return Refuse(), std::nullopt;
        if (injected) return state_->Fail(*injected), std::nullopt;
        if (!node_) return 0;  // NUL reads empty
        if (node_->device == win::FileType::Character) {
            std::fill_n(buffer, size, '\0');
            return size;
        }
        if (node_->device == win::FileType::Pipe) {
            ++state_->blockedReads;
            return state_->Fail(Error::Other), std::nullopt;
        }
        if (position_ >= node_->bytes.size()) return 0;
        const std::size_t count = std::min(size, node_->bytes.size() - position_);
        std::copy_n(node_->bytes.data() + position_, count, buffer);
        position_ += count;
        return count;
    }
    // An injected failure still writes half the bytes before failing, to model a partial write:
    // size 9 puts down 4 and advances the position by 4. Room caps the count, and a short count
    // fails with DiskFull. Resize zero-fills any gap, and the Archive bit is set even when nothing
    // fits.
    bool Write(const char* data, std::size_t size) override {
        state_->BeforeCall();
        const auto injected = state_->Injected(ModelCall::Write);
        if (!open_ || !Writes(access_)) return Refuse();
        // NUL and character devices discard the data and succeed unless a failure is injected.
        if (!node_ || node_->device == win::FileType::Character) return injected ? state_->Fail(*injected) : true;
        if (node_->device == win::FileType::Pipe) return state_->Fail(Error::Other);
        const std::size_t wanted = injected ? size / 2 : size;
        const std::size_t count = std::min(wanted, Room());
        if (node_->bytes.size() < position_ + count) node_->bytes.resize(position_ + count);
        std::copy_n(data, count, node_->bytes.data() + position_);
        position_ += count;
        node_->attributes |= Attribute::Archive;
        if (injected) return state_->Fail(*injected);
        return count == wanted || state_->Fail(Error::DiskFull);
    }
    // FlushFileBuffers needs GENERIC_WRITE; what it writes survives a power cut.
    bool Flush() override {
        state_->BeforeCall();
        const auto injected = state_->Injected(ModelCall::Flush);
        if (!open_ || !Writes(access_)) return Refuse();
        if (injected) return state_->Fail(*injected);
        if (node_ && node_->device == win::FileType::Pipe) return state_->Fail(Error::Other);
        // Only disk files keep a durable copy, and EntriesOf reports it in place of the bytes
        // after a power cut.
        if (node_ && !node_->device) node_->durable = node_->bytes;
        return true;
    }
    win::FileType Type() override {
        state_->BeforeCall();
        // A handle with no node (NUL) reports itself as a character device.
        if (!node_) return win::FileType::Character;
        return node_->device.value_or(win::FileType::Disk);
    }
    // A device answers neither (assumed, as GetFileAttributesW of one under Wine).
    std::optional<std::uint32_t> Attributes() override {
        state_->BeforeCall();
        // A closed handle or a NUL handle is refused.
        if (!open_ || !node_) return Refuse(), std::nullopt;
        if (node_->device) return state_->Fail(Error::Other), std::nullopt;
        return AttributesOf(*node_);
    }
    std::optional<win::FileIdentity> Identity() override {
        state_->BeforeCall();
        if (!open_ || !node_) return Refuse(), std::nullopt;
        if (node_->device) return state_->Fail(Error::Other), std::nullopt;
        // The serial comes from the root the name is under now, the index from NewNode, and
        // `links` counts the node's current names.
        return win::FileIdentity{VolumeSerial(*entry_), node_->index, node_->links};
    }
    bool RenameTo(const std::string& path, bool replace) override {
        state_->BeforeCall();
        if (!open_ || !node_) return Refuse();
        // Renaming needs WriteDelete access. On Windows a name waiting for deletion cannot be
        // renamed.
        if (access_ != Access::WriteDelete || RefusedAsPending(*state_, *entry_)) {
            return state_->Fail(Error::AccessDenied);
        }
        // FILE_RENAME_INFO takes the system's own form of a full path only.
        if (!path.starts_with("\\\\?\\")) return state_->Fail(Error::InvalidName);
        Path target = Parse(path, state_->Rules());
        if (!RedirectTarget(*state_, target, replace, true)) return false;
        // MoveEntry moves this handle's own entry, so the handle follows its file to the new name.
        return MoveEntry(*state_, entry_, target, replace);
    }
    // Marks the name, not the node, and queues it on the node at most once. This handle is itself
    // a holder, so Release removes the name no sooner than this handle's close.
    bool DeleteOnClose() override {
        state_->BeforeCall();
        if (!open_ || !node_) return Refuse();
        if (access_ != Access::WriteDelete) return state_->Fail(Error::AccessDenied);
        if (!entry_->deletePending) {
            entry_->deletePending = true;
            node_->pendingNames.push_back(entry_);
        }
        return true;
    }
    // A second Close fails with Other. An injected failure is reported only after the holder is
    // released, so the handle ends up closed even when Close returns false.
    bool Close() override {
        state_->BeforeCall();
        const auto injected = state_->Injected(ModelCall::Close);
        if (!open_) return state_->Fail(Error::Other);
        open_ = false;
        if (node_) Release(node_, id_);
        return !injected || state_->Fail(*injected);
    }

private:
    // A closed handle gives Error::Other; an open one used against its access gives AccessDenied.
    bool Refuse() { return state_->Fail(open_ ? Error::AccessDenied : Error::Other); }
    // The bytes a write at the position may put down before the disk is full.
    std::size_t Room() const {
        if (!state_->capacity) return std::numeric_limits<std::size_t>::max();
        const std::uint64_t used = Usage(*state_);
        const std::uint64_t free = *state_->capacity > used ? *state_->capacity - used : 0;
        // Bytes already between the position and the end can be overwritten without using space,
        // so they are added to the free space. For example, capacity 100, usage 90, file size 20
        // and position 15 give 5 + 10 = 15. With no capacity set, room has no limit.
        return static_cast<std::size_t>(node_->bytes.size() - position_ + free);
    }

    std::shared_ptr<ModelState> state_;
    std::shared_ptr<NameEntry> entry_;  // the name it was opened by, wherever renamed since; none for a device
    std::shared_ptr<ModelNode> node_;
    Access access_;
    std::uint64_t id_ = 0;
    std::size_t position_ = 0;
    bool open_ = true;
};

}  // namespace

// ---- Names ----

Found Follow(ModelState& state, const NameEntry& link, int depth) {
    // Locates the link's resolved path one level deeper and reports a missing folder along it as
    // FileNotFound. A result that is itself a link is followed again. A dangling link returns
    // Error::None with no entry.
    if (depth > kLinkDepth) return {Error::Other};
    Found found = Locate(state, Parse(link.node->resolved, state.Rules()), depth + 1);
    if (found.error == Error::PathNotFound) return {Error::FileNotFound};
    if (found.entry && found.entry->node->kind == Kind::Link) return Follow(state, *found.entry, depth + 1);
    return found;
}

// On success the result holds the parent folder, the last name, and that name's entry or null if
// the name is absent. A bare root gives no parent and the root as its entry. Links in the middle
// of the path are followed, and a dangling one yields PathNotFound; the last name is never
// followed. `path.exact` turns off 8.3 lookup.
Found Locate(ModelState& state, const Path& path, int depth) {
    if (path.error != Error::None) return {path.error};
    const auto root = state.roots.find(Fold(path.root));
    if (root == state.roots.end()) return {Error::PathNotFound};
    std::shared_ptr<NameEntry> folder = root->second;
    if (path.names.empty()) return {Error::None, nullptr, {}, folder};
    for (std::size_t i = 0; i + 1 < path.names.size(); ++i) {
        auto child = Child(*folder->node, path.names[i], path.exact);
        if (!child) return {Error::PathNotFound};
        if (child->node->kind == Kind::Link) {
            const Found through = Follow(state, *child, depth);
            if (through.error != Error::None && through.error != Error::FileNotFound) return through;
            child = through.entry;
        }
        if (!child || child->node->kind != Kind::Folder) return {Error::PathNotFound};
        folder = child;
    }
    return {Error::None, folder, path.names.back(), Child(*folder->node, path.names.back(), path.exact)};
}

// Indexes rise per state, so each node has its own. Files and links start with Archive set,
// folders with no attributes; `links` starts at 0 until AddName counts the first name.
std::shared_ptr<ModelNode> NewNode(ModelState& state, Kind kind) {
    auto node = std::make_shared<ModelNode>();
    node->kind = kind;
    node->index = state.nextIndex++;
    if (kind != Kind::Folder) node->attributes = Attribute::Archive;
    return node;
}

// Any entry already under the same folded name is removed first, which lowers its node's link
// count and frees its short name before the new short name is chosen.
std::shared_ptr<NameEntry> AddName(const std::shared_ptr<NameEntry>& folder, const std::string& name,
                                   std::shared_ptr<ModelNode> node) {
    auto& children = folder->node->children;
    if (const auto old = children.find(Fold(name)); old != children.end()) RemoveName(old->second);
    auto entry = std::make_shared<NameEntry>();
    entry->name = name;
    entry->shortName = FreeShortName(*folder->node, name);
    entry->parent = folder;
    entry->node = std::move(node);
    ++entry->node->links;
    children[Fold(name)] = entry;
    return entry;
}

void RemoveName(const std::shared_ptr<NameEntry>& entry) {
    // Held here: `entry` may be the folder's own pointer, which Detach erases.
    const std::shared_ptr<NameEntry> held = entry;
    // The count drops only when the entry was really detached, so removing a stale or root entry
    // leaves it alone.
    if (Detach(*held)) --held->node->links;
}

// Adds to mappedDrives a bit for each two-character drive root, counting from A at bit 0 and taken
// from the root's folded key.
std::uint32_t DrivesOf(const ModelState& state) {
    std::uint32_t drives = state.mappedDrives;
    for (const auto& [key, root] : state.roots) {
        if (root->name.size() == 2 && IsDrive(root->name)) drives |= 1u << (key[0] - 'A');
    }
    return drives;
}

std::uint64_t Usage(const ModelState& state) {
    std::set<const ModelNode*> seen;
    std::uint64_t bytes = 0;
    const auto walk = [&](auto& self, const ModelNode& folder) -> void {
        for (const auto& [key, child] : folder.children) {
            // Each node is counted once by pointer, so a file with several names is not counted
            // twice toward the disk's usage.
            if (!seen.insert(child->node.get()).second) continue;
            bytes += child->node->bytes.size();
            if (child->node->kind == Kind::Folder) self(self, *child->node);
        }
    };
    for (const auto& [key, root] : state.roots) walk(walk, *root->node);
    return bytes;
}

// A missing root is created with `links` set directly, since it has no folder for AddName. Only
// long names are matched, and a non-folder in the way is replaced by a new folder through AddName.
std::shared_ptr<NameEntry> MakeFolders(ModelState& state, const std::string& root,
                                       const std::vector<std::string>& names) {
    auto& top = state.roots[Fold(root)];
    if (!top) {
        top = std::make_shared<NameEntry>();
        top->name = root;
        top->node = NewNode(state, Kind::Folder);
        top->node->links = 1;
    }
    std::shared_ptr<NameEntry> folder = top;
    for (const auto& name : names) {
        auto child = Child(*folder->node, name, true);
        if (!child || child->node->kind != Kind::Folder) child = AddName(folder, name, NewNode(state, Kind::Folder));
        folder = child;
    }
    return folder;
}

std::string PathOf(const NameEntry& entry) {
    const auto parent = entry.parent.lock();
    // A drive root gets a trailing backslash and a share root does not, so "C:" plus "a" gives
    // "C:\a", with no doubled separator.
    if (!parent) return IsDrive(entry.name) ? entry.name + "\\" : entry.name;
    std::string folder = PathOf(*parent);
    if (folder.back() != '\\') folder += '\\';
    return folder + entry.name;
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
    // A file with no attributes reports Normal, while a folder or a link always carries its own
    // flag.
    return node.attributes == 0 ? Attribute::Normal : node.attributes;
}

// Removes the holder. When none are left, each queued name still marked pending is removed. A name
// whose flag was cleared meanwhile, as Rename does under Wine, stays.
void Release(const std::shared_ptr<ModelNode>& node, std::uint64_t id) {
    node->holders.erase(id);
    if (!node->holders.empty()) return;
    const auto pending = std::move(node->pendingNames);
    // The vector was moved from, so clearing it leaves a known empty state for the next handles.
    node->pendingNames.clear();
    for (const auto& weak : pending) {
        if (const auto entry = weak.lock(); entry && entry->deletePending) RemoveName(entry);
    }
}

// Gives every name's path, kind, bytes, attributes, target and pending flag, sorted by path. After
// a power cut it gives the flushed bytes and no pending deletes.
std::vector<ModelEntry> EntriesOf(const ModelState& state, bool powerCut) {
    std::vector<ModelEntry> entries;
    const auto walk = [&](auto& self, const ModelNode& folder, const std::string& at) -> void {
        for (const auto& [key, child] : folder.children) {
            const std::string path = at + "\\" + child->name;
            const ModelNode& node = *child->node;
            // A pending delete is the system's memory, gone with the power.
            entries.push_back({path, node.kind, powerCut ? node.durable : node.bytes, node.attributes, node.target,
                               child->deletePending && !powerCut});
            if (node.kind == Kind::Folder) self(self, node, path);
        }
    };
    for (const auto& [key, root] : state.roots) walk(walk, *root->node, root->name);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}

// ---- The calls on one layer (NTFS or Wine rules) ----

std::unique_ptr<win::FileHandle> Open(const std::shared_ptr<ModelState>& shared, const Path& path, Access access,
                                      unsigned share, Disposition disposition, bool openLink) {
    ModelState& state = *shared;
    // A device path gets a handle with no entry, which skips the namespace entirely.
    if (!path.device.empty()) return std::make_unique<ModelFile>(shared, nullptr, access, share);
    const Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error), nullptr;
    // Checks run in order: lookup, root, pending delete, CreateNew, link following, truncate
    // access, folder, device, read-only, hidden or system truncate, then sharing. Truncation comes
    // last, so a refused open leaves the data as it was.
    if (!found.parent && found.entry) return state.Fail(Error::AccessDenied), nullptr;  // a drive or share root
    std::shared_ptr<NameEntry> entry = found.entry;
    if (entry && RefusedAsPending(state, *entry)) return state.Fail(Error::AccessDenied), nullptr;
    if (disposition == Disposition::CreateNew) {
        // Any entry takes the name, a dangling link too.
        if (entry) return state.Fail(Error::FileExists), nullptr;
        entry = AddName(found.parent, found.name, NewNode(state, Kind::File));
        return std::make_unique<ModelFile>(shared, entry, access, share);
    }
    if (!entry) return state.Fail(Error::FileNotFound), nullptr;
    // On Windows `openLink` opens the link itself; Wine always opens what the link points to.
    if (entry->node->kind == Kind::Link && (!openLink || state.Wine())) {
        const Found target = Follow(state, *entry);
        if (target.error != Error::None) return state.Fail(target.error), nullptr;
        if (!target.entry) return state.Fail(Error::FileNotFound), nullptr;
        entry = target.entry;
        if (RefusedAsPending(state, *entry)) return state.Fail(Error::AccessDenied), nullptr;
    }
    ModelNode& node = *entry->node;
    const bool truncate = disposition == Disposition::TruncateExisting;
    if (truncate && !Writes(access)) return state.Fail(Error::Other), nullptr;
    if (node.kind == Kind::Folder) return state.Fail(Error::AccessDenied), nullptr;
    // A device node skips the attribute and sharing checks.
    if (node.device) return std::make_unique<ModelFile>(shared, entry, access, share);
    if (Writes(access) && (node.attributes & Attribute::ReadOnly)) return state.Fail(Error::AccessDenied), nullptr;
    if (truncate && (node.attributes & (Attribute::Hidden | Attribute::System))) {
        return state.Fail(Error::AccessDenied), nullptr;
    }
    if (!Shares(node, access, share)) return state.Fail(Error::SharingViolation), nullptr;
    if (truncate) {
        node.bytes.clear();
        node.durable.clear();  // the new length is metadata, journaled at once
    }
    return std::make_unique<ModelFile>(shared, entry, access, share);
}

namespace {

// The entry a delete, a move or an attribute change of `path` acts on: the
// name itself, a link too; under Wine what a Unix link points to.
Found Subject(ModelState& state, const Path& path) {
    Found found = Locate(state, path);
    if (found.error == Error::None && found.entry && found.entry->node->kind == Kind::Link && state.Wine()) {
        found = Follow(state, *found.entry);
    }
    // The parent exists but the name does not.
    if (found.error == Error::None && !found.entry) return {Error::FileNotFound};
    return found;
}

}  // namespace

// Folders and roots are refused. A name already pending is denied on Windows but reports success
// under Wine. With no holders the name goes at once; otherwise it is queued for Release.
bool Remove(ModelState& state, const Path& path) {
    if (!path.device.empty()) return state.Fail(Error::AccessDenied);
    const Found found = Subject(state, path);
    if (found.error != Error::None) return state.Fail(found.error);
    const auto& entry = found.entry;
    ModelNode& node = *entry->node;
    if (!found.parent || node.kind == Kind::Folder) return state.Fail(Error::AccessDenied);
    if (entry->deletePending) return !RefusedAsPending(state, *entry) || state.Fail(Error::AccessDenied);
    if (node.attributes & Attribute::ReadOnly) return state.Fail(Error::AccessDenied);
    if (!SharesDelete(node)) return state.Fail(Error::SharingViolation);
    if (node.holders.empty()) {
        RemoveName(entry);
    } else {
        entry->deletePending = true;
        node.pendingNames.push_back(entry);
    }
    return true;
}

// Moves `source` to `to` within one root, refusing a move across roots with NotSameDevice. When
// the target is the source itself, as in renaming "a.txt" to "A.TXT", no replace checks run and
// MoveName only changes the spelling.
bool MoveEntry(ModelState& state, const std::shared_ptr<NameEntry>& source, const Path& to, bool replace) {
    if (!to.device.empty()) return state.Fail(Error::AccessDenied);
    const Found target = Locate(state, to);
    if (target.error != Error::None) return state.Fail(target.error);
    if (!target.parent) return state.Fail(Error::AccessDenied);
    if (Fold(RootOf(*source).name) != Fold(RootOf(*target.parent).name)) return state.Fail(Error::NotSameDevice);
    if (target.entry && target.entry != source) {
        const ModelNode& node = *target.entry->node;
        if (!replace) return state.Fail(Error::AlreadyExists);
        // Wine sees through a Unix link to what it points to: a link to a
        // folder is refused as a folder is, and one to a file another handle
        // holds as that file is (measured: access denied).
        const Found pointed = state.Wine() && node.kind == Kind::Link ? Follow(state, *target.entry)
                                                                      : Found(Error::None);
        const bool folderLink = pointed.entry && pointed.entry->node->kind == Kind::Folder;
        if (pointed.entry && !pointed.entry->node->holders.empty()) return state.Fail(Error::AccessDenied);
        if (folderLink || source->node->kind == Kind::Folder || node.kind == Kind::Folder) {
            return state.Fail(Error::AccessDenied);
        }
        if ((node.attributes & Attribute::ReadOnly) && !state.Wine()) return state.Fail(Error::AccessDenied);
        // Any handle open on the target refuses it, whatever it shares.
        if (target.entry->deletePending || !node.holders.empty()) return state.Fail(Error::AccessDenied);
        RemoveName(target.entry);
    }
    MoveName(source, target.parent, target.name);
    return true;
}

// The source must share Delete with every holder, as the open for deleting that MoveFileExW makes
// requires.
bool Rename(ModelState& state, const Path& from, const Path& to, bool replace) {
    if (!from.device.empty()) return state.Fail(Error::AccessDenied);
    const Found source = Subject(state, from);
    if (source.error != Error::None) return state.Fail(source.error);
    if (!source.parent || RefusedAsPending(state, *source.entry)) return state.Fail(Error::AccessDenied);
    if (!SharesDelete(*source.entry->node)) return state.Fail(Error::SharingViolation);
    if (!MoveEntry(state, source.entry, to, replace)) return false;
    // Wine's deferred delete is of the old name: the file moved away stays.
    if (state.Wine()) source.entry->deletePending = false;
    return true;
}

std::optional<std::uint32_t> AttributesAt(ModelState& state, const Path& path) {
    // A device path reports Archive without any lookup.
    if (!path.device.empty()) return Attribute::Archive;
    Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    const bool unixLink = found.entry && found.entry->node->kind == Kind::Link && state.Wine();
    if (unixLink) found = Follow(state, *found.entry);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    if (!found.entry) return state.Fail(Error::FileNotFound), std::nullopt;
    if (RefusedAsPending(state, *found.entry)) return state.Fail(Error::AccessDenied), std::nullopt;
    const ModelNode& node = *found.entry->node;
    // Windows reports a link itself here; under Wine it is followed first.
    if (node.device) return state.Fail(Error::Other), std::nullopt;  // Wine: ERROR_INVALID_PARAMETER
    // Wine marks a Unix link to a folder as a reparse point; one to a file not.
    return AttributesOf(node) | (unixLink && node.kind == Kind::Folder ? Attribute::ReparsePoint : 0);
}

// Only the Marks and Archive bits come from the caller, and an existing ReparsePoint bit is kept.
bool Mark(ModelState& state, const Path& path, std::uint32_t attributes) {
    if (!path.device.empty()) return state.Fail(Error::AccessDenied);
    const Found found = Subject(state, path);
    if (found.error != Error::None) return state.Fail(found.error);
    if (RefusedAsPending(state, *found.entry)) return state.Fail(Error::AccessDenied);
    ModelNode& node = *found.entry->node;
    // The directory entries of the file's other names keep what they showed.
    if (node.links > 1) {
        for (const auto& other : NamesOf(state, node))
            if (other != found.entry && !other->listed) other->listed = AttributesOf(node);
    }
    found.entry->listed.reset();
    node.attributes = (node.attributes & Attribute::ReparsePoint) |
                      (attributes & (Attribute::Marks | Attribute::Archive));
    return true;
}

// Returns nullopt without calling Fail on any failure. Results are keyed by folded name, and an
// entry is listed when either its long or its short name matches.
std::optional<std::map<std::string, win::FoundFile>> List(ModelState& state, const Path& folder,
                                                          const std::string& pattern) {
    Found found = Locate(state, folder);
    if (found.entry && found.entry->node->kind == Kind::Link) found = Follow(state, *found.entry);
    if (found.error != Error::None || !found.entry || found.entry->node->kind != Kind::Folder) return std::nullopt;
    std::map<std::string, win::FoundFile> listed;
    // "." and ".." appear for folders below a root only.
    if (!folder.names.empty()) {
        for (const char* dots : {".", ".."}) {
            if (Matches(dots, pattern)) listed[dots] = {dots, Attribute::Directory};
        }
    }
    for (const auto& [key, child] : found.entry->node->children) {
        if (!Matches(child->name, pattern) && !Matches(child->shortName, pattern)) continue;
        std::uint32_t attributes = child->listed.value_or(AttributesOf(*child->node));
        if (child->node->kind == Kind::Link && state.Wine()) {
            // Wine lists a Unix link as what it points to, and a dangling one not at all.
            const Found target = Follow(state, *child);
            if (!target.entry) continue;
            const bool folderLink = target.entry->node->kind == Kind::Folder;
            attributes = AttributesOf(*target.entry->node) | (folderLink ? Attribute::ReparsePoint : 0);
        }
        listed[key] = {child->name, attributes};
    }
    return listed;
}

// Follows a final link under both rules and gives the path of the entry it ends at, in the form
// VerbatimText makes.
std::optional<std::string> FinalPathAt(ModelState& state, const Path& path) {
    if (!path.device.empty()) return state.Fail(Error::Other), std::nullopt;
    Found found = Locate(state, path);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    if (found.entry && found.entry->node->kind == Kind::Link) found = Follow(state, *found.entry);
    if (found.error != Error::None) return state.Fail(found.error), std::nullopt;
    if (!found.entry) return state.Fail(Error::FileNotFound), std::nullopt;
    if (RefusedAsPending(state, *found.entry)) return state.Fail(Error::AccessDenied), std::nullopt;
    return VerbatimText(PathOf(*found.entry));
}

}  // namespace model
}  // namespace zorth::test
