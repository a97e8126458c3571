/*
 * Checks that a card rectangle shows the expected kind of text by testing components from its
 * bottom third and, if allowed, from its top third for a card lying upside down. Components are
 * grouped into rows; then either two rows must open with matching short labels, or one row must
 * hold a run of characters of a given length. The public 180-degree switch has to be set before
 * the call; the tests themselves work on their arguments alone.
 */
#include "corners/DetectRegionValid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/TextRows.h"

namespace {

constexpr int kBackKind = 0;
constexpr int kCodeLineKind = 2;
constexpr int32_t kMinHeight = 5;
constexpr int64_t kMinArea = 15;
constexpr int64_t kMaxArea = 1000;
constexpr int64_t kSideClearance = 10;
constexpr int32_t kRowSlack = 2;
constexpr size_t kBackRowCount = 7;
constexpr size_t kMaxLabel = 6;
constexpr int64_t kLabelAlignment = 9;
constexpr double kPiApprox = 3.141593;

int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }

// Whether a row holds a run of neighbours whose length lies in [lo, hi]: rows of minCount or
// more, sorted by left; a neighbour breaks the run when its gap reaches breakGap(reference
// height) or it does not overlap the one before it vertically; a break ends the row's scan once
// the run holds stopAt members.
template <typename BreakGap>
bool HasRun(std::vector<tagRECT>& rects, size_t minCount, BreakGap breakGap, size_t stopAt, size_t lo, size_t hi) {
    for (std::vector<tagRECT>& row : corners::GroupRows(rects, kRowSlack, minCount)) {
        std::stable_sort(row.begin(), row.end(), CompareL);
        const tagRECT& reference = row[2 * row.size() / 3];
        const int32_t t = breakGap(Lo(reference.bottom - reference.top));
        size_t run = 1;
        for (size_t i = 1; i < row.size(); ++i) {
            const bool breaks = Lo(row[i].left) - Lo(row[i - 1].right) >= t || row[i].top >= row[i - 1].bottom;
            if (!breaks) {
                ++run;
                continue;
            }
            // Breaking here keeps a long enough run for the range test: 45 members, a gap and 3
            // more give 45 and pass for 40 to 50. With 20, a gap and 30 the count restarts, ends
            // at 30 and fails.
            if (run >= stopAt) break;
            run = 1;
        }
        if (run >= lo && run <= hi) return true;
    }
    return false;
}

// The leading label of a sorted row (see IsRURuzuBack); false when it grows to kMaxLabel.
bool LeadingLabel(const std::vector<tagRECT>& row, int direction, std::vector<tagRECT>& run) {
    run.clear();
    const size_t n = row.size();
    if (n < 2) return true;
    const tagRECT& c = row[n / 2];
    const int32_t limit = Lo(c.bottom - c.top) / 2;
    // A member opens the run when its successor is closer than half the middle member's height,
    // and later ones join by their distance to an earlier member. With heights of 20 the limit is
    // 10: boxes 0-15, 18-33, 36-51 and 90-105, followed by more to the right, give a label of
    // three. The row's last member is not examined.
    for (size_t i = 0; i + 1 < n; ++i) {
        int32_t gap;
        if (run.empty()) {
            gap = direction == 0 ? Lo(row[i + 1].left) - Lo(row[i].right) : Lo(row[i].left) - Lo(row[i + 1].right);
        } else {
            // The row's member at the run's length less one, as the label is measured.
            const tagRECT& last = row[run.size() - 1];
            gap = direction == 0 ? Lo(row[i].left) - Lo(last.right) : Lo(last.left) - Lo(row[i].right);
        }
        if (gap >= limit) continue;
        run.push_back(row[i]);
        if (run.size() >= kMaxLabel) return false;
    }
    return true;
}

}  // namespace

