// The temporaries a launch stopped half-way (killed, or its machine off)
// leaves beside the files it was replacing.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zorth {

// Removes them from `folder` (install root + a folder of the install): only
// names of the launcher's own temporaries, and never through a link.
void RemoveLeftoverTemporaries(Platform& platform, const std::string& folder);

}  // namespace zorth
