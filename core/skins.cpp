#include "core/skins.h"

namespace zorth {

void ApplyCharacterSkins(Platform& platform, std::string_view installRoot, const Character& character) {
    for (std::size_t i = 0; i < character.skins.size(); ++i) {
        // A missing character file leaves that generic file as it was; the
        // other copies still run.
        platform.Copy(PathOf(installRoot, character.skins[i]), PathOf(installRoot, InstallPaths::GenericSkins[i]));
    }
}

void ClearCharacterSkins(Platform& platform, std::string_view installRoot) {
    for (auto skin : InstallPaths::GenericSkins) {
        // Normally fails only because the file is not there: nothing to do.
        platform.Delete(PathOf(installRoot, skin));
    }
}

}  // namespace zorth
