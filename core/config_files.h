// The game's config files: listing them for the config list, and rewriting
// the chosen one's character line before a client launch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zorth {

// Names of the data folder's .cfg files in listing order; empty when the
// folder is missing or empty.
std::vector<std::string> ListConfigFiles(Platform& platform, std::string_view installRoot);

// Rewrites every character line of the chosen config to `characterNumber`
// and publishes the result as current.cfg. Fails silently, but never leaves
// either file anything other than its old or its new text in full.
void EditConfig(Platform& platform, std::string_view installRoot, std::string_view configName,
                std::int16_t characterNumber);

}  // namespace zorth
