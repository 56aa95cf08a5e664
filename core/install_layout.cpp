/*
 * Builds install paths by plain concatenation of the root and a relative text, adding or
 * normalising nothing.
 */
#include "core/install_layout.h"

namespace zorth {

std::string PathOf(std::string_view installRoot, std::string_view relative) {
    std::string path;
    path.reserve(installRoot.size() + relative.size());
    path += installRoot;
    path += relative;
    return path;
}

// The config name is appended as given, after the data folder prefix.
std::string ConfigPath(std::string_view installRoot, std::string_view configName) {
    return PathOf(installRoot, InstallPaths::ConfigPrefix) + std::string(configName);
}

}  // namespace zorth
