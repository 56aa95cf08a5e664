// The behaviour of the launcher window: its event handlers, over a View and
// the Platform. The view forwards every event here and never decides
// anything itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/install_layout.h"
#include "core/launch.h"
#include "platform/platform.h"
#include "window/layout.h"
#include "window/view.h"

namespace zorth {

// The config frame's caption: the one it starts with for a client launch.
inline constexpr std::string_view ClientConfigCaption = ControlOf(ControlId::fraConfig).text;
inline constexpr std::string_view ServerConfigCaption = "Dedicated Server Config";

// The title of both messages a launch can end in.
inline constexpr std::string_view ErrorTitle = "Error";
inline constexpr std::string_view SelectConfigText = "Select a config file";
// Followed by the install root.
inline constexpr std::string_view StartFailedText = "Could not find zorthdm.exe in ";

inline constexpr std::string_view AboutTitle = "About";
// Four lines joined by a lone CR each (no LF): the build line, two empty
// lines, the game line.
inline constexpr std::string_view AboutText = "Vult Launcher Build 2\r\r\rFor use only with Velt v1.2.2";

inline constexpr std::string_view HelpTitle = "Help";
// Followed by the page's path.
inline constexpr std::string_view HelpFailedText = "Could not open the help page ";

// A launch as the player meets it: Launch, then the message its outcome
// calls for, once the launch has done everything it does in that case.
LaunchOutcome LaunchAndTell(Platform& platform, const LaunchSettings& settings);

class LauncherPresenter {
public:
    LauncherPresenter(View& view, Platform& platform) : view_(view), platform_(platform) {}
    LauncherPresenter(const LauncherPresenter&) = delete;
    LauncherPresenter& operator=(const LauncherPresenter&) = delete;

    // What Launch reads off the window at this moment. The window's
    // CharacterNumber and PublicValue are not kept beside the controls that
    // hold them: they come from the option that is on and the Public box.
    LaunchSettings Settings() const;

    // Window load: the start-up sequence.
    void Load();
    // Window unload (Exit, or the close box). Never cancelled.
    void Unload();

    // A click on the option of CharacterRoster row `row`.
    void CharacterClicked(std::size_t row);
    void DedicatedServerClicked();
    // Ends the process after a successful start; otherwise returns with the
    // window still open.
    void LaunchClicked();
    void ExitClicked();
    void HelpChosen();
    void AboutChosen();

    // Routes a click to its handler; false for controls whose clicks only
    // change their own value (text boxes, the config list, the demo mod box,
    // the Public box, whose PublicValue Launch reads off the box itself).
    bool ControlClicked(ControlId id);
    void MenuChosen(MenuCommand command);

private:
    void PopulateConfigCombo();
    void CharacterChange(std::size_t row);
    void DedicatedToggle(bool dedicated);
    std::size_t CharacterRowOn() const;

    View& view_;
    Platform& platform_;
    // Read once at load: the one value the window keeps itself.
    std::string installRoot_;
};

}  // namespace zorth
