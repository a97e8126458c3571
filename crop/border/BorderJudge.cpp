// The border route's direction-judge seam and integral-image storage.
#include "crop/border/BorderJudge.h"

#include "ipapi/CornerServices.h"

namespace border {

// Supplies a base judge that reports cards upright, the shared pointer that replaces the default
// judge, and the row table of integral images.
int BorderJudge::JudgeDirect2017(CRawImage& image, int mode, int) {
    if (image.IsEmpty()) return 0;
    if (mode == 3) image.Rotate(nullptr, 1, 0.0);
    return mode == 3 ? 1 : 0;
}

int BorderJudge::JudgeDirectBc(CRawImage& image, int mode) { return JudgeDirect2017(image, mode, 0); }

namespace {
BorderJudge* g_judge = nullptr;
}  // namespace

// The pointer is read on each call and not owned, so a judge that was set must outlive its use.
BorderJudge& Judge() { return g_judge ? *g_judge : ipapi::BorderJudgeService(); }
void SetBorderJudge(BorderJudge* judge) { g_judge = judge; }
void ResetBorderJudge() { g_judge = nullptr; }

IntegralImage::IntegralImage(int width, int height)
    : m_block(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0u),
      m_rows(static_cast<size_t>(std::max(height, 0)) + 1, nullptr) {
    // The table's extra last entry stays null.
    for (int y = 0; y < height; ++y) m_rows[static_cast<size_t>(y)] = m_block.data() + static_cast<size_t>(y) * width;
}

}  // namespace border
