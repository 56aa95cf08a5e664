#include "tests/hostile/invariants.h"

#include <algorithm>
#include <set>

#include "core/install_layout.h"
#include "core/launch.h"
#include "platform/command_line.h"
#include "platform/temporary_name.h"
#include "tests/support/rewritten_text.h"
#include "window/presenter.h"

namespace zorth::hostile {
namespace {

// Whether Windows (before 11) takes the name for a device: nul, con, prn,
// aux, com1-com9, lpt1-lpt9, with any extension, in any case.
bool IsDeviceName(const std::string& configName) {
    std::string stem = configName.substr(0, configName.find('.'));
    while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
    for (char& c : stem)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (stem == "nul" || stem == "con" || stem == "prn" || stem == "aux") return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Where a key leads, links followed; nothing when it leads nowhere.
const Node* Resolve(const Snapshot& snapshot, const std::string& key) {
    std::string at = key;
    for (int hop = 0; hop < 8; ++hop) {
        auto found = snapshot.find(at);
        if (found == snapshot.end()) return nullptr;
        if (found->second.kind != Kind::Link) return &found->second;
        at = found->second.target;
    }
    return nullptr;
}

const Node* Find(const Snapshot& snapshot, const std::string& key) {
    auto found = snapshot.find(key);
    return found == snapshot.end() ? nullptr : &found->second;
}

std::string ShowNode(const Node* node) {
    if (!node) return "absent";
    switch (node->kind) {
        case Kind::Folder:
            return "a folder";
        case Kind::Link:
            return "a link to " + node->target;
        default:
            break;
    }
    std::string bytes = node->bytes.substr(0, 60);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '.';
    return "a file (" + std::to_string(node->bytes.size()) + " bytes \"" + bytes + "\"" +
           (node->marks ? ", marks " + std::to_string(node->marks) : "") + ")";
}

bool Same(const Node* a, const Node* b) {
    return (!a && !b) || (a && b && *a == *b);
}

bool SameButMarks(const Node* a, const Node* b) {
    if (!a || !b) return !a && !b;
    Node plain = *b;
    plain.marks = a->marks;
    return plain == *a;
}

// A file of the launcher's in a protected install that it cannot replace.
bool Stuck(const Traits& traits, const Node* was) {
    return traits.protectedInstall && was && (was->kind == Kind::Link || (was->marks & Mark::ReadOnly));
}

// A temporary of the launcher's naming (a final name, ".new" or ".tmp", a
// tilde and eight hex digits) directly in `folder`.
bool IsLeftoverIn(const std::string& key, const std::string& folder) {
    return key.starts_with(folder + "\\") && key.find('\\', folder.size() + 1) == std::string::npos &&
           IsLeftoverTemporary(std::string_view(key).substr(folder.size() + 1));
}

std::size_t Count(std::string_view text, std::string_view characters) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [&](char c) { return characters.find(c) != std::string_view::npos; }));
}

// Whether the start must be refused before any change (+1), must not be (-1)
// or may be either way (0), from the written limits: cmd.exe takes 8,191
// characters as built (each % weighs eight, a character cmd acts on gets a
// caret), CreateProcess 32,766; neither path nor working folder may reach
// MAX_PATH; the server's text may hold no line break.
int StartRefusal(const Choices& c, const std::string& root) {
    const std::string path = PathOf(root, c.dedicated ? InstallPaths::ServerScript : InstallPaths::ClientProgram);
    if (Utf16Length(path) >= MaxPath || Utf16Length(root) + 1 >= MaxPath) return +1;
    const std::string arguments = c.dedicated ? ExpectedServerArguments(c) : ExpectedClientArguments(c);
    std::size_t lower = Utf16Length(path) + Utf16Length(arguments), upper = lower + 2;
    std::size_t limit = ProgramCommandLineLimit;
    if (c.dedicated) {
        if (arguments.find_first_of("\r\n") != std::string::npos) return +1;
        lower += 31 + 7 * Count(path + arguments, "%");
        upper = lower + 3 + Count(arguments, "&|<>^()\"!");
        limit = ScriptCommandLineLimit;
    }
    if (lower > limit) return +1;
    return upper <= limit ? -1 : 0;
}

}  // namespace

