// The behaviour of the launcher window: its event handlers, over a View and
// the Platform. The view forwards every event here and never decides
// anything itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "window/layout.h"
#include "window/view.h"

namespace zorth {

inline constexpr std::string_view ClientConfigCaption = "Current Config";
inline constexpr std::string_view ServerConfigCaption = "Dedicated Server Config";

inline constexpr std::string_view AboutTitle = "About";
// Four lines joined by a lone CR each (no LF): the build line, two empty
// lines, the game line.
inline constexpr std::string_view AboutText = "Vult Launcher Build 2\r\r\rFor use only with Velt v1.2.2";

inline constexpr std::string_view HelpTitle = "Help";
// Followed by the page's path.
inline constexpr std::string_view HelpFailedText = "Could not open the help page ";

class LauncherPresenter {
public:
    LauncherPresenter(View& view, Platform& platform) : view_(view), platform_(platform) {}
    LauncherPresenter(const LauncherPresenter&) = delete;
    LauncherPresenter& operator=(const LauncherPresenter&) = delete;

    // The install root, read once at load: the one value the window keeps
    // itself. The window's behaviour calls it OmbrithDMDirectory; the core and
    // LaunchSettings call it the install root.
    const std::string& OmbrithDMDirectory() const { return installRoot_; }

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
    std::string installRoot_;
};

}  // namespace zorth
