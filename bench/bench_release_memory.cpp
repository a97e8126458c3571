// What FreeRURuzu leaves resident after large photographs: a grey photograph of 49 megapixels
// (the sample passport photograph enlarged 5 times, 8330 x 5865) loaded and released, then
// loaded again after a new initialisation, read by the whole flow and released.  Counters: the
// resident set after the initialisation (rss_init_kb), and above it after the first release
// (first_free_above_init_kb), after the reading (read_above_init_kb) and after the second
// release (second_free_above_init_kb); the whole flow's answer (13: the passport read).
//
//   CARDIVEX_BENCH_DATA=DATA [CARDIVEX_BENCH_PHOTO=FILE] build/<dir>/bench/bench_release_memory
//
// FILE is the photograph enlarged (default samples/documents/td3-photo.jpg, from the repository's
// root).
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "BenchSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/PixelBlocks.h"
#include "foundation/image/RawImage.h"

namespace {

constexpr int kEnlarged = 5;

// The photograph enlarged kEnlarged times (each pixel a block), written as a JPEG at `path`.
bool WriteEnlarged(const std::string& photo, const std::string& path) {
    CRawImage source;
    if (source.Load(photo.c_str()) != 0 || source.m_nBitCount != 8) return false;
    CRawImage large;
    if (large.Init(source.m_nWidth * kEnlarged, source.m_nHeight * kEnlarged, 8, 300) != 1) return false;
    for (int y = 0; y < large.m_nHeight; ++y) {
        const unsigned char* from = source.m_ppRows[y / kEnlarged];
        unsigned char* to = large.m_ppRows[y];
        for (int x = 0; x < large.m_nWidth; ++x) to[x] = from[x / kEnlarged];
    }
    return large.Save(path.c_str(), 0) == 1;
}

void BM_ReleaseAfterLargePhotographs(benchmark::State& state) {
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    const std::string photo = Env("CARDIVEX_BENCH_PHOTO", "samples/documents/td3-photo.jpg");
    static std::string reason;
    if (!std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) {
        reason = "no data directory at " + data + " (set CARDIVEX_BENCH_DATA; scripts/make-data.sh writes one)";
        return state.SkipWithError(reason.c_str());
    }
    const std::string dir = Env("CARDIVEX_TMP", "/tmp") + "/bench-release-memory-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string large = dir + "/enlarged.jpg";
    if (!WriteEnlarged(photo, large)) {
        std::filesystem::remove_all(dir);
        reason = "no grey photograph at " + photo + " (set CARDIVEX_BENCH_PHOTO)";
        return state.SkipWithError(reason.c_str());
    }
    // The enlarging's own blocks and heap are not the library's.
    foundation::ReleaseKeptPixelBlocks();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const std::wstring image(large.begin(), large.end());
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    long init = 0, firstFree = 0, read = 0, secondFree = 0;
    int answer = 0;
    for (auto _ : state) {
        if (InitRURuzuANSI("", 1, data.c_str()) != 0) return state.SkipWithError("the initialisation failed");
        init = ResidentKilobytes();
        LoadImageToMemory(image.c_str(), 1);
        FreeRURuzu();
        firstFree = ResidentKilobytes();
        InitRURuzuANSI("", 1, data.c_str());
        SetRURuzuRecogID(kinds, 6);
        LoadImageToMemory(image.c_str(), 1);
        SetParameter(-1, 0);
        answer = RecogRURuzuID();
        read = ResidentKilobytes();
        FreeRURuzu();
        secondFree = ResidentKilobytes();
    }
    std::filesystem::remove_all(dir);
    state.counters["rss_init_kb"] = static_cast<double>(init);
    state.counters["first_free_above_init_kb"] = static_cast<double>(firstFree - init);
    state.counters["read_above_init_kb"] = static_cast<double>(read - init);
    state.counters["second_free_above_init_kb"] = static_cast<double>(secondFree - init);
    state.counters["answer"] = answer;
}

}  // namespace

BENCHMARK(BM_ReleaseAfterLargePhotographs)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
