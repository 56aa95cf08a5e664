// Kills the config rewrite at random moments and checks that the player's
// files survive it.
//
// On a real install tree, each round starts EditConfig of a large config in a
// child process and sends it SIGKILL: after a random delay, or right after the
// child creates its first temporary or replaces the config (seen through
// inotify). The config is dm.cfg, current.cfg itself, or one whose name is as
// long as a name may be. After every kill the chosen config must hold exactly
// its old or its new text, current.cfg likewise (absent only if it was absent
// before), and the next complete run must succeed and leave no name in the
// data folder that was not there before the round, apart from current.cfg:
// judged from the folder alone, so a temporary the launcher would not know as
// its own shows, whatever it is called. Where each kill landed is read off
// the files.
//
// A process kill keeps what the kernel already holds, so this proves the
// order of the steps, not the flushes to the disk.
//
//   config_kill_test [--kills N] [--mib M] [--dir FOLDER] [--seed S]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/leftover_oracle.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

constexpr int Absent = -1;  // a file's state: not there
constexpr int Other = -2;   // a file's state: none of the known texts

struct Options {
    int kills = 500;
    std::size_t mib = 24;
    std::string dir;
    unsigned long seed = std::random_device{}();
};

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: config_kill_test [--kills N] [--mib M] [--dir FOLDER] [--seed S]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    const char* tmp = std::getenv("TMPDIR");
    options.dir = tmp && *tmp ? tmp : "/tmp";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        const char* value = argv[++i];
        if (arg == "--kills")
            options.kills = std::atoi(value);
        else if (arg == "--mib")
            options.mib = static_cast<std::size_t>(std::atol(value));
        else if (arg == "--dir")
            options.dir = value;
        else if (arg == "--seed")
            options.seed = std::strtoul(value, nullptr, 10);
        else
            Usage();
    }
    if (options.kills <= 0 || options.mib == 0) Usage();
    return options;
}

// A config of about `bytes` bytes whose every character line names `digit`.
// It is already in the written form (CR LF everywhere), so rewriting the text
// for digit a to digit b gives exactly the text for b: the three texts can be
// built once and every file compared against them. Long lines make the
// rewrite's reads end in the middle of a line.
std::string ConfigText(char digit, std::size_t bytes) {
    const std::string s = std::string("set character \"") + digit + '"';
    std::string text;
    text.reserve(bytes + 4096);
    for (long line = 0; text.size() < bytes; ++line) {
        if (line % 997 == 0)
            text += s + "\r\n";
        else if (line % 997 == 500)
            text += "  seta model x; " + s + "; " + s + " // twice\r\n";
        else if (line % 40000 == 1)
            text += "seta motd \"" + std::string(300000, 'm') + "\"\r\n";
        else
            text += "seta cl_setting" + std::to_string(line) + " \"" + std::to_string(line % 97) + "\"\r\n";
    }
    return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return close(fd) == 0 && done == text.size();
}

// Which known text a file holds (its index), Absent or Other. Reads the file
// whole into `buffer` and compares; the texts differ early, so a wrong
// candidate costs little.
int Identify(const std::string& path, const std::array<std::string, 3>& texts, std::string& buffer) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Absent : Other;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Other;
    }
    buffer.resize(static_cast<std::size_t>(info.st_size) + 1);  // one more, to see growth
    std::size_t got = 0;
    for (;;) {
        ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    close(fd);
    for (int i = 0; i < 3; ++i)
        if (got == texts[i].size() && std::memcmp(buffer.data(), texts[i].data(), got) == 0) return i;
    return Other;
}

std::string Describe(int state) {
    if (state == Absent) return "absent";
    if (state == Other) return "something else (torn or foreign text)";
    return "the text for character " + std::to_string(state);
}

// Where the kill landed, read off the files afterwards.
enum Landing { Before, WhileWriting, BetweenReplaces, AfterReplaces, AlreadyDone, LandingCount };
const char* const LandingNames[LandingCount] = {
    "before the rewrite began (config old, no temporaries)",
    "while writing (temporaries present, config old)",
    "between the two replaces (config new, current.cfg old)",
    "after the replaces, before the process ended",
    "after the process had ended on its own",
};

// How the moment of a kill is chosen.
enum class Trigger { AtOnce, Delay, NewCreated, ConfigReplaced };

