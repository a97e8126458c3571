// The image-processing interface, one thread, through its C functions:
//   BM_IPAutoCropImage12MP   IPAutoCropImage (ID-card kind) on a 4000 x 3000 photograph
//   BM_VideoCornerRoad       IPLoadImageData + IPGetFourCornersRT + IPGetDrawCorners on a
//                            1280 x 720 frame (general-card kind 7)
//   BM_OpenCVDocumentFinder  the yardstick: grey blur, Canny, findContours, approxPolyDP, the
//                            largest convex quadrilateral, on the same frame or photograph
//   BM_CornerAccuracy        both finders on the same 615 rendered photos: ID-card fronts
//                            and backs, driving- and vehicle-licence pages, printed cards of
//                            five rendered kinds (kind 3 carries a passport's two
//                            machine-readable lines) at business-card, passport and ID
//                            proportions, and invoices, each taken by a phone camera (focal
//                            length 0.9-1.2 x the frame's width) with the card tilted up to 20
//                            degrees about an axis in any direction (CardPose.h; licence pages
//                            also turned up to 20 degrees), under uneven light, the rendered
//                            kinds and invoices on a cluttered desk; per kind the share within
//                            1% of the card's diagonal at every corner.  Each kind goes by the
//                            road a user takes for it: the video road with the card's own kind
//                            (ID card 0, licence pages 6, business card 2, passport page 3,
//                            cards of no kind of their own the general kind 7; the card kinds
//                            answer on a still card's second frame), and invoices the invoice
//                            locator IPVATCloud.  Measured: 98.0% of the 510 photos of kinds
//                            with a road of their own (ID fronts and backs, invoices and
//                            passport pages 100%, licences 98.6%, business cards 90%: the
//                            misses are licence sides leaning apart by more than 10 degrees and
//                            business cards whose top and bottom lie less than a third of the
//                            frame's height apart, so they do not pair); the general kind 7
//                            still takes the inner edge of a dark band or stripe at the card's
//                            edge where the card's own edge gives no line close outside it
//                            (kinds 1, 2, 4: 54%, 83%, 9%; kind 2 34% before the chosen set's
//                            sides moved out to such a line); 89.6% of all 615 (OpenCV's finder
//                            100% and 86.0%)
// Counters: err = the largest corner error in pixels; per kind (and _cv for OpenCV's finder) the
// share of photos within 1%; all = every photo, own = the kinds with a road of their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "CardKindPhoto.h"
#include "IdCardPhoto.h"
#include "InterfaceCorners.h"
#include "InvoicePhoto.h"
#include "cardivex/image_process.h"
#include "cardkinds/CloudPorts.h"
#include "corners/CornerPorts.h"
#include "crop/border/BorderJudge.h"
#include "ipapi/ImageProcess.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

bool Photo(int width, int height, const tagRECT& card, int skew, CRawImage& photo, double (&truth)[4][2]) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = width;
    desc.pageHeight = height;
    desc.card = card;
    desc.skew = skew;
    return testsupport::IdCardPhoto(desc, photo, truth);
}

using testsupport::InterfaceCorners;
using testsupport::WithinOnePercent;
using testsupport::WorstCornerError;

// The shipped services behind every seam.
void Prepare() {
    corners::ResetCornerPorts();
    border::ResetBorderJudge();
    cardkinds::ResetCloudPorts();
}

