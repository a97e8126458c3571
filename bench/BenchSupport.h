#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/RawImage.h"

namespace benchmark {
class State;
}

// The environment variable's value, or the fallback where it is unset or empty.
std::string Env(const char* name, const char* fallback);

// The sample data directory the road's benchmarks read with (CARDIVEX_BENCH_DATA, default data/);
// empty, the state skipped with the reason, where it holds no sample data.
std::string BenchDataDirectory(benchmark::State& state);

// Edits (insertions, deletions, substitutions) that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b);

// Fills every byte of the image with pseudo-random values.
void FillNoise(CRawImage& image, unsigned seed = 1);

// Runs work(0) .. work(workers - 1) each in a forked process of its own (each with its own library
// state) and waits for them all; true when every one exited with status 0.
bool RunInProcesses(int workers, const std::function<int(int worker)>& work);

// Resident set size in kilobytes, from /proc/self/statm.
long ResidentKilobytes();

// Restarts the program with OMP_THREAD_LIMIT=1 unless it already holds 1: an OpenMP runtime
// loaded with a yardstick (Tesseract's) reads the variable once, when it is loaded, before main
// runs, so setting it later would not bound its threads.  Call first thing in main.
void LimitOpenMpToOneThread(char** argv);

// Runs the registered benchmarks (command-line options as usual), then prints for each pair
// (ours, yardstick) of benchmark names the ratio of their fastest repetitions' real time per
// iteration, measured in this one run, and the same ratio of processor time (the steadier one
// on a machine shared with other work).  A pair with a benchmark that did not run is left out.
int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs);
