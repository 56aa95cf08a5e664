// The namespace of the model of Windows: names (entries) of files, folders
// and links in folders, several names of one file for hard links, the open
// handles, and the calls on one layer with NTFS's rules or Wine's. The
// Program Files layer (windows_model_store.h) lays the VirtualStore over it;
// windows_model.cpp is the win::FileCalls face of both.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_calls.h"
#include "tests/support/windows_model.h"
#include "tests/support/windows_model_paths.h"

namespace zorth::test {

struct Holder {
    win::Access access;
    unsigned share;
};

struct NameEntry;

// A file, folder or link; a file may have several names.
struct ModelNode {
    ModelEntry::Kind kind;
    std::uint64_t index = 0;  // the file index, one per node
    // Marks, Archive, and ReparsePoint for a file behind a reparse point
    // that is no link; the kind adds Directory or ReparsePoint.
    std::uint32_t attributes = 0;
    std::string bytes;
    std::string durable;                                         // the bytes as last flushed: what a power cut leaves
    std::optional<win::FileType> device;                         // a node that opens as a device
    std::string target;                                          // a link's target as planted
    std::string resolved;                                        // and as a full path
    std::map<std::string, std::shared_ptr<NameEntry>> children;  // a folder's, by folded name
    std::map<std::uint64_t, Holder> holders;                     // the open handles
    std::uint32_t links = 0;                                     // the names it has
    std::vector<std::weak_ptr<NameEntry>> pendingNames;          // names that go with the last handle
};

// One name of a node in a folder.
struct NameEntry {
    std::string name;                 // as stored, with its case
    std::string shortName;            // its 8.3 name; empty when the name is one itself
    std::weak_ptr<NameEntry> parent;  // the folder's own name; none for a root
    std::shared_ptr<ModelNode> node;
    bool deletePending = false;  // deleted while open: the name stays until the last handle goes
    // What a listing shows of the attributes when they were changed through
    // another name of the file since ("Hard Links and Junctions").
    std::optional<std::uint32_t> listed;
};

struct ModelState {
    ModelOptions options;
    std::map<std::string, std::shared_ptr<NameEntry>> roots;  // "C:", "\\SERVER\SHARE", folded
    std::string current = "C:\\";
    win::Error last = win::Error::None;
    std::uint64_t nextHolder = 1;
    std::uint64_t nextIndex = 1;
    struct TimedHold {
        std::shared_ptr<ModelNode> node;
        std::uint64_t id;
        unsigned until;  // in milliseconds slept
    };
    std::vector<TimedHold> timedHolds;
    unsigned slept = 0;
    std::uint32_t mappedDrives = 0;  // letters in use besides the roots
    // Failures asked for: by call and its number, the error it gives.
    std::map<std::pair<ModelCall, std::uint64_t>, win::Error> failures;
    std::map<ModelCall, std::uint64_t> calls;
    std::optional<std::uint64_t> capacity;  // the bytes all files together may hold
    std::function<void()> beforeEach;
    bool inHook = false;
    std::uint64_t blockedReads = 0;

    bool Wine() const { return options.profile == ModelProfile::Wine; }
    bool Virtualized() const {
        return options.profile == ModelProfile::ProgramFiles || options.profile == ModelProfile::StandardUser;
    }
    model::PathRules Rules() const { return {current, options.windows11}; }
    bool Fail(win::Error error) {
        last = error;
        return false;
    }
    // Runs the test's hook before a call, leaving the last error as it was.
    void BeforeCall();
    // Counts a call of a file; the error asked for this one, if any.
    std::optional<win::Error> Injected(ModelCall call);
};

namespace model {

using Kind = ModelEntry::Kind;

struct Found {
    Found(win::Error failed) : error(failed) {}  // NOLINT: a failure converts
    Found(win::Error failed, std::shared_ptr<NameEntry> folder, std::string last, std::shared_ptr<NameEntry> at)
        : error(failed), parent(std::move(folder)), name(std::move(last)), entry(std::move(at)) {}
    win::Error error = win::Error::None;
    std::shared_ptr<NameEntry> parent;  // the folder holding the name
    std::string name;                   // the last name as given
    std::shared_ptr<NameEntry> entry;   // the name found, or nothing
    ModelNode* Node() const { return entry ? entry->node.get() : nullptr; }
};

// The entry `path` names (a folder's links followed, a last link not);
// names match their 8.3 names too unless the path is exact.
Found Locate(ModelState& state, const Path& path, int depth = 0);
// The entry a link leads to, through further links; the result's entry is
// empty for a dangling link.
Found Follow(ModelState& state, const NameEntry& link, int depth = 0);

std::shared_ptr<ModelNode> NewNode(ModelState& state, Kind kind);
// Gives `node` the name `name` in `folder` (its 8.3 name made), replacing
// whatever had the name.
std::shared_ptr<NameEntry> AddName(const std::shared_ptr<NameEntry>& folder, const std::string& name,
                                   std::shared_ptr<ModelNode> node);
void RemoveName(const std::shared_ptr<NameEntry>& entry);
// The folder `names` below `root`, made where missing.
std::shared_ptr<NameEntry> MakeFolders(ModelState& state, const std::string& root,
                                       const std::vector<std::string>& names);
// The full path of a name, each name in its stored case (`C:\` for a root).
std::string PathOf(const NameEntry& entry);
std::uint32_t AttributesOf(const ModelNode& node);
// A handle goes: the names pending deletion go with the last one.
void Release(const std::shared_ptr<ModelNode>& node, std::uint64_t id);
// GetLogicalDrives: the model's drives and the letters mapped besides.
std::uint32_t DrivesOf(const ModelState& state);
// The bytes every file holds together, each file once whatever its names.
std::uint64_t Usage(const ModelState& state);
// Every entry with its durable bytes (`powerCut`) or its bytes.
std::vector<ModelEntry> EntriesOf(const ModelState& state, bool powerCut);

// The calls on one layer.
std::unique_ptr<win::FileHandle> Open(const std::shared_ptr<ModelState>& shared, const Path& path, win::Access access,
                                      unsigned share, win::Disposition disposition, bool openLink);
bool Remove(ModelState& state, const Path& path);
// MoveFileExW on one layer, and the rename of `source` itself (a handle's
// rename), with the rules for the target both share.
bool Rename(ModelState& state, const Path& from, const Path& to, bool replace);
bool MoveEntry(ModelState& state, const std::shared_ptr<NameEntry>& source, const Path& to, bool replace);
std::optional<std::uint32_t> AttributesAt(ModelState& state, const Path& path);
bool Mark(ModelState& state, const Path& path, std::uint32_t attributes);
// The entries of one folder whose long or 8.3 name matches `pattern`, by folded name.
std::optional<std::map<std::string, win::FoundFile>> List(ModelState& state, const Path& folder,
                                                          const std::string& pattern);
// GetFinalPathNameByHandleW of what `path` opens (links followed), `\\?\` form.
std::optional<std::string> FinalPathAt(ModelState& state, const Path& path);

}  // namespace model
}  // namespace zorth::test
