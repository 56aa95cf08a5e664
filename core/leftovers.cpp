#include "core/leftovers.h"

#include "platform/temporary_name.h"

namespace zorth {

void RemoveLeftoverTemporaries(Platform& platform, const std::string& folder) {
    // The pattern only narrows the listing; the name itself decides (on
    // Windows a pattern matches short 8.3 names too, which hold a tilde).
    for (const auto& name : platform.ListFiles(folder + "\\*~*"))
        if (IsLeftoverTemporary(name)) {
            const std::string path = folder + "\\" + name;
            platform.MakeOrdinary(path);  // the launcher's own file, whatever marks it got since
            platform.Delete(path);
        }
}

}  // namespace zorth
