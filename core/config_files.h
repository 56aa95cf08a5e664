// The game's config files: listing them for the config list, and rewriting
// the chosen one's character line before a client launch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zorth {

// Names of the data folder's .cfg files in listing order; empty when the
// folder is missing or empty.
std::vector<std::string> ListConfigFiles(Platform& platform, std::string_view installRoot);

// Rewrites every character line of the chosen config to `characterNumber`
// and publishes the result as current.cfg. Fails silently, but never leaves
// either file anything other than its old or its new text in full.
void EditConfig(Platform& platform, std::string_view installRoot, std::string_view configName,
                std::int16_t characterNumber);

// The character-line rewrite as a stream: blocks of config bytes in, the
// rewritten text out. Lines end at CR LF, LF or a lone CR; every output line
// ends with CR LF. Memory held stays small: only a line with a 1 or 2 search
// text and no 0 one (yet) is held whole, from that text on, until it ends.
class ConfigRewriter {
public:
    explicit ConfigRewriter(std::int16_t characterNumber);

    // Appends the rewritten text of `block` to `out`: its complete lines, and
    // of a line that goes on in the next block, what can no longer change.
    void Feed(std::string_view block, std::string& out);
    // Appends the last line, when the text did not end with a line break.
    void Finish(std::string& out);

private:
    void EmitLine(std::string_view line, int number, std::string& out) const;
    void WriteSettledPart(std::size_t newFrom, std::string& out);

    std::string replacement_;
    std::string partialLine_;
    int lineNumber_ = -1;  // 0 once the open line's S0 has been seen, else -1
    bool afterCarriageReturn_ = false;
};

// The whole rewrite of one text in memory.
std::string RewriteConfigText(std::string_view text, std::int16_t characterNumber);

}  // namespace zorth
