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
    // The window's own values, kept in step with its controls by the handlers.
    struct FormMembers {
        std::string OmbrithDMDirectory;  // the install root, set once at load
        std::int16_t CharacterNumber = 0;
        std::string PublicValue;
    };

    LauncherPresenter(View& view, Platform& platform) : view_(view), platform_(platform) {}
    LauncherPresenter(const LauncherPresenter&) = delete;
    LauncherPresenter& operator=(const LauncherPresenter&) = delete;

    const FormMembers& Members() const { return members_; }

    // Window load: the start-up sequence.
    void Load();
    // Window unload (Exit, or the close box). Never cancelled.
    void Unload();

    // A click on the option of CharacterRoster row `row`.
    void CharacterClicked(std::size_t row);
    void DedicatedServerClicked();
    void PublicClicked();
    // Ends the process after a successful start; otherwise returns with the
    // window still open.
    void LaunchClicked();
    void ExitClicked();
    void HelpChosen();
    void AboutChosen();

    // Routes a click to its handler; false for controls whose clicks only
    // change their own value (text boxes, the config list, the demo mod box).
    bool ControlClicked(ControlId id);
    void MenuChosen(MenuCommand command);

private:
    void PopulateConfigCombo();
    void CharacterChange(std::size_t row);
    void DedicatedToggle(bool dedicated);
    void PublicValueUpdate(bool publicChecked);
    std::size_t CharacterRowOn() const;

    View& view_;
    Platform& platform_;
    FormMembers members_;
};

}  // namespace zorth
