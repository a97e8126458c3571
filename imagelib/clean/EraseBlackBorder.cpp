// The in-place chain and the centred-rectangle copy of CEraseBlackBorder, with the helpers they
// share: erasing beyond a border line, distance to a line, the stripe stage and corner patches.
// The Hough stage and the band and margin stage live in files of their own.
#include "imagelib/clean/EraseBlackBorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagelib/clean/BinaryCount.h"
#include "imagelib/clean/BlackBorderRows.h"
#include "imagelib/clean/JudgeBlank.h"
#include "imagelib/components/ConnectAnalyzer.h"

CEraseBlackBorder::CEraseBlackBorder(CRawImage* source) : CImageProcessor(source) {
    const int w = source ? source->m_nWidth : 0, h = source ? source->m_nHeight : 0;
    const int starts[4] = {0, w - 1, h - 1, 0};
    for (int side = 0; side < 4; ++side) m_nEdgeStart[side] = m_nEdgeEnd[side] = starts[side];
}

bool CEraseBlackBorder::HasPixels() const {
    return HasUsablePixels(m_pSource, 1);
}

int CEraseBlackBorder::Process() {
    if (!HasPixels()) return 0;
    CJudgeBlank judge(m_pSource);
    if (judge.IsBlankPage(300, 300, 70)) return 1;
    for (int side = 0; side < 4; ++side) EraseHugeBlackEdge(side);
    EraseStripeBlackEdge();
    EraseBlackEdge();
    return 1;
}

int CEraseBlackBorder::Erase(int side, int a, int b) {
    if (!HasPixels() || side < 0 || side > 3) return 1;
    blackborder::Rows rows(*m_pSource);
    const int64_t w = rows.width, h = rows.height;
    // The rows a slanted top or bottom line crosses, for a line from row a at the left edge to
    // row b at the right edge: above a rising line (b < a) each row's part beyond the line is its
    // left part, above a falling line its right part; below the line it is the other way round.
    auto slanted = [&](bool above) {
        if (a == b) return;
        const int64_t lo = std::min(a, b), hi = std::max(a, b);
        for (int64_t r = std::max<int64_t>(lo, 0); r <= std::min<int64_t>(hi, h - 1); ++r) {
            const int64_t x = b < a ? w * (a - r) / (a - b) : w * (r - a) / (b - a);
            if ((b < a) == above) {
                rows.Clear(r, 0, x);
            } else {
                rows.Clear(r, x, w);
            }
        }
    };
    switch (side) {
    case 0:
        rows.ClearRows(0, std::min(a, b));
        slanted(true);
        break;
    case 2:
        slanted(false);
        rows.ClearRows(std::max(a, b), h);
        break;
    case 1:
        for (int64_t k = 0; k < h; ++k) {
            const int64_t x = a + k * (static_cast<int64_t>(b) - a) / h;
            if (x >= 0 && x < w) rows.Clear(k, x, w);
        }
        break;
    default:
        for (int64_t k = 0; k < h; ++k) {
            const int64_t x = h == 1 ? a : a + k * (static_cast<int64_t>(b) - a) / (h - 1);
            if (x >= 0 && x < w) rows.Clear(k, 0, x);
        }
        break;
    }
    return 1;
}

bool CEraseBlackBorder::RcCloseToEdge(tagRECT rect, int side, int distance) const {
    if (side < 0 || side > 3 || !m_pSource) return false;
    const int64_t w = std::max(m_pSource->m_nWidth, 1), h = std::max(m_pSource->m_nHeight, 1);
    const int64_t s = m_nEdgeStart[side], t = m_nEdgeEnd[side];
    switch (side) {
    case 0: {
        const int64_t x = s <= t ? rect.right : rect.left;
        return rect.bottom - (s + (t - s) * x / w) < distance;
    }
    case 1: {
        const int64_t y = s <= t ? rect.bottom : rect.top;
        return (s + (t - s) * y / h) - rect.left < distance;
    }
    case 2: {
        const int64_t x = t < s ? rect.right : rect.left;
        return (s + (t - s) * x / w) - rect.top < distance;
    }
    default: {
        const int64_t y = s <= t ? rect.top : rect.bottom;
        return rect.right - (s + (t - s) * y / h) < distance;
    }
    }
}

