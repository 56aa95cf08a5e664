/*
 * Keeps a real install root inside a fresh temporary folder and turns the launcher's backslash
 * relative texts into native paths for each file operation. Paths() turns them back again.
 * Destroying the tree removes the whole temporary parent.
 */
#include "tests/support/install_tree.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/character_roster.h"
#include "core/install_layout.h"

namespace zorth::test {
namespace fs = std::filesystem;

namespace {

std::string ToUtf8(const fs::path& path) {
    // u8string gives char8_t text, copied byte for byte so roots outside ASCII stay UTF-8.
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

InstallTree::InstallTree(std::string_view leaf) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // A random 64-bit number names the parent, e.g. zorth-test-<digits>/<leaf>, so separate trees
    // get separate folders.
    base_ = fs::temp_directory_path() / ("zorth-test-" + std::to_string(random()));
    fs::create_directories(base_ / FromUtf8(leaf));
    root_ = ToUtf8(base_ / FromUtf8(leaf));
}

InstallTree::~InstallTree() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(base_, ignored);
}

fs::path InstallTree::Native(std::string_view relative) const {
    std::string text(relative);
#ifndef _WIN32
    // On POSIX backslashes become slashes: "\data\dm.cfg" gives root + "/data/dm.cfg".
    for (char& c : text)
        if (c == '\\') c = '/';
#endif
    return FromUtf8(root_ + text);
}

void InstallTree::Write(std::string_view relative, std::string_view content) const {
    auto path = Native(relative);
    // Parent folders are made first, so Write can plant at any depth.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Only a failed write throws; the stream state is checked after writing.
    if (!out) throw std::runtime_error("cannot write test file " + ToUtf8(path));
}

std::optional<std::string> InstallTree::Read(std::string_view relative) const {
    auto path = Native(relative);
    // Folders and missing paths give nothing, as do links to anything that is not a regular file.
    if (!fs::is_regular_file(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool InstallTree::Exists(std::string_view relative) const {
    return fs::exists(Native(relative));
}

void InstallTree::MakeFolder(std::string_view relative) const {
    fs::create_directories(Native(relative));
}

void InstallTree::Remove(std::string_view relative) const {
    fs::remove_all(Native(relative));
}

void InstallTree::MakeStandardLayout() const {
    MakeFolder("\\data\\skins");
    for (const auto& character : CharacterRoster::Rows)
        for (auto skin : character.skins) Write(skin, skin);
    Write(InstallPaths::ClientProgram, "game program");
    Write(InstallPaths::ServerScript, "server script");
}

std::vector<std::string> LaunchOutputs(const std::vector<std::string>& also) {
    // The fixed outputs come first, then every generic skin, then `also`.
    std::vector<std::string> outputs = {"\\data\\current.cfg", std::string(InstallPaths::ModPakActive),
                                        std::string(InstallPaths::ModPakParked)};
    for (auto skin : InstallPaths::GenericSkins) outputs.emplace_back(skin);
    outputs.insert(outputs.end(), also.begin(), also.end());
    return outputs;
}

std::vector<std::string> InstallTree::Paths() const {
    std::vector<std::string> paths;
    const auto root = Native("");
    // The iterator does not follow folder links by default, so each link appears once as itself. A
    // leading backslash is added to each path to match the relative texts.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = ToUtf8(entry.path().lexically_relative(root));
#ifndef _WIN32
        for (char& c : relative)
            if (c == '/') c = '\\';
#endif
        paths.push_back("\\" + relative);
    }
    return paths;
}

}  // namespace zorth::test
