#include "core/launch.h"

#include "core/config_files.h"
#include "core/skins.h"
#include "platform/command_line.h"

namespace zorth {

std::string_view PublicValue(bool publicChecked) {
    return publicChecked ? "+set public 1 " : "+set public 0 ";
}

void SetDemoModPak(Platform& platform, std::string_view installRoot, bool demoModChecked) {
    const std::string active = PathOf(installRoot, InstallPaths::ModPakActive);
    const std::string parked = PathOf(installRoot, InstallPaths::ModPakParked);
    // A rename never overwrites: with the pak already in place, absent, or
    // present under both names, it fails and nothing changes.
    if (demoModChecked)
        platform.Rename(parked, active);
    else
        platform.Rename(active, parked);
}

std::string ClientArguments(const LaunchSettings& settings) {
    return " " + settings.commandLine;
}

std::string ServerArguments(const LaunchSettings& settings) {
    const std::string& name = settings.configName;
    const bool quoted = CommandInterpreterSplitsOrActsOn(name);
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap (-Wrestrict)
    // in a chain of std::string concatenations starting from a literal.
    std::string arguments = " ";
    arguments += PublicValue(settings.publicChecked);
    arguments += "+exec ";
    if (quoted) arguments += '"';
    arguments += name;
    if (quoted) arguments += '"';
    arguments += " +set port ";
    arguments += settings.port;
    arguments += ' ';
    arguments += settings.commandLine;
    return arguments;
}

namespace {

// The one start a launch makes: the program or the script, handed its path
// and its argument text apart, so no blank in the path can change what runs.
struct GameStart {
    bool script;
    std::string path;
    std::string arguments;

    static GameStart For(const LaunchSettings& settings) {
        if (settings.dedicated)
            return {true, PathOf(settings.installRoot, InstallPaths::ServerScript), ServerArguments(settings)};
        return {false, PathOf(settings.installRoot, InstallPaths::ClientProgram), ClientArguments(settings)};
    }
    bool CanWork(Platform& platform) const {
        return script ? platform.CanStartScript(path, arguments) : platform.CanStartProgram(path, arguments);
    }
    bool Run(Platform& platform) const {
        return script ? platform.StartScript(path, arguments) : platform.StartProgram(path, arguments);
    }
};

}  // namespace

LaunchOutcome Launch(Platform& platform, const LaunchSettings& settings) {
    const std::string& root = settings.installRoot;
    const GameStart start = GameStart::For(settings);
    // All or nothing: a start that cannot work (a command line too long or
    // not passable, an install folder too deep to start from) fails before
    // any file is changed. Without a config the written order stands: the
    // skins, then the warning.
    if (!settings.configName.empty() && !start.CanWork(platform)) return LaunchOutcome::StartFailed;

    ApplyCharacterSkins(platform, root, CharacterRoster::Row(settings.character));

    if (settings.configName.empty()) return LaunchOutcome::NoConfigSelected;

    SetDemoModPak(platform, root, settings.demoMod);

    if (!settings.dedicated) EditConfig(platform, root, settings.configName, settings.CharacterNumber());
    if (!start.Run(platform)) return LaunchOutcome::StartFailed;
    platform.End();
    return LaunchOutcome::Ended;
}

}  // namespace zorth
