// The orientation judge's image side: work images, character components, merging and text
// lines (see IPRotateImage.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "detect/ImageScale.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/geometry/SkewEstimation.h"
#include "ipapi/IPRotateImage.h"

namespace {

// Right is exclusive, so the plain difference is the width; the coordinates are subtracted at
// their own size and only the result is narrowed to int.
int Width32(const tagRECT& r) { return int(r.right - r.left); }
int Height32(const tagRECT& r) { return int(r.bottom - r.top); }

bool SameRect(const tagRECT& a, const tagRECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The bounding rectangles of the 8-connected black components of a 1-bit image, in label order.
std::vector<tagRECT> Components(CRawImage& binary) {
    std::vector<tagRECT> rects;
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return rects;
    CConnectAnalyzer analyser(&binary);
    analyser.Analyse(nullptr);
    // A negative count is raised to 0, since converting it to size_t would ask for an enormous
    // reservation.
    rects.reserve(size_t(std::max(analyser.m_ConnectBlocks.m_nSize, 0)));
    for (int i = 0; i < analyser.m_ConnectBlocks.m_nSize; ++i) rects.push_back(analyser.m_ConnectBlocks.m_aT[i].m_rect);
    return rects;
}

// Both rectangles share at least one column and one row.
bool Overlap(const tagRECT& a, const tagRECT& b) {
    // The two widths minus the width of the union give the number of shared columns, and likewise
    // for rows. Columns 0 to 10 and 8 to 20 give 10 + 12 - 20 = 2, an overlap; 0 to 10 and 10 to
    // 20 give 0, which is only touching.
    const tagRECT u = UnionRect(a, b);
    return (a.right - a.left) + (b.right - b.left) - (u.right - u.left) >= 1 &&
           (a.bottom - a.top) + (b.bottom - b.top) - (u.bottom - u.top) >= 1;
}

}  // namespace

int CIPRotateImage::InitImage(const CRawImage& source, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary) {
    CRawImage copy(source);
    switch (copy.m_nBitCount) {
        case 1:
            binary = copy;
            copy.BinToGray(&grey);
            greyTurned = grey;
            greyTurned.Rotate(nullptr, 2, 0.0);
            break;
        case 8:
        case 24:
            if (copy.m_nBitCount == 24) {
                copy.TrueColorToGray(&grey, 0);
            } else {
                grey = copy;
            }
            greyTurned = grey;
            greyTurned.Rotate(nullptr, 2, 0.0);
            // Made from the unturned grey image, so rectangles found in binary fit grey directly
            // and must be mirrored before they are used on greyTurned.
            grey.GrayToBinary(&binary, 6);
            break;
        default:
            break;
    }
    return 0;
}

int CIPRotateImage::CalculateCCN(CRawImage& binary, RectList& chars) {
    // Held in 64 bits so that the products below cannot overflow for large components.
    const int64_t W = binary.m_nWidth, H = binary.m_nHeight;
    for (const tagRECT& r : Components(binary)) {
        const int64_t w = r.right - r.left, h = r.bottom - r.top;
        if (w * h > 15000 || w * h < 10) continue;
        if (w < 10 && h < 10) continue;
        // Only the top edge has a margin here. With H = 1000 a component must start at row 20 or
        // lower; below 50 rows the division gives 0 and the test rejects nothing.
        if (r.top < H / 50) continue;
        if (3 * w > W || 3 * h > H) continue;
        // Both limits depend on the shape alone: 30 by 10 fails because 30 < 30 is false, while 10
        // wide by 50 high just passes.
        if (!(w < 3 * h && h <= 5 * w)) continue;
        chars.push_back(r);
    }
    return 1;
}

int CIPRotateImage::CalculateCCNEx(CRawImage& binary, RectList& chars, tagRECT& box) {
    const int W = binary.m_nWidth, H = binary.m_nHeight;
    // The component list is complete before the loop starts, so erasing from the image on the way
    // does not disturb it. The box is only ever widened, so the caller must supply its starting
    // value.
    for (const tagRECT& r : Components(binary)) {
        const int w = Width32(r), h = Height32(r);
        const bool inside = r.bottom <= (49 * H) / 50 && r.top >= H / 50 && r.right <= (49 * W) / 50 && r.left >= W / 50;
        // The test w > 0 has to stand before h / w to prevent a division by zero. That division
        // drops the fraction: 10 by 39 gives 3 and is kept, 10 by 40 gives 4 and is erased.
        const bool kept = inside && 2 * w <= W && 2 * h <= H && 2 * h > w && w > 0 && h / w < 4 &&
                          int64_t(w) * h < 15001;
        if (kept) {
            chars.push_back(r);
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        } else {
            EraseBlackRect(binary, r);
        }
    }
    return 1;
}

// Only the pixels inside rect can change, so the work is done on a cut of rect alone: the pieces
// of every component inside it are labelled, the bounding boxes of those that are not the
// component itself are whitened (their right column and bottom row included), and what stays
// black in the cut is cleared from the image.  The cut has one white row more than rect, so that
// no piece reaches its last row (where the labeller reports bottom one row short).
void CIPRotateImage::EraseBlackRect(CRawImage& binary, tagRECT rect) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return;
    // Clipping keeps the row and bit accesses below inside the image.
    const tagRECT clipped{std::max<int64_t>(rect.left, 0), std::max<int64_t>(rect.top, 0),
                          std::min<int64_t>(rect.right, binary.m_nWidth), std::min<int64_t>(rect.bottom, binary.m_nHeight)};
    const int width = int(clipped.right - clipped.left), height = int(clipped.bottom - clipped.top);
    if (width <= 0 || height <= 0) return;
    CRawImage cut;
    if (!cut.Init(width, height + 1, 1, 300)) return;
    // Pixels are packed with the leftmost in the highest bit: x = 10 is byte 1, mask 0x20.
    auto bit = [](const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; };
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = binary.m_ppRows[clipped.top + y];
        for (int x = 0; x < width; ++x)
            if (bit(from, clipped.left + x)) cut.m_ppRows[y][x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
    }
    for (const tagRECT& piece : Components(cut)) {
        const tagRECT inImage{piece.left + clipped.left, piece.top + clipped.top, piece.right + clipped.left,
                              piece.bottom + clipped.top};
        // The comparison uses the unclipped rect, so a rectangle reaching beyond the image matches
        // no piece.
        if (!SameRect(inImage, rect)) cut.EraseRect(nullptr, piece, 0, 1);
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* to = binary.m_ppRows[clipped.top + y];
        for (int x = 0; x < width; ++x) {
            if (!bit(cut.m_ppRows[y], x)) continue;
            // The same pixel usually sits at another bit position in the image than in the cut:
            // with clipped.left = 5, x = 3 is column 8, the top bit of byte 1. Whole bytes
            // therefore cannot be combined.
            const int64_t column = clipped.left + x;
            to[column >> 3] &= static_cast<unsigned char>(~(0x80 >> (column & 7)));
        }
    }
}

