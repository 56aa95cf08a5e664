// Texts of any bytes (line breaks, NULs, any UTF-8) passed between the
// hostile-install run and the driver in plain lines: each byte as two hex digits.
#pragma once

#include <string>
#include <string_view>

namespace zorth::e2e {

inline std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

inline std::string Unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

}  // namespace zorth::e2e
