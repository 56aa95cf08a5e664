// The config's character-line rewrite: the text in, the rewritten text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorth {

// The character-line rewrite as a stream: blocks of config bytes in, the
// rewritten text out. Lines end at CR LF, LF or a lone CR; every output line
// ends with CR LF. Memory held stays small: only a line with a search text
// other than S0 and no S0 (yet) is held whole, from that text on, until it
// ends, and no more of it than the held-line limit.
class ConfigRewriter {
public:
    // Ample for any real config; a 32-bit launcher runs out of memory long
    // before a line it held reached a few hundred MiB.
    static constexpr std::size_t HeldLineLimit = std::size_t{16} << 20;

    explicit ConfigRewriter(std::int16_t characterNumber, std::size_t heldLineLimit = HeldLineLimit);

    // Appends the rewritten text of `block` to `out`: its complete lines, and
    // of a line that goes on in the next block, what can no longer change.
    // False once a line held whole has outgrown the limit: the rewrite cannot
    // be completed, and every later call does nothing.
    bool Feed(std::string_view block, std::string& out);
    // Appends the last line, when the text did not end with a line break.
    void Finish(std::string& out);

private:
    // Continues the line an earlier block left open with `block` from `pos`.
    // Returns where the next line starts, or npos when the open line goes
    // on past the block.
    std::size_t ContinueOpenLine(std::string_view block, std::size_t pos, std::string& out);
    // Returns where the line after the line break at `at` starts.
    std::size_t PassLineBreak(std::string_view block, std::size_t at);
    void EmitOpenLine(std::string& out);
    void EmitLine(std::string_view line, int number, std::string& out) const;
    void WriteSettledPart(std::size_t newFrom, std::string& out);

    std::string replacement_;
    std::string partialLine_;
    std::size_t heldLineLimit_;
    // The open line has shown S0, which rules the rest of it: what follows
    // can be written out as it comes, with S0 replaced.
    bool openLineHasS0_ = false;
    bool afterCarriageReturn_ = false;
    bool overflowed_ = false;
};

}  // namespace zorth
