// A real temporary install folder on disk for tests, removed afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorth::test {

class InstallTree {
public:
    // `leaf` becomes the last folder name of the install root, so tests can
    // use roots with blanks, '&' or letters outside ASCII.
    explicit InstallTree(std::string_view leaf = "Velt");
    ~InstallTree();
    InstallTree(const InstallTree&) = delete;
    InstallTree& operator=(const InstallTree&) = delete;

    // The install root as the platform reports it (UTF-8).
    const std::string& Root() const { return root_; }

    // `relative` is a text like "\data\dm.cfg", as the launcher builds them.
    std::filesystem::path Native(std::string_view relative) const;
    void Write(std::string_view relative, std::string_view content) const;
    std::optional<std::string> Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const;
    void MakeFolder(std::string_view relative) const;
    void Remove(std::string_view relative) const;
    // Every name below the root (files, folders, links themselves, nothing
    // a link points to) as relative texts, for judging what a run left
    // (tests/support/leftover_oracle.h).
    std::vector<std::string> Paths() const;

    // The usual layout: data\, data\skins\ with the nine character skins
    // (each holding its own name), the game program and the server script.
    void MakeStandardLayout() const;

private:
    std::filesystem::path base_;  // the temporary parent folder
    std::string root_;
};

// The names a launch makes on purpose, as relative texts: current.cfg, the
// generic skins and the mod pak under either name; and `also`.
std::vector<std::string> LaunchOutputs(const std::vector<std::string>& also = {});

}  // namespace zorth::test