void BM_IPAutoCropImage12MP(benchmark::State& state) {
    CRawImage photo;
    double truth[4][2];
    if (!Photo(4000, 3000, tagRECT{900, 800, 3060, 2196}, 200, photo, truth)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    for (auto _ : state) {
        int count = 0;
        bool flag = false;
        const int ok = IPAutoCropImage(photo.m_ppRows, photo.m_nWidth, photo.m_nHeight, 8, 0, &count, &flag);
        state.counters["ok"] = ok;
        state.counters["cards"] = count;
    }
}
BENCHMARK(BM_IPAutoCropImage12MP)->Unit(benchmark::kMillisecond);

void BM_VideoCornerRoad(benchmark::State& state) {
    Prepare();
    CRawImage photo;
    double truth[4][2];
    if (!Photo(1280, 720, tagRECT{300, 140, 960, 560}, 60, photo, truth)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    int c[8] = {};
    bool found = false;
    for (auto _ : state) found = InterfaceCorners(photo, 7, c);
    state.counters["err"] = found ? WorstCornerError(c, truth) : -1;
}
BENCHMARK(BM_VideoCornerRoad)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV
// The usual contour document finder: corners TL, TR, BL, BR of the largest convex quadrilateral.
bool OpenCVCorners(const CRawImage& photo, int (&c)[8]) {
    cv::Mat grey(photo.m_nHeight, photo.m_nWidth, CV_8UC1, photo.m_pBits, size_t(photo.m_nRowBytes));
    const double scale = 1000.0 / std::max(photo.m_nWidth, photo.m_nHeight);
    cv::Mat small, edges;
    if (scale < 1) cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    else small = grey;
    cv::GaussianBlur(small, small, cv::Size(5, 5), 0);
    cv::Canny(small, edges, 50, 150);
    cv::dilate(edges, edges, cv::Mat());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    double best = 0;
    std::vector<cv::Point> quad;
    for (const auto& contour : contours) {
        std::vector<cv::Point> approx;
        cv::approxPolyDP(contour, approx, 0.02 * cv::arcLength(contour, true), true);
        const double area = std::fabs(cv::contourArea(approx));
        if (approx.size() == 4 && cv::isContourConvex(approx) && area > best) {
            best = area;
            quad = approx;
        }
    }
    if (quad.size() != 4) return false;
    // TL smallest x + y, BR largest, TR smallest y - x, BL largest y - x.
    auto pick = [&quad](auto key) { return *std::min_element(quad.begin(), quad.end(), key); };
    const cv::Point tl = pick([](auto a, auto b) { return a.x + a.y < b.x + b.y; });
    const cv::Point br = pick([](auto a, auto b) { return a.x + a.y > b.x + b.y; });
    const cv::Point tr = pick([](auto a, auto b) { return a.y - a.x < b.y - b.x; });
    const cv::Point bl = pick([](auto a, auto b) { return a.y - a.x > b.y - b.x; });
    const double back = scale < 1 ? 1 / scale : 1;
    const cv::Point pts[4] = {tl, tr, bl, br};
    for (int i = 0; i < 4; ++i) {
        c[2 * i] = int(pts[i].x * back);
        c[2 * i + 1] = int(pts[i].y * back);
    }
    return true;
}

void BM_OpenCVDocumentFinder(benchmark::State& state) {
    CRawImage photo;
    double truth[4][2];
    const bool large = state.range(0) == 1;
    const bool made = large ? Photo(4000, 3000, tagRECT{900, 800, 3060, 2196}, 200, photo, truth)
                            : Photo(1280, 720, tagRECT{300, 140, 960, 560}, 60, photo, truth);
    if (!made) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    int c[8] = {};
    bool found = false;
    for (auto _ : state) found = OpenCVCorners(photo, c);
    state.counters["err"] = found ? WorstCornerError(c, truth) : -1;
}
BENCHMARK(BM_OpenCVDocumentFinder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

struct Sample {
    CRawImage photo;
    double truth[4][2];
};

using Uniform = testsupport::UniformDraw;

// A rendered card kind photographed on a cluttered desk (CardKindPhoto.h).
bool WarpedKind(int kind, int cardWidth, int cardHeight, unsigned variant, const Uniform& uniform, Sample& s) {
    return testsupport::RandomCardKindPhoto(kind, cardWidth, cardHeight, variant, uniform, s.photo, s.truth);
}

void BM_CornerAccuracy(benchmark::State& state) {
    Prepare();
    std::mt19937 rng(11);
    const Uniform uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    struct Kind {
        const char* name;
        int count;
        int road;  // the video kind, or the invoice locator
        std::vector<Sample> set;
    };
    std::vector<Kind> kinds = {{"id_front", 100, 0, {}}, {"driving", 70, 6, {}},  {"vehicle", 70, 6, {}},
                               {"business", 80, 2, {}},  {"passport", 80, 3, {}}, {"kind1_id", 35, 7, {}},
                               {"kind2_id", 35, 7, {}},  {"kind4_id", 35, 7, {}}, {"invoice", 50, testsupport::kInvoiceRoad, {}},
                               {"id_back", 60, 0, {}}};
    for (size_t k = 0; k < kinds.size(); ++k)
        for (int i = 0; i < kinds[k].count; ++i) {
            Sample s;
            bool made = false;
            if (k == 0) {
                made = testsupport::RandomIdCardPhoto(rng, s.photo, s.truth);
            } else if (k <= 2) {
                made = testsupport::RandomLicencePhoto(rng, k == 2, s.photo, s.truth);
            } else if (k == 3) {
                made = WarpedKind(0, testsupport::kBusinessCardWidth, testsupport::kBusinessCardHeight, unsigned(i), uniform, s);
            } else if (k == 4) {
                made = WarpedKind(3, testsupport::kPassportPageWidth, testsupport::kPassportPageHeight, unsigned(i), uniform, s);
            } else if (k <= 7) {
                made = WarpedKind(k == 5 ? 1 : k == 6 ? 2 : 4, testsupport::kIdCardKindWidth, testsupport::kIdCardKindHeight,
                                  unsigned(i), uniform, s);
            } else if (k == 8) {
                made = testsupport::RandomInvoicePhoto(rng, s.photo, s.truth);
            } else {
                made = testsupport::RandomIdCardBackPhoto(rng, s.photo, s.truth);
            }
            if (!made) {
                state.SkipWithError("a font is not installed");
                return;
            }
            kinds[k].set.push_back(std::move(s));
        }
    for (auto _ : state) {
        int all = 0, allTheirs = 0, photos = 0, own = 0, ownTheirs = 0, ownPhotos = 0;
        for (Kind& kind : kinds) {
            int ours = 0, theirs = 0;
            for (Sample& s : kind.set) {
                int c[8] = {};
                ours += InterfaceCorners(s.photo, kind.road, c) && WithinOnePercent(c, s.truth);
#ifdef CARDIVEX_HAVE_OPENCV
                int o[8] = {};
                theirs += OpenCVCorners(s.photo, o) && WithinOnePercent(o, s.truth);
#endif
            }
            state.counters[std::string(kind.name)] = double(ours) / double(kind.set.size());
            state.counters[std::string(kind.name) + "_cv"] = double(theirs) / double(kind.set.size());
            all += ours;
            allTheirs += theirs;
            photos += int(kind.set.size());
            if (kind.road != 7) {
                own += ours;
                ownTheirs += theirs;
                ownPhotos += int(kind.set.size());
            }
        }
        state.counters["all"] = double(all) / photos;
        state.counters["all_cv"] = double(allTheirs) / photos;
        state.counters["photos"] = photos;
        state.counters["own"] = double(own) / ownPhotos;
        state.counters["own_cv"] = double(ownTheirs) / ownPhotos;
        state.counters["own_photos"] = ownPhotos;
    }
}
BENCHMARK(BM_CornerAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
