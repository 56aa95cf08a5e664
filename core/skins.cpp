#include "core/skins.h"

#include "core/leftovers.h"

namespace zorth {

// The generic names are the launcher's own files. Copied from a disc, the
// character files (and so, on some systems, their copies) are read-only,
// which would stop the next overwrite or delete and keep one character's
// skins for good; so those marks are cleared before either. Only these three
// names: every other file keeps its marks.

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
