// Camera frames in a row through the image-processing C interface, one thread, as a camera
// application calls it: IPLoadImageData + IPGetFourCornersRT + IPGetDrawCorners per frame.
//
//   BM_VideoStream/road/size     road = the video kind (IPSetVideoStreamDetectSideLineMethod 0, 1,
//                                2, 3, 6, 7); size 0 = 1920 x 1080, 1 = 1080 x 1920, 2 = 1280 x 720,
//                                3 = 720 x 1280
//   BM_RealDocStream/road/size   roads 0 and 7: every landscape scan of the real documents
//                                (CARDIVEX_REALDOCS, its images/ folder or the folder itself;
//                                default ../shared/realdocs) filmed as a stream of its own; skips
//                                when the folder is absent
//   BM_StillStream/road/size     the road's frames as still images: IPLoadImageData +
//                                IPGetFourCorners (the still road's kinds 0, 1, 2, 3, 6)
//   BM_RealDocBorder/size/hand   the card-border detection (IPDetectCardBorderEx, working images
//                                unscaled) on two frames of every landscape real scan, hand = 1
//                                with a thumb over one of the card's edges; the video road's
//                                corners (kind 0, one frame) on the same frames for comparison;
//                                skips when the folder is absent
//
// The frames look like a phone's preview (CameraFrames.h): the document lies on a wood or fabric
// table with clutter (pens, coins, a phone, a note; a printed sheet with
// CARDIVEX_BENCH_FRAMES_SHEET=1), under uneven light with a soft
// shadow, tilted up to 12 degrees and turned up to 6, blurred a little and noised; the hand shakes
// the scene by up to 3 pixels and 0.3 degrees from frame to frame.  It spans half a landscape
// frame's width and 85% of a portrait frame's.  The document is the road's own: the ID card's
// front (0), the licence page (6), a business card (2), a passport page (3, its proportions set
// with IPSetCardScale), rendered cards of kinds 1 and 2 at ID-card proportions (1; 7 with its
// proportions set); a real scan's proportions are set for road 7.  kDistinct frames are drawn
// and handed forth and back (so that the motion stays smooth) until kFrames frames have gone
// through; the road's statics are reset before each stream.
//
// BM_RealDocBorder counts frames, answered (the detection answered a border: four corners or a
// rectangle's), found and found1 (those within 0.5% and 1% of the diagonal), worst_error_pct (the
// largest corner error of an answered frame), video_found and video_found1 (the video road's draw
// corners), median_ms and max_ms (the detection's wall time).
//
// Counters: median_ms, p95_ms, max_ms (the frames after the first of each stream, wall time),
// first_ms; cpu_median_ms and cpu_p95_ms (the same in the thread's processor time); rss_first_kb
// (the resident set after the first frame) and rss_growth_kb (the largest resident set over the
// later frames minus rss_first_kb) and rss_late_growth_kb (the same over the second half of the
// frames, from the resident set after the middle frame); frames; accepted (frames with a positive
// answer), stable (frames that passed the stability test: a positive answer or the kind's process
// or the sharpness gate refused them), drawn (frames with draw corners), found (drawn corners all
// within 0.5% of the document's diagonal of the truth), found1 (within 1%), worst_error_pct (the
// largest corner error of a drawn frame, % of the diagonal).
//
// CARDIVEX_BENCH_FRAMES_DUMP=FILE appends every frame's answer and corners to FILE, so that two
// builds can be compared frame by frame; CARDIVEX_BENCH_FRAMES_SAVE=DIR writes each stream's first
// frame there as a PNG file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BenchSupport.h"
#include "CameraFrames.h"
#include "CardKindPhoto.h"
#include "CardKinds.h"
#include "IdCardPhoto.h"
#include "cardivex/image_process.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "ipapi/ImageProcess.h"

namespace {

constexpr int kFrames = 100;
constexpr int kDistinct = 25;
constexpr int kDocFrames = 12;  // frames of each real scan's stream

struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1920, 1080}, {1080, 1920}, {1280, 720}, {720, 1280}};

struct Frame {
    CRawImage photo;  // 24-bit
    double truth[4][2];
};

// One stream: its frames and the proportions the caller sets for it.
struct Stream {
    std::vector<Frame> frames;
    int scaleW = 0, scaleH = 0;
};

