// Text as the model of Windows compares and shortens names: UTF-8 code
// points, the upper case NTFS compares by, lengths in UTF-16 units, and the
// 8.3 short names a long name gets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorth::test::model {

// The code points of `text`; a byte that does not start valid UTF-8 (or a
// surrogate) keeps its own value above every code point (0x110000 + byte).
std::vector<char32_t> Points(const std::string& text);
// `text` in the upper case NTFS compares names by.
std::string Fold(const std::string& text);
// Whether `text` is valid UTF-8 without surrogates: a name that converts to
// UTF-16 and back as itself.
bool ExactText(const std::string& text);
std::size_t Utf16Length(const std::string& text);
bool StartsWithFolded(const std::string& text, const std::string& prefix);

// Whether `name` is a valid 8.3 name as it stands (ignoring case): then it
// is its own short name.
bool IsShortName(const std::string& name);
// The short name number `n` makes of a long name, roughly as NTFS makes
// them: up to six valid characters of the base, `~n`, up to three of the
// extension (after the last dot), upper case, other characters left out
// or (`+,;=[]` and letters outside ASCII) made `_`: dm.cfgold is DM~1.CFG.
std::string ShortName(const std::string& name, int n);

}  // namespace zorth::test::model
