#include "frontend/LineToRect.h"

#include <algorithm>

namespace libRURuzuKernal {

namespace {

// A copy of image as 8-bit grey with only the values 0 and 255 (colour to grey only, grey
// optionally smoothed first, then binarised and turned back into grey).
CRawImage BlackWhite(const CRawImage& image, bool smooth, bool binariseColour) {
    CRawImage work;
    work.Copy(&image);
    if (work.IsEmpty()) return work;
    const bool colour = work.m_nBitCount == 24;
    if (colour) work.TrueColorToGray(nullptr, 0);
    if (colour && !binariseColour) return work;
    if (work.m_nBitCount == 8) {
        if (smooth) work.coBlurAverage_c(nullptr, 1);
        work.GrayToBinary(nullptr, 6);
    }
    if (work.m_nBitCount == 1) work.BinToGray(nullptr);
    return work;
}

// Cuts rect out of a copy of image and writes it as JPEG: 1 written.
int SaveCut(const CRawImage& image, const tagRECT& rect, const wchar_t* path) {
    if (!path) return 0;
    CRawImage source;
    source.Copy(&image);
    CRawImage cut;
    source.Crop(&cut, rect);
    return cut.Save(path, 0);
}

// The top of the text over a segment starting at row yT (yT > 0): going up, the third row in a
// run of rows with fewer than f black pixels in columns xL..xR, or any such row among the first
// four of the image; a search that runs off the image answers yT where it met one, else 0.
int TopOfText(const CRawImage& grey, int xL, int xR, int yT, long long f) {
    int top = 0;
    int gaps = 0;
    bool passed = false;
    bool stopped = false;
    for (int r = yT - 1; r >= 0; --r) {
        if (CLineToRect::CalculateBlackPoint(grey, xL, xR, r, true) >= f) {
            gaps = 0;
            continue;
        }
        ++gaps;
        if (r >= 4 && gaps < 3) {
            passed = true;
            continue;
        }
        top = r;
        stopped = true;
        break;
    }
    if (!stopped) top = passed ? yT : 0;
    return top;
}

// The bottom of the text under a segment ending at row yB (yB + 1 above the last row): going
// down, the third row in a run of such rows, or any among the last four; a search that runs off
// the image answers yB where it met one, else the last row.
int BottomOfText(const CRawImage& grey, int xL, int xR, int yB, long long f) {
    const int height = grey.m_nHeight;
    int bottom = height - 1;
    int gaps = 0;
    bool met = false;
    bool stopped = false;
    for (int r = yB + 1; r < height; ++r) {
        if (CLineToRect::CalculateBlackPoint(grey, xL, xR, r, true) >= f) {
            gaps = 0;
            continue;
        }
        ++gaps;
        met = true;
        if (gaps >= 3 || r >= height - 4) {
            bottom = r;
            stopped = true;
            break;
        }
    }
    if (!stopped) bottom = met ? yB : height - 1;
    return bottom;
}

// A side of the text: going from column start by step, the third column in a run of columns
// with fewer than t black pixels in rows top..bottom; keep where the image ends first.
int SideOfText(const CRawImage& grey, int top, int bottom, long long t, int start, int step, int keep) {
    const int width = grey.m_nWidth;
    int gaps = 0;
    for (int c = start; c >= 0 && c < width; c += step) {
        if (CLineToRect::CalculateBlackPoint(grey, top, bottom, c, false) >= t) {
            gaps = 0;
        } else if (++gaps == 3) {
            return c;
        }
    }
    return keep;
}

}  // namespace

int CLineToRect::CalculateBlackPoint(const CRawImage& image, int from, int to, int position, bool horizontal) {
    if (to < from || image.m_nBitCount != 8 || !image.m_ppRows) return 0;
    const int limit = horizontal ? image.m_nWidth : image.m_nHeight;
    const int across = horizontal ? image.m_nHeight : image.m_nWidth;
    if (position < 0 || position >= across) return 0;
    from = std::max(from, 0);
    to = std::min(to, limit - 1);
    int count = 0;
    for (int i = from; i <= to; ++i) {
        const unsigned char value = horizontal ? image.m_ppRows[position][i] : image.m_ppRows[i][position];
        if (value == 0) ++count;
    }
    return count;
}

int CLineToRect::GetRectPosFromLine(const CRawImage& grey, int& x1, int& y1, int& x2, int& y2, int, tagRECT& rect) {
    rect = tagRECT();
    const int width = grey.m_nWidth;
    const int height = grey.m_nHeight;
    const int xL = std::min(x1, x2), xR = std::max(x1, x2), yT = std::min(y1, y2), yB = std::max(y1, y2);
    // A segment outside the image (negative coordinates included) is refused.
    if (grey.m_nBitCount != 8 || !grey.m_ppRows || xR >= width || yB >= height || xL < 0 || yT < 0) return 1;
    auto rowCount = [&](int row) { return CalculateBlackPoint(grey, xL, xR, row, true); };

    long long rowSum = 0;
    for (int r = yT; r <= yB; ++r) rowSum += rowCount(r);
    const long long rowMean = rowSum / (yB - yT + 1);
    const long long f = rowMean < 40 ? 10 : rowMean / 4;

    const int top = yT > 0 ? TopOfText(grey, xL, xR, yT, f) : 0;
    const int bottom = yB + 1 < height - 1 ? BottomOfText(grey, xL, xR, yB, f) : height - 1;

    auto columnCount = [&](int column) { return CalculateBlackPoint(grey, top, bottom, column, false); };
    long long columnSum = 0;
    for (int c = xL; c <= xR; ++c) columnSum += columnCount(c);
    const long long columnMean = columnSum / (xR - xL + 1);
    const long long t = columnMean / 3 >= 3 ? columnMean / 3 : 2;

    const int left = SideOfText(grey, top, bottom, t, xL - 1, -1, xL);
    const int right = SideOfText(grey, top, bottom, t, xR + 1, 1, xR);

    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
    rect = tagRECT{left, std::max(top - 3, 0), right, std::min(bottom + 3, height - 1)};
    return 0;
}

int CLineToRect::GetRectPos(const CRawImage& image, int& x1, int& y1, int& x2, int& y2, int unused,
                            const wchar_t* path) {
    const CRawImage grey = BlackWhite(image, false, true);
    tagRECT rect;
    if (GetRectPosFromLine(grey, x1, y1, x2, y2, unused, rect) != 0 || rect.bottom - rect.top < 11) return 1;
    SaveCut(image, rect, path);
    return 0;
}

int CLineToRect::GetRectPosVehicleNum(const CRawImage& image, int& x1, int& y1, int& x2, int& y2, int unused,
                                      const wchar_t* path) {
    if (image.IsEmpty()) return 1;
    const int left = std::max(std::min(x1, x2) - 100, 0);
    const int top = std::max(std::min(y1, y2) - 150, 0);
    const int right = std::min(std::max(x1, x2) + 100, image.m_nWidth - 1);
    const int bottom = std::min(std::max(y1, y2) + 150, image.m_nHeight - 1);
    CRawImage source;
    source.Copy(&image);
    CRawImage window;
    source.Crop(&window, tagRECT{left, top, right, bottom});
    const int in[4] = {x1 - left, y1 - top, x2 - left, y2 - top};
    int v[4] = {in[0], in[1], in[2], in[3]};

    const CRawImage grey = BlackWhite(window, true, false);
    CRawImage inverted;
    inverted.Copy(&grey);
    inverted.Invert(nullptr, tagRECT());
    tagRECT rect;
    int answer = GetRectPosFromLine(inverted, v[0], v[1], v[2], v[3], unused, rect);
    if (answer != 0 || rect.bottom - rect.top < 10) {
        std::copy(in, in + 4, v);
        answer = GetRectPosFromLine(grey, v[0], v[1], v[2], v[3], unused, rect);
    }
    x1 = v[0] + left;
    y1 = v[1] + top;
    x2 = v[2] + left;
    y2 = v[3] + top;
    if (answer != 0 || rect.bottom - rect.top <= 10) return 1;
    SaveCut(image, tagRECT{rect.left + left, rect.top + top, rect.right + left, rect.bottom + top}, path);
    return 0;
}

}  // namespace libRURuzuKernal
