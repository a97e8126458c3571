// The image-processing interface, one thread, through its C functions:
//   BM_IPAutoCropImage12MP   IPAutoCropImage (ID-card kind) on a 4000 x 3000 photograph
//   BM_VideoCornerRoad       IPLoadImageData + IPGetFourCornersRT + IPGetDrawCorners on a
//                            1280 x 720 frame (general-card kind 7)
//   BM_OpenCVDocumentFinder  the yardstick: grey blur, Canny, findContours, approxPolyDP, the
//                            largest convex quadrilateral, on the same frame or photograph
//   BM_CornerAccuracy        both finders on the same 575 rendered photos: ID-card fronts
//                            and backs, driving- and vehicle-licence pages, five rendered card
//                            kinds (kind 3 carries a passport's two machine-readable lines)
//                            shown at business-card, passport and ID proportions, and invoices,
//                            taken by a phone camera (focal length 0.9-1.2 x the frame's width)
//                            with the card tilted up to 20 degrees about an axis in any
//                            direction (CardPose.h), under uneven light on a cluttered desk;
//                            per kind the share within 1% of the card's diagonal at every
//                            corner.  Each kind goes by the road a user takes for it: the video
//                            road with the card's own kind (ID card 0, licence pages 6, business
//                            card 2, passport page 3, cards of no kind of their own the general
//                            kind 7; the card kinds answer on a still card's second frame), and
//                            invoices the invoice locator IPVATCloud
// Counters: err = the largest corner error in pixels; hit = share of photos within 1%.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "CardKinds.h"
#include "CardPose.h"
#include "IdCardPhoto.h"
#include "InterfaceCorners.h"
#include "InvoicePhoto.h"
#include "SyntheticCard.h"
#include "cardivex/image_process.h"
#include "ipapi/CornerServices.h"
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

void Prepare() { ipapi::ConnectCornerServices(); }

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

// A rendered card kind photographed in a 1280 x 960 frame by a phone camera, the card tilted up
// to 20 degrees about an axis in any direction (CardPose.h), light falling off across the frame,
// and dark and light clutter on the desk around the card.
bool WarpedKind(int kind, int cardWidth, int cardHeight, unsigned variant, const Uniform& uniform, Sample& s) {
    const std::vector<unsigned char> pixels = testsupport::CardKindPixels(kind, cardWidth, cardHeight, variant);
    CRawImage card;
    card.Init(cardWidth, cardHeight, 8, 300);
    for (int y = 0; y < cardHeight; ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(cardWidth), size_t(cardWidth), card.m_ppRows[y]);
    testsupport::CardPose pose;
    pose.frameWidth = 1280;
    pose.frameHeight = 960;
    pose.aspect = (cardWidth - 1.0) / (cardHeight - 1.0);
    pose.width = uniform(520, 720);
    pose.centreX = uniform(560, 720);
    pose.centreY = uniform(420, 540);
    testsupport::DrawCameraAndTilt(uniform, 20, pose);
    testsupport::PoseCorners(pose, s.truth);
    s.photo = testsupport::WarpCardPhoto(card, 1280, 960, 8, s.truth, int(uniform(50, 110)));
    if (s.photo.IsEmpty()) return false;
    testsupport::ClutterDeskAndLight(s.photo, s.truth, uniform);
    return true;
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
                               {"kind2_id", 35, 7, {}},  {"kind4_id", 35, 7, {}}, {"invoice", 20, testsupport::kInvoiceRoad, {}},
                               {"id_back", 50, 0, {}}};
    for (size_t k = 0; k < kinds.size(); ++k)
        for (int i = 0; i < kinds[k].count; ++i) {
            Sample s;
            bool made = false;
            if (k == 0) {
                made = testsupport::RandomIdCardPhoto(rng, s.photo, s.truth);
            } else if (k <= 2) {
                made = testsupport::RandomLicencePhoto(rng, k == 2, s.photo, s.truth);
            } else if (k == 3) {
                made = WarpedKind(0, 540, 324, unsigned(i), uniform, s);  // 90 x 54
            } else if (k == 4) {
                made = WarpedKind(3, 500, 352, unsigned(i), uniform, s);  // 125 x 88
            } else if (k <= 7) {
                made = WarpedKind(k == 5 ? 1 : k == 6 ? 2 : 4, 510, 330, unsigned(i), uniform, s);  // 85 x 55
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
        int all = 0, allTheirs = 0, photos = 0;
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
        }
        state.counters["all"] = double(all) / photos;
        state.counters["all_cv"] = double(allTheirs) / photos;
        state.counters["photos"] = photos;
    }
}
BENCHMARK(BM_CornerAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
