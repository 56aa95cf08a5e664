/*
 * Shrinks a failing tree by greedy descent: Smaller lists every tree one edit away, and Shrink
 * takes the first one that still fails and starts again from it. It stops when no candidate fails
 * or the attempt budget runs out. Each candidate's seed is set to 0, marking it as edited.
 */
#include "tests/hostile/shrink.h"

namespace zorth::hostile {

namespace {

// Drops ".cfg" only when something precedes it, halves the rest and puts the extension back, e.g.
// "abcdef.cfg" gives "abc.cfg"; "a" gives "" and "a.cfg" gives ".cfg".
std::string Halved(const std::string& text) {
    // Keeps whole UTF-8 characters and a config name's extension.
    std::string stem = text, tail;
    if (stem.size() > 4 && stem.ends_with(".cfg")) {
        tail = ".cfg";
        stem.resize(stem.size() - 4);
    }
    std::size_t cut = stem.size() / 2;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    return stem.substr(0, cut) + tail;
}

// Every smaller tree one step away, most effective first.
std::vector<Tree> Smaller(const Tree& tree) {
    std::vector<Tree> out;
    // Each change is applied to a copy; a copy that still equals the tree, seed included, is not
    // offered.
    auto with = [&](auto change) {
        Tree t = tree;
        t.seed = 0;
        change(t);
        if (!(t == tree)) out.push_back(std::move(t));
    };
    for (std::size_t i = 0; i < tree.entries.size(); ++i)
        with([&](Tree& t) { t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(i)); });
    // The last folder is never dropped, so the install root keeps at least one folder, which Parse
    // also requires.
    for (std::size_t i = 0; i + 1 < tree.folders.size(); ++i)
        with([&](Tree& t) { t.folders.erase(t.folders.begin() + static_cast<std::ptrdiff_t>(i)); });
    with([](Tree& t) { t.choices.config = ""; });
    with([](Tree& t) { t.choices.commandLine = ""; });
    with([](Tree& t) { t.choices.commandLine = Halved(t.choices.commandLine); });
    // "27992" and the other values below are the Choices defaults.
    with([](Tree& t) { t.choices.port = "27992"; });
    with([](Tree& t) { t.choices.dedicated = false; });
    with([](Tree& t) { t.choices.publicChecked = false; });
    with([](Tree& t) { t.choices.demoMod = false; });
    with([](Tree& t) { t.choices.row = 0; });
    for (std::size_t i = 0; i < tree.entries.size(); ++i) {
        with([&](Tree& t) { t.entries[i].marks = 0; });
        with([&](Tree& t) { t.entries[i].bytes = ""; });
        with([&](Tree& t) { t.entries[i].bytes = Halved(t.entries[i].bytes); });
        with([&](Tree& t) {
            // A link becomes the plain file it pointed to.
            Entry& e = t.entries[i];
            if (e.kind == Kind::Link) {
                e.kind = Kind::File;
                e.bytes = "was a link";
                e.target.clear();
            }
        });
        with([&](Tree& t) {
            Entry& e = t.entries[i];
            const std::string old = e.name;
            e.name = Halved(old);
            // An empty or extension-only result stays as the name, but the choice and the
            // temporary are then not renamed with it.
            if (e.name.empty() || e.name == ".cfg") return;
            // The player's choice and a name's temporary follow the name.
            if (t.choices.config == old) t.choices.config = e.name;
            // The temporary is the entry in the same folder named old + ".new".
            for (auto& other : t.entries)
                if (other.folder == e.folder && other.name == old + ".new") other.name = e.name + ".new";
        });
    }
    for (std::size_t i = 0; i < tree.folders.size(); ++i)
        with([&](Tree& t) {
            const std::string shorter = Halved(t.folders[i]);
            // A folder that would halve to nothing keeps its name.
            if (!shorter.empty()) t.folders[i] = shorter;
        });
    return out;
}

}  // namespace

// attempts counts every candidate tried across all rounds (3000 by default); if none fails, the
// tree comes back unchanged.
Tree Shrink(const Tree& tree, const std::function<bool(const Tree&)>& stillFails, int attempts) {
    Tree best = tree;
    bool progress = true;
    while (progress && attempts > 0) {
        progress = false;
        for (Tree& candidate : Smaller(best)) {
            // Counted before the test, so exactly `attempts` candidates are run at most.
            if (--attempts < 0) break;
            if (stillFails(candidate)) {
                best = std::move(candidate);
                progress = true;
                break;
            }
        }
    }
    return best;
}

}  // namespace zorth::hostile
