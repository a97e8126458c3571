#include "imagelib/binarise/AutoBright.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagelib/binarise/BinaryConventions.h"

namespace {

constexpr int kMargin = 300;
constexpr int kBright = 200;

// A scan stops at its second pixel above 200; the first one only arms it.
struct ContentScan {
    bool armed = false;
    bool Stops(unsigned char v) {
        if (v <= kBright) return false;
        if (armed) return true;
        armed = true;
        return false;
    }
};

// Scans rows from `from` towards `to` (exclusive, step +1 or -1) over columns
// kMargin .. width - kMargin - 1; the row of the stopping pixel, or `none`.
int ScanRows(unsigned char** rows, int width, int from, int to, int step, int none) {
    ContentScan scan;
    if (!rows || width <= 2 * kMargin) return none;
    for (int y = from; y != to; y += step) {
        for (int x = kMargin; x <= width - kMargin - 1; ++x) {
            if (scan.Stops(rows[y][x])) return y;
        }
    }
    return none;
}

// Scans columns from `from` towards `to` (exclusive) over rows top .. bottom - 1.
int ScanColumns(unsigned char** rows, int top, int bottom, int from, int to, int step, int none) {
    ContentScan scan;
    if (!rows) return none;
    for (int x = from; x != to; x += step) {
        for (int y = top; y < bottom; ++y) {
            if (scan.Stops(rows[y][x])) return x;
        }
    }
    return none;
}

// The threshold of one 40 x 300 tile from its histogram, 0 when the tile has too little light.
int TileThreshold(const int64_t* hist) {
    // o: the lowest level with fewer than 3001 pixels at or above it; g: from o up, the lowest
    // level with at most 2000 pixels at or above it.
    int o = 0, g = 0;
    int64_t above = 0;
    for (int level = 255; level >= 0; --level) {
        above += hist[level];
        if (above >= 3001) break;
        o = level;
    }
    above = 0;
    for (int level = 255; level >= o; --level) {
        above += hist[level];
        if (above > 2000) break;
        g = level;
    }
    // u: the lowest level with more than 50 pixels below it; w: the highest with more than 50 above.
    int u = 0, w = 0;
    int64_t below = 0;
    for (int level = 0; level < 256; below += hist[level], ++level) {
        if (below > 50) {
            u = level;
            break;
        }
    }
    int64_t over = 0;
    for (int level = 255; level >= 0; over += hist[level], --level) {
        if (over > 50) {
            w = level;
            break;
        }
    }
    if (w <= 99) return 0;

    // Runs of at least 5 consecutive levels holding more than d pixels each, as [start, end).
    const int64_t d = 12000 / std::max(w - u, 50);
    std::vector<int> starts, ends;
    int runStart = -1;
    for (int level = 0; level < 256; ++level) {
        if (hist[level] > d) {
            if (runStart < 0) runStart = level;
        } else if (runStart >= 0) {
            if (level - runStart >= 5) {
                starts.push_back(runStart);
                ends.push_back(level);
            }
            runStart = -1;
        }
    }
    const int runs = static_cast<int>(starts.size());
    if (runs == 0) return (g + o) / 2;

    // Groups of runs separated by gaps; the lower end of a group is the end of its last run.
    std::vector<int> gapLower, gapNext;
    int prev = ends[0];
    for (int i = 1; i < runs; ++i) {
        if (starts[i] - prev >= (ends[i] > 127 ? 15 : ends[i] / 8)) {
            gapLower.push_back(prev);
            gapNext.push_back(starts[i]);
        }
        if (starts[i] > 100 && ends[i] - starts[1] < 8) ends[i] = prev;
        prev = ends[i];
    }
    const int gaps = static_cast<int>(gapLower.size());
    const int n = gaps + 1;
    const int last = ends[runs - 1];
    const int e0 = gaps >= 1 ? gapLower[0] : last;
    const int e1 = gaps >= 2 ? gapLower[1] : last;
    const int s0 = gaps >= 1 ? gapNext[0] : 0;

    if (n == 1) {
        if (w < 110) return (2 * w - u + 128) / 2;
        return e0 < o ? std::max(e0 + (w - o) / 2, o) : e0 + (w - e0) / 3;
    }
    if (e1 <= 119) return e1 + (w - e1) / 3;
    if (n == 2) return o < e0 ? e0 + (w - e0) / 2 : e0 + (s0 - e0) / 2;
    return o + (w - o) / 2;
}

}  // namespace