std::string ExpectedClientArguments(const Choices& c) {
    return " " + c.commandLine;
}

std::string ExpectedServerArguments(const Choices& c) {
    // A name cmd would split or act on goes out in quotes; any other as it is.
    const bool quote = c.config.find_first_of(" \t&|<>^()%!,;=") != std::string::npos;
    const std::string name = quote ? "\"" + c.config + "\"" : c.config;
    return std::string(" +set public ") + (c.publicChecked ? "1" : "0") + " +exec " + name + " +set port " + c.port +
           " " + c.commandLine;
}

std::string PlayerPick(const Choices& choices, const std::vector<std::string>& listed) {
    if (std::find(listed.begin(), listed.end(), choices.config) != listed.end()) return choices.config;
    return "";
}

std::string Show(const Violation& v) {
    return v.rule + ": " + v.detail;
}

std::vector<Violation> Check(const Tree& tree, const Traits& traits, const Snapshot& before, const Snapshot& after,
                             const Observed& seen) {
    std::vector<Violation> out;
    auto fail = [&](std::string rule, std::string detail) { out.push_back({std::move(rule), std::move(detail)}); };

    Choices c = tree.choices;
    c.config = seen.chosen;
    const std::string root = InstallRootKey(tree);
    const std::string data = root + "\\data";
    const std::string skins = data + "\\skins";
    auto inside = [&](const std::string& key) { return key.starts_with(root + "\\"); };

    // Nothing outside the install changes: files, marks, links' targets.
    std::set<std::string> keys;
    for (const auto& [key, node] : before) keys.insert(key);
    for (const auto& [key, node] : after) keys.insert(key);
    for (const auto& key : keys)
        if (!inside(key) && key != root && !Same(Find(before, key), Find(after, key)))
            fail("outside changed", key + " was " + ShowNode(Find(before, key)) + ", is " + ShowNode(Find(after, key)));

    // The list shows names of files only, and never a name that is a path.
    for (const auto& name : seen.listed) {
        if (name.find_first_of("\\/") != std::string::npos) fail("path listed", "the list shows \"" + name + "\"");
        // A link is listed as the system lists it (Wine shows one as a plain
        // file, a dangling one too); a folder never is.
        const Node* entry = Find(before, data + "\\" + name);
        const Node* node = Resolve(before, data + "\\" + name);
        if (!entry || (entry->kind != Kind::Link && (!node || node->kind != Kind::File)))
            fail("non-file listed", "the list shows \"" + name + "\"");
    }

    // The outcome and the messages: one of the two written messages, or none
    // and the launcher ended.
    using Outcome = Observed::Outcome;
    const std::string startFailedText = std::string(StartFailedText) + seen.root;
    auto onlyMessage = [&](const std::string& text, const std::string& icon) {
        if (seen.messages.size() != 1 || seen.messages[0].text != text || seen.messages[0].icon != icon ||
            seen.messages[0].title != ErrorTitle) {
            std::string shown;
            for (const auto& m : seen.messages) shown += " [" + m.icon + " " + m.title + ": " + m.text + "]";
            fail("messages", "expected only [" + icon + " Error: " + text + "], shown:" + shown);
        }
    };
    if (seen.outcome == Outcome::Crashed) {
        fail("crash", seen.crash);
        return out;
    }
    if (c.config.empty()) {
        if (seen.outcome != Outcome::NoConfigSelected) fail("outcome", "nothing picked, yet no warning");
        onlyMessage(std::string(SelectConfigText), "warning");
        if (!seen.starts.empty()) fail("starts", "something started without a config");
    } else if (seen.outcome == Outcome::NoConfigSelected) {
        fail("outcome", "warned of no config with \"" + c.config + "\" picked");
    } else if (seen.outcome == Outcome::Ended) {
        if (!seen.messages.empty()) onlyMessage("", "none");
    } else {
        onlyMessage(startFailedText, "error");
    }

    // What was started: exactly one, the right one, with the written arguments.
    const std::string programKey = root + (c.dedicated ? "\\server_restart_manager.bat" : "\\zorthdm.exe");
    const Node* program = Resolve(before, programKey);
    const bool startable = program && program->kind == Kind::File;
    if (seen.outcome == Outcome::Ended) {
        if (seen.starts.size() != 1) {
            fail("starts", std::to_string(seen.starts.size()) + " starts, not one");
        } else {
            const auto& s = seen.starts[0];
            const std::string path =
                PathOf(seen.root, c.dedicated ? InstallPaths::ServerScript : InstallPaths::ClientProgram);
            const std::string arguments = c.dedicated ? ExpectedServerArguments(c) : ExpectedClientArguments(c);
            if (s.script != c.dedicated || s.path != path) fail("started the wrong thing", s.path);
            if (!s.argumentsUnseen && s.arguments != arguments)
                fail("arguments",
                     "expected \"" + arguments.substr(0, 200) + "\", got \"" + s.arguments.substr(0, 200) + "\"");
        }
        if (!startable) fail("starts", "ended though " + programKey + " is " + ShowNode(Find(before, programKey)));
    } else if (!seen.starts.empty()) {
        fail("starts", "a start was recorded, yet the launcher did not end");
    }

    // A start that cannot work fails before any change; one that can is not refused.
    bool refused = false;
    if (!c.config.empty()) {
        const int refusal = StartRefusal(c, seen.root);
        // The generic skins and leftovers the window removed when it started do not count.
        std::set<std::string> generic;
        for (auto skin : InstallPaths::GenericSkins) generic.insert(root + std::string(skin));
        bool unchanged = true;
        for (const auto& key : keys)
            if (inside(key) && !Same(Find(before, key), Find(after, key)) &&
                !((generic.count(key) || IsLeftoverIn(key, skins)) && !Find(after, key)))
                unchanged = false;
        if (refusal > 0 && seen.outcome != Outcome::StartFailed)
            fail("start check", "a start past the limits was tried");
        if (refusal > 0 && !unchanged) {
            std::string changed;
            for (const auto& key : keys)
                if (inside(key) && !Same(Find(before, key), Find(after, key))) changed += " " + key;
            fail("all or nothing", "files changed before a start that cannot work:" + changed);
        }
        if (refusal < 0 && seen.outcome == Outcome::StartFailed && startable)
            fail("start check", "a start within every limit failed with the program there");
        refused = refusal > 0 || (refusal == 0 && seen.outcome == Outcome::StartFailed && unchanged);
    }
    if (refused) return out;

    // The files of a launch that got past its start check. `owned`: what the
    // launch may change, each by its own rule below; the rest stays as it was.
    std::set<std::string> owned;
    const auto& character = CharacterRoster::Row(c.row);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string generic = root + std::string(InstallPaths::GenericSkins[i]);
        const std::string source = root + std::string(character.skins[i]);
        owned.insert(generic);
        const Node* from = Resolve(before, source);
        const Node* was = Find(before, generic);
        const Node* now = Find(after, generic);
        // A link to a folder at the name is a folder there as Wine sees it, a
        // link elsewhere: it may stay or be replaced.
        const Node* at = Resolve(before, generic);
        const bool linkToFolder = was && was->kind == Kind::Link && at && at->kind == Kind::Folder;
        const bool folder = (was && was->kind == Kind::Folder) || linkToFolder;
        const bool copyable = from && from->kind == Kind::File && !folder;
        const bool copied = from && now && now->kind == Kind::File && now->bytes == from->bytes && now->marks == 0;
        if (linkToFolder && (Same(was, now) || !now || copied)) continue;
        if (copyable) {
            if (Stuck(traits, was) && Same(was, now)) continue;
            if (!now || now->kind != Kind::File || now->bytes != from->bytes || now->marks != 0)
                fail("generic skin", generic + " is " + ShowNode(now) + ", expected a plain copy of " + source);
        } else if (!SameButMarks(was, now) && !(now == nullptr && !folder)) {
            // The launcher's own name: the window removes it when it starts,
            // and its marks may be cleared, when there is nothing to copy.
            fail("generic skin",
                 generic + " changed from " + ShowNode(was) + " to " + ShowNode(now) + " with nothing to copy");
        }
    }

    const std::string active = root + std::string(InstallPaths::ModPakActive);
    const std::string parked = root + std::string(InstallPaths::ModPakParked);
    owned.insert(active);
    owned.insert(parked);
    {
        const Node* a = Find(before, active);
        const Node* p = Find(before, parked);
        const Node* wantActive = a;
        const Node* wantParked = p;
        if (!c.config.empty() && (a == nullptr) != (p == nullptr)) {
            const Node* pak = a ? a : p;
            wantActive = c.demoMod ? pak : nullptr;
            wantParked = c.demoMod ? nullptr : pak;
        }
        // Program Files under virtualization renames none of the install's files.
        const bool kept = traits.protectedInstall && Same(a, Find(after, active)) && Same(p, Find(after, parked));
        if (!kept && (!Same(wantActive, Find(after, active)) || !Same(wantParked, Find(after, parked))))
            fail("mod pak", std::string("pak5.pak is ") + ShowNode(Find(after, active)) + ", unused_pak5.pak is " +
                                ShowNode(Find(after, parked)) + ", with the mod " + (c.demoMod ? "on" : "off"));
    }

    // Names the launcher once used for its temporaries: it may remove them.
    for (const auto& [key, node] : before)
        if (key.starts_with(data + "\\") && (key.ends_with(".new") || key.ends_with(".tmp")) && !Find(after, key))
            owned.insert(key);
    // The temporaries of a run stopped half-way go, the link itself where one
    // is at such a name: those of the skins when the window starts, those of
    // the data folder when a config is rewritten. Hidden and system files
    // are not listed, so not found.
    const bool rewrites = !c.config.empty() && !c.dedicated;
    for (const auto& [key, node] : before) {
        if (!IsLeftoverIn(key, skins) && !(rewrites && IsLeftoverIn(key, data))) continue;
        owned.insert(key);
        const Node* file = Resolve(before, key);
        const bool dotName = key[key.rfind('\\') + 1] == '.';
        const bool listed = file && file->kind == Kind::File && (file->marks & (Mark::Hidden | Mark::System)) == 0 &&
                            !(traits.dotNamesHidden && dotName);
        const Node* now = Find(after, key);
        // Whether a link to no file is listed is the system's business; the
        // link may go, what it points to stays (checked above).
        if (!listed && node.kind == Kind::Link && !now) continue;
        // Program Files under virtualization deletes none of the install's files.
        if (listed && now && !(traits.protectedInstall && Same(&node, now)))
            fail("leftover", key + " stays (" + ShowNode(now) + ")");
        if (!listed && !Same(&node, now)) fail("leftover", key + " changed to " + ShowNode(now) + " though not listed");
    }

    // current.cfg as the game will open it.
    // current.cfg as the game will open it: the exact name, else, where case
    // does not count, the name in any case (a replace may change its case).
    auto publishedIn = [&](const Snapshot& snapshot) {
        std::string published = data + "\\current.cfg";
        if (traits.namesIgnoreCase && !snapshot.count(published))
            for (const auto& [key, node] : snapshot)
                if (key.starts_with(data + "\\") && SameIgnoringCase(key.substr(data.size() + 1), "current.cfg"))
                    published = key;
        return published;
    };
    const std::string published = publishedIn(before);
    const std::string publishedAfter = publishedIn(after);

    if (!c.config.empty() && !c.dedicated) {
        const std::string chosen = data + "\\" + c.config;
        owned.insert(chosen);
        owned.insert(published);
        owned.insert(publishedAfter);
        const Node* source = Resolve(before, chosen);
        const bool readable = source && source->kind == Kind::File && !(traits.devicesByName && IsDeviceName(c.config));
        // A read-only config is left as it is where the system refuses to
        // replace it; elsewhere the launcher may leave it too, or replace it.
        const bool readOnly = readable && (source->marks & Mark::ReadOnly);
        const bool mayStay = readOnly && !traits.readOnlyKeepsTarget;
        const std::string rewritten = readable ? RewriteConfigText(source->bytes, character.number) : "";
        const Node* now = Find(after, chosen);
        if (mayStay && Same(Find(before, chosen), now)) {
        } else if (!readable || (readOnly && !mayStay) ||
                   (Stuck(traits, Find(before, chosen)) && Same(Find(before, chosen), now))) {
            if (!Same(Find(before, chosen), now))
                fail("config", "\"" + c.config + "\" changed though it " +
                                   (readable ? "is read-only" : "cannot be read") + ": now " + ShowNode(now));
        } else if (!now || now->kind != Kind::File || now->bytes != rewritten) {
            fail(now && now->kind == Kind::File && now->bytes == source->bytes ? "config not rewritten" : "config",
                 "\"" + c.config + "\" is " + ShowNode(now) + ", expected its rewritten text");
        }

        const bool chosenIsPublished = SameIgnoringCase(c.config, "current.cfg");
        const Node* was = Find(before, published);
        const Node* game = Find(after, publishedAfter);
        if (chosenIsPublished && (traits.namesIgnoreCase || c.config == "current.cfg")) {
            // One file: its rule is the config's.
            // Beside a chosen CURRENT.CFG where case counts, current.cfg is
            // another file, published from it like from any config.
        } else if (was && was->kind == Kind::Folder) {
            if (!Same(was, game)) fail("current.cfg", "a folder at current.cfg changed to " + ShowNode(game));
        } else if (Stuck(traits, was) && Same(was, game)) {
        } else if (was && was->kind == Kind::Link && Resolve(before, published) &&
                   Resolve(before, published)->kind == Kind::Folder && Same(was, game)) {
            // A link to a folder is a folder at current.cfg as Wine sees it, as
            // for the generic skins: it may stay (or be replaced), and the
            // game reads no config from it.
        } else if (!readable && traits.protectedInstall && game && game->kind == Kind::File && game->bytes.empty()) {
            // Program Files under virtualization deletes none of the install's
            // files: an empty current.cfg in the user's layer is the nearest to none.
        } else if (!readable) {
            // A link to nothing is no current.cfg to the game either.
            if (game && Resolve(after, publishedAfter))
                fail("current.cfg", "left as " + ShowNode(game) + " though \"" + c.config + "\" cannot be read");
        } else if (!game || game->kind != Kind::File || game->bytes != rewritten) {
            fail("current.cfg", "the game would read " + ShowNode(game) + ", not \"" + c.config + "\" rewritten");
        }
    }

    // Everything else in the install is as it was; nothing new is left.
    for (const auto& key : keys) {
        if (!inside(key) || owned.count(key)) continue;
        const Node* was = Find(before, key);
        const Node* now = Find(after, key);
        if (Same(was, now)) continue;
        if (!was)
            fail("left behind", key + " (" + ShowNode(now) + ")");
        else
            fail("changed", key + " was " + ShowNode(was) + ", is " + ShowNode(now));
    }
    return out;
}

}  // namespace zorth::hostile
