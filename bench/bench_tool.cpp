// The launcher's config operations as a command, so whole-process tools
// (hyperfine, /usr/bin/time) can put them next to cp, sed and find.
//   zorth_bench_tool config <path> <bytes> [single-line]   generate a config
//   zorth_bench_tool data <folder> <count>                  generate a data folder
//   zorth_bench_tool edit <install root> <config> <number>  EditConfig once
//   zorth_bench_tool edit-unsynced <install root> <config> <number>
//                                                           the same without fsync
//   zorth_bench_tool list <install root>                    ListConfigFiles, one name a line
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_data.h"
#include "bench/unsynced_platform.h"
#include "core/config_files.h"
#include "platform/posix/posix_platform.h"

namespace {

int Usage() {
    std::fputs(
        "usage: zorth_bench_tool config <path> <bytes> [single-line]\n"
        "       zorth_bench_tool data <folder> <count>\n"
        "       zorth_bench_tool edit <install root> <config name> <character number>\n"
        "       zorth_bench_tool edit-unsynced <install root> <config name> <character number>\n"
        "       zorth_bench_tool list <install root>\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    zorth::PosixPlatform platform;

    if (command == "config" && (argc == 4 || argc == 5)) {
        bool singleLine = argc == 5 && std::string_view(argv[4]) == "single-line";
        return zorth::bench::WriteConfig(argv[2], std::strtoull(argv[3], nullptr, 10), singleLine) ? 0 : 1;
    }
    if (command == "data" && argc == 4)
        return zorth::bench::MakeDataFolder(argv[2], std::strtoull(argv[3], nullptr, 10)) ? 0 : 1;
    if ((command == "edit" || command == "edit-unsynced") && argc == 5) {
        zorth::bench::UnsyncedPlatform unsynced;
        zorth::Platform& used = command == "edit" ? static_cast<zorth::Platform&>(platform) : unsynced;
        zorth::EditConfig(used, argv[2], argv[3], static_cast<std::int16_t>(std::atoi(argv[4])));
        return 0;
    }
    if (command == "list" && argc == 3) {
        for (const auto& name : zorth::ListConfigFiles(platform, argv[2])) {
            std::fwrite(name.data(), 1, name.size(), stdout);
            std::fputc('\n', stdout);
        }
        return 0;
    }
    return Usage();
}
