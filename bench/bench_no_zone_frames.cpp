// The cost of a phone frame whose zone is not found, read through the main command's road
// (examples/read_road.c), one thread.  Such a frame goes through every search the locator has
// (the working copy, the marks against a wider square, and where the copy shows print too small
// for it to tell, the finer copies) and the road answers no zone: it should cost no more than a
// frame whose zone is read.
//
// BM_NoZoneDarkFrame: a document page photographed close in a dark room, synthesised: a rendered
// passport data page (testsupport::MakeMrzPage) with its zone painted over with paper, half again
// as wide as the frame (its middle in it), in a frame of 8 megapixels (2160 x 3840, the phone frames
// of the real captures) or 12 (3024 x 4032), its greys brought down to a dark room's few tens of
// levels (paper at some 45) with sensor noise.  No zone is there to find.  Frames 0 and 1 (8 and
// 12 megapixels) show the page without its other print (portrait box and field text): the working
// copy sees no small print and makes no finer copy.  Frame 2 (8 megapixels) shows the page's field
// text, whose labels in small print chain as a zone's pieces might: the finer copies are searched.
//
// BM_RealNoZoneFrame: the real captures' dark frame of 8 megapixels whose zone is not found
// (aze_passport-07 frame 000241); skipped where the folder is absent.
//
//   CARDIVEX_BENCH_DATA=DATA [CARDIVEX_REALCAPTURES=DIR] build/<dir>/bench/bench_no_zone_frames
//
// DIR defaults to ../shared/realcaptures.  Counters: cpu_ms (processor time of a reading, loading
// the frame's file included), locate_cpu_ms (processor time of the locator alone on the loaded
// frame, FindPhotoZones), candidates (the zones it finds).  The frames are written to a temporary
// folder (CARDIVEX_TMP or /tmp), where `read_card` reads them in a fresh process.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "MrzPages.h"
#include "cardivex/cardivex.h"
#include "frontend/zone/PhotoZone.h"
#include "read_road.h"

namespace {

// The dark frame of the given size: the page without its zone in the frame's middle, `share` of
// the frame's narrower side wide (cut by the frame's sides where wider), with its portrait box and
// field text or without, every grey scaled to a dark room's, with Gaussian noise; empty where the
// OCR-B face is missing.
CRawImage DarkFrame(int width, int height, double share, bool otherText) {
    std::mt19937 random(241);
    testsupport::MrzPageOptions options;
    options.width = static_cast<int>(std::min(width, height) * share);
    options.height = options.width * 3 / 4;
    options.maxAngleDegrees = 0;
    options.noise = 0;
    options.jpegQuality = 0;
    options.otherText = otherText;
    testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    CRawImage frame;
    if (page.image.IsEmpty() || page.image.m_nBitCount != 8 || frame.Init(width, height, 8, 300) != 1) return CRawImage();
    // The zone's ink and a margin round it painted with the paper.
    const tagRECT& zone = page.zone;
    const int margin = (zone.bottom - zone.top) / 2;
    for (int y = std::max(0, static_cast<int>(zone.top) - margin); y < std::min(page.image.m_nHeight, static_cast<int>(zone.bottom) + margin); ++y)
        for (int x = std::max(0, static_cast<int>(zone.left) - margin); x < std::min(page.image.m_nWidth, static_cast<int>(zone.right) + margin); ++x)
            page.image.m_ppRows[y][x] = 235;
    // A dark table round the page; everything a fifth of its grey, and noise.
    std::normal_distribution<double> noise(0, 2.5);
    const int left = (width - page.image.m_nWidth) / 2, top = (height - page.image.m_nHeight) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool onPage = x >= left && x < left + page.image.m_nWidth && y >= top && y < top + page.image.m_nHeight;
            const double grey = onPage ? page.image.m_ppRows[y - top][x - left] : 60;
            frame.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(grey * 0.19 + 3 + noise(random), 0.0, 255.0));
        }
    return frame;
}

// Reads the frame at `path` through the main command's road as often as the state asks, after one
// reading untimed (the process's first loads the recognisers' tables), and times the locator alone
// on `frame`; false, the state skipped, without the data directory.
bool TimedReadings(benchmark::State& state, const std::string& path, const CRawImage& frame) {
    const std::string data = BenchDataDirectory(state);
    if (data.empty()) return false;
    static std::string reason;
    if (const int answer = InitRURuzuANSI("", 1, data.c_str()); answer != 0) {
        reason = "initialisation with " + data + " answered " + std::to_string(answer);
        state.SkipWithError(reason.c_str());
        return false;
    }
    const std::wstring wide(path.begin(), path.end());
    wchar_t read[512];
    ReadZoneOf(wide.c_str(), read, 512);
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        ReadZoneOf(wide.c_str(), read, 512);
        cpu = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    for (int kind : kRoadKinds) SetRURuzuRejectType(kind, false);
    FreeRURuzu();
    const std::clock_t start = std::clock();
    const size_t candidates = frontend::FindPhotoZones(frame).size();
    state.counters["locate_cpu_ms"] = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["cpu_ms"] = cpu;
    state.counters["zone_read"] = std::wcslen(read) > 0 ? 1 : 0;
    return true;
}

// Arg 0: a frame of 2160 x 3840 over the page without its other print; 1: of 3024 x 4032 alike;
// 2: of 2160 x 3840 over the page with its portrait box and field text.
void BM_NoZoneDarkFrame(benchmark::State& state) {
    const int frameKind = static_cast<int>(state.range(0));
    const CRawImage frame = frameKind == 1 ? DarkFrame(3024, 4032, 1.5, false) : DarkFrame(2160, 3840, 1.5, frameKind == 2);
    if (frame.IsEmpty()) return state.SkipWithError("OCR-B face missing");
    const std::string dir = Env("CARDIVEX_TMP", "/tmp") + "/bench-no-zone-frames";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/dark-" + std::to_string(frameKind) + ".png";
    CRawImage written = frame;
    if (written.Save(path.c_str(), 2) != 1) return state.SkipWithError("the frame could not be written");
    TimedReadings(state, path, frame);
}

BENCHMARK(BM_NoZoneDarkFrame)->ArgName("frame")->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RealNoZoneFrame(benchmark::State& state) {
    const std::string path = Env("CARDIVEX_REALCAPTURES", "../shared/realcaptures") + "/images/aze_passport-07.cg0004-000241.jpg";
    CRawImage frame;
    if (!std::filesystem::is_regular_file(path) || frame.Load(path.c_str()) != 0)
        return state.SkipWithError("the real captures' dark frame is absent (set CARDIVEX_REALCAPTURES)");
    TimedReadings(state, path, frame);
}

BENCHMARK(BM_RealNoZoneFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