int CEraseBlackBorder::EraseStripeBlackEdge() {
    if (!HasPixels()) return 1;
    const int w = m_pSource->m_nWidth, h = m_pSource->m_nHeight;
    CConnectAnalyzer analyzer(m_pSource);
    analyzer.Analyse(nullptr);
    auto close = [&](const tagRECT& rect, int rowsAway, int columnsAway) {
        return RcCloseToEdge(rect, 0, rowsAway) || RcCloseToEdge(rect, 2, rowsAway) ||
               RcCloseToEdge(rect, 1, columnsAway) || RcCloseToEdge(rect, 3, columnsAway);
    };
    // Erasing one component leaves the other records as labelled.
    for (int i = 0; i < analyzer.m_ConnectBlocks.GetSize(); ++i) {
        const CBlockConnect& block = analyzer.m_ConnectBlocks[i];
        const tagRECT& rect = block.m_rect;
        bool erase = close(rect, h / 40, w / 40);
        if (!erase && block.m_nPixelCount <= 49) {
            erase = close(rect, h / 20, w / 20);
        } else if (!erase) {
            erase = rect.right - rect.left > w - 50 && rect.bottom - rect.top > h - 50;  // a frame
        }
        if (erase) analyzer.EraseBlock(i);
    }
    analyzer.Destroy();
    return 1;
}

int CEraseBlackBorder::EraseCorner() {
    if (!HasPixels()) return 1;
    blackborder::Rows rows(*m_pSource);
    const int64_t w = rows.width, h = rows.height;
    const int64_t leftBytes = (w / 40 + 4) / 8, rightByte = (39 * w / 40 + 4) / 8;
    auto patch = [&](int64_t top, int64_t bottom) {
        for (int64_t y = std::max<int64_t>(top, 0); y < std::min(bottom, h); ++y) {
            rows.Clear(y, 0, 8 * leftBytes);
            rows.Clear(y, 8 * rightByte, w);
        }
    };
    if (h >= 40) patch(0, h / 40);
    patch(39 * h / 40, h);
    return 1;
}

int CEraseBlackBorder::ProcessTo(CRawImage* dst) {
    if (!HasPixels() || !dst || dst == m_pSource) return 0;
    const CRawImage& src = *m_pSource;
    const int w = src.m_nWidth, h = src.m_nHeight;
    if (!dst->Init(w, h, 1, src.m_nXDpi)) return 0;
    dst->m_nYDpi = src.m_nYDpi;
    const size_t blockBytes = static_cast<size_t>(src.m_nRowBytes) * h;

    const int diagonal = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
    if (diagonal >= 20) {
        const int halfDiagonal = diagonal / 2;
        for (int i = 0; i < diagonal / 20; ++i) {
            // The corners move inwards along the diagonal, one pixel of diagonal length a step.
            const int64_t d = static_cast<int64_t>(w * static_cast<double>(i) * 0.5 / halfDiagonal);
            const int64_t f = static_cast<int64_t>(h * static_cast<double>(i) * 0.5 / halfDiagonal);
            const int64_t e = w - 1 - d, g = h - 1 - f;
            const int64_t outline = cleancount::CountRows(src, d, e, f, f + 1) + cleancount::CountRows(src, d, e, g, g + 1) +
                                    cleancount::CountRows(src, d, d + 1, f, g) + cleancount::CountRows(src, e, e + 1, f, g);
            const int64_t length = (e - d) + (g - f);
            if (length <= 0) continue;
            const float ratio = static_cast<float>(outline) * 0.5f / static_cast<float>(length);
            if (ratio < 0.001f) {
                // Byte-aligned: the byte holding column d comes along, the one holding e does not.
                const int64_t firstByte = d / 8, endByte = e / 8;
                if (endByte > firstByte) {
                    for (int64_t y = f; y < g; ++y) {
                        std::memcpy(dst->m_ppRows[y] + firstByte, src.m_ppRows[y] + firstByte,
                                    static_cast<size_t>(endByte - firstByte));
                    }
                }
                return 1;
            }
        }
    }
    std::memcpy(dst->m_pBits, src.m_pBits, blockBytes);
    return 1;
}
