// The install root and the fixed paths under it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/temporary_name.h"

namespace zorth {

// Relative texts under the install root. Each begins with a backslash, so a
// path is the install root followed directly by one of them: nothing added,
// nothing normalised (a root of D:\ gives D:\\zorthdm.exe on purpose).
struct InstallPaths {
    static constexpr std::string_view DataFolder = "\\data";
    static constexpr std::string_view SkinsFolder = "\\data\\skins";
    static constexpr std::string_view ConfigListing = "\\data\\*.cfg";
    static constexpr std::string_view ConfigPrefix = "\\data\\";
    static constexpr std::string_view RewriteSuffix = RewriteEnding;
    static constexpr std::string_view PublishedConfigName = "current.cfg";
    // current.cfg's new text is written under this suffix, then put in place.
    static constexpr std::string_view PublishSuffix = CopyEnding;
    static constexpr std::string_view GenericHandSkin = "\\data\\skins\\m_handh.tga";
    static constexpr std::string_view GenericClawSkin = "\\data\\skins\\w_sclaw.wal";
    static constexpr std::string_view GenericGloveSkin = "\\data\\skins\\w_glove.wal";
    static constexpr std::string_view ModPakActive = "\\data\\pak5.pak";
    static constexpr std::string_view ModPakParked = "\\data\\unused_pak5.pak";
    static constexpr std::string_view ClientProgram = "\\zorthdm.exe";
    static constexpr std::string_view ServerScript = "\\server_restart_manager.bat";
    static constexpr std::string_view HelpPage = "\\readme.html";

    static constexpr std::array<std::string_view, 3> GenericSkins = {GenericHandSkin, GenericClawSkin,
                                                                     GenericGloveSkin};
};

// Install root + relative text.
std::string PathOf(std::string_view installRoot, std::string_view relative);
// Install root + "\data\" + config name.
std::string ConfigPath(std::string_view installRoot, std::string_view configName);

}  // namespace zorth
