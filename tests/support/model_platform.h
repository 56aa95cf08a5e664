// The Windows platform's file logic over the model of Windows' rules, with
// process starts, the end and message boxes recorded instead of happening.
// A start records the folder the started program works in, as cmd.exe
// would leave it for a script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows_file_platform.h"
#include "tests/support/windows_model.h"

namespace zorth::test {

class ModelPlatform : public WindowsFilePlatform {
public:
    struct Start {
        bool script;
        std::string path;
        std::string arguments;
        std::optional<std::string> folder;  // none when cmd.exe would not run the script
    };
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string title;
        bool operator==(const Message&) const = default;
    };

    explicit ModelPlatform(WindowsModel& model) : WindowsFilePlatform(model), model_(model) {}
    // The file logic over `files` (a decorator of the model's calls).
    ModelPlatform(WindowsModel& model, win::FileCalls& files) : WindowsFilePlatform(files), model_(model) {}

    std::vector<Start> starts;
    int failedStarts = 0;
    int ends = 0;
    std::vector<Message> messages;

    void End() override { ++ends; }
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override {
        messages.push_back({text, icon, title});
    }
    bool ShowPage(const std::string&) override { return false; }

private:
    // CreateProcess fails for a program that is not there; cmd.exe starts
    // whatever its line holds, and is recorded with the folder it would run in.
    bool Spawn(bool script, const std::string& path, const std::string& arguments,
               const std::string& commandLine) override {
        if (!script && !OpenForReading(path)) return Failed();
        starts.push_back(
            {script, path, arguments,
             script ? model_.CmdWorkingFolder(CurrentDirectory(), commandLine).folder : CurrentDirectory()});
        return true;
    }
    bool Failed() {
        ++failedStarts;
        return false;
    }

    WindowsModel& model_;
};

}  // namespace zorth::test
