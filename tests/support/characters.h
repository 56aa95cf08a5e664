// The config's character-line search texts and the choice of a character, as
// the tests write them.
#pragma once

#include <cstddef>
#include <string>

#include "core/install_layout.h"
#include "core/launch.h"

namespace zorth::test {

// The search text for each roster number.
inline const std::string S0 = "set character \"0\"";
inline const std::string S1 = "set character \"1\"";
inline const std::string S2 = "set character \"2\"";

// Chooses the roster row's character, as its option on the window does;
// its CharacterNumber follows from the row.
inline void ChooseCharacter(LaunchSettings& settings, std::size_t row) {
    settings.character = row;
}

}  // namespace zorth::test
