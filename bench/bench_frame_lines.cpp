// Ruling-line removal on a 2480 x 3508 form (A4 at 300 dpi: a table of 31 rules and 5 columns,
// 120 cells of 40-pixel text), one thread: the frame-line detector alone, detection with the
// erasure around characters, and the same followed by the fast-marching inpainting of the grey
// page under the erased pixels.  The yardstick is OpenCV's morphological line removal: opening
// with 81-pixel line kernels, the opened lines taken out of the binary page, and Telea inpainting
// of the grey page under them.  Counters: lines found, the share of rule ink removed and of text
// ink kept (computed outside the timing).  OpenCV runs in one thread and its timing includes
// thresholding the grey page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "RuledForm.h"
#include "kernel/preprocess/lines/FrameLine.h"
#include "kernel/preprocess/lines/Inpaint.h"

#ifdef CARDIVEX_HAVE_OPENCV_PHOTO
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#endif

using namespace libRURuzuKernal;

namespace {

struct Page {
    testsupport::RuledForm form;
    CRawImage grey;  // 0 ink, 255 paper
    int ruleInk = 0, textInk = 0;
    Page() {
        testsupport::MakeScannedForm(form);
        form.bin.BinToGray(&grey);
        ruleInk = testsupport::CountBlack(form.lineInk);
        textInk = testsupport::CountBlack(form.textInk);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

tagRECT Inner(const CRawImage& image) { return tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}; }

// Detection closes small gaps of the runs in the image it reads, and erasure changes it: every
// round works on a fresh copy of the page, made outside the timing.
void FreshCopy(benchmark::State& state, CRawImage& work) {
    state.PauseTiming();
    work.Copy(&ThePage().form.bin);
    state.ResumeTiming();
}

void Score(benchmark::State& state, const CRawImage& result) {
    const Page& page = ThePage();
    const int ruleLeft = testsupport::CountBlackBoth(result, page.form.lineInk) -
                         testsupport::CountBlackBoth(page.form.textInk, page.form.lineInk);
    state.counters["rule_removed_pct"] = 100.0 * (page.ruleInk - ruleLeft) / page.ruleInk;
    state.counters["text_kept_pct"] = 100.0 * testsupport::CountBlackBoth(result, page.form.textInk) / page.textInk;
}

void BM_FrameLineDetect(benchmark::State& state) {
    Page& page = ThePage();
    CRawImage work;
    testsupport::LineMatch h, v;
    for (auto _ : state) {
        FreshCopy(state, work);
        CFrameLine frame;
        frame.DetectFrame(&work, Inner(work));
        state.PauseTiming();
        h = testsupport::MatchLines(page.form.lines, frame.m_HorDetector.m_pLines.data(),
                                    frame.m_HorDetector.m_nLineCount, true, 2.0);
        v = testsupport::MatchLines(page.form.lines, frame.m_VerDetector.m_pLines.data(),
                                    frame.m_VerDetector.m_nLineCount, false, 2.0);
        state.ResumeTiming();
    }
    state.counters["truth"] = h.truth + v.truth;
    state.counters["found"] = h.found + v.found;
    state.counters["spurious"] = h.spurious + v.spurious;
    state.counters["worst_px"] = std::max(h.worstError, v.worstError);
}
BENCHMARK(BM_FrameLineDetect)->Unit(benchmark::kMillisecond);

void BM_FrameLineDetectErase(benchmark::State& state) {
    CRawImage work;
    for (auto _ : state) {
        FreshCopy(state, work);
        CFrameLine frame;
        frame.DetectFrame(&work, Inner(work));
        frame.EraseLine(3);
    }
    Score(state, work);
}
BENCHMARK(BM_FrameLineDetectErase)->Unit(benchmark::kMillisecond);

void BM_FrameLineEraseInpaint(benchmark::State& state) {
    Page& page = ThePage();
    CRawImage work;
    const int w = page.grey.m_nWidth, h = page.grey.m_nHeight;
    for (auto _ : state) {
        FreshCopy(state, work);
        CFrameLine frame;
        frame.DetectFrame(&work, Inner(work));
        frame.EraseLine(3);
        CInpaint_::ByteMat mask, src, dst;
        mask.Create(w, h);
        CInpaint_::transRawimageToImgData(page.grey, src);
        CInpaint_::transRawimageToImgData(page.grey, dst);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                mask(y, x) = (page.form.bin.m_ppRows[y][x >> 3] & bit) != (work.m_ppRows[y][x >> 3] & bit) ? 255 : 0;
            }
        CInpaint_().process(src, mask, dst, 3);
        benchmark::DoNotOptimize(dst.m_pData);
    }
    Score(state, work);
}
BENCHMARK(BM_FrameLineEraseInpaint)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV_PHOTO
// OpenCV: the ink of the grey page opened with 81-pixel line kernels is the line mask; it is taken
// out of the ink, and with `inpaint` the grey page is repainted under it (Telea, radius 3).
void OpenCvLineRemoval(benchmark::State& state, bool inpaint) {
    cv::setNumThreads(1);
    Page& page = ThePage();
    const int w = page.grey.m_nWidth, h = page.grey.m_nHeight;
    cv::Mat grey(h, w, CV_8U);
    for (int y = 0; y < h; ++y) std::memcpy(grey.ptr(y), page.grey.m_ppRows[y], size_t(w));
    cv::Mat ink, cleaned, repainted;
    for (auto _ : state) {
        cv::threshold(grey, ink, 128, 255, cv::THRESH_BINARY_INV);
        cv::Mat horizontal, vertical, lines;
        cv::morphologyEx(ink, horizontal, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {81, 1}));
        cv::morphologyEx(ink, vertical, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, 81}));
        cv::bitwise_or(horizontal, vertical, lines);
        cv::subtract(ink, lines, cleaned);
        if (inpaint) cv::inpaint(grey, lines, repainted, 3, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(cleaned.data);
    }
    CRawImage result;
    result.Init(w, h, 1, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cleaned.at<uint8_t>(y, x)) result.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
    Score(state, result);
}

void BM_OpenCvMorphology(benchmark::State& state) { OpenCvLineRemoval(state, false); }
BENCHMARK(BM_OpenCvMorphology)->Unit(benchmark::kMillisecond);

void BM_OpenCvMorphologyInpaint(benchmark::State& state) { OpenCvLineRemoval(state, true); }
BENCHMARK(BM_OpenCvMorphologyInpaint)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
