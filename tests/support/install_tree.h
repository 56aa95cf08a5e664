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
    // The launcher's temporary files in the data and skins folders (a name
    // with a ".new" or ".tmp" tail, random part or none), as relative texts:
    // none may be left after a launch that ran to its end.
    std::vector<std::string> Temporaries() const;

    // The usual layout: data\, data\skins\ with the nine character skins
    // (each holding its own name), the game program and the server script.
    void MakeStandardLayout() const;

private:
    std::filesystem::path base_;  // the temporary parent folder
    std::string root_;
};

}  // namespace zorth::test