// Out of ten kills: one at once, four after a random delay over the whole
// rewrite, two when the first temporary appears, three when the config is
// replaced.
Trigger PickTrigger(std::uint64_t draw) {
    static constexpr Trigger Weights[10] = {Trigger::AtOnce,        Trigger::Delay,          Trigger::Delay,
                                            Trigger::Delay,         Trigger::Delay,          Trigger::NewCreated,
                                            Trigger::NewCreated,    Trigger::ConfigReplaced, Trigger::ConfigReplaced,
                                            Trigger::ConfigReplaced};
    return Weights[draw % 10];
}

class Watch {
public:
    explicit Watch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            std::perror("inotify");
            std::exit(2);
        }
    }
    ~Watch() { close(fd_); }

    void Drain() {
        alignas(inotify_event) char buffer[16384];
        while (read(fd_, buffer, sizeof buffer) > 0) {
        }
    }

    // Waits until a name `wanted` accepts is created or moved in with the
    // given event mask, or until the deadline. True when it was seen.
    template <class Wanted>
    bool WaitFor(Wanted wanted, std::uint32_t mask, Clock::time_point deadline) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
            ssize_t n = read(fd_, buffer, sizeof buffer);
            for (char* at = buffer; n > 0 && at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if ((event->mask & mask) && event->len > 0 && wanted(std::string(event->name))) return true;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int fd_;
};

// The names in `folder`.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

