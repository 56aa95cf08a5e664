// Planting and inspecting the model, for tests: the scene other programs
// (an installer, a copied disc, a scanner, the player) leave, and what it
// holds afterwards. Paths are taken as written.
#include <stdexcept>

#include "tests/support/windows_model.h"
#include "tests/support/windows_model_namespace.h"
#include "tests/support/windows_model_store.h"
#include "tests/support/windows_model_text.h"

namespace zorth::test {

using namespace model;
using win::Access;
using win::Attribute;
using win::Error;

namespace {

// A path that Plain refuses throws, so a test with a bad scene fails at once instead of planting
// nothing.
Path PlantPath(const std::string& text) {
    Path path = Plain(text);
    if (path.error != Error::None) throw std::invalid_argument("not a full path: " + text);
    return path;
}

// The folder of a new name `path` (made where missing) and the name.
std::pair<std::shared_ptr<NameEntry>, std::string> PlantSite(ModelState& state, const std::string& path) {
    // A root alone throws; any folders missing above the name are made.
    Path parsed = PlantPath(path);
    if (parsed.names.empty()) throw std::invalid_argument("a root is no file: " + path);
    std::string name = parsed.names.back();
    parsed.names.pop_back();
    return {MakeFolders(state, parsed.root, parsed.names), std::move(name)};
}

// The file a plain reader of `path` reaches, through links.
Found Reached(ModelState& state, const Path& path) {
    // Only a last link is followed here, and a dangling link leaves the entry empty.
    Found found = Locate(state, path);
    if (found.entry && found.entry->node->kind == Kind::Link) found = Follow(state, *found.entry);
    return found;
}

// Adds a holder straight to the node, as an open handle would, with its id drawn from the model's
// nextHolder counter; a folder, a missing name or a dangling link throws.
std::pair<std::shared_ptr<ModelNode>, std::uint64_t> Held(ModelState& state, const std::string& path, unsigned share,
                                                          Access access) {
    const Found found = Reached(state, PlantPath(path));
    if (!found.entry || found.entry->node->kind != Kind::File) throw std::invalid_argument("nothing to hold: " + path);
    const std::uint64_t id = state.nextHolder++;
    found.entry->node->holders[id] = {access, share};
    return {found.entry->node, id};
}

}  // namespace

void WindowsModel::MakeFolder(const std::string& path) {
    const Path parsed = PlantPath(path);
    MakeFolders(*state_, parsed.root, parsed.names);
}

void WindowsModel::WriteFile(const std::string& path, const std::string& bytes, std::uint32_t marks) {
    const auto [folder, name] = PlantSite(*state_, path);
    // Writing over a plain file keeps its node, so every hard link sees the new bytes; a folder,
    // link or device under the name is replaced by a new file.
    const auto existing = folder->node->children.find(Fold(name));
    std::shared_ptr<ModelNode> node;
    if (existing != folder->node->children.end() && existing->second->node->kind == Kind::File &&
        !existing->second->node->device) {
        node = existing->second->node;  // the same file, under all its names
    } else {
        node = AddName(folder, name, NewNode(*state_, Kind::File))->node;
    }
    node->bytes = bytes;
    // The durable bytes are set too, so planted content survives a power cut.
    node->durable = bytes;
    // Attributes are reset to Archive plus only the mark bits of `marks`; any other bits passed
    // are dropped.
    node->attributes = Attribute::Archive | (marks & Attribute::Marks);
}

void WindowsModel::MakeLink(const std::string& path, const std::string& target) {
    const auto [folder, name] = PlantSite(*state_, path);
    auto node = NewNode(*state_, Kind::Link);
    node->target = target;
    // Only UNC paths and drive paths with a separator count as full; anything else resolves
    // against the link's folder, so "b\c" from "C:\a" resolves to "C:\a\b\c".
    const bool full = target.starts_with("\\\\") || (IsDrive(target) && target.size() > 2 && target[2] == '\\');
    node->resolved = full ? target : PathOf(*folder) + "\\" + target;
    AddName(folder, name, std::move(node));
}

void WindowsModel::MakeHardLink(const std::string& path, const std::string& existing) {
    // The existing name is located without following a last link, so it must itself be a file;
    // volumes compare folded, so "c:" and "C:" match.
    const Found file = Locate(*state_, PlantPath(existing));
    if (!file.entry || file.entry->node->kind != Kind::File) throw std::invalid_argument("no file: " + existing);
    if (Fold(PlantPath(path).root) != Fold(PlantPath(existing).root)) {
        throw std::invalid_argument("a hard link stays on its file's volume: " + path);
    }
    const auto [folder, name] = PlantSite(*state_, path);
    AddName(folder, name, file.entry->node);
}

void WindowsModel::MakeReparseFile(const std::string& path, const std::string& bytes) {
    WriteFile(path, bytes);
    // The order matters: WriteFile resets the attributes, so the flag is added after it, and the
    // lookup cannot miss because WriteFile has just made the name.
    Locate(*state_, PlantPath(path)).entry->node->attributes |= Attribute::ReparsePoint;
}

void WindowsModel::MakeDevice(const std::string& path, win::FileType type) {
    const auto [folder, name] = PlantSite(*state_, path);
    // A device is a File node with `device` set; WriteFile will not reuse it, and ReadFile and
    // GameRead return nothing for it.
    auto node = NewNode(*state_, Kind::File);
    node->device = type;
    AddName(folder, name, std::move(node));
}

std::unique_ptr<ModelHold> WindowsModel::Hold(const std::string& path, unsigned share, Access access) {
    auto [node, id] = Held(*state_, path, share, access);
    return std::make_unique<ModelHold>(state_, node, id);
}

void WindowsModel::HoldFor(const std::string& path, unsigned share, unsigned milliseconds) {
    auto [node, id] = Held(*state_, path, share, Access::Read);
    // The hold is always Read, with its deadline counted on the `slept` clock: with 100 slept and
    // 50 asked for, `until` is 150.
    state_->timedHolds.push_back({node, id, state_->slept + milliseconds});
}

void WindowsModel::SetDrivesInUse(std::uint32_t letters) {
    state_->mappedDrives = letters;
}

void WindowsModel::SetCurrentDirectory(const std::string& path) {
    // Stored unchecked; Parse later joins relative paths to it.
    state_->current = path;
}

std::optional<std::string> WindowsModel::ReadFile(const std::string& path) const {
    const Found found = Reached(*state_, PlantPath(path));
    if (!found.entry || found.entry->node->kind != Kind::File || found.entry->node->device) return std::nullopt;
    // This returns the current bytes, not the durable ones.
    return found.entry->node->bytes;
}

std::optional<std::uint32_t> WindowsModel::Attributes(const std::string& path) const {
    // A last link is not followed, so a link reports its own attributes.
    const Found found = Locate(*state_, PlantPath(path));
    if (!found.entry) return std::nullopt;
    return AttributesOf(*found.entry->node);
}

bool WindowsModel::Exists(const std::string& path) const {
    // A dangling link still counts as existing.
    return Locate(*state_, PlantPath(path)).entry != nullptr;
}

std::vector<ModelEntry> WindowsModel::Entries() const {
    return EntriesOf(*state_, false);
}

std::vector<ModelEntry> WindowsModel::PowerCutEntries() const {
    return EntriesOf(*state_, true);
}

std::optional<std::string> WindowsModel::GameRead(const std::string& path) const {
    return GameReadOf(path, false);
}

std::optional<std::string> WindowsModel::GameReadAfterPowerCut(const std::string& path) const {
    return GameReadOf(path, true);
}

// The game opens the name as the launcher does, with Win32's rules; a name
// pending deletion refuses it on Windows, but is there again after a power cut.
std::optional<std::string> WindowsModel::GameReadOf(const std::string& path, bool powerCut) const {
    ModelState& state = *state_;
    // Parsed with the model's current folder; a path naming a device reads as nothing.
    const Path parsed = Parse(path, state.Rules());
    if (parsed.error != Error::None || !parsed.device.empty()) return std::nullopt;
    const auto read = [&](const Path& at) -> std::optional<std::string> {
        const Found found = Reached(state, at);
        if (!found.entry || found.entry->node->kind != Kind::File || found.entry->node->device) return std::nullopt;
        // On Windows a name pending deletion refuses the read while Wine still allows it; after a
        // power cut the name reads again, with its durable bytes.
        if (!powerCut && found.entry->deletePending && !state.Wine()) return std::nullopt;
        return powerCut ? found.entry->node->durable : found.entry->node->bytes;
    };
    // The VirtualStore copy wins whenever it exists, and the install is read only when it does
    // not.
    if (Protected(state, parsed)) {
        const Path store = Virtual(state, parsed);
        if (Reached(state, store).entry) return read(store);
    }
    return read(parsed);
}

std::optional<std::string> WindowsModel::VirtualStorePath(const std::string& path) const {
    const Path parsed = Plain(path);
    // The path is taken as written; the result is nothing unless the profile virtualizes and the
    // path is protected.
    if (parsed.error != Error::None || !Protected(*state_, parsed)) return std::nullopt;
    return Text(Virtual(*state_, parsed));
}

}  // namespace zorth::test
