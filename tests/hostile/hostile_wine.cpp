// The real launcher under Wine on generated hostile install trees: each tree
// is planted on the disk, the launcher started in it as a double-click does,
// driven as a player (the e2e driver's `play`), and the same invariants as
// the native run are checked on snapshots of the whole namespace, on what the
// stand-in game and script recorded at their start and on what was shown.
// Prints its seed first and ends with one line: "hostile installs (wine): <N>
// trees, seed <S>, <F> failed".
//
//   hostile_wine --build DIR --source DIR (--seed S | --fresh-seed | --tree SEED) [--trees N] [--work DIR]
//
// The trees are drawn from the seed given (scripts/test-hostile-wine.sh gives
// the commit's) or, with --fresh-seed, from the clock; --tree runs one tree.
// Needs the Wine settings of scripts/wine-env.sh, a booted prefix and a
// display (scripts/test-hostile-wine.sh provides them).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/install_layout.h"
#include "core/launch.h"
#include "e2e/tools/hex_text.h"
#include "platform/command_line.h"
#include "tests/hostile/disk_planter.h"
#include "tests/hostile/fixed_cases.h"
#include "tests/hostile/generate.h"
#include "tests/hostile/invariants.h"
#include "tests/hostile/tree_text.h"
#include "window/presenter.h"