// The road's own card, upright and unwarped; the proportions a caller sets for roads 3 and 7.
bool RoadCard(int road, CRawImage& card, int& scaleW, int& scaleH) {
    scaleW = scaleH = 0;
    auto rendered = [&card](int kind, int w, int h) {
        const std::vector<unsigned char> pixels = testsupport::CardKindPixels(kind, w, h, 3, false);
        if (pixels.empty() || !card.Init(w, h, 8, 300)) return false;
        for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + size_t(y) * size_t(w), size_t(w), card.m_ppRows[y]);
        return true;
    };
    switch (road) {
        case 0: return testsupport::IdCardFrontImage(card);
        case 6: return testsupport::LicencePageImage(true, card);
        case 2: return rendered(0, testsupport::kBusinessCardWidth, testsupport::kBusinessCardHeight);
        case 3:
            scaleW = testsupport::kPassportPageWidth;
            scaleH = testsupport::kPassportPageHeight;
            return rendered(3, scaleW, scaleH);
        case 1: return rendered(1, testsupport::kIdCardKindWidth, testsupport::kIdCardKindHeight);
        default:
            scaleW = testsupport::kIdCardKindWidth;
            scaleH = testsupport::kIdCardKindHeight;
            return rendered(2, scaleW, scaleH);
    }
}

testsupport::CameraScene Scene(const FrameSize& size, unsigned seed) {
    testsupport::CameraScene scene;
    scene.width = size.width;
    scene.height = size.height;
    scene.documentShare = size.width > size.height ? 0.5 : 0.85;
    scene.surface = seed % 2 ? testsupport::TableSurface::Fabric : testsupport::TableSurface::Wood;
    // No printed sheet unless CARDIVEX_BENCH_FRAMES_SHEET=1: its words would outnumber the card's,
    // and the roads that weigh the text inside a card (all but 0) refuse a card holding less than
    // half of the frame's text.
    const char* sheet = std::getenv("CARDIVEX_BENCH_FRAMES_SHEET");
    scene.printedSheet = sheet != nullptr && std::string(sheet) == "1";
    scene.seed = seed;
    return scene;
}

bool Film(const CRawImage& document, const testsupport::CameraScene& scene, int count, std::vector<Frame>& frames) {
    testsupport::CameraStream camera(document, scene);
    frames.resize(size_t(count));
    for (Frame& f : frames) {
        testsupport::CameraFrame shot;
        if (!camera.Next(shot)) return false;
        f.photo = std::move(shot.image);
        std::copy(&shot.corners[0][0], &shot.corners[0][0] + 8, &f.truth[0][0]);
    }
    return true;
}