void FindContent(unsigned char** rows, int width, int height, tagRECT& rect) {
    const int topScan = height > 2 * kMargin ? ScanRows(rows, width, kMargin, height - kMargin, 1, height - kMargin)
                                             : kMargin;
    const int top = std::max(topScan, kMargin + 2) - 2;
    // The bottom scan runs from height - 300 down while above top.
    int bottomScan = height - kMargin;
    if (height - kMargin > top) bottomScan = ScanRows(rows, width, height - kMargin, top, -1, top);
    const int bottom = std::min(bottomScan + 2, height - kMargin);

    const int leftScan = width > 2 * kMargin ? ScanColumns(rows, top, bottom, kMargin, width - kMargin, 1, width - kMargin)
                                             : kMargin;
    const int left = std::max(leftScan, kMargin + 2) - 2;
    int rightScan = width - kMargin;
    if (width - kMargin > left) rightScan = ScanColumns(rows, top, bottom, width - kMargin, left, -1, left);
    const int right = std::min(rightScan + 2, width - kMargin);

    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
}

void CAutoBright::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppGray = rows;
}

void CAutoBright::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppBz = rows;
}

int CAutoBright::AutoSelectBright(AUTOBRIGHT* a) {
    if (!a) return 0;
    a->nBright = 0;
    tagRECT region;
    if (a->pRect) {
        region = *a->pRect;
    } else {
        FindContent(a->ppGray, a->nWidth, a->nHeight, region);
    }
    if (!a->ppGray || a->nWidth <= 0 || a->nHeight <= 0) return 0;
    // A region reaching outside the image is clipped to it.
    region.left = std::max<int64_t>(region.left, 0);
    region.top = std::max<int64_t>(region.top, 0);
    region.right = std::min<int64_t>(region.right, a->nWidth);
    region.bottom = std::min<int64_t>(region.bottom, a->nHeight);
    const int h = static_cast<int>(region.bottom - region.top);
    const int w = static_cast<int>(region.right - region.left);
    if (h < 40) return 0;

    int64_t sum = 0, tiles = 0;
    int64_t hist[256];
    for (int band = 0; band < h / 40; ++band) {
        if (w <= 299) continue;
        for (int tile = 0; tile < w / 300; ++tile) {
            const int x0 = static_cast<int>(region.left) + 300 * tile;
            const int y0 = static_cast<int>(region.top) + 40 * band;
            GreyHistogram(a->ppGray, x0, x0 + 300, y0, y0 + 40, hist);
            const int b = TileThreshold(hist);
            if (b != 0) {
                sum += b;
                ++tiles;
            }
        }
    }
    if (tiles > 0) a->nBright = static_cast<int>(sum / tiles - 128);
    return 0;
}

int CAutoBright::Binarize() {
    if (!m_ppGray || !m_ppBz || m_nWidth <= 0 || m_nHeight <= 0) return 1;
    ClearBinaryRows(m_ppBz, m_nWidth, m_nHeight);
    tagRECT whole{0, 0, m_nWidth, m_nHeight};
    AUTOBRIGHT a;
    a.nWidth = m_nWidth;
    a.nHeight = m_nHeight;
    a.ppGray = m_ppGray;
    a.pRect = &whole;
    AutoSelectBright(&a);
    // Black where grey <= brightness + 128.
    for (int y = 0; y < m_nHeight; ++y) PackBelow(m_ppGray[y], m_nWidth, a.nBright + 129, m_ppBz[y]);
    return 1;
}

int CAutoBright::Binarize1() {
    if (!m_ppGray || !m_ppBz || m_nWidth <= 0 || m_nHeight <= 0) return 1;
    ClearBinaryRows(m_ppBz, m_nWidth, m_nHeight);
    int64_t hist[256] = {};
    if (m_nHeight > 200 && m_nWidth > 200) GreyHistogram(m_ppGray, 100, m_nWidth - 100, 100, m_nHeight - 100, hist);

    int mode = 0;
    for (int level = 1; level < 256; ++level) {
        if (hist[level] > hist[mode]) mode = level;
    }
    // Walk from the far side of the dominant level until 1/33 of the central pixels are met,
    // or until 19 levels before the dominant one.
    const int64_t limit = (int64_t(m_nWidth) - 200) * (int64_t(m_nHeight) - 200) / 33;
    int threshold = 0;
    int64_t running = 0;
    if (mode >= 100) {
        for (int level = 0; level < 256; ++level) {
            running += hist[level];
            threshold = level;
            if (running > limit || level == mode - 19) break;
        }
    } else {
        for (int level = 255; level >= 0; --level) {
            running += hist[level];
            threshold = level;
            if (running > limit || level == mode + 19) break;
        }
    }
    for (int y = 0; y < m_nHeight; ++y) PackBelow(m_ppGray[y], m_nWidth, threshold, m_ppBz[y]);
    return 1;
}