void SpinFor(Micros wait) {
    auto until = Clock::now() + wait;
    while (Clock::now() < until) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    std::mt19937_64 random(options.seed);

    char base[4096];
    std::snprintf(base, sizeof base, "%s/zorth-kill-XXXXXX", options.dir.c_str());
    if (!mkdtemp(base)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string root = std::string(base) + "/Velt dm";
    const std::string data = root + "/data";
    fs::create_directories(data);
    const std::string published = data + "/current.cfg";
    // The configs a round may choose besides current.cfg: the usual one, and
    // one whose temporaries' names must be shortened to fit.
    const std::string usual = "dm.cfg", longest = std::string(251, 'r') + ".cfg";

    const std::size_t bytes = options.mib << 20;
    const std::array<std::string, 3> texts = {ConfigText('0', bytes), ConfigText('1', bytes), ConfigText('2', bytes)};
    std::string buffer;
    buffer.reserve(bytes + 1);

    // What each file holds between rounds: the configs and current.cfg.
    std::map<std::string, int> state = {{usual, 0}, {longest, 2}, {"current.cfg", 1}};
    for (const auto& [name, text] : state)
        if (!WriteFile(data + "/" + name, texts[static_cast<std::size_t>(text)])) {
            std::perror("writing the install tree");
            return 2;
        }
    int& publishedState = state["current.cfg"];

    zorth::PosixPlatform platform;
    auto runChild = [&](const std::string& config, int number) {
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(2);
        }
        if (pid == 0) {
            zorth::EditConfig(platform, root, config, static_cast<std::int16_t>(number));
            _exit(0);
        }
        return pid;
    };

    // How long a whole rewrite takes here, to spread the delays over it.
    std::vector<Clock::duration> runs;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        int status;
        waitpid(runChild(usual, state[usual]), &status, 0);
        runs.push_back(Clock::now() - start);
    }
    publishedState = state[usual];
    if (Identify(data + "/" + usual, texts, buffer) != state[usual] ||
        Identify(published, texts, buffer) != state[usual]) {
        std::printf("config_kill_test: FAILED: a rewrite left to finish did not give the expected files\n");
        return 1;
    }
    std::sort(runs.begin(), runs.end());
    const auto full = std::chrono::duration_cast<Micros>(runs[1]);
    std::printf("config_kill_test: seed %lu, %d kills, config %zu MiB in %s, one rewrite %.1f ms\n", options.seed,
                options.kills, options.mib, base, full.count() / 1000.0);
    std::fflush(stdout);

    Watch watch(data);
    std::array<int, LandingCount> landed{};
    int killsThatLeftNames = 0, failures = 0;
    std::uniform_int_distribution<long> delay(0, full.count() * 23 / 20);
    std::uniform_int_distribution<long> nudge(0, 100);
    const auto begin = Clock::now();

    for (int round = 0; round < options.kills && failures < 10; ++round) {
        // Mostly dm.cfg; sometimes current.cfg itself, which has no copy to
        // publish, or the config with the longest name.
        const auto draw = random() % 8;
        const bool choosePublished = draw == 0 && publishedState >= 0;
        const std::string name = choosePublished ? "current.cfg" : draw == 1 ? longest : usual;
        const std::string config = data + "/" + name;
        if (!choosePublished && random() % 5 == 0 && publishedState >= 0) {
            unlink(published.c_str());
            publishedState = Absent;
        }
        const std::vector<std::string> before = Names(data);
        const int oldState = state[name];
        const int oldPublished = publishedState;
        const int number = (oldState + 1 + static_cast<int>(random() % 2)) % 3;

        const Trigger trigger = PickTrigger(random());
        watch.Drain();
        const auto start = Clock::now();
        pid_t pid = runChild(name, number);
        if (trigger == Trigger::AtOnce) {
            SpinFor(Micros(nudge(random) * 3));
        } else if (trigger == Trigger::Delay) {
            SpinFor(Micros(delay(random)));
        } else {
            const auto deadline = start + 3 * full + std::chrono::seconds(1);
            if (trigger == Trigger::NewCreated)
                watch.WaitFor([&](const std::string& created) { return created != name && created != "current.cfg"; },
                              IN_CREATE, deadline);
            else
                watch.WaitFor([&](const std::string& moved) { return moved == name; }, IN_MOVED_TO, deadline);
            SpinFor(Micros(nudge(random)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const bool endedOnItsOwn = WIFEXITED(status);

        // What the kill left.
        const int after = Identify(config, texts, buffer);
        const int publishedAfter = choosePublished ? after : Identify(published, texts, buffer);
        const auto left = zorth::test::NamesLeftBehind(before, Names(data), {"current.cfg"});
        killsThatLeftNames += !left.empty();

        auto fail = [&](const std::string& what) {
            ++failures;
            std::printf("FAIL round %d (%.20s%s, character %d -> %d): %s\n", round, name.c_str(),
                        name.size() > 20 ? "..." : "", oldState, number, what.c_str());
        };
        if (after != oldState && after != number) fail("the config holds " + Describe(after));
        if (!choosePublished && publishedAfter != oldPublished && publishedAfter != number)
            fail("current.cfg holds " + Describe(publishedAfter) + ", before it held " + Describe(oldPublished));
        if (endedOnItsOwn && (after != number || publishedAfter != number || !left.empty()))
            fail("a rewrite that ran to its end left the files unfinished");

        Landing landing;
        if (endedOnItsOwn)
            landing = AlreadyDone;
        else if (after == oldState)
            landing = left.empty() ? Before : WhileWriting;
        else if (publishedAfter != number)
            landing = BetweenReplaces;
        else
            landing = AfterReplaces;
        ++landed[landing];

        // The next complete run cleans up and succeeds.
        const int next = static_cast<int>(random() % 3);
        zorth::EditConfig(platform, root, name, static_cast<std::int16_t>(next));
        const int cleaned = Identify(config, texts, buffer);
        const int cleanedPublished = choosePublished ? cleaned : Identify(published, texts, buffer);
        if (cleaned != next) fail("the next run left the config holding " + Describe(cleaned));
        if (cleanedPublished != next) fail("the next run left current.cfg holding " + Describe(cleanedPublished));
        const auto stayed = zorth::test::NamesLeftBehind(before, Names(data), {"current.cfg"});
        if (!stayed.empty()) fail("the next run left " + Listed(stayed) + " behind");
        state[name] = cleaned;
        publishedState = cleanedPublished;
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("kills landed:\n");
    for (int i = 0; i < LandingCount; ++i) std::printf("  %5d  %s\n", landed[i], LandingNames[i]);
    std::printf("kills that left temporaries: %d; each run after one removed them\n", killsThatLeftNames);
    std::printf("%.1f s\n", seconds);

    std::error_code ignored;
    fs::remove_all(base, ignored);

    if (failures > 0) {
        std::printf("config_kill_test: FAILED (%d problems; seed %lu)\n", failures, options.seed);
        return 1;
    }
    // Kills that never hit the rewrite itself would prove nothing.
    if (landed[WhileWriting] == 0 || landed[AfterReplaces] + landed[BetweenReplaces] == 0) {
        std::printf("config_kill_test: FAILED: no kill landed inside the rewrite\n");
        return 1;
    }
    std::printf("config_kill_test: passed\n");
    return 0;
}
