// The launch sequence: prepare the install's files, start the game or the
// dedicated-server script, end the launcher.
#pragma once

#include <string>
#include <string_view>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "platform/platform.h"

namespace zorth {

// The public-server fragment of the server command; brings its own blank.
std::string_view PublicValue(bool publicChecked);

// What a launch reads off the window at the moment Launch is pressed.
struct LaunchSettings {
    std::size_t character = 0;  // CharacterRoster row whose option is on
    // Derived from the row, never stored beside it, so the two cannot disagree.
    std::int16_t CharacterNumber() const { return CharacterRoster::Row(character).number; }
    std::string configName;  // bare file name, empty when nothing is selected
    bool dedicated = false;
    // The Public box; the server command carries PublicValue(publicChecked).
    bool publicChecked = false;
    // As typed; their start texts are the window's (window/layout.h).
    std::string port;
    std::string commandLine;
    bool demoMod = false;
    std::string installRoot;
};

// What the player is to be told, and when, is the caller's: each outcome
// comes back once the launch has done everything it does in that case.
enum class LaunchOutcome {
    Ended,             // the game or script started and the launcher was ended
    NoConfigSelected,  // the skins were copied; nothing else was changed
    StartFailed,       // the start failed or could not work; nothing else follows
};

// Parks the mod pak (unchecked) or makes it active (checked). A rename that
// cannot happen changes nothing.
void SetDemoModPak(Platform& platform, std::string_view installRoot, bool demoModChecked);

// The argument texts that follow the program's or the script's path,
// beginning with the blank that separates them from it.
std::string ClientArguments(const LaunchSettings& settings);
// A config name that cmd would split or act on goes out quoted, +exec "<name>",
// so a restart script that hands its %* on to the game keeps it whole (Windows
// names cannot hold a double quote); a plain name goes out as written.
std::string ServerArguments(const LaunchSettings& settings);

LaunchOutcome Launch(Platform& platform, const LaunchSettings& settings);

}  // namespace zorth
