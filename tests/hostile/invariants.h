// What must hold after a launch on a hostile tree, whatever the tree: one
// checker for the native runs and the run of the real launcher under Wine.
// It works on snapshots of the whole namespace before and after the launch,
// on what was started and on what was shown.
#pragma once

#include <string>
#include <vector>

#include "tests/hostile/planting.h"
#include "tests/hostile/tree.h"

namespace zorth::hostile {

// How the file system under test treats names and marks.
struct Traits {
    std::string name;
    bool namesIgnoreCase = false;
    // A read-only file can be neither replaced nor deleted (Windows); POSIX
    // and Wine replace it.
    bool readOnlyKeepsTarget = false;
    // nul.cfg, com1.cfg and the like are devices, never files.
    bool devicesByName = false;
    // The install's own files cannot be written (Program Files under UAC
    // virtualization): a read-only file or a link there at one of the
    // launcher's names cannot be replaced, since the worst case is assumed
    // for a rename over it and a read-only file is not opened for writing.
    bool protectedInstall = false;
    // A name starting with a dot is a hidden file, never listed (POSIX, and
    // Wine on a Unix disk).
    bool dotNamesHidden = false;
};

// What a launch did besides changing files.
struct Observed {
    enum class Outcome { Ended, NoConfigSelected, StartFailed, Crashed };
    struct Start {
        bool script = false;
        std::string path;
        std::string arguments;  // the argument text after the path, as the platform was asked to pass it
        // The recorder could not see the text as passed (Wine's cmd expands a
        // percent sign in a script's %* again; a quote upsets the record).
        bool argumentsUnseen = false;
    };
    struct Message {
        std::string text;
        std::string icon;  // "error", "warning", "information"
        std::string title;
    };
    std::string root;                 // the install root the launcher was given
    std::vector<std::string> listed;  // the config list the window showed
    std::string chosen;               // the name the player picked, empty for none
    Outcome outcome = Outcome::Crashed;
    std::string crash;  // what escaped, or why the launcher did not end or stay
    std::vector<Start> starts;
    std::vector<Message> messages;
};

struct Violation {
    std::string rule;  // a short name, the same for the same fault
    std::string detail;
};

// Every invariant that does not hold, for the tree's choices.
std::vector<Violation> Check(const Tree& tree, const Traits& traits, const Snapshot& before, const Snapshot& after,
                             const Observed& observed);

// The argument texts a launch must pass, restated from the written rules
// rather than from the launcher's code.
std::string ExpectedClientArguments(const Choices& choices);
std::string ExpectedServerArguments(const Choices& choices);

// Which listed name the player picks: the tree's choice when the list shows
// it, else none.
std::string PlayerPick(const Choices& choices, const std::vector<std::string>& listed);

std::string Show(const Violation& violation);

}  // namespace zorth::hostile
