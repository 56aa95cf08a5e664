// Generated inputs for the benchmarks: config files of a given size in the
// shape of a real one, and a data folder with many files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorth::bench {

// A config of exactly `bytes` bytes of CR LF lines: one line in ten the
// character line set character "0", the others game settings such as
// seta cl_maxfps "125". With `singleLine`, the same settings are joined by
// "; " into one line that ends the file.
std::string ConfigText(std::uint64_t bytes, bool singleLine);
bool WriteConfig(const std::string& path, std::uint64_t bytes, bool singleLine);

// `count` empty files in `folder` (created if missing); every other one is a
// .cfg, the rest carry other extensions, ".cfg.bak" among them.
bool MakeDataFolder(const std::string& folder, std::size_t count);

}  // namespace zorth::bench
