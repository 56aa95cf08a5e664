// UTF-8 (the launcher's text) to UTF-16 (the W functions) and back.
#pragma once

#include <string>
#include <string_view>

namespace zorth {

// Invalid sequences become U+FFFD, and a text holding a NUL gives an empty
// result (cut at the NUL it would name another file): a malformed name can
// only fail to be found, never stand for some other valid name.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace zorth
