#include "window/presenter.h"

#include <exception>

#include "core/config_files.h"
#include "core/install_layout.h"
#include "core/launch.h"
#include "core/skins.h"

namespace zorth {

LaunchOutcome LaunchAndTell(Platform& platform, const LaunchSettings& settings) {
    const LaunchOutcome outcome = Launch(platform, settings);
    switch (outcome) {
        case LaunchOutcome::Ended:
            break;
        case LaunchOutcome::NoConfigSelected:
            platform.ShowMessage(std::string(SelectConfigText), MessageIcon::Warning, std::string(ErrorTitle));
            break;
        case LaunchOutcome::StartFailed:
            platform.ShowMessage(std::string(StartFailedText) + settings.installRoot, MessageIcon::Error,
                                 std::string(ErrorTitle));
            break;
    }
    return outcome;
}

void LauncherPresenter::Load() {
    installRoot_ = platform_.CurrentDirectory();
    PopulateConfigCombo();
    CharacterChange(StartRow());
    DedicatedToggle(view_.IsChecked(ControlId::chkDedicatedServer));
    // Removes the generic skins an earlier launch left for the game.
    ClearCharacterSkins(platform_, installRoot_);
}

void LauncherPresenter::Unload() {
    ClearCharacterSkins(platform_, installRoot_);
}

void LauncherPresenter::CharacterClicked(std::size_t row) {
    CharacterChange(row);
}

void LauncherPresenter::DedicatedServerClicked() {
    DedicatedToggle(view_.IsChecked(ControlId::chkDedicatedServer));
}

LaunchSettings LauncherPresenter::Settings() const {
    LaunchSettings settings;
    settings.character = CharacterRowOn();
    settings.configName = view_.SelectedItemText(ControlId::cboConfig);
    settings.dedicated = view_.IsChecked(ControlId::chkDedicatedServer);
    settings.publicChecked = view_.IsChecked(ControlId::chkPublic);
    settings.port = view_.Text(ControlId::txtPort);
    settings.commandLine = view_.Text(ControlId::txtCommandLine);
    settings.demoMod = view_.IsChecked(ControlId::chkTavrixDMMod);
    settings.installRoot = installRoot_;
    return settings;
}

void LauncherPresenter::LaunchClicked() {
    const LaunchSettings settings = Settings();
    // No exception may leave a handler: it would end the launcher inside the
    // message loop. A launch that runs out of memory stops where it was; each
    // file it touched is whole (nothing is put in place unfinished), and the
    // window stays for another try.
    try {
        // The warning has been dismissed by the time it returns.
        if (LaunchAndTell(platform_, settings) == LaunchOutcome::NoConfigSelected) view_.SetFocus(ControlId::cboConfig);
    } catch (const std::exception&) {
    }
}

void LauncherPresenter::ExitClicked() {
    view_.Close();
}

void LauncherPresenter::HelpChosen() {
    const auto page = PathOf(installRoot_, InstallPaths::HelpPage);
    // A help page that cannot be shown is no reason to stop: say so and go on.
    if (!platform_.ShowPage(page))
        platform_.ShowMessage(std::string(HelpFailedText) + page, MessageIcon::Error, std::string(HelpTitle));
}

void LauncherPresenter::AboutChosen() {
    platform_.ShowMessage(std::string(AboutText), MessageIcon::Information, std::string(AboutTitle));
}

bool LauncherPresenter::ControlClicked(ControlId id) {
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row) {
        if (OptionOf(row) == id) {
            CharacterClicked(row);
            return true;
        }
    }
    switch (id) {
        case ControlId::chkDedicatedServer:
            DedicatedServerClicked();
            return true;
        case ControlId::cmdLaunch:
            LaunchClicked();
            return true;
        case ControlId::cmdExit:
            ExitClicked();
            return true;
        default:
            return false;
    }
}

void LauncherPresenter::MenuChosen(MenuCommand command) {
    switch (command) {
        case MenuCommand::Help:
            HelpChosen();
            break;
        case MenuCommand::About:
            AboutChosen();
            break;
    }
}

void LauncherPresenter::PopulateConfigCombo() {
    for (const auto& name : ListConfigFiles(platform_, installRoot_)) view_.AddItem(ControlId::cboConfig, name);
}

void LauncherPresenter::CharacterChange(std::size_t row) {
    const auto& character = CharacterRoster::Rows.at(row);
    for (std::size_t portrait = 0; portrait < CharacterRoster::Rows.size(); ++portrait)
        view_.SetVisible(PortraitOf(portrait), portrait == row);
    view_.SetText(ControlId::lblSkills, character.skills);
}

void LauncherPresenter::DedicatedToggle(bool dedicated) {
    view_.SetText(ControlId::fraConfig, dedicated ? ServerConfigCaption : ClientConfigCaption);
    for (auto id : {ControlId::lblPort, ControlId::txtPort, ControlId::chkPublic}) view_.SetVisible(id, dedicated);
}

std::size_t LauncherPresenter::CharacterRowOn() const {
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row)
        if (view_.IsChecked(OptionOf(row))) return row;
    // One option is always on; should a view ever report none, the row
    // that starts on is the window's own default.
    return 0;
}

}  // namespace zorth