bool CompareT(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }
bool CompareL(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
bool CompareR(const tagRECT& a, const tagRECT& b) { return a.right > b.right; }

std::vector<tagRECT> CDetectRegionValid::ThirdComponents(CRawImage& image, const tagRECT& third, int kind) {
    tagRECT cropped;
    CRawImage binary = corners::HalvedBinaryCrop(image, third, cropped);
    std::vector<tagRECT> rects = corners::CharacterBlobs(binary, kMinHeight, kMinArea, kMaxArea);
    if (kind == kBackKind) {
        const int64_t width = binary.m_nWidth;
        rects.erase(std::remove_if(rects.begin(), rects.end(),
                                   [&](const tagRECT& r) { return r.left < kSideClearance || width - r.right < kSideClearance; }),
                    rects.end());
    }
    return rects;
}

bool CDetectRegionValid::Test(std::vector<tagRECT>& rects, int kind, float& angle, int direction) {
    // A run of characters counts the same from either end, so kind 2 ignores the direction and
    // leaves the angle at 0.
    return kind == kBackKind ? IsRURuzuBack(rects, angle, direction) : IsHaveJiduma(rects, 0);
}

bool CDetectRegionValid::DetectValid(CRawImage& image, tagRECT region, int kind, float& angle, bool& rotated) {
    angle = 0;
    // Leaves rotated as the caller set it; for the two tested kinds it is cleared next.
    if (kind != kBackKind && kind != kCodeLineKind) return true;
    rotated = false;
    // For a region from row 100 to 400 the thirds tested are 300 to 400 and, on failure, 100 to
    // 200.
    const int32_t d = (Lo(region.bottom) - Lo(region.top)) / 3;
    std::vector<tagRECT> rects = ThirdComponents(image, tagRECT{region.left, region.bottom - d, region.right, region.bottom}, kind);
    bool valid = Test(rects, kind, angle, 0);
    if (!valid && m_bDetect180) {
        rects = ThirdComponents(image, tagRECT{region.left, region.top, region.right, region.top + d}, kind);
        valid = Test(rects, kind, angle, 1);
        rotated = valid;
    }
    return valid;
}

bool CDetectRegionValid::IsRURuzuBack(std::vector<tagRECT>& rects, float& angle, int direction) {
    angle = 0;
    std::vector<std::vector<tagRECT>> rows = corners::GroupRows(rects, kRowSlack, kBackRowCount);
    // A third row of 7 or more components also fails, so the label test needs exactly two.
    if (rows.size() != 2) return false;
    std::vector<tagRECT> runs[2];
    for (int r = 0; r < 2; ++r) {
        if (direction == 0) std::stable_sort(rows[r].begin(), rows[r].end(), CompareL);
        if (direction == 1) std::stable_sort(rows[r].begin(), rows[r].end(), CompareR);
        if (!LeadingLabel(rows[r], direction, runs[r])) return false;
    }
    if (runs[0].size() < 2 || runs[1].size() < 2) return false;
    const tagRECT &f0 = runs[0].front(), &f1 = runs[1].front(), &l0 = runs[0].back(), &l1 = runs[1].back();
    if (direction == 0) {
        if (std::llabs(f0.left - f1.left) > kLabelAlignment || std::llabs(l0.right - l1.right) > kLabelAlignment) return false;
    } else {
        if (std::llabs(f0.right - f1.right) > kLabelAlignment || std::llabs(l0.left - l1.left) > kLabelAlignment) return false;
        // The ends were compared through references into the runs, so this sort has to follow the
        // comparison. It restores left-to-right order before CalAngle takes the steps between
        // neighbouring boxes.
        for (std::vector<tagRECT>& run : runs) std::stable_sort(run.begin(), run.end(), CompareL);
    }
    angle = (CalAngle(runs[0]) + CalAngle(runs[1])) * 0.5f;
    return true;
}

bool CDetectRegionValid::IsHaveJiduma(std::vector<tagRECT>& rects, int /*unused*/) {
    return HasRun(rects, 40, [](int32_t h) { return h; }, 40, 40, 50);
}

bool CDetectRegionValid::IsHaveID(std::vector<tagRECT>& rects) {
    // The gap limit is two thirds of the reference height, 13 for a height of 20, against the full
    // height in IsHaveJiduma.
    return HasRun(rects, 16, [](int32_t h) { return 2 * h / 3; }, 16, 16, 20);
}

float CDetectRegionValid::CalAngle(std::vector<tagRECT>& rects) {
    if (rects.size() < 2) return 0.0f;
    return static_cast<float>(std::atan(corners::MedianStepSlope(rects)) * 180 / kPiApprox);
}