int CIPRotateImage::MergeCharVertical(RectList& chars) {
    // A list of one is returned as it is, even if its rectangle is empty.
    if (chars.size() < 2) return 1;
    bool merged = true;
    // Another pass is needed because a union can reach an earlier rectangle that neither part
    // touched. Each merge removes one element, so the loop ends.
    while (merged) {
        merged = false;
        size_t i = 0;
        while (i < chars.size()) {
            if (Width32(chars[i]) < 1 || Height32(chars[i]) < 1) {
                chars.erase(chars.begin() + std::ptrdiff_t(i));
                continue;
            }
            bool again = false;
            for (size_t j = i + 1; j < chars.size(); ++j) {
                if (!Overlap(chars[i], chars[j])) continue;
                // The grown rectangle stays at i and is compared again with all that follow, as it
                // may now overlap ones already passed over.
                chars[i] = UnionRect(chars[i], chars[j]);
                chars.erase(chars.begin() + std::ptrdiff_t(j));
                merged = again = true;
                break;
            }
            if (!again) ++i;
        }
    }
    return 1;
}

int CIPRotateImage::MergeChar(RectList& chars, int index, int other) {
    // Once the first two tests pass, other cannot be negative, so its conversion to size_t is
    // sound.
    if (index > other || index < 0 || size_t(other) >= chars.size()) return 0;
    chars[size_t(index)] = UnionRect(chars[size_t(index)], chars[size_t(other)]);
    chars.erase(chars.begin() + other);
    return 1;
}

int CIPRotateImage::CalWordLinePos(const CRawImage& image, const RectList& chars, RectList& bands) {
    const int H = image.m_nHeight;
    if (H <= 0) return 1;
    std::vector<double> profile(size_t(H), 0.0);
    for (const tagRECT& r : chars) {
        if (r.top >= r.bottom) continue;
        int hc = Height32(r);
        if (hc < 2) hc = 1;
        const int64_t from = std::max<int64_t>(r.top, 0), to = std::min<int64_t>(r.bottom, H);
        for (int64_t y = from; y < to; ++y) {
            // Each character adds a triangle that peaks at its middle row. For top 10 and bottom
            // 20, row 15 adds 1, row 10 adds 0 and row 19 adds 0.2, so characters on one line
            // reinforce each other at its centre.
            const float part = std::fabs(float(r.top + r.bottom - 2 * y)) / float(hc);
            profile[size_t(y)] += double(1.0f - part);
        }
    }
    const std::vector<double> smoothed = CSkewEstimation::MedianSmoothed(profile);
    return CalWordLinePos(smoothed.data(), H, image.m_nWidth, bands);
}

int CIPRotateImage::CalWordLinePos(const double* profile, int rows, int width, RectList& bands) {
    return CSkewEstimation::CalWordLinePos(profile, rows, width, bands);
}

bool CIPRotateImage::IsValidNNC(const tagRECT& last, const tagRECT& next) const {
    const int hl = Height32(last);
    const int fifth = hl / 5;
    // The expression equals the height of last minus the height of next. For a last height of 20,
    // next may be 17 to 23 high, its gap must be below 24 and its centre at most 3 rows away.
    // Below a height of 5 the fifth is 0 and nothing can follow.
    if (!(std::llabs((next.top + hl) - next.bottom) < fifth)) return false;
    if (!(int(next.left) - int(last.right) < int(hl * 1.2))) return false;
    return std::llabs((next.top + next.bottom) / 2 - (last.top + last.bottom) / 2) < fifth;
}

