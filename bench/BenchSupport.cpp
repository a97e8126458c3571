// Shared helpers of the benchmark programs (synthetic inputs, ratios to a yardstick).
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

// Collects what the benchmark programs share: settings from the environment, synthetic pixels, a
// memory reading, an edit distance, forked workers and a benchmark run that ends in ratios. The
// helpers mostly stand alone, but the data directory lookup goes through Env, and RunWithRatios
// reads the two maps that FastestReporter fills while the benchmarks run. LimitOpenMpToOneThread
// replaces the running program, so whatever was done before it is done again.
std::string BenchDataDirectory(benchmark::State& state) {
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    if (std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) return data;
    static std::string reason;
    reason = "no data directory at " + data + " (set CARDIVEX_BENCH_DATA; scripts/make-data.sh writes one)";
    state.SkipWithError(reason.c_str());
    return std::string();
}

// The generator's sequence is fixed by the C++ standard, so equal seeds and dimensions give equal
// bytes; the cast keeps the low 8 bits of each draw.
void FillNoise(CRawImage& image, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < image.m_nRowBytes; ++x) row[x] = static_cast<unsigned char>(rng());
    }
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // statm counts pages: with 4096-byte pages, 500 resident pages give 500 * 4 = 2000. An
    // unreadable file leaves 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void LimitOpenMpToOneThread(char** argv) {
    const char* limit = std::getenv("OMP_THREAD_LIMIT");
    // Ends the cycle: the restarted program finds the value 1 here and goes on into main.
    if (limit && std::strcmp(limit, "1") == 0) return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    char path[4096];
    // readlink writes no terminator, so one byte is held back for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        execv(path, argv);
    }
    std::perror("restarting with OMP_THREAD_LIMIT=1");  // only reached when the restart failed
    std::exit(1);
}

namespace {

// The console report, noting the fastest real time per iteration of each benchmark.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as mean and median arrive here too and must not count as
            // repetitions; zero iterations would divide by zero.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const double processor = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            auto found = fastest.find(run.benchmark_name());
            if (found == fastest.end() || seconds < found->second) fastest[run.benchmark_name()] = seconds;
            // Kept apart from the real time, so the two minima may come from different
            // repetitions.
            auto least = fastestProcessor.find(run.benchmark_name());
            if (least == fastestProcessor.end() || processor < least->second)
                fastestProcessor[run.benchmark_name()] = processor;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fastest, fastestProcessor;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [ours, yardstick] : pairs) {
        const auto a = reporter.fastest.find(ours), b = reporter.fastest.find(yardstick);
        if (a == reporter.fastest.end() || b == reporter.fastest.end() || !(b->second > 0)) continue;
        // Both maps gain a name together, so the lookups above guarantee these entries exist.
        const double processor = reporter.fastestProcessor[ours] / reporter.fastestProcessor[yardstick];
        std::printf("ratio %s / %s = %.2f (processor time %.2f)\n", ours.c_str(), yardstick.c_str(),
                    a->second / b->second, processor);
    }
    return 0;
}

std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Keeps a single row of the table: after pass i, row[j] is the distance from a's first i
// characters to b's first j. For "ab" and "b" the row goes 0 1, 1 1, 2 1, giving 1.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool RunInProcesses(int workers, const std::function<int(int worker)>& work) {
    std::vector<pid_t> children;
    bool failed = false;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // which could print output twice.
        if (pid == 0) _exit(work(w));
        if (pid < 0) {
            failed = true;
            continue;
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // The |= always evaluates its right side, so children after a failed one are still waited
        // for. Death by a signal counts as failure.
        failed |= waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    return !failed;
}