std::string RealDocsImages() {
    const char* env = std::getenv("CARDIVEX_REALDOCS");
    const std::string dir = env && *env ? env : "../shared/realdocs";
    struct stat st {};
    if (stat((dir + "/images").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir + "/images";
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return std::string();
}

// The landscape scans of card proportions (1.3 to 1.9 wide to high), in name order, as 24-bit
// images.
std::vector<CRawImage> RealScans(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<CRawImage> scans;
    for (const std::string& name : names) {
        CRawImage image;
        if (image.Load((folder + "/" + name).c_str()) != 0 || image.IsEmpty()) continue;
        if (image.m_nBitCount == 8) {
            CRawImage colour;
            image.GrayToTrueColor(&colour);
            image = colour;
        }
        const double aspect = double(image.m_nWidth) / image.m_nHeight;
        if (image.m_nBitCount != 24 || aspect < 1.3 || aspect > 1.9) continue;
        scans.push_back(std::move(image));
    }
    return scans;
}

void SaveFirst(const Frame& f, const std::string& name) {
    const char* dir = std::getenv("CARDIVEX_BENCH_FRAMES_SAVE");
    if (dir == nullptr || *dir == 0) return;
    CRawImage copy = f.photo;
    copy.Save((std::string(dir) + "/" + name + ".png").c_str(), 2);
}

// The calling thread's processor time in milliseconds: the frame's own work, whatever else the
// machine runs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// What the streams of one benchmark add up to.
struct Tally {
    std::vector<double> ms, cpu;
    long rssFirst = -1, rssMax = 0, rssHalf = 0, rssLateMax = 0;
    int frames = 0, accepted = 0, stable = 0, drawn = 0, found = 0, found1 = 0;
    double worst = 0, firstMs = 0;
};

// Hands `count` frames of the stream in a row (forth and back over its frames) to the video road
// (IPGetFourCornersRT) or the still road (IPGetFourCorners).  halfway: the frame (counted over all
// the streams of the tally) after which the late growth of the resident set is measured.
void RunStream(const Stream& stream, int road, bool video, int count, int halfway, Tally& tally, FILE* dump) {
    CConfirmRURuzuCorners::ResetStatics();
    CImageProcess::ResetShared();
    IPSetVideoStreamDetectSideLineMethod(road);
    IPSetCardScale(stream.scaleW, stream.scaleH);
    // The still road looks for the card around the guide the application draws: here the
    // first frame's card box.
    const double(&t)[4][2] = stream.frames.front().truth;
    IPSetROI(int(std::min(t[0][0], t[2][0])), int(std::min(t[0][1], t[1][1])), int(std::max(t[1][0], t[3][0])),
             int(std::max(t[2][1], t[3][1])));
    const int n = int(stream.frames.size()), period = n > 1 ? 2 * n - 2 : 1;
    for (int i = 0; i < count; ++i) {
        const int k = i % period;
        const Frame& f = stream.frames[size_t(k < n ? k : period - k)];
        int c[8] = {}, d[8] = {};
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        IPLoadImageData(f.photo.m_pBits, f.photo.m_nWidth, f.photo.m_nHeight, 24);
        int answer = 0;
        bool drawn = false;
        if (video) {
            answer = IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
            drawn = IPGetDrawCorners(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) == 1;
        } else {
            answer = IPGetFourCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
            std::copy(c, c + 8, d);
            drawn = answer > 0;
        }
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpuElapsed = ThreadCpuMs() - cpuStart;
        const long rss = ResidentKilobytes();
        if (tally.rssFirst < 0) {
            tally.firstMs = elapsed;
            tally.rssFirst = rss;
        } else {
            tally.ms.push_back(elapsed);
            tally.cpu.push_back(cpuElapsed);
            tally.rssMax = std::max(tally.rssMax, rss);
        }
        if (tally.frames == halfway) tally.rssHalf = rss;
        if (tally.frames > halfway) tally.rssLateMax = std::max(tally.rssLateMax, rss);
        ++tally.frames;
        tally.accepted += answer > 0;
        tally.stable += answer > 0 || answer == -139 || answer == -143 || answer == -1;
        if (drawn) {
            const double error = testsupport::CornerErrorShare(d, f.truth);
            ++tally.drawn;
            tally.found += error <= 0.005;
            tally.found1 += error <= 0.01;
            tally.worst = std::max(tally.worst, error);
        }
        if (dump) {
            std::fprintf(dump, "%s %d %dx%d %d %d", video ? "video" : "still", road, f.photo.m_nWidth, f.photo.m_nHeight,
                         i, answer);
            for (int v : c) std::fprintf(dump, " %d", v);
            for (int v : d) std::fprintf(dump, " %d", v);
            std::fprintf(dump, "\n");
        }
    }
}

void Report(benchmark::State& state, const Tally& tally) {
    state.counters["first_ms"] = tally.firstMs;
    state.counters["median_ms"] = Percentile(tally.ms, 0.5);
    state.counters["p95_ms"] = Percentile(tally.ms, 0.95);
    state.counters["max_ms"] = Percentile(tally.ms, 1.0);
    state.counters["cpu_median_ms"] = Percentile(tally.cpu, 0.5);
    state.counters["cpu_p95_ms"] = Percentile(tally.cpu, 0.95);
    state.counters["rss_first_kb"] = double(tally.rssFirst);
    state.counters["rss_growth_kb"] = double(std::max(0L, tally.rssMax - tally.rssFirst));
    state.counters["rss_late_growth_kb"] = double(std::max(0L, tally.rssLateMax - tally.rssHalf));
    state.counters["frames"] = tally.frames;
    state.counters["accepted"] = tally.accepted;
    state.counters["stable"] = tally.stable;
    state.counters["drawn"] = tally.drawn;
    state.counters["found"] = tally.found;
    state.counters["found1"] = tally.found1;
    state.counters["worst_error_pct"] = 100 * tally.worst;
}

FILE* OpenDump() {
    const char* dumpPath = std::getenv("CARDIVEX_BENCH_FRAMES_DUMP");
    return dumpPath ? std::fopen(dumpPath, "a") : nullptr;
}

void RoadStream(benchmark::State& state, bool video) {
    const int road = int(state.range(0));
    const FrameSize size = kSizes[state.range(1)];
    Stream stream;
    CRawImage card;
    if (!RoadCard(road, card, stream.scaleW, stream.scaleH) ||
        !Film(card, Scene(size, unsigned(road * 7919 + size.width + size.height)), kDistinct, stream.frames)) {
        state.SkipWithError("a font is not installed");
        return;
    }
    SaveFirst(stream.frames.front(), std::string(video ? "video" : "still") + std::to_string(road) + "_" +
                                         std::to_string(size.width) + "x" + std::to_string(size.height));
    FILE* dump = OpenDump();
    for (auto _ : state) {
        Tally tally;
        RunStream(stream, road, video, kFrames, kFrames / 2, tally, dump);
        Report(state, tally);
    }
    if (dump) std::fclose(dump);
    CConfirmRURuzuCorners::ResetStatics();
    CImageProcess::ResetShared();
}

void BM_VideoStream(benchmark::State& state) { RoadStream(state, true); }
BENCHMARK(BM_VideoStream)
    ->ArgsProduct({{0, 1, 2, 3, 6, 7}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_StillStream(benchmark::State& state) { RoadStream(state, false); }
BENCHMARK(BM_StillStream)->ArgsProduct({{0, 1, 2, 3, 6}, {0, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealDocStream(benchmark::State& state) {
    const int road = int(state.range(0));
    const FrameSize size = kSizes[state.range(1)];
    const std::string folder = RealDocsImages();
    const std::vector<CRawImage> scans = folder.empty() ? std::vector<CRawImage>() : RealScans(folder);
    if (scans.empty()) {
        state.SkipWithError("no real documents (set CARDIVEX_REALDOCS to their folder)");
        return;
    }
    std::vector<Stream> streams(scans.size());
    for (size_t k = 0; k < scans.size(); ++k) {
        if (road == 7) streams[k].scaleW = scans[k].m_nWidth, streams[k].scaleH = scans[k].m_nHeight;
        if (!Film(scans[k], Scene(size, unsigned(1000 + 31 * k + size.width)), kDocFrames, streams[k].frames)) {
            state.SkipWithError("a scan could not be filmed");
            return;
        }
        if (k == 0)
            SaveFirst(streams[k].frames.front(),
                      "realdoc" + std::to_string(road) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    FILE* dump = OpenDump();
    for (auto _ : state) {
        Tally tally;
        for (size_t k = 0; k < streams.size(); ++k)
            RunStream(streams[k], road, true, kDocFrames, int(streams.size()) * kDocFrames / 2, tally, dump);
        Report(state, tally);
    }
    if (dump) std::fclose(dump);
    CConfirmRURuzuCorners::ResetStatics();
    CImageProcess::ResetShared();
}
BENCHMARK(BM_RealDocStream)->ArgsProduct({{0, 7}, {0, 1, 2, 3}})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealDocBorder(benchmark::State& state) {
    const FrameSize size = kSizes[state.range(0)];
    const bool hand = state.range(1) != 0;
    const std::string folder = RealDocsImages();
    const std::vector<CRawImage> scans = folder.empty() ? std::vector<CRawImage>() : RealScans(folder);
    if (scans.empty()) {
        state.SkipWithError("no real documents (set CARDIVEX_REALDOCS to their folder)");
        return;
    }
    std::vector<Frame> frames;
    for (size_t k = 0; k < scans.size(); ++k)
        for (unsigned shot = 0; shot < 2; ++shot) {
            testsupport::CameraScene scene = Scene(size, unsigned(2000 + 31 * k + 7 * shot + size.width));
            scene.hand = hand;
            std::vector<Frame> one;
            if (!Film(scans[k], scene, 1, one)) {
                state.SkipWithError("a scan could not be filmed");
                return;
            }
            frames.push_back(std::move(one.front()));
        }
    SaveFirst(frames.front(), "border_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                  (hand ? "_hand" : ""));
    for (auto _ : state) {
        std::vector<double> ms;
        int answered = 0, found = 0, found1 = 0, videoFound = 0, videoFound1 = 0;
        double worst = 0;
        for (const Frame& f : frames) {
            bool valid = false, special = false;
            int c[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
            const auto start = std::chrono::steady_clock::now();
            const int answer = IPDetectCardBorderEx(f.photo.m_ppRows, f.photo.m_nWidth, f.photo.m_nHeight, 24, &valid,
                                                    &special, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7],
                                                    false, 1.0f, false);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (answer >= 1 && c[0] >= 0) {
                ++answered;
                const double error = testsupport::CornerErrorShare(c, f.truth);
                found += error <= 0.005;
                found1 += error <= 0.01;
                worst = std::max(worst, error);
            }
            CConfirmRURuzuCorners::ResetStatics();
            CImageProcess::ResetShared();
            IPSetVideoStreamDetectSideLineMethod(0);
            IPLoadImageData(f.photo.m_pBits, f.photo.m_nWidth, f.photo.m_nHeight, 24);
            int v[8], d[8];
            IPGetFourCornersRT(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
            if (IPGetDrawCorners(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) == 1) {
                const double error = testsupport::CornerErrorShare(d, f.truth);
                videoFound += error <= 0.005;
                videoFound1 += error <= 0.01;
            }
        }
        state.counters["frames"] = double(frames.size());
        state.counters["answered"] = answered;
        state.counters["found"] = found;
        state.counters["found1"] = found1;
        state.counters["worst_error_pct"] = 100 * worst;
        state.counters["video_found"] = videoFound;
        state.counters["video_found1"] = videoFound1;
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["max_ms"] = Percentile(ms, 1.0);
    }
    CConfirmRURuzuCorners::ResetStatics();
    CImageProcess::ResetShared();
}
BENCHMARK(BM_RealDocBorder)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
