// Card-border detection on a rendered 1920 x 1080 scan of an ID-size card on a dark plate: the
// whole detection at full size and with the working images scaled by one half.
//   BM_CheckerboardBorder   IPDetectCardBorderEx (scanner road, no scaling) on checkerboards of
//                           12 and 48 megapixels, squares of 1/40 of the width: every square's
//                           edge is a line, so the number of four-line candidates is what the
//                           road's bounds allow.  Goal: at most 1 s at 48 MP.
//   BM_PhotographBorder12MP IPDetectCardBorderEx (no scaling asked: the frame is searched reduced
//                           to 2592 pixels) on a rendered photograph of an ID card on a desk,
//                           4000 x 3000, grey and colour, called again and again as a camera's
//                           frames are: the card is found, and its direction judged on the card's
//                           crop.  Counters: found (1 where the answer is 1 with valid corners).
//   BM_PhotographsBorder    the same call on every photograph of 10 megapixels or more in the
//                           folder CARDIVEX_BORDER_PHOTOS names (its images/ or itself: the
//                           development photographs, tools/photodev/make_photos), each called six
//                           times in a row; skipped without the folder.  Counters: photographs,
//                           found, and the median and slowest processor time of a call after the
//                           first of each photograph (cpu_ms, slowest_cpu_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "CardOnPage.h"
#include "Checkerboard.h"
#include "IdCardPhoto.h"
#include "cardivex/image_process.h"
#include "crop/AutoCrop.h"

namespace {

CRawImage Scan() {
    testsupport::CardOnPageDesc desc;
    desc.pageWidth = 1920;
    desc.pageHeight = 1080;
    desc.kind = 3;
    desc.variant = 9;
    desc.card = tagRECT{360, 160, 1560, 920};
    desc.surface = 60;
    desc.seed = 10;
    return testsupport::CardOnPage(desc);
}

void BM_ProdDetectCardBorder(benchmark::State& state) {
    const CRawImage scan = Scan();
    const bool scaled = state.range(0) != 0;
    for (auto _ : state) {
        CRawImage image(scan);
        CAutoCrop crop;
        bool valid = false, special = false;
        int c[8];
        const int r = crop.ProdDetectCardBorder(image, valid, special, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                                scaled, 0.5f, false);
        state.counters["result"] = r;
        state.counters["corners"] = valid;
    }
}
BENCHMARK(BM_ProdDetectCardBorder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckerboardBorder(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
    CRawImage board = testsupport::Checkerboard(width, height, width / 40);
    for (auto _ : state) {
        bool valid = false, special = false;
        int c[8];
        const int r = IPDetectCardBorderEx(board.m_ppRows, width, height, 8, &valid, &special, &c[0], &c[1], &c[2],
                                           &c[3], &c[4], &c[5], &c[6], &c[7], false, 1.0f, false);
        state.counters["result"] = r;
    }
}
BENCHMARK(BM_CheckerboardBorder)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_PhotographBorder12MP(benchmark::State& state) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = 4000;
    desc.pageHeight = 3000;
    desc.card = tagRECT{900, 800, 3060, 2196};
    desc.skew = 60;
    desc.surface = 40;
    CRawImage photo;
    double truth[4][2];
    if (!testsupport::IdCardPhoto(desc, photo, truth)) return state.SkipWithError("DejaVu Sans is not installed");
    if (state.range(0) == 24) {
        CRawImage colour;
        photo.GrayToTrueColor(&colour);
        photo = colour;
    }
    int found = 0;
    for (auto _ : state) {
        bool valid = false, special = false;
        int c[8];
        const int r = IPDetectCardBorderEx(photo.m_ppRows, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount, &valid,
                                           &special, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], false, 1.0f,
                                           false);
        found = r == 1 && valid;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_PhotographBorder12MP)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_PhotographsBorder(benchmark::State& state) {
    const char* folder = std::getenv("CARDIVEX_BORDER_PHOTOS");
    std::vector<std::string> files;
    if (folder && *folder) {
        const std::string dir = std::filesystem::is_directory(std::string(folder) + "/images") ? std::string(folder) + "/images" : folder;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".jpg" || entry.path().extension() == ".png") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) return state.SkipWithError("no photographs (set CARDIVEX_BORDER_PHOTOS to a folder of them)");
    std::vector<double> times;
    int photographs = 0, found = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            CRawImage photo;
            if (photo.Load(file.c_str()) != 0 || static_cast<double>(photo.m_nWidth) * photo.m_nHeight < 10e6) continue;
            ++photographs;
            for (int call = 0; call < 6; ++call) {
                bool valid = false, special = false;
                int c[8];
                const std::clock_t start = std::clock();
                const int r = IPDetectCardBorderEx(photo.m_ppRows, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount, &valid,
                                                   &special, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], false,
                                                   1.0f, false);
                if (call > 0) times.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
                if (call == 0) found += r == 1 && valid;
            }
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["photographs"] = photographs;
    state.counters["found"] = found;
    state.counters["cpu_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["slowest_cpu_ms"] = times.empty() ? 0.0 : times.back();
}
BENCHMARK(BM_PhotographsBorder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