int CIPRotateImage::CalCurTextLine(tagRECT band, const RectList& chars, LineList& lines) {
    RectList inBand;
    for (const tagRECT& c : chars) {
        // Any shared row is enough, so a tall character can enter the lines of two bands.
        if (std::max(c.left, band.left) < std::min(c.right, band.right) &&
            std::max(c.top, band.top) < std::min(c.bottom, band.bottom))
            inBand.push_back(c);
    }
    if (inBand.empty()) return 0;
    // Chaining looks only at the neighbour last accepted, so the characters must run from left to
    // right first.
    std::stable_sort(inBand.begin(), inBand.end(), sort_x);
    RectList line{inBand.front()};
    auto flush = [&] {
        if (line.size() >= 2) lines.push_back(line);
    };
    for (size_t i = 1; i < inBand.size(); ++i) {
        if (IsValidNNC(line.back(), inBand[i])) {
            line.push_back(inBand[i]);
        } else {
            flush();
            // The character that broke the chain starts the next one and is not lost.
            line.assign(1, inBand[i]);
        }
    }
    flush();
    return 1;
}

int CIPRotateImage::GenerateTextLines(CRawImage& binary, RectList& chars, LineList& lines) {
    RectList bands;
    CalWordLinePos(binary, chars, bands);
    // Lines are appended, so what the caller's list already holds stays and is sorted along with
    // the new ones.
    for (const tagRECT& band : bands) CalCurTextLine(band, chars, lines);
    std::stable_sort(lines.begin(), lines.end(), sort_knnc);
    return 1;
}

int CIPRotateImage::GenerateTextLinesNew(CRawImage& binary, RectList& chars, LineList& lines) {
    lines.clear();
    RectList bands;
    CalWordLinePos(binary, chars, bands);
    for (const tagRECT& band : bands) {
        RectList line;
        for (const tagRECT& c : chars) {
            const int64_t centre = (c.top + c.bottom) >> 1;  // rounded down
            // Characters keep the caller's order within a line, as nothing here sorts them by
            // column.
            if (centre > band.top && centre < band.bottom) line.push_back(c);
        }
        if (line.size() >= 2) lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), sort_knnc);
    return 1;
}

void CIPRotateImage::FiltCharRc(RectList& chars, CRawImage& binary) {
    LineList lines;
    GenerateTextLines(binary, chars, lines);
    RectList kept;
    for (const RectList& line : lines) {
        // Checked before a line is added, never within one: with 95 kept, a line of 20 still goes
        // in whole and makes 115.
        if (kept.size() > 100) break;
        if (line.size() < 3) continue;
        // Inserting at the front puts the longest line last in the result.
        kept.insert(kept.begin(), line.begin(), line.end());
    }
    // If no line has 3 characters, the caller's list ends up empty.
    chars.swap(kept);
}

int CIPRotateImage::ResizeImg(CRawImage& image) {
    if (image.IsEmpty()) return 0;
    // The thresholds run from large to small, so the first match decides: 4000 by 3000 is
    // 12,000,000 pixels and takes 0.3.
    const int64_t pixels = int64_t(image.m_nWidth) * image.m_nHeight;
    float factor;
    if (pixels > 15009999) {
        factor = 0.25f;
    } else if (pixels > 10009999) {
        factor = 0.3f;
    } else if (pixels > 7009999) {
        factor = 0.4f;
    } else if (pixels > 5009999) {
        factor = 0.5f;
    } else if (pixels > 3009999) {
        factor = 0.6f;
    } else if (pixels > 2009999) {
        factor = 0.9f;
    } else if (pixels > 1509999) {
        factor = 0.8f;
    } else if (pixels >= 800000) {
        return 1;
    } else {
        factor = 1.5f;
    }
    // The image is also the target of the scaling, so the source has to be a separate object.
    CRawImage copy(image);
    CImageScale::ImageScale(copy, image, factor, factor, 1);
    return 1;
}

// The median without sorting: for 7, 2, 5 the inner values are 2 and min(7, 5) = 5, and the
// larger, 5, is the answer.
int CIPRotateImage::mid(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

bool CIPRotateImage::sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

// Lines of equal length compare as equal, so the stable sorts leave them in band order.
bool CIPRotateImage::sort_knnc(const RectList& a, const RectList& b) { return a.size() > b.size(); }

bool CIPRotateImage::sort_ccn2017(const tagRECT& a, const tagRECT& b) {
    auto elongation = [](const tagRECT& r) {
        const double w = Width32(r), h = Height32(r);
        // Long side over short side, so 20 by 30 and 30 by 20 both give 1.5 and a square gives the
        // least, 1. Both sides must be above 0, since 0 / 0 is not a number and cannot be ordered.
        return float(std::max(w, h) / std::min(w, h));
    };
    return elongation(a) < elongation(b);
}
