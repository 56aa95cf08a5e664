#include "core/skins.h"

#include "core/leftovers.h"

namespace zorth {

// A read-only mark (character files copied from a disc may pass it on) would
// stop the next overwrite or delete of a generic skin, so it is cleared
// first: on these three names, the launcher's own files, and nowhere else.

void ApplyCharacterSkins(Platform& platform, std::string_view installRoot, const Character& character) {
    for (std::size_t i = 0; i < character.skins.size(); ++i) {
        const std::string generic = PathOf(installRoot, InstallPaths::GenericSkins[i]);
        // Fails when there is no generic file yet: nothing to clear.
        platform.MakeOrdinary(generic);
        // A missing character file leaves that generic file as it was; the
        // other copies still run. The copy itself is an ordinary file.
        platform.Copy(PathOf(installRoot, character.skins[i]), generic);
    }
}

void ClearCharacterSkins(Platform& platform, std::string_view installRoot) {
    RemoveLeftoverTemporaries(platform, PathOf(installRoot, InstallPaths::SkinsFolder));
    for (auto skin : InstallPaths::GenericSkins) {
        const std::string generic = PathOf(installRoot, skin);
        // Both normally fail only because the file is not there: nothing to do.
        platform.MakeOrdinary(generic);
        platform.Delete(generic);
    }
}

}  // namespace zorth