namespace zorth::hostile {
namespace {

using zorth::e2e::Hex;
using zorth::e2e::Unhex;

using Clock = std::chrono::steady_clock;

// Bounds of every wait, in seconds.
constexpr int WindowSeconds = 30;  // the window shows, the launch settles
constexpr int RecordSeconds = 10;  // the stand-ins write their records
constexpr int ExitSeconds = 10;    // the launcher's process ends after the start

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Windows path Wine gives a POSIX one (its Z: drive is the root).
std::string WindowsPath(const std::string& native) {
    std::string path = "Z:" + native;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Starts a program with its output to `output`; in `folder` when given.
pid_t Start(const std::vector<std::string>& arguments, const std::string& folder, const std::string& output) {
    const pid_t child = fork();
    if (child != 0) return child;
    setpgid(0, 0);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for the process to end, at most `seconds`; true when it ended.
bool Reap(pid_t pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends a process that Reap has not seen end.
void Stop(pid_t pid) {
    if (Reap(pid, 0)) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    Reap(pid, 5);
}

// The lines of a record file, line ends dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Setup {
    std::string build;   // the Windows build folder
    std::string source;  // the project's folder
    std::string work;    // play files and logs
    std::string gameBytes, scriptBytes;
    std::unique_ptr<DiskPlanter> planter;
    std::size_t budget = 0;  // for the install folder's names
};

// One tree through the real launcher. Returns the violations.
std::vector<Violation> RunWine(const Tree& generated, Setup& setup, std::string& log) {
    Tree tree = generated;
    // The game and the script are the stand-ins, which record what they got.
    for (auto& e : tree.entries)
        if (!e.outside && e.kind == Kind::File && e.folder.empty()) {
            if ("\\" + e.name == InstallPaths::ClientProgram) e.bytes = setup.gameBytes;
            if ("\\" + e.name == InstallPaths::ServerScript) e.bytes = setup.scriptBytes;
        }
    Plant(tree, *setup.planter);
    const std::string rootKey = InstallRootKey(tree);
    const std::string install = setup.planter->PlatformPath(rootKey);
    Observed seen;
    seen.root = WindowsPath(install);

    const Choices& c = tree.choices;
    const std::string play = setup.work + "/play.txt";
    {
        std::ofstream out(play, std::ios::binary | std::ios::trunc);
        out << "row " << Hex(std::to_string(c.row)) << "\nconfig " << Hex(c.config) << "\ndedicated "
            << Hex(c.dedicated ? "1" : "0") << "\npublic " << Hex(c.publicChecked ? "1" : "0") << "\nmod "
            << Hex(c.demoMod ? "1" : "0") << "\nport " << Hex(c.port) << "\ntext " << Hex(c.commandLine) << "\n";
    }
    const Snapshot before = setup.planter->Take();

    const pid_t launcher =
        Start({"wine", setup.build + "/app/zorthdm_launcher.exe"}, install, setup.work + "/launcher.log");
    const pid_t driver =
        Start({"wine", setup.build + "/e2e/driver.exe", "play", WindowsPath(play), std::to_string(WindowSeconds)}, "",
              setup.work + "/driver.out");
    const auto t0 = Clock::now();
    auto lap = [&](const char* what) {
        if (std::getenv("ZORTH_HOSTILE_TIMES"))
            std::fprintf(stderr, "%s %.2f\n", what, std::chrono::duration<double>(Clock::now() - t0).count());
    };
    if (!Reap(driver, WindowSeconds * 3)) {
        Stop(driver);
        seen.crash = "the driver did not finish";
    }
    lap("driver");
    Tree played = tree;
    bool ended = false, message = false, launcherEnded = false;
    std::string title, text, icon;
    for (const auto& line : Lines(ReadFile(setup.work + "/driver.out"))) {
        auto value = [&](std::string_view name) { return line.substr(name.size()); };
        if (line.starts_with("item ")) seen.listed.push_back(Unhex(value("item ")));
        if (line.starts_with("port ")) played.choices.port = Unhex(value("port "));
        if (line.starts_with("text ") && !message) played.choices.commandLine = Unhex(value("text "));
        if (line == "ended") ended = true;
        if (line == "message") message = true;
        if (line == "stays") seen.crash = "the launcher neither ended nor showed a message within the bound";
        if (message && line.starts_with("title ")) title = value("title ");
        if (message && line.starts_with("text ")) text = value("text ");
        if (message && line.starts_with("icon ")) icon = value("icon ");
        if (line.starts_with("others ") && line != "others 0") seen.crash = "another window showed: " + line;
    }
    seen.chosen = PlayerPick(tree.choices, seen.listed);
    if (ended) {
        seen.outcome = Observed::Outcome::Ended;
        launcherEnded = Reap(launcher, ExitSeconds);
        if (!launcherEnded) seen.crash = "the window went, the process stayed";
        lap("exit");
        // The stand-ins record at their start: the script, then the game it starts.
        // The script's record has one of these lines, the game's both.
        const bool gameThere = before.count(rootKey + "\\zorthdm.exe") != 0;
        const std::size_t expected = c.dedicated ? 1 + (gameThere ? 2 : 0) : 2;
        const auto deadline = Clock::now() + std::chrono::seconds(RecordSeconds);
        while (Clock::now() < deadline) {
            std::size_t done = 0;
            for (const auto& line : Lines(ReadFile(install + "/launched.txt")))
                if (line.starts_with("working folder=") || line.starts_with("argument count=")) ++done;
            if (done >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a second start would show by now
    } else if (message) {
        // Which of the two it is, the checker judges by the text.
        seen.outcome = text == SelectConfigText ? Observed::Outcome::NoConfigSelected : Observed::Outcome::StartFailed;
        // On a loaded machine the driver may not match the box's icon to a
        // system icon in time ("unknown"); the e2e scenarios check the icons.
        if (icon == "unknown") icon = text == SelectConfigText ? "warning" : "error";
        seen.messages.push_back({text, icon, title});
    }
    lap("records");
    Snapshot after = setup.planter->Take();
    if (!launcherEnded) Stop(launcher);
    lap("stopped");

    // What the stand-ins wrote is the test's, not the launch's. A restart
    // script hands its %* on to the game through cmd, which acts on the
    // player's own typed text there (a > makes a file in the install folder):
    // new files there are the script's when that text holds what cmd acts on.
    const bool scriptActs = c.dedicated && (c.commandLine + c.port).find_first_of("<>|&") != std::string::npos;
    std::string records = ReadFile(install + "/launched.txt");
    for (auto it = after.begin(); it != after.end();) {
        const bool inRoot = it->first.starts_with(rootKey + "\\") &&
                            it->first.find('\\', rootKey.size() + 1) == std::string::npos;
        if (it->first == rootKey + "\\launched.txt" || it->first.starts_with(rootKey + "\\launched_data") ||
            (scriptActs && inRoot && !before.count(it->first)))
            it = after.erase(it);
        else
            ++it;
    }
    bool inGame = false;
    for (const auto& line : Lines(records)) {
        if (line == "program=zorthdm.exe") {
            // The game a script started is the script's business.
            inGame = true;
            if (!c.dedicated) seen.starts.push_back({false, "", ""});
        } else if (line == "program=server_restart_manager.bat") {
            inGame = false;
            seen.starts.push_back({true, seen.root + std::string(InstallPaths::ServerScript), ""});
        } else if (inGame && !c.dedicated && line.starts_with("command line=")) {
            std::string command = line.substr(13);
            std::size_t end = command.starts_with('"') ? command.find('"', 1) + 1 : command.find(' ');
            if (end == std::string::npos) end = command.size();
            seen.starts.back().path =
                command.substr(command.starts_with('"') ? 1 : 0, command.starts_with('"') ? end - 2 : end);
            seen.starts.back().arguments = command.substr(end);
            // A line break in the command line breaks the record's line too.
            seen.starts.back().argumentsUnseen = played.choices.commandLine.find_first_of("\r\n") != std::string::npos;
        } else if (!inGame && line.starts_with("arguments=") && !seen.starts.empty()) {
            seen.starts.back().arguments = " " + line.substr(10);
            seen.starts.back().argumentsUnseen = ExpectedServerArguments(played.choices).find_first_of("%\"") !=
                                                 std::string::npos;
        }
    }
    if (!seen.crash.empty()) seen.outcome = Observed::Outcome::Crashed;
    log = ReadFile(setup.work + "/driver.out");

    Traits traits;
    traits.name = "Wine";
    // The launcher opens every file by its \\?\ path, where nul.cfg is a
    // plain name under Wine too.
    traits.devicesByName = false;
    // A name Wine does not find as written it looks up in any case.
    traits.namesIgnoreCase = true;
    // Wine shows a Unix name starting with a dot as a hidden file.
    traits.dotNamesHidden = true;
    return Check(played, traits, before, after, seen);
}

}  // namespace
}  // namespace zorth::hostile

int main(int argc, char** argv) {
    using namespace zorth::hostile;
    Setup setup;
    std::optional<std::uint64_t> seed;
    std::uint64_t oneTree = 0;
    std::size_t trees = 200;
    auto usage = [&] {
        std::fprintf(stderr,
                     "usage: %s --build DIR --source DIR (--seed S | --fresh-seed | --tree SEED) [--trees N] "
                     "[--work DIR]\n",
                     argv[0]);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--fresh-seed") {
            seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
            continue;
        }
        if (i + 1 == argc) return usage();
        const std::string value = argv[++i];
        if (name == "--build") {
            setup.build = value;
        } else if (name == "--source") {
            setup.source = value;
        } else if (name == "--work") {
            setup.work = value;
        } else if (name == "--seed") {
            seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (name == "--trees") {
            trees = std::strtoull(value.c_str(), nullptr, 10);
        } else if (name == "--tree") {
            oneTree = std::strtoull(value.c_str(), nullptr, 10);
            trees = 1;
        } else {
            return usage();
        }
    }
    if (setup.build.empty() || setup.source.empty() || (!seed && oneTree == 0)) return usage();
    if (seed) std::printf("hostile installs (wine): seed %llu\n", static_cast<unsigned long long>(*seed));
    std::fflush(stdout);
    if (setup.work.empty()) setup.work = setup.build + "/hostile-wine";
    std::system(("mkdir -p '" + setup.work + "'").c_str());
    setup.gameBytes = ReadFile(setup.build + "/e2e/zorthdm.exe");
    setup.scriptBytes = ReadFile(setup.source + "/e2e/standins/server_restart_manager.bat");
    setup.planter = std::make_unique<DiskPlanter>();
    // Wine starts no program from a folder of 260 characters or more.
    const std::size_t base = zorth::Utf16Length(WindowsPath(setup.planter->Base())) + InstallKey.size();
    setup.budget = base + 8 < 250 ? 250 - base : 8;
    GenerateOptions options;
    options.windowsNames = true;
    options.rootBudget = setup.budget;

    std::size_t failed = 0;
    // The fixed cases first, those whose names Windows can hold.
    for (const auto& fixed : oneTree ? std::span<const FixedCase>() : std::span<const FixedCase>(FixedCases)) {
        const auto tree = Parse(std::string(fixed.tree));
        if (!tree) continue;
        const bool windowsNames = std::none_of(tree->entries.begin(), tree->entries.end(), [](const Entry& e) {
            return e.name.find_first_of("<>|\":*?\\") != std::string::npos;
        });
        if (!windowsNames) continue;
        std::string log;
        const auto violations = RunWine(*tree, setup, log);
        if (violations.empty()) continue;
        ++failed;
        std::printf("FAILED fixed case \"%s\":\n", std::string(fixed.fault).c_str());
        for (const auto& v : violations) std::printf("    %s\n", Show(v).c_str());
        std::fflush(stdout);
    }
    for (std::size_t i = 0; i < trees; ++i) {
        const std::uint64_t treeSeed = oneTree ? oneTree : TreeSeed(*seed, i);
        const Tree tree = Generate(treeSeed, options);
        std::string log;
        const auto violations = RunWine(tree, setup, log);
        if (violations.empty()) continue;
        ++failed;
        std::printf("FAILED tree %zu (tree seed %llu, again with --tree %llu):\n", i,
                    static_cast<unsigned long long>(treeSeed), static_cast<unsigned long long>(treeSeed));
        for (const auto& v : violations) std::printf("    %s\n", Show(v).c_str());
        std::printf("  the tree:\n%s  the driver saw:\n%s\n", Describe(tree).c_str(), log.c_str());
        std::fflush(stdout);
    }
    std::printf("hostile installs (wine): %zu trees, seed %llu, %zu failed\n", trees,
                static_cast<unsigned long long>(seed.value_or(oneTree)), failed);
    return failed == 0 ? 0 : 1;
}
