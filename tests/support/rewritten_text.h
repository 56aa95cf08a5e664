// A config's whole rewrite in memory, for tests that state what a launch
// must leave: the launcher itself only ever streams it (ConfigRewriter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/config_rewrite.h"

namespace zorth {

inline std::string RewriteConfigText(std::string_view text, std::int16_t characterNumber) {
    // The whole text is in memory already: holding one of its lines costs nothing more.
    ConfigRewriter rewriter(characterNumber, SIZE_MAX);
    std::string out;
    rewriter.Feed(text, out);
    rewriter.Finish(out);
    return out;
}

}  // namespace zorth
