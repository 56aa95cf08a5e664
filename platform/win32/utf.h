// UTF-8 (the launcher's text) to UTF-16 (the W functions) and back.
#pragma once

#include <windows.h>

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

// For the calls that report the text's length when it fits the buffer, and
// otherwise the buffer size (with the terminator) they need.
template <class Getter>
std::wstring GrowingText(Getter get) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = get(static_cast<DWORD>(text.size()), text.data());
        if (length == 0) return {};
        const bool fitted = length < text.size();
        text.resize(length);
        if (fitted) return text;
    }
}

}  // namespace zorth
