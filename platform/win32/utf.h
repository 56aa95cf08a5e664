// UTF-8 (the launcher's text) to UTF-16 (the W functions) and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorth {

// A text that is not valid UTF-8, or holds a NUL, gives an empty result (made
// valid, or cut at the NUL, it would name another file): a malformed name can
// only fail to be found, never stand for some other valid name.
std::wstring Widen(std::string_view text);
// For texts shown or recorded: a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);
// For names the launcher will hand back to the system: nothing when the text
// holds a lone surrogate, which no UTF-8 text can carry back as itself.
std::optional<std::string> NarrowExactly(std::wstring_view text);

}  // namespace zorth
