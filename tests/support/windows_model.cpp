// The win::FileCalls calls of the model: each parses its path with Win32's
// rules and meets the Program Files layer where the path is protected,
// then the namespace's rules.
#include "tests/support/windows_model.h"

#include "tests/support/windows_model_namespace.h"
#include "tests/support/windows_model_store.h"
#include "tests/support/windows_model_text.h"

namespace zorth::test {

using namespace model;
using win::Access;
using win::Attribute;
using win::Disposition;
using win::Error;

ModelHold::ModelHold(std::shared_ptr<ModelState> state, std::shared_ptr<ModelNode> node, std::uint64_t id)
    : state_(std::move(state)), node_(std::move(node)), id_(id) {}
// The shared state pointer keeps the model's state alive for as long as the hold lives; destroying
// the hold releases its id on the node.
ModelHold::~ModelHold() {
    Release(node_, id_);
}

WindowsModel::WindowsModel(ModelOptions options) : state_(std::make_shared<ModelState>()) {
    state_->options = std::move(options);
    MakeFolder("C:\\");
}

WindowsModel::~WindowsModel() = default;

// Skips BeforeCall, so reading the error never runs the before-each check.
Error WindowsModel::LastError() {
    return state_->last;
}

std::optional<std::string> WindowsModel::CurrentDirectory() {
    state_->BeforeCall();
    return state_->current;
}

std::optional<std::string> WindowsModel::FullPathName(const std::string& path) {
    if (path.starts_with("\\\\?\\")) return path;
    const Path full = Parse(path, state_->Rules());
    if (full.error != Error::None) return state_->Fail(full.error), std::nullopt;
    return Text(full);
}

std::unique_ptr<win::FileHandle> WindowsModel::Create(const std::string& path, Access access, unsigned share,
                                                      Disposition disposition, bool openLink) {
    ModelState& state = *state_;
    state.BeforeCall();
    const Path parsed = Parse(path, state.Rules());
    // Outside a protected folder the namespace opens the path itself; the code below merges the
    // VirtualStore layer.
    if (!Protected(state, parsed)) return Open(state_, parsed, access, share, disposition, openLink);
    const bool writes = access == Access::Write || access == Access::WriteDelete;
    // An executable under a protected folder is never redirected, so writing or creating one fails
    // with AccessDenied.
    if ((writes || disposition == Disposition::CreateNew) && Executable(parsed)) {
        return state.Fail(Error::AccessDenied), nullptr;
    }
    const Layers layers = LayersOf(state, parsed);
    // Once the user has a store copy, every open goes to that copy.
    if (layers.InStore()) return Open(state_, layers.store, access, share, disposition, openLink);
    if (disposition == Disposition::CreateNew) {
        // A new file fails with FileExists when the install has that name, and with PathNotFound
        // when the parent is missing; otherwise it is made in the prepared store.
        if (layers.inInstall.entry) return state.Fail(Error::FileExists), nullptr;
        if (!layers.ParentExists()) return state.Fail(Error::PathNotFound), nullptr;
        PrepareStore(state, layers);
        return Open(state_, layers.store, access, share, disposition, openLink);
    }
    if (!layers.Exists()) return state.Fail(layers.Missing()), nullptr;
    // A read of a file that exists only in the install opens the install's file, and nothing is
    // copied.
    if (!writes) return Open(state_, layers.install, access, share, disposition, openLink);
    // Copy on write: the install's file is checked as opened for writing,
    // then copied into the VirtualStore, and the copy is what gets written.
    auto original = Open(state_, layers.install, Access::Read, share, Disposition::OpenExisting, openLink);
    // If the install's file cannot be opened for reading, for example because of a share conflict,
    // that failure stands and nothing is copied.
    if (!original) return nullptr;
    const auto node = layers.inInstall.entry->node;
    // A read-only install file is refused before any copy is made, and the read handle is closed
    // before copying.
    if (node->attributes & Attribute::ReadOnly) return state.Fail(Error::AccessDenied), nullptr;
    original.reset();
    PrepareStore(state, layers);
    Path copy = layers.store;
    copy.names.back() = layers.inInstall.entry->name;  // the copy keeps the install's name
    // The copy gets the install's bytes and only its Marks attribute bits.
    WriteFile(Text(copy), node->bytes, node->attributes & Attribute::Marks);
    Locate(state, copy).entry->node->durable.clear();  // nothing flushes the copy
    return Open(state_, copy, access, share, disposition, openLink);
}

bool WindowsModel::Delete(const std::string& path) {
    ModelState& state = *state_;
    state.BeforeCall();
    const Path parsed = Parse(path, state.Rules());
    if (!Protected(state, parsed)) return Remove(state, parsed);
    const Layers layers = LayersOf(state, parsed);
    // Only a store copy can be deleted: an install file without one fails with AccessDenied, and
    // an absent file fails with the error of whichever part is missing.
    if (layers.InStore()) return Remove(state, layers.store);
    if (layers.Exists()) return state.Fail(Error::AccessDenied);
    return state.Fail(layers.Missing());
}

bool WindowsModel::Move(const std::string& from, const std::string& to, bool replace) {
    ModelState& state = *state_;
    state.BeforeCall();
    Path source = Parse(from, state.Rules());
    Path target = Parse(to, state.Rules());
    // A protected source moves its store copy and is otherwise refused as in Delete;
    // RedirectTarget is told whether the resolved source exists.
    if (Protected(state, source)) {
        const Layers layers = LayersOf(state, source);
        if (!layers.InStore()) return state.Fail(layers.Exists() ? Error::AccessDenied : layers.Missing());
        source = layers.store;
    }
    if (!RedirectTarget(state, target, replace, Locate(state, source).entry != nullptr)) return false;
    return Rename(state, source, target, replace);
}

std::optional<std::uint32_t> WindowsModel::GetAttributes(const std::string& path) {
    ModelState& state = *state_;
    state.BeforeCall();
    const Path parsed = Parse(path, state.Rules());
    if (!Protected(state, parsed)) return AttributesAt(state, parsed);
    const Layers layers = LayersOf(state, parsed);
    // A store copy's attributes show over the install's.
    return AttributesAt(state, layers.InStore() ? layers.store : layers.install);
}

bool WindowsModel::SetAttributes(const std::string& path, std::uint32_t attributes) {
    ModelState& state = *state_;
    state.BeforeCall();
    const Path parsed = Parse(path, state.Rules());
    if (!Protected(state, parsed)) return Mark(state, parsed, attributes);
    const Layers layers = LayersOf(state, parsed);
    // Attributes change only on a store copy; an install file is refused and not copied.
    if (layers.InStore()) return Mark(state, layers.store, attributes);
    return state.Fail(layers.Exists() ? Error::AccessDenied : layers.Missing());
}

std::optional<std::vector<win::FoundFile>> WindowsModel::Find(const std::string& pattern) {
    ModelState& state = *state_;
    state.BeforeCall();
    Path folder = Parse(pattern, state.Rules(), true);
    if (folder.error != Error::None) return state.Fail(folder.error), std::nullopt;
    // The last parsed name is the pattern and the rest is the folder to list, so a pattern with no
    // names fails as FileNotFound.
    if (folder.names.empty()) return state.Fail(Error::FileNotFound), std::nullopt;
    const std::string name = folder.names.back();
    folder.names.pop_back();
    auto listed = List(state, folder, name);
    if (Protected(state, folder)) {
        // The VirtualStore's entries show over the install's of the same name.
        if (auto stored = List(state, Virtual(state, folder), name)) {
            // The merge is keyed, so a store entry replaces the install's entry with the same key,
            // and a folder that exists only in the store still lists.
            if (!listed) listed.emplace();
            for (auto& [key, found] : *stored) (*listed)[key] = found;
        }
    }
    // PathNotFound when neither layer has the folder; FileNotFound when nothing is left after the
    // ExactText filter.
    if (!listed) return state.Fail(Error::PathNotFound), std::nullopt;
    std::vector<win::FoundFile> files;
    for (auto& [key, found] : *listed) {
        if (ExactText(found.name)) files.push_back(found);
    }
    if (files.empty()) return state.Fail(Error::FileNotFound), std::nullopt;
    return files;
}

std::optional<std::string> WindowsModel::FinalPath(const std::string& path) {
    ModelState& state = *state_;
    state.BeforeCall();
    const Path parsed = Parse(path, state.Rules());
    if (parsed.error != Error::None) return state.Fail(parsed.error), std::nullopt;
    if (!Protected(state, parsed)) return FinalPathAt(state, parsed);
    // A file the user has a copy of is that copy; a folder stays the
    // install's (assumed: the VirtualStore redirects files).
    const Layers layers = LayersOf(state, parsed);
    const bool installFolder = layers.inInstall.entry && layers.inInstall.entry->node->kind == Kind::Folder;
    return FinalPathAt(state, layers.InStore() && !installFolder ? layers.store : layers.install);
}

std::uint32_t WindowsModel::DrivesInUse() {
    state_->BeforeCall();
    return DrivesOf(*state_);
}

void WindowsModel::Sleep(unsigned milliseconds) {
    state_->BeforeCall();
    sleeps_.push_back(milliseconds);
    // Advances the model's clock and releases each timed hold that has run out: after HoldFor with
    // 100 ms, Sleep(60) keeps the hold and a following Sleep(40) releases it at 100.
    state_->slept += milliseconds;
    std::erase_if(state_->timedHolds, [&](const ModelState::TimedHold& hold) {
        if (hold.until > state_->slept) return false;
        Release(hold.node, hold.id);
        return true;
    });
}

unsigned WindowsModel::SleptMilliseconds() const {
    return state_->slept;
}

// ---- Failures on request ----

void WindowsModel::FailAt(ModelCall call, std::uint64_t k, Error error) {
    // A second request for the same call and k replaces the first error.
    state_->failures[{call, k}] = error;
}

std::uint64_t WindowsModel::Calls(ModelCall call) const {
    const auto made = state_->calls.find(call);
    // A call that was never made counts as zero.
    return made == state_->calls.end() ? 0 : made->second;
}

void WindowsModel::SetFreeBytes(std::uint64_t bytes) {
    // Capacity is measured from current usage: with 1000 bytes used, SetFreeBytes(50) sets the
    // capacity to 1050.
    state_->capacity = Usage(*state_) + bytes;
}

void WindowsModel::BeforeEachCall(std::function<void()> check) {
    state_->beforeEach = std::move(check);
}

std::uint64_t WindowsModel::BlockedReads() const {
    return state_->blockedReads;
}

}  // namespace zorth::test
