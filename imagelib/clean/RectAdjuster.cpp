#include "imagelib/clean/RectAdjuster.h"

#include <algorithm>

#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/clean/BinaryCount.h"
#include "imagelib/components/BinaryRow.h"

namespace {

// A line is inked from this many black pixels on, whatever its threshold.
constexpr int kInkCap = 8;

}  // namespace

void CRectAdjuster::SetDotDensity(int& out, int size) const {
    if (size <= 100) {
        out = 2;
    } else if (size <= 800) {
        out = 2 * (size / 80);
    } else if (size >= 1500) {
        out = 50;
    } else {
        out = (3 * (size / 50)) / 2;
    }
}

bool CRectAdjuster::IsZero() const {
    return m_rect.left == 0 && m_rect.top == 0 && m_rect.right == 0 && m_rect.bottom == 0;
}

void CRectAdjuster::Zero() { m_rect = tagRECT(); }

bool CRectAdjuster::RowInked(int y, int threshold) const {
    const int64_t count = cleancount::CountSpan(m_work.m_ppRows[y], 0, m_work.m_nWidth, m_work.m_nWidth);
    return count >= threshold || count >= kInkCap;
}

bool CRectAdjuster::ColumnInked(int x, int threshold) const {
    int64_t count = 0;
    for (int y = 0; y < m_work.m_nHeight && count < kInkCap && count < threshold; ++y) {
        count += binrow::IsBlack(m_work.m_ppRows[y], x) ? 1 : 0;
    }
    return count >= threshold || count >= kInkCap;
}

// The side moves are relative to the cut-out, whose first row and column are the stored
// rectangle's top and left.  "No ink" is told apart from ink in the first row or column.
int CRectAdjuster::MoveSide(bool columns, bool fromEnd) {
    if (IsZero()) return 0;
    const int lines = columns ? m_work.m_nWidth : m_work.m_nHeight;
    int threshold = 0;
    SetDotDensity(threshold, columns ? m_work.m_nHeight : m_work.m_nWidth);
    for (int k = 0; k < lines; ++k) {
        const int i = fromEnd ? lines - 1 - k : k;
        if (!(columns ? ColumnInked(i, threshold) : RowInked(i, threshold))) continue;
        // From the end, the side becomes the last inked line itself.
        int64_t& side = columns ? (fromEnd ? m_rect.right : m_rect.left) : (fromEnd ? m_rect.bottom : m_rect.top);
        side += fromEnd ? -static_cast<int64_t>(lines - i) : i;
        return 1;
    }
    Zero();
    return 1;
}

int CRectAdjuster::AjudgeFromTop() { return MoveSide(false, false); }
int CRectAdjuster::AjudgeFromBottom() { return MoveSide(false, true); }
int CRectAdjuster::AjudgeFromLeft() { return MoveSide(true, false); }
int CRectAdjuster::AjudgeFromRight() { return MoveSide(true, true); }

int CRectAdjuster::RectAdjust(tagRECT& out) {
    if (!m_pSource || m_pSource->IsEmpty()) return 0;
    const int64_t width = m_pSource->m_nWidth, height = m_pSource->m_nHeight;
    // The side moves count from the cut-out's first row and column, so the rectangle is first
    // clamped to the image as the cut-out is.
    m_rect.left = std::max<int64_t>(m_rect.left, 0);
    m_rect.top = std::max<int64_t>(m_rect.top, 0);
    m_rect.right = std::min(m_rect.right, width);
    m_rect.bottom = std::min(m_rect.bottom, height);

    m_work.Unload();
    CCropper cropper(m_pSource);
    cropper.SetRect(m_rect);
    cropper.ProcessTo(&m_work);
    if (m_work.m_nBitCount == 24) {
        CTrueColorToGray grey(&m_work);
        grey.SetFilter(0);
        grey.Process();
    }
    if (m_work.m_nBitCount == 8) {
        CGrayToBinary binariser(&m_work);
        binariser.SetMethod(1);
        binariser.Process();
    }
    if (!HasUsablePixels(&m_work, 1)) return 1;

    AjudgeFromTop();
    AjudgeFromBottom();
    AjudgeFromLeft();
    AjudgeFromRight();

    // The tightened edges are inclusive: a single inked row or column still has an area.
    if (!IsZero() && (m_rect.right - m_rect.left + 1) * (m_rect.bottom - m_rect.top + 1) > 19) {
        m_rect.left = std::max<int64_t>(m_rect.left - 4, 0);
        m_rect.top = std::max<int64_t>(m_rect.top - 4, 0);
        m_rect.right = m_rect.right < width - 4 ? m_rect.right + 4 : width - 1;
        m_rect.bottom = m_rect.bottom < height - 4 ? m_rect.bottom + 4 : height - 1;
    } else {
        Zero();
    }
    out = m_rect;
    return 1;
}
