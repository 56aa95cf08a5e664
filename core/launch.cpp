#include "core/launch.h"

#include "core/config_files.h"
#include "core/skins.h"

namespace zorth {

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

std::string BuildClientCommand(const LaunchSettings& settings) {
    return PathOf(settings.installRoot, InstallPaths::ClientProgram) + " " + settings.commandLine;
}

std::string BuildServerCommand(const LaunchSettings& settings) {
    return PathOf(settings.installRoot, InstallPaths::ServerScript) + " " + std::string(PublicValue(settings.publicChecked)) + "+exec " +
           settings.configName + " " + "+set port " + settings.port + " " + settings.commandLine;
}

LaunchOutcome Launch(Platform& platform, const LaunchSettings& settings) {
    const std::string& root = settings.installRoot;
    ApplyCharacterSkins(platform, root, CharacterRoster::Row(settings.character));

    if (settings.configName.empty()) {
        platform.ShowMessage(std::string(SelectConfigText), MessageIcon::Warning, std::string(ErrorTitle));
        return LaunchOutcome::NoConfigSelected;
    }

    SetDemoModPak(platform, root, settings.demoMod);

    // The built command is the program path followed by its argument text;
    // the path is handed over on its own so no blank in it can change what runs.
    bool started;
    if (!settings.dedicated) {
        EditConfig(platform, root, settings.configName, settings.CharacterNumber());
        const std::string program = PathOf(root, InstallPaths::ClientProgram);
        started = platform.StartProgram(program, BuildClientCommand(settings).substr(program.size()));
    } else {
        const std::string script = PathOf(root, InstallPaths::ServerScript);
        started = platform.StartScript(script, BuildServerCommand(settings).substr(script.size()));
    }
    if (started) {
        platform.End();
        return LaunchOutcome::Ended;
    }
    platform.ShowMessage(std::string(StartFailedText) + root, MessageIcon::Error, std::string(ErrorTitle));
    return LaunchOutcome::StartFailed;
}

}  // namespace zorth
