/*
 * Converts between UTF-8 and UTF-16 in two passes. A first call with no buffer asks for the size,
 * and a second fills a string of exactly that size. Lengths over INT_MAX are refused because the
 * APIs take int counts. Narrow and NarrowExactly share ToUtf8 and differ only in the flags they
 * pass.
 */
#include "platform/win32/utf.h"

#include <climits>

#include <windows.h>

namespace zorth {

std::wstring Widen(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX || text.find('\0') != std::string_view::npos) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    return wide;
}

namespace {

std::string ToUtf8(std::wstring_view text, DWORD flags) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::string Narrow(std::wstring_view text) {
    return ToUtf8(text, 0);
}

std::optional<std::string> NarrowExactly(std::wstring_view text) {
    std::string narrow = ToUtf8(text, WC_ERR_INVALID_CHARS);
    // An empty result for non-empty input means the conversion failed, such as
    // WC_ERR_INVALID_CHARS meeting a lone surrogate. An empty input stays a valid empty result.
    if (narrow.empty() != text.empty()) return std::nullopt;
    return narrow;
}

}  // namespace zorth
