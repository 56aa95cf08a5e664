// In-process figures for the config operations: the rewrite alone in memory,
// EditConfig through the POSIX platform with and without its fsyncs, and
// ListConfigFiles on a large data folder. Files go under $ZORTH_BENCH_DIR
// (default ./bench-work), which should be on the disk being measured.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_data.h"
#include "bench/unsynced_platform.h"
#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "platform/posix/posix_platform.h"

namespace {

constexpr std::size_t MiB = 1 << 20;
constexpr std::size_t ReadBlock = 256 * 1024;

std::string WorkDir() {
    const char* dir = std::getenv("ZORTH_BENCH_DIR");
    std::string path = dir && *dir ? dir : "bench-work";
    mkdir(path.c_str(), 0755);
    return path;
}

std::string MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) std::abort();
    return path;
}

// One install tree per config size, generated on first use.
const std::string& InstallTree(std::size_t mebibytes) {
    static std::map<std::size_t, std::string> trees;
    auto& root = trees[mebibytes];
    if (root.empty()) {
        root = MakeFolder(WorkDir() + "/edit-" + std::to_string(mebibytes) + "MiB");
        MakeFolder(root + "/data");
        if (!zorth::bench::WriteConfig(root + "/data/bench.cfg", mebibytes * MiB, false)) std::abort();
    }
    return root;
}

void BM_RewriteInMemory(benchmark::State& state) {
    const std::string text = zorth::bench::ConfigText(state.range(0) * MiB, state.range(1) != 0);
    std::string out;
    out.reserve(2 * ReadBlock);
    for (auto _ : state) {
        zorth::ConfigRewriter rewriter(2);
        for (std::size_t at = 0; at < text.size(); at += ReadBlock) {
            rewriter.Feed(std::string_view(text).substr(at, ReadBlock), out);
            benchmark::DoNotOptimize(out.data());
            out.clear();
        }
        rewriter.Finish(out);
        out.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RewriteInMemory)
    ->ArgNames({"MiB", "single_line"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

template <class PlatformType>
void BM_EditConfig(benchmark::State& state) {
    const std::size_t mebibytes = static_cast<std::size_t>(state.range(0));
    const std::string& root = InstallTree(mebibytes);
    PlatformType platform;
    std::int16_t number = 0;
    for (auto _ : state) {
        // Alternating numbers: every run rewrites each character line for real.
        number = static_cast<std::int16_t>(2 - number);
        zorth::EditConfig(platform, root, "bench.cfg", number);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mebibytes * MiB));
}
// The same runs on the real platform and on one that skips the flushes.
void EditConfigRuns(benchmark::internal::Benchmark* runs) {
    runs->ArgName("MiB")->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    runs->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_EditConfig<zorth::PosixPlatform>)->Name("BM_EditConfig/synced")->Apply(EditConfigRuns);
BENCHMARK(BM_EditConfig<zorth::bench::UnsyncedPlatform>)->Name("BM_EditConfig/unsynced")->Apply(EditConfigRuns);

void BM_ListConfigFiles(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string root = MakeFolder(WorkDir() + "/list-" + std::to_string(count));
    if (!zorth::bench::MakeDataFolder(root + "/data", count)) std::abort();
    zorth::PosixPlatform platform;
    std::size_t listed = 0;
    for (auto _ : state) listed = zorth::ListConfigFiles(platform, root).size();
    if (listed != count / 2) state.SkipWithError("wrong number of configs listed");
}
BENCHMARK(BM_ListConfigFiles)
    ->ArgName("files")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
