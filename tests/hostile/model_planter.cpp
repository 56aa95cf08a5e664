/*
 * Plants a hostile tree into an in-memory Windows model and reads it back as a snapshot keyed like
 * the tree. Keys under OutsideKey go below a documents folder; all others go below an install base
 * chosen by the profile. Take maps each model path back to a key through KeyOf, keeping file bytes
 * and marks and link targets as keys. VirtualStore entries are collected apart and laid over the
 * install's, so the snapshot shows what the game reads.
 */
#include "tests/hostile/model_planter.h"

#include "platform/file_calls.h"

namespace zorth::hostile {

ModelPlanter::ModelPlanter(test::ModelProfile profile)
    : profile_(profile),
      installBase_(profile == test::ModelProfile::ProgramFiles ? R"(C:\Program Files (x86))" : R"(C:\Games)"),
      outsideBase_(R"(C:\Users\player\Documents)") {
    // A model must exist before any planting call, so the constructor builds one through Clear.
    Clear();
}

void ModelPlanter::Clear() {
    model_ = std::make_unique<test::WindowsModel>(profile_);
}

std::string ModelPlanter::PlatformPath(const std::string& key) {
    return (key.starts_with(OutsideKey) ? outsideBase_ : installBase_) + key;
}

void ModelPlanter::WriteFile(const std::string& folder, const std::string& name, std::string_view bytes,
                             unsigned marks) {
    // Only the bits in win::Attribute::Marks reach the model; any other attribute bits are
    // dropped.
    model_->WriteFile(PlatformPath(folder) + "\\" + name, std::string(bytes), marks & win::Attribute::Marks);
}

// Folders are made with no marks, whatever the third argument holds.
void ModelPlanter::MakeFolder(const std::string& folder, const std::string& name, unsigned) {
    model_->MakeFolder(PlatformPath(folder) + "\\" + name);
}

void ModelPlanter::MakeLink(const std::string& folder, const std::string& name, const std::string& targetKey) {
    model_->MakeLink(PlatformPath(folder) + "\\" + name, PlatformPath(targetKey));
}

std::string ModelPlanter::KeyOf(const std::string& path, bool& stored) const {
    stored = false;
    auto below = [&](const std::string& base) { return path.starts_with(base + "\\"); };
    const std::string install = installBase_ + std::string(InstallKey);
    // Stripping the base turns, say, the install base plus InstallKey plus "\data" into InstallKey
    // plus "\data", the tree's own key.
    if (path == install || below(install)) return path.substr(installBase_.size());
    // A path inside the install's VirtualStore copy gets the same key as the install path it
    // shadows, flagged as stored.
    if (const auto store = model_->VirtualStorePath(install); store && (path == *store || below(*store))) {
        stored = true;
        return std::string(InstallKey) + path.substr(store->size());
    }
    const std::string outside = outsideBase_ + std::string(OutsideKey);
    if (path == outside || below(outside)) return path.substr(outsideBase_.size());
    // The folders the VirtualStore is made in are the system's.
    if (const auto store = model_->VirtualStorePath(install); store && store->starts_with(path + "\\")) return "";
    return "|" + path;  // anywhere else in the model: must not change either
}

Snapshot ModelPlanter::Take() {
    Snapshot snapshot;
    Snapshot store;
    for (const auto& entry : model_->Entries()) {
        bool stored = false;
        const std::string key = KeyOf(entry.path, stored);
        if (key.empty()) continue;
        Node node;
        node.kind = entry.kind == test::ModelEntry::Kind::Folder ? Kind::Folder
                    : entry.kind == test::ModelEntry::Kind::Link ? Kind::Link
                                                                 : Kind::File;
        if (node.kind == Kind::File) {
            node.bytes = entry.bytes;
            node.marks = entry.attributes & win::Attribute::Marks;
        }
        if (node.kind == Kind::Link) {
            bool ignored = false;
            // A link's target becomes a key too; whether it lies in the VirtualStore is not kept.
            node.target = KeyOf(entry.target, ignored);
        }
        (stored ? store : snapshot)[key] = std::move(node);
    }
    // The game reads the VirtualStore's copy where there is one.
    for (auto& [key, node] : store) snapshot[key] = std::move(node);
    return snapshot;
}

}  // namespace zorth::hostile
