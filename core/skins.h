// The character skins: copied over the generic names before a launch,
// removed again when the launcher starts or closes.
#pragma once

#include <string_view>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "platform/platform.h"

namespace zorth {

void ApplyCharacterSkins(Platform& platform, std::string_view installRoot, const Character& character);
void ClearCharacterSkins(Platform& platform, std::string_view installRoot);

}  // namespace zorth
