// Line locating on a 1000 x 640 card of three printed lines (DejaVu Sans, 40 px, unevenly lit
// paper, slight rotation), one thread, per locating method: 0 grey level, 1/3/6 projections,
// 4 components, 5 detected quadrilaterals (given, so only the assignment is timed).  The
// template-line assignment after methods 0, 1, 3 and 6 is left out so the methods compare on
// the locating alone.  OpenCV's row projection of the same 1-bit image, thresholded, is the
// floor the projection methods are compared with (it finds rows only, not line ends).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "LineCard.h"
#include "kernel/flow/LocateLineProcess.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace libRURuzuKernal;

const std::vector<std::string> kLines = {"SURNAME EXAMPLE", "GIVEN NAMES ANNA MARIA", "BORN 12.03.1985"};

struct Card {
    testsupport::LineCard card;
    CRawImage bin;
    Card() {
        testsupport::LineCardOptions options;
        options.slope = 0.002;
        testsupport::MakeLineCard(kLines, options, card);
        bin = testsupport::InkBinary(card.image);
    }
};

const Card& TheCard() {
    static const Card card;
    return card;
}

// Locating only: the assignment step accepts whatever was found.
class LocateOnly : public CLocateLineProcess {
public:
    int PostProcessLinePos(CRegion&, std::vector<CAnchor>&, bool, int) override { return 0; }
};

CRegion Region(const CRawImage& image, int method) {
    CRegion region;
    region.rcRegion = {0, 0, image.m_nWidth, image.m_nHeight};
    region.locateLine.rcRowArea = {0, 0, 100, 100};
    region.locateLine.rcEndArea = {0, 0, 100, 100};
    CLocateInfo& info = region.locateLine.locateInfo;
    info.nMinElementNum = 3;
    info.nMaxElementNum = -1;
    info.nMinHeight = 20;
    info.nMaxHeight = 60;
    info.nMinSpace = 5;
    info.nMaxSpace = 200;
    info.nMinWidth = 40;
    info.nMaxWidth = 1000;
    CLocateMethod m;
    m.nLocateMethod = method;
    info.vecCLocateMethod.push_back(m);
    for (int i = 0; i < 3; ++i) {
        CLine line;
        line.nIndex = i;
        line.bExist = line.bStartOffset = true;
        line.recogInfo.locateInfo.nMinElementNum = 5;
        line.recogInfo.locateInfo.nMaxElementNum = 40;
        line.recogInfo.locateInfo.nMinWidth = 4;
        region.vecLine.push_back(line);
    }
    return region;
}

void BM_LocateMethod(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0));
    const Card& card = TheCard();
    const CRawImage& image = method == 0 ? card.card.image : card.bin;
    LocateOnly locator;
    locator.SetFullImage(std::vector<const CRawImage*>{&image});
    for (const tagRECT& ink : card.card.inkBoxes)
        locator.m_vecTextLinePoints.push_back(
            {{ink.left, ink.top}, {ink.right, ink.top}, {ink.right, ink.bottom}, {ink.left, ink.bottom}});
    std::vector<CAnchor> anchors;
    int located = 0;
    for (auto _ : state) {
        CRegion region = Region(image, method);
        located += locator.LocateLine(region, anchors) == 0;
        benchmark::DoNotOptimize(region);
    }
    state.counters["located"] = benchmark::Counter(located, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LocateMethod)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

#ifdef CARDIVEX_HAVE_OPENCV
// Rows with ink from the column sums of the 1-bit card, thresholded at a tenth of the widest
// row's ink, and the runs of such rows: the lines' tops and bottoms.
void BM_OpenCVRowProjection(benchmark::State& state) {
    const CRawImage& bin = TheCard().bin;
    cv::Mat ink(bin.m_nHeight, bin.m_nWidth, CV_8U);
    for (int y = 0; y < bin.m_nHeight; ++y)
        for (int x = 0; x < bin.m_nWidth; ++x) {
            bool black = false;
            bin.GetBincolor(x, y, &black);
            ink.at<unsigned char>(y, x) = black ? 1 : 0;
        }
    int lines = 0;
    for (auto _ : state) {
        cv::Mat rows;
        cv::reduce(ink, rows, 1, cv::REDUCE_SUM, CV_32S);
        double peak = 0;
        cv::minMaxLoc(rows, nullptr, &peak);
        cv::Mat on = rows > peak / 10;
        lines = 0;
        for (int y = 0; y < on.rows; ++y)
            if (on.at<unsigned char>(y) && (y == 0 || !on.at<unsigned char>(y - 1))) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_OpenCVRowProjection)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
