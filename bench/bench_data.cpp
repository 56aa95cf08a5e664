/*
 * Generates benchmark inputs: config text of an exact byte size and a folder of empty files.
 * ConfigText builds the text in memory and WriteConfig streams it in 1 MiB chunks. Both drive the
 * same ConfigGenerator, so equal arguments give identical bytes. The generator keeps its remaining
 * byte count and its item index across Next calls, so one instance must be fed until Done.
 */
#include "bench/bench_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

namespace zorth::bench {
namespace {

// Cycled by item index, so index 12 reuses the first name.
constexpr std::array<std::string_view, 12> SettingNames = {"cl_maxfps",        "cl_yawspeed",     "cl_pitchspeed",
                                                           "cl_anglespeedkey", "cl_forwardspeed", "cl_sidespeed",
                                                           "cl_upspeed",       "cl_run",          "cl_bob",
                                                           "cl_footsteps",     "cl_crosshair",    "cl_timeout"};

// Produces the config text piece by piece, so a 1 GiB file never sits in
// memory; Next() appends whole lines (or "; "-separated items) to `out`.
class ConfigGenerator {
public:
    ConfigGenerator(std::uint64_t bytes, bool singleLine) : left_(bytes), singleLine_(singleLine) {}

    bool Done() const { return left_ == 0; }

    void Next(std::string& out, std::size_t upTo) {
        const std::string_view end = singleLine_ ? "; " : "\r\n";
        // upTo is a soft limit: an item starts while out is still short of stop, so a call can
        // overshoot it by one item or by the final padding.
        const std::size_t stop = out.size() + upTo;
        while (left_ > 0 && out.size() < stop) {
            std::string_view item;
            char buffer[64];
            // Indices 9, 19, 29 and so on give the character line instead of a setting.
            if (index_ % 10 == 9) {
                item = "set character \"0\"";
            } else {
                std::string_view name = SettingNames[index_ % SettingNames.size()];
                char* p = buffer;
                for (char c : std::string_view("seta ")) *p++ = c;
                for (char c : name) *p++ = c;
                *p++ = ' ';
                *p++ = '"';
                // The value is (index * 37) % 1000, so index 3 gives "111" and never more than
                // three digits. With the longest name that stays well inside the 64-byte buffer.
                p = std::to_chars(p, buffer + sizeof buffer, (index_ * 37) % 1000).ptr;
                *p++ = '"';
                item = std::string_view(buffer, static_cast<std::size_t>(p - buffer));
            }
            ++index_;
            std::size_t whole = item.size() + end.size();
            // The last piece pads the file to its exact size and always ends
            // with CR LF, so the rewrite gives back as many bytes as it read.
            if (left_ < whole + 64) {
                // Under whole + 64 bytes remaining, all of them become the tail. For example, 50
                // left gives 48 fill characters and CR LF, and 1 left gives a lone '\n'.
                std::size_t pad = static_cast<std::size_t>(left_);
                if (pad >= 2) {
                    out.append(pad - 2, singleLine_ ? ' ' : '/');
                    out += "\r\n";
                } else {
                    out.append(pad, '\n');
                }
                left_ = 0;
                break;
            }
            out += item;
            out += end;
            left_ -= whole;
        }
    }

private:
    std::uint64_t left_;
    bool singleLine_;
    std::uint64_t index_ = 0;
};

}  // namespace

std::string ConfigText(std::uint64_t bytes, bool singleLine) {
    ConfigGenerator generator(bytes, singleLine);
    std::string text;
    // Each item subtracts exactly what it appends and the tail takes the rest, so the text ends at
    // exactly `bytes`. Passing `bytes` as upTo lets one Next call produce it all.
    text.reserve(bytes);
    while (!generator.Done()) generator.Next(text, static_cast<std::size_t>(bytes));
    return text;
}

bool WriteConfig(const std::string& path, std::uint64_t bytes, bool singleLine) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    ConfigGenerator generator(bytes, singleLine);
    std::string chunk;
    constexpr std::size_t ChunkSize = 1 << 20;
    chunk.reserve(ChunkSize);
    while (!generator.Done()) {
        chunk.clear();
        generator.Next(chunk, ChunkSize);
        if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) return false;
    }
    // release hands the file over so the return checks fclose itself; a failed final flush then
    // reports false.
    return std::fclose(file.release()) == 0;
}

bool MakeDataFolder(const std::string& folder, std::size_t count) {
    constexpr std::array<std::string_view, 5> OtherExtensions = {".pak", ".tga", ".wal", ".txt", ".cfg.bak"};
    // An existing folder is accepted and reused.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%06zu", i);
        std::string path = folder + '/' + name;
        // Even i gets ".cfg" and odd i cycles the others by i / 2: i = 1 gives ".pak", i = 9 gives
        // ".cfg.bak".
        path += i % 2 == 0 ? std::string_view(".cfg") : OtherExtensions[(i / 2) % OtherExtensions.size()];
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        // The file is only created or truncated, so it stays empty.
        close(fd);
    }
    return true;
}

}  // namespace zorth::bench
