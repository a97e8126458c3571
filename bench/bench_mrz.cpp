// The two-line zone finder (CDetectMRZ) on rendered 1600 x 1200 pages, one thread.
//
// Before the timings the program measures accuracy over 300 generated pages (passport pages with
// two lines of 44 and identity cards with two lines of 36, half of them in colour; random
// ICAO-valid contents in OCR-B, portrait and field text above the zone, turned by up to 3
// degrees, noised, JPEG quality 70):
// the share of pages whose zone is read exactly, and the failures by kind (no zone found, a
// character misread, characters missing or extra).  Tesseract (English model, one block, the zone
// alphabet) reads the same pages' zones cropped out by the known geometry, as the yardstick of
// accuracy and time, on one thread too (the program restarts itself with OMP_THREAD_LIMIT=1).
//
//   BM_DetectMRZPage     finding and reading the zone of one whole page
//   BM_TesseractZone     Tesseract reading the cropped zone of the same page
//
// CARDIVEX_MRZ_PAGES overrides the page count of the accuracy pass (0 skips it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MrzPages.h"
#include "kernel/engines/DetectMRZ.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

#ifdef CARDIVEX_HAVE_TESSERACT
#include <tesseract/baseapi.h>
#endif

namespace {

using namespace libRURuzuKernal;
using testsupport::MrzPage;

constexpr double kPi = 3.14159265358979323846;

// The zone dictionary, built once into a temporary data directory that becomes the engine's.
bool PrepareDictionary() {
    static const bool ready = [] {
        const auto path = std::filesystem::temp_directory_path() / "cardivex-bench-mrz";
        std::filesystem::create_directories(path);
        const std::string dir = path.string() + "/";
        CRecogUnitProcess::lpDir = dir;
        if (std::filesystem::exists(dir + "KAVEL_pspt.lib")) return true;
        if (render::OcrBFontPath().empty()) return false;
        libmaker::MakeOptions options;  // the shipped zone dictionary's recipe (tools/libmaker)
        options.styles = libmaker::WithMargins(libmaker::StyleGrid({18, 24, 30, 38, 48}, {0.0, 0.5}, {0.0, 0.8, 1.3},
                                                                   {0.0, 12.0}, {-2.0, 0.0, 2.0}, 101),
                                               libmaker::LocatorMargins());
        options.projected = 64;
        options.prototypes = 3;
        return libmaker::SaveGrayLib(
            libmaker::MakeGrayLibModel({{render::OcrBFontPath(), 0, libmaker::ZoneChars()}}, options),
            dir + "KAVEL_pspt.lib");
    }();
    return ready;
}

// Every third page an identity card, every other page in colour.
MrzPage Page(uint32_t seed) {
    std::mt19937 random(seed);
    testsupport::MrzPageOptions options;
    options.colour = static_cast<int>(seed % 2);
    return testsupport::MakeMrzPage(random, seed % 3 == 0 ? 2 : 3, options);
}

std::wstring Detect(const CRawImage& image, int& answer) {
    std::vector<wchar_t> buffer(256);
    int length = 255;
    answer = CDetectMRZ().Process(image.m_ppRows, image.m_nWidth, image.m_nHeight, image.m_nBitCount,
                                  buffer.data(), length);
    return answer == 1 ? std::wstring(buffer.data(), static_cast<size_t>(length)) : std::wstring();
}

#ifdef CARDIVEX_HAVE_TESSERACT
// The zone's bounding box on the turned page, 12 pixels wider on every side (Tesseract's crop).
tagRECT TurnedZone(const MrzPage& page) {
    const double a = page.angleDegrees * kPi / 180.0, cx = page.image.m_nWidth / 2.0, cy = page.image.m_nHeight / 2.0;
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (double sign : {1.0, -1.0})
        for (int64_t x : {page.zone.left, page.zone.right})
            for (int64_t y : {page.zone.top, page.zone.bottom}) {
                const double dx = x - cx, dy = y - cy, s = std::sin(sign * a), c = std::cos(a);
                const double px = cx + dx * c - dy * s, py = cy + dx * s + dy * c;
                l = std::min(l, px), r = std::max(r, px), t = std::min(t, py), b = std::max(b, py);
            }
    const auto clampTo = [](double v, int hi) { return static_cast<int64_t>(std::clamp(v, 0.0, double(hi))); };
    return {clampTo(l - 12, page.image.m_nWidth), clampTo(t - 12, page.image.m_nHeight),
            clampTo(r + 12, page.image.m_nWidth), clampTo(b + 12, page.image.m_nHeight)};
}
#endif

// How a reading differs from the truth.
std::string FailureKind(int answer, const std::wstring& read, const std::wstring& truth) {
    if (answer != 1) return "no zone found";
    if (read.size() != truth.size()) return "characters missing or extra";
    return "character misread";
}

#ifdef CARDIVEX_HAVE_TESSERACT
struct Tesseract {
    tesseract::TessBaseAPI api;
    bool ready = false;
    Tesseract() {
        ready = api.Init(nullptr, "eng") == 0;
        if (!ready) return;
        api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        api.SetVariable("tessedit_char_whitelist", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
    }
    // The zone text with spaces dropped and lines joined by "\r\n".
    std::wstring Read(const CRawImage& crop) {
        CRawImage grey(crop);
        if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
        api.SetImage(grey.m_pBits, grey.m_nWidth, grey.m_nHeight, 1, grey.m_nRowBytes);
        char* raw = api.GetUTF8Text();
        std::wstring text, line;
        for (const char* p = raw; p && *p; ++p) {
            if (*p == '\n') {
                if (!line.empty()) text += (text.empty() ? L"" : L"\r\n") + line;
                line.clear();
            } else if (*p != ' ') {
                line += static_cast<wchar_t>(static_cast<unsigned char>(*p));
            }
        }
        if (!line.empty()) text += (text.empty() ? L"" : L"\r\n") + line;
        delete[] raw;
        return text;
    }
};
#endif

void AccuracyPass() {
    int pages = 300;
    if (const char* env = std::getenv("CARDIVEX_MRZ_PAGES")) pages = std::atoi(env);
    if (pages <= 0 || !PrepareDictionary()) return;
    std::map<std::string, int> failures, tessFailures;
    int exact = 0, tessExact = 0;
    double ours = 0, theirs = 0;
    std::vector<double> ourTimes, theirTimes;
#ifdef CARDIVEX_HAVE_TESSERACT
    Tesseract tess;
#endif
    for (int i = 0; i < pages; ++i) {
        const MrzPage page = Page(static_cast<uint32_t>(1000 + i));
        const std::wstring truth = testsupport::ZoneText(page.lines);
        int answer = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::wstring read = Detect(page.image, answer);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ourTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (read == truth) {
            ++exact;
        } else {
            const std::string kind = FailureKind(answer, read, truth);
            ++failures[kind];
            std::string detail;
            if (read.size() == truth.size())
                for (size_t c = 0; c < read.size(); ++c)
                    if (read[c] != truth[c]) detail += " " + std::string(1, char(truth[c])) + "->" + char(read[c]);
            std::printf("page %d (kind %d, %.2f deg): %s%s\n", i, page.kind, page.angleDegrees, kind.c_str(),
                        detail.c_str());
        }
#ifdef CARDIVEX_HAVE_TESSERACT
        if (tess.ready) {
            CRawImage crop;
            CRawImage(page.image).Crop(&crop, TurnedZone(page));
            const auto t0 = std::chrono::steady_clock::now();
            const std::wstring theirsRead = tess.Read(crop);
            theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            theirTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (std::getenv("CARDIVEX_MRZ_SHOW") && theirsRead != truth)
                std::printf("tesseract %d:\n%ls\n%ls\n", i, theirsRead.c_str(), truth.c_str());
            if (theirsRead == truth) ++tessExact;
            else ++tessFailures[FailureKind(theirsRead.empty() ? 0 : 1, theirsRead, truth)];
        }
#endif
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("zone finder: %d of %d pages read exactly (%.1f%%), %.1f ms a page (median %.1f)\n", exact, pages,
                100.0 * exact / pages, 1000.0 * ours / pages, median(ourTimes));
    for (const auto& f : failures) std::printf("  %s: %d\n", f.first.c_str(), f.second);
    if (theirs > 0) {
        std::printf("Tesseract on the cropped zone: %d of %d exact (%.1f%%), %.1f ms a zone (median %.1f)\n",
                    tessExact, pages, 100.0 * tessExact / pages, 1000.0 * theirs / pages, median(theirTimes));
        for (const auto& f : tessFailures) std::printf("  %s: %d\n", f.first.c_str(), f.second);
    }
}

void BM_DetectMRZPage(benchmark::State& state) {
    if (!PrepareDictionary()) {
        state.SkipWithError("OCR-B face not installed");
        return;
    }
    const MrzPage page = Page(7);
    int answer = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Detect(page.image, answer));
    state.counters["read"] = answer == 1 ? 1 : 0;
}
BENCHMARK(BM_DetectMRZPage)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_TESSERACT
void BM_TesseractZone(benchmark::State& state) {
    static Tesseract tess;
    if (!tess.ready) {
        state.SkipWithError("Tesseract model not installed");
        return;
    }
    const MrzPage page = Page(7);
    CRawImage crop;
    CRawImage(page.image).Crop(&crop, TurnedZone(page));
    for (auto _ : state) benchmark::DoNotOptimize(tess.Read(crop));
}
BENCHMARK(BM_TesseractZone)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    LimitOpenMpToOneThread(argv);
    AccuracyPass();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
