// The settings a launch reads off the window as it opens, taken from the
// control table's start values, for tests that launch without a window.
#pragma once

#include <string>

#include "core/install_layout.h"
#include "core/launch.h"
#include "window/layout.h"

namespace zorth::test {

inline LaunchSettings WindowStartSettings(std::string installRoot = {}) {
    LaunchSettings settings;
    settings.port = ControlOf(ControlId::txtPort).text;
    settings.commandLine = ControlOf(ControlId::txtCommandLine).text;
    settings.installRoot = std::move(installRoot);
    return settings;
}

}  // namespace zorth::test
