// The machine-readable-zone entries of CProcess: the acquisition signals (which kind of zone a
// preview frame shows, confirmed over four frames in a row), the recognition entries that find
// the zone in the loaded image set, crop the set to it and recognise it with the fixed template
// of its kind, the recognition of a grey frame region, the zone text analysis and the template-free
// zone reading (CDetectMRZ).
//
// Lines are measured alike everywhere: connected components of a binary image, text-line bands
// (CImageTool::CalWordLinePos, which span the image's width) and the components of each band
// (CalCurTextLine, the bands in order).  Rectangles a caller hands in are clamped to its frame; a
// region left empty is treated like a missing frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/log/StaticTime.h"
#include "frontend/FittedSet.h"
#include "frontend/Nv21.h"
#include "frontend/PhotoZone.h"
#include "frontend/Process.h"
#include "frontend/ZoneFootBars.h"
#include "frontend/ZoneGlyphShapes.h"
#include "frontend/ZoneFrame.h"
#include "imagelib/ImageProcessor.h"
#include "kernel/engines/DetectMRZ.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/preprocess/ResizeSteps.h"

using libRURuzuKernal::CImageTool;

namespace {

// Text lines of a binary image and their component counts.
struct MeasuredLines {
    std::vector<tagRECT> lines;
    std::vector<size_t> counts;
};

// accurate: the component boxes are filtered once more (GetAccurentVecPos) before the lines.
MeasuredLines MeasureLines(CRawImage& binary, bool accurate = false) {
    MeasuredLines out;
    const CImageTool tool;
    std::vector<tagRECT> boxes;
    tool.GetConnectedComponentEx(binary, tagRECT{0, 0, 0, 0}, boxes, 0);
    if (accurate) tool.GetAccurentVecPos(binary, boxes);
    tool.CalWordLinePos(binary, boxes, out.lines);
    std::vector<std::vector<tagRECT>> perLine;
    for (tagRECT& line : out.lines) {
        tool.CalCurTextLine(line, boxes, perLine);
        out.counts.push_back(perLine.empty() ? 0 : perLine.back().size());
    }
    return out;
}

// The union of the listed lines; false when it is empty.
bool UnionOf(const MeasuredLines& measured, const std::vector<size_t>& which, tagRECT& out) {
    if (which.empty()) return false;
    out = measured.lines[which.front()];
    for (size_t i : which) {
        const tagRECT& r = measured.lines[i];
        out.left = std::min(out.left, r.left);
        out.top = std::min(out.top, r.top);
        out.right = std::max(out.right, r.right);
        out.bottom = std::max(out.bottom, r.bottom);
    }
    return out.left < out.right && out.top < out.bottom;
}

// The caller's region clamped to a frame of width x height; false when nothing is left.
bool ClampRegion(int width, int height, int& left, int& right, int& top, int& bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    return left < right && top < bottom;
}

// An 8-bit image of the region of a grey buffer (stride bytes a row): the luma plane of a frame.
bool GreyRegion(const unsigned char* pixels, int stride, int height, int left, int right, int top, int bottom,
                CRawImage& out) {
    return frontend::Nv21Frame(pixels, stride, height).CopyBlock(left, top, right - left, bottom - top, 8, out);
}

// Colour to grey for a zone that the usual grey hides: the usual conversion (code 0), then each
// pixel lightened by how colourful it is beyond what a tinted paper, a grey ink and JPEG leave
// (twice the spread of its channels over 40).  Zones print in black: a red stamp, coloured line
// art or a tinted security background over or beside them turns light, as on the paper the zone
// rules were made for, while black ink, also under a stamp, stays as dark as it was.  image (24
// bits) is read; the number of pixels lightened, -1 when no grey image was made.
int64_t ZoneGrey(CRawImage& image, CRawImage& grey) {
    if (image.IsEmpty() || image.m_nBitCount != 24) return -1;
    TakeImageAttributes(image, grey);
    if (!image.TrueColorToGray(&grey, 0) || grey.IsEmpty() || grey.m_nWidth != image.m_nWidth ||
        grey.m_nHeight != image.m_nHeight)
        return -1;
    constexpr int kSpreadLeft = 40;
    int64_t lightened = 0;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* bgr = image.m_ppRows[y];
        unsigned char* out = grey.m_ppRows[y];
        for (int x = 0; x < image.m_nWidth; ++x, bgr += 3) {
            const int spread = std::max({bgr[0], bgr[1], bgr[2]}) - std::min({bgr[0], bgr[1], bgr[2]});
            if (spread <= kSpreadLeft) continue;
            out[x] = static_cast<unsigned char>(std::min(255, out[x] + 2 * (spread - kSpreadLeft)));
            ++lightened;
        }
    }
    return lightened;
}

// Erases from a grey image the thin straight rules of a form's background (ruled paper, a
// table's lines) that cross text.  The image is looked at in blocks of 16 pixels across (more on
// wide images), each block's row by the grey that four fifths of its pixels are darker than: a
// rule shows in a block as a row darker, by at least kMinDarkness, than the brightest rows a
// little above and a little below it (2 to `thickness` rows away: 3, or a 120th of the shorter
// side), which a row of glyphs seldom is, paper showing between their strokes.  Block rows joined
// from block to block (one row up or down, for a page at a slight slant) over at least a sixth of
// the image (and 40 pixels), at most a quarter of the blocks between missing (glyphs dense around
// the rule), are a rule; rows next to it darkened by it belong to it.  On a rule's rows a pixel
// takes the brighter of the greys just above and below the rule, unless it is clearly darker than
// the rule's own grey: a glyph stroke lying along the rule or crossing it stays, as printed ink
// covers the rule.  The number of pixels changed.
int64_t EraseRules(CRawImage& grey) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return 0;
    constexpr int kMinDarkness = 24;
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    const int thickness = std::max(3, std::min(w, h) / 120);
    const int block = std::max(16, w / 64);
    const int blocks = w / block;
    const int minBlocks = (std::max(40, w / 6) + block - 1) / block;
    if (blocks < minBlocks || h < 2 * thickness + 3) return 0;
    // Each block's grey on each row.
    std::vector<unsigned char> median(static_cast<size_t>(blocks) * h);
    std::vector<unsigned char> values(block);
    const int rank = block * 13 / 16;
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < blocks; ++b) {
            std::copy_n(grey.m_ppRows[y] + b * block, block, values.begin());
            std::nth_element(values.begin(), values.begin() + rank, values.end());
            median[static_cast<size_t>(y) * blocks + b] = values[rank];
        }
    auto med = [&](int y, int b) { return static_cast<int>(median[static_cast<size_t>(y) * blocks + b]); };
    // The paper's grey either side of row y in block b (the darker of the brightest rows 2 to
    // thickness away above and below), -1 near the image's edges.
    auto paperAround = [&](int y, int b) {
        if (y - thickness < 0 || y + thickness >= h) return -1;
        int above = 0, below = 0;
        for (int k = 2; k <= thickness; ++k) {
            above = std::max(above, med(y - k, b));
            below = std::max(below, med(y + k, b));
        }
        return std::min(above, below);
    };
    // The rule rows found in each block.
    std::vector<std::vector<int>> rows(blocks);
    for (int b = 0; b < blocks; ++b)
        for (int y = thickness; y + thickness < h; ++y) {
            const int m = med(y, b);
            if (m > med(y - 1, b) || m >= med(y + 1, b)) continue;
            if (paperAround(y, b) - m >= kMinDarkness) rows[b].push_back(y);
        }
    // A rule's piece in block b: its darkest row y and the rows top..bottom it darkens, each
    // row's median grey (the rule's own grey there) from level.
    struct Piece {
        int b, y, top, bottom;
        int level[16];
    };
    auto pieceAt = [&](int b, int y) {
        Piece piece{b, y, y, y, {}};
        const int paper = paperAround(y, b), core = med(y, b);
        const int darkened = paper - (paper - core) / 3;
        const int reach = std::min(thickness, 8) - 1;
        while (piece.top - 1 > 0 && y - piece.top < reach && med(piece.top - 1, b) < darkened) --piece.top;
        while (piece.bottom + 2 < h && piece.bottom - y < reach && med(piece.bottom + 1, b) < darkened) ++piece.bottom;
        for (int r = piece.top; r <= piece.bottom; ++r) piece.level[r - piece.top] = med(r, b);
        return piece;
    };
    // Rules: chains of block rows, each at most a row from the last, across at most kGap blocks
    // where the rule's row is hidden (glyphs dense enough to darken the rows beside it), which
    // take the last piece's rows and greys.
    constexpr int kGap = 2;
    std::vector<std::vector<bool>> used(blocks);
    for (int b = 0; b < blocks; ++b) used[b].assign(rows[b].size(), false);
    std::vector<Piece> rule;
    int64_t changed = 0;
    for (int b0 = 0; b0 < blocks; ++b0)
        for (size_t i0 = 0; i0 < rows[b0].size(); ++i0) {
            if (used[b0][i0]) continue;
            rule.assign(1, pieceAt(b0, rows[b0][i0]));
            used[b0][i0] = true;
            int found = 1;
            for (int b = b0 + 1; b < blocks && b - rule.back().b <= kGap + 1;) {
                const int last = rule.back().y;
                size_t next = rows[b].size();
                for (size_t i = 0; i < rows[b].size(); ++i)
                    if (!used[b][i] && std::abs(rows[b][i] - last) <= 1 &&
                        (next == rows[b].size() || std::abs(rows[b][i] - last) < std::abs(rows[b][next] - last)))
                        next = i;
                if (next == rows[b].size()) {
                    ++b;
                    continue;
                }
                used[b][next] = true;
                for (int gap = rule.back().b + 1; gap < b; ++gap) {
                    rule.push_back(rule.back());
                    rule.back().b = gap;
                }
                rule.push_back(pieceAt(b, rows[b][next]));
                ++found;
                ++b;
            }
            if (static_cast<int>(rule.size()) < minBlocks || 4 * found < 3 * static_cast<int>(rule.size())) continue;
            for (const Piece& piece : rule) {
                const int right = piece.b == blocks - 1 ? w : (piece.b + 1) * block;
                for (int x = piece.b * block; x < right; ++x) {
                    const unsigned char around =
                        std::max(grey.m_ppRows[piece.top - 1][x], grey.m_ppRows[piece.bottom + 1][x]);
                    for (int y = piece.top; y <= piece.bottom; ++y) {
                        const int level = piece.level[y - piece.top];
                        unsigned char& p = grey.m_ppRows[y][x];
                        if (p < std::min(level - 12, level * 7 / 10) || p >= around) continue;
                        p = around;
                        ++changed;
                    }
                }
            }
        }
    return changed;
}

// The image of an entry cleaned for the zone's search and reading: made grey by ZoneGrey (colour)
// and its rules erased.  The pixels changed (lightened or erased); 0 leaves out unchanged.
int64_t CleanForZone(CRawImage& image, CRawImage& out) {
    int64_t changed = 0;
    CRawImage grey;
    if (image.m_nBitCount == 24) {
        changed = ZoneGrey(image, grey);
        if (changed < 0) return 0;
    } else if (image.m_nBitCount == 8) {
        grey = image;
    } else {
        return 0;
    }
    changed += EraseRules(grey);
    if (changed > 0) out = std::move(grey);
    return changed;
}

int Scale(int64_t value, int factor) { return static_cast<int>(factor ? value * factor : value); }

// The whole factor that brings a zone line of `length` characters across `width` pixels to the
// printed pitch of 2.54 mm at 10 pixels a millimetre (1: wide enough already).
int ZoneEnlargement(int width, int length) {
    constexpr int kPitch = 25;
    if (width <= 0 || length <= 0) return 1;
    return std::clamp((kPitch * length + width / 2) / width, 1, 4);
}

}  // namespace

// The zone search's parameters: lines with more than minCount components, at least wanted of
// them in the first attempt, the neighbour rule on or off.
struct CProcess::ZoneRule {
    size_t minCount;
    size_t wanted;
    bool neighbour;
    int lineLength;  // characters of a zone line of this kind
};

namespace {

// Of more kept lines than wanted, the run of `wanted` consecutive ones whose heights and
// distances agree best (a zone's lines are alike and evenly spaced; a heading or a text block
// kept beside them is not), the later run on a tie.
std::vector<size_t> AlikeRun(const MeasuredLines& measured, const std::vector<size_t>& kept, size_t wanted) {
    size_t best = 0;
    int64_t bestSpread = -1;
    for (size_t first = 0; first + wanted <= kept.size(); ++first) {
        int64_t minHeight = INT64_MAX, maxHeight = 0, minStep = INT64_MAX, maxStep = 0;
        for (size_t k = first; k < first + wanted; ++k) {
            const tagRECT& r = measured.lines[kept[k]];
            minHeight = std::min<int64_t>(minHeight, r.bottom - r.top);
            maxHeight = std::max<int64_t>(maxHeight, r.bottom - r.top);
            if (k == first) continue;
            const int64_t step = r.top - measured.lines[kept[k - 1]].top;
            minStep = std::min(minStep, step);
            maxStep = std::max(maxStep, step);
        }
        int64_t spread = maxHeight - minHeight;
        if (wanted > 1) {
            spread += maxStep - minStep;
            // Lines farther apart than two line heights are not one zone.
            if (maxStep > 2 * maxHeight + 2) spread += 1000000;
        }
        if (bestSpread < 0 || spread <= bestSpread) {
            bestSpread = spread;
            best = first;
        }
    }
    return std::vector<size_t>(kept.begin() + static_cast<std::ptrdiff_t>(best),
                               kept.begin() + static_cast<std::ptrdiff_t>(best + wanted));
}

// One attempt of the zone search on image (24 or 8 bits; read, not changed: its grey and binary
// forms are made beside it): the union of the kept lines, of more than wanted the run of wanted
// alike; false when fewer than least lines (wanted when 0) are kept.  Then, when merged is given, it is set to the union of the kept lines when they follow one
// another, hold more components than wanted lines of the zone need together and one of them more
// than two lines need (the lines of a zone printed at a slant run into fewer bands of the rows),
// else left empty.
bool SearchAttempt(CRawImage& image, size_t minCount, size_t wanted, bool neighbour, tagRECT& found,
                   tagRECT* merged = nullptr, size_t least = 0) {
    if (image.IsEmpty()) return false;
    CRawImage grey, binary;
    CRawImage* at = &image;
    if (at->m_nBitCount == 24) {
        TakeImageAttributes(*at, grey);
        if (at->TrueColorToGray(&grey, 0) && !grey.IsEmpty()) at = &grey;
    }
    if (at->m_nBitCount == 8) {
        TakeImageAttributes(*at, binary);
        if (at->GrayToBinary(&binary, 8) && !binary.IsEmpty()) at = &binary;
    }
    const MeasuredLines measured = MeasureLines(*at);
    std::vector<size_t> kept;
    for (size_t i = 0; i < measured.lines.size(); ++i) {
        const tagRECT& r = measured.lines[i];
        if (measured.counts[i] > minCount && (r.right - r.left) > 0.5 * image.m_nWidth) kept.push_back(i);
    }
    if (neighbour && kept.size() == 1) {
        const size_t e = kept.front();
        if (e >= 2 && measured.counts[e - 1] > 20)
            kept.push_back(e - 1);
        else if (e + 1 < measured.lines.size() && measured.counts[e + 1] > 20)
            kept.push_back(e + 1);
    }
    if (kept.size() < (least > 0 ? least : wanted)) {
        if (!merged) return false;
        *merged = tagRECT{0, 0, 0, 0};
        std::sort(kept.begin(), kept.end());
        size_t components = 0, most = 0;
        for (size_t i : kept) {
            components += measured.counts[i];
            most = std::max(most, measured.counts[i]);
        }
        if (!kept.empty() && kept.back() - kept.front() + 1 == kept.size() && components > wanted * minCount &&
            most > 2 * minCount)
            UnionOf(measured, kept, *merged);
        return false;
    }
    if (kept.size() > wanted) kept = AlikeRun(measured, kept, wanted);
    return UnionOf(measured, kept, found);
}

// A rectangle of an analysed image of width x height, widened by 5 pixels each way (kept inside
// it) and scaled back by factor (0: not reduced).
tagRECT WidenedBack(const tagRECT& r, int factor, int width, int height) {
    return {Scale(std::max<int64_t>(r.left - 5, 0), factor), Scale(std::max<int64_t>(r.top - 5, 0), factor),
            Scale(std::min<int64_t>(r.right + 5, width - 1), factor),
            Scale(std::min<int64_t>(r.bottom + 5, height - 1), factor)};
}

// The zone search over the first colour image (read, not changed): zone in its coordinates, the
// kept lines' union in the analysed image and the factor back to it (0: not reduced).  When no
// zone is found and slanted is given, it is set to the first attempt's lines that ran together
// (SearchAttempt), in the image's coordinates, else left empty.
bool SearchZone(CRawImage& first, size_t minCount, size_t wanted, bool neighbour, tagRECT& zone, tagRECT& found,
                int& factor, int& analysedWidth, int& analysedHeight, tagRECT* slanted = nullptr) {
    CRawImage reduced;
    const int m = std::min(first.m_nWidth, first.m_nHeight);
    factor = m >= 300 ? m / 300 : 0;
    if (factor > 1) first.ReduceImage(&reduced, factor);
    if (reduced.IsEmpty()) factor = 0;  // a factor of 1 (or an image that cannot be reduced) is analysed as it is
    CRawImage* analysed = factor > 1 ? &reduced : &first;
    tagRECT merged{0, 0, 0, 0};
    if (!SearchAttempt(*analysed, minCount, wanted, neighbour, found, slanted ? &merged : nullptr)) {
        if (slanted && merged.left < merged.right)
            *slanted = WidenedBack(merged, factor, analysed->m_nWidth, analysed->m_nHeight);
        factor = 2;
        first.ReduceImage(&reduced, 2);
        analysed = &reduced;
        // Two lines do here, but a zone of three found whole is kept whole: two of its lines cut
        // out are no zone its template reads (glyphs whose outlines break apart at the first
        // attempt's size, embossed ones, come together at half the size).
        if (!SearchAttempt(reduced, minCount, wanted, neighbour, found, nullptr, 2)) return false;
    }
    analysedWidth = analysed->m_nWidth;
    analysedHeight = analysed->m_nHeight;
    zone = WidenedBack(found, factor, analysedWidth, analysedHeight);
    return true;
}

}  // namespace

// ---- acquisition signals -----------------------------------------------------------------------

int CProcess::GetAcquireMRZSignal(const unsigned char* pixels, int width, int height, int& left, int& top,
                                  int& right, int& bottom) {
    if (!pixels || width <= 0 || height <= 0) return 0;
    CRawImage frame;
    if (!GreyRegion(pixels, width, height, 0, width, 0, height, frame)) return 0;
    const int factor = height >= 300 ? height / 300 : 1;
    CRawImage analysed(frame);
    if (factor > 1) frame.ReduceImage(&analysed, factor);
    analysed.GrayToBinary(nullptr, 8);
    const MeasuredLines measured = MeasureLines(analysed);
    std::vector<size_t> kept;
    for (size_t i = 0; i < measured.lines.size(); ++i) {
        const tagRECT& r = measured.lines[i];
        if (measured.counts[i] > 40 && (r.right - r.left) > 0.7 * analysed.m_nWidth) kept.push_back(i);
    }
    tagRECT u;
    if (kept.size() < 2 || !UnionOf(measured, kept, u)) return 0;
    // Widened by 10 analysed pixels, scaled back to the frame, then kept inside it.
    left = std::max(static_cast<int>((u.left - 10) * factor), 0);
    top = std::max(static_cast<int>((u.top - 10) * factor), 0);
    right = std::min(static_cast<int>((u.right + 10) * factor), width - 1);
    bottom = std::min(static_cast<int>((u.bottom + 10) * factor), height - 1);
    return 1;
}

namespace {

// Counts the short (25..31 components), middle (32..38) and long (39 and more) lines of a grey
// frame region, turned by a quarter when rotation is 1 or 3.
void CountZoneLines(CRawImage& region, int rotation, int& g, int& h, int& l) {
    if (rotation == 1 || rotation == 3) region.Rotate(nullptr, 1, 0);
    region.GrayToBinary(nullptr, 6);
    const MeasuredLines measured = MeasureLines(region);
    g = h = l = 0;
    for (size_t n : measured.counts) {
        if (n >= 39) ++l;
        else if (n >= 32) ++h;
        else if (n >= 25) ++g;
    }
}

}  // namespace

// The counters of the signal: a kind is reported on the fourth frame in a row that shows it.
static int AdvanceMRZCounters(CProcess& p, int g, int h, int l) {
    if (g + h + l < 2) return 0;
    if (l == 2 || (l == 1 && g + h == 1)) {
        if (p.m_nMRZ44Frames == 3) {
            p.m_nMRZ44Frames = p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
            return 1;
        }
        ++p.m_nMRZ44Frames;
        p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
    }
    if (h == 2 || (h == 1 && g == 1)) {
        p.m_nMRZ44Frames = 0;
        if (p.m_nMRZ36Frames == 3) {
            p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
            return 2;
        }
        ++p.m_nMRZ36Frames;
        p.m_nMRZ30Frames = 0;
    }
    if (g == 3) {
        p.m_nMRZ44Frames = p.m_nMRZ36Frames = 0;
        if (p.m_nMRZ30Frames == 3) {
            p.m_nMRZ30Frames = 0;
            return 3;
        }
        ++p.m_nMRZ30Frames;
    }
    return 0;
}

int CProcess::GetAcquireMRZSignalEx(const unsigned char* pixels, int stride, int height, int left, int right,
                                    int top, int bottom, int rotation) {
    if (!pixels || stride <= 0 || height <= 0) return 0;
    if (!ClampRegion(stride, height, left, right, top, bottom)) return 0;
    CRawImage region;
    if (!GreyRegion(pixels, stride, height, left, right, top, bottom, region)) return 0;
    int g = 0, h = 0, l = 0;
    CountZoneLines(region, rotation, g, h, l);
    return AdvanceMRZCounters(*this, g, h, l);
}

int CProcess::GetAcquireMRZSignalIOS(unsigned char* const* rows, int width, int height, int left, int right,
                                     int top, int bottom, int rotation) {
    if (!rows || width <= 0 || height <= 0) return 0;
    if (!ClampRegion(width, height, left, right, top, bottom)) return 0;
    for (int y = top; y < bottom; ++y)
        if (!rows[y]) return 0;
    CRawImage region;
    if (!region.Init(right - left, bottom - top, 8, 300)) return 0;
    for (int y = top; y < bottom; ++y) {
        const unsigned char* bgr = rows[y] + static_cast<size_t>(left) * 3;
        unsigned char* out = region.m_ppRows[y - top];
        for (int x = 0; x < right - left; ++x, bgr += 3)
            out[x] = static_cast<unsigned char>((114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2]) / 1000);
    }
    int g = 0, h = 0, l = 0;
    CountZoneLines(region, rotation, g, h, l);
    return AdvanceMRZCounters(*this, g, h, l);
}

// ---- recognition of a frame region and of the zone in the loaded set -----------------------------

int CProcess::RecogNV21ImageEx(const unsigned char* pixels, int stride, int height, int left, int right, int top,
                               int bottom, int rotation, int mainID, int subID) {
    if (!pixels || stride <= 0 || height <= 0) return 0;
    if (!ClampRegion(stride, height, left, right, top, bottom)) return 0;
    frontend::ImageSetEntry entry;
    if (!GreyRegion(pixels, stride, height, left, right, top, bottom, entry.m_ColorImage)) return 0;
    if (rotation >= 1 && rotation <= 3)
        entry.m_ColorImage.Rotate(nullptr, static_cast<unsigned long>(4 - rotation), 0);
    entry.m_nLightType = 0;
    m_vecImage.clear();
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
    return RecogActual({frontend::RequestedCard{mainID, {subID}}});
}

namespace {

// A way of looking at an image for its zone: turned by a rotation option (0 not, 1 a quarter
// clockwise, 2 half a turn, 3 a quarter anticlockwise), then cut to one half along its longer
// side (0 whole, 1 the first half, 2 the second).
struct ZoneView {
    unsigned long turn;
    int half;
};

// The views in the order they are tried: the image as it stands, turned by a quarter either way
// (a page photographed sideways), then the halves of an image much longer than it is wide (the
// two sides of a card scanned side by side, where the zone spans half the width).
constexpr ZoneView kZoneViews[] = {{0, 0}, {1, 0}, {3, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {3, 1}, {3, 2}};

bool IsAsItStands(const ZoneView& view) { return view.turn == 0 && view.half == 0; }

// Writes image as seen through view into out (image is read, not changed: a turn or a half is
// written straight from it); false when the view does not apply to the image (halves of an image
// not long enough to hold two cards side by side).
bool ViewInto(CRawImage& image, const ZoneView& view, CRawImage& out) {
    out = CRawImage();
    if (image.IsEmpty()) return true;
    if (view.half != 0 && 5 * std::max(image.m_nWidth, image.m_nHeight) < 8 * std::min(image.m_nWidth, image.m_nHeight))
        return false;
    if (IsAsItStands(view)) {
        out = image;
        return true;
    }
    CRawImage* at = &image;
    if (view.turn != 0) {
        TakeImageAttributes(image, out);
        image.Rotate(&out, view.turn, 0);
        if (out.IsEmpty()) return false;
        at = &out;
    }
    if (view.half == 0) return true;
    const int w = at->m_nWidth, h = at->m_nHeight;
    const bool across = w >= h;
    const int mid = (across ? w : h) / 2;
    tagRECT part = across ? (view.half == 1 ? tagRECT{0, 0, mid, h} : tagRECT{mid, 0, w, h})
                          : (view.half == 1 ? tagRECT{0, 0, w, mid} : tagRECT{0, mid, w, h});
    if (at == &out) return out.Crop(nullptr, part) != 0 && !out.IsEmpty();
    TakeImageAttributes(image, out);
    return image.Crop(&out, part) != 0 && !out.IsEmpty();
}

// Writes the rectangle crop (clamped to the view) of image seen through view into out; image is
// read, not changed, and a crop of the image as it stands is cut straight from it.
bool CutZone(CRawImage& image, const ZoneView& view, const tagRECT& crop, CRawImage& out) {
    if (!IsAsItStands(view) || image.IsEmpty()) {
        if (!ViewInto(image, view, out)) return false;
        out.Crop(nullptr, crop);
        return true;
    }
    out = CRawImage();
    TakeImageAttributes(image, out);
    return image.Crop(&out, crop) != 0;
}

// An entry with the records of entry (light type, resolutions, flag, work image) and image as its
// colour image, which keeps whether the resolution of entry's colour image came from its file (as a
// crop of it in place would; a move hands over the pixels and path only); entry's own colour image
// is not copied.
frontend::ImageSetEntry EntryWith(frontend::ImageSetEntry& entry, CRawImage&& image) {
    CRawImage colour = std::move(entry.m_ColorImage);
    frontend::ImageSetEntry out = entry;
    entry.m_ColorImage = std::move(colour);
    out.m_ColorImage = std::move(image);
    out.m_ColorImage.m_bResolutionFromFile = entry.m_ColorImage.m_bResolutionFromFile;
    return out;
}

// Where a crop cut by CutZone out of a width x height image seen through view came from: a point
// of `cut` (the crop as read, enlarged or not) to the point of the image.
frontend::ZoneFrame CutFrame(int width, int height, const ZoneView& view, const tagRECT& crop, const CRawImage& cut) {
    frontend::ZoneFrame frame = frontend::ZoneFrame::Turned(static_cast<int>(view.turn), width, height);
    int w = width, h = height;
    if (view.turn == 1 || view.turn == 3) std::swap(w, h);
    if (view.half != 0) {
        const bool across = w >= h;
        const int mid = (across ? w : h) / 2;
        if (view.half == 2) frame = frame.After(across ? frontend::ZoneFrame::Shift(mid, 0) : frontend::ZoneFrame::Shift(0, mid));
        (across ? w : h) = view.half == 1 ? mid : (across ? w : h) - mid;
    }
    const int64_t left = std::clamp<int64_t>(crop.left, 0, w), top = std::clamp<int64_t>(crop.top, 0, h);
    const int64_t right = std::clamp<int64_t>(crop.right, left, w);
    frame = frame.After(frontend::ZoneFrame::Shift(static_cast<double>(left), static_cast<double>(top)));
    if (right > left && cut.m_nWidth > 0)
        frame = frame.After(frontend::ZoneFrame::Enlarged(static_cast<double>(cut.m_nWidth) / static_cast<double>(right - left)));
    return frame;
}

// Slants below this (radians, about a quarter of a degree) are left: they move a line's end by
// less than a fifth of a character's height.  Beyond about six degrees the measurement is not
// trusted.
constexpr double kMinZoneSlant = 0.004, kMaxZoneSlant = 0.1;

// Cuts into out the zone's region of image seen through the view, widened by a sixteenth of its
// width each side and half its height above and below (room for the ends of slanting lines;
// clamped to the view), grey, then straightens it by angle (0: measured here, and nothing is
// turned when the slant lies outside kMinZoneSlant .. kMaxZoneSlant; linesRunTogether: the zone is
// a band into which its lines ran; lines: how many the zone holds); the angle turned by, 0 when
// none.  image is read, not changed.  frame (when given) takes where the pixels of out came from.
double StraightenZone(CRawImage& image, const ZoneView& view, const tagRECT& zone, double angle, CRawImage& out,
                      bool linesRunTogether = false, int lines = 0, frontend::ZoneFrame* frame = nullptr) {
    const int64_t zw = zone.right - zone.left, zh = zone.bottom - zone.top;
    const tagRECT around{zone.left - zw / 16, zone.top - zh / 2, zone.right + zw / 16, zone.bottom + zh / 2};
    if (image.IsEmpty() || !CutZone(image, view, around, out) || out.IsEmpty()) return 0;
    if (frame) *frame = CutFrame(image.m_nWidth, image.m_nHeight, view, around, out);
    if (out.m_nBitCount == 24) out.TrueColorToGray(nullptr, 0);
    if (angle == 0) {
        CRawImage binary;
        if (out.m_nBitCount == 8) {
            TakeImageAttributes(out, binary);
            out.GrayToBinary(&binary, 8);
        } else {
            binary = out;
        }
        angle = binary.CalculateSkew();
        // Lines that ran into one band of rows, and the lines of a small zone (glyphs of about ten
        // pixels), defeat the estimates made band by band; a line fitted through the components'
        // centres measures them (the estimator's own size limits).  Lines that stand apart drift
        // by less than a line's height along the zone, and a drift under a fifth of it cuts no
        // glyph: the fitted slant of such a zone is taken only in between.
        if (angle == 0) {
            angle = binary.CalculateSkewEx(2, 50, 40, 6, 6, -1, 10000);
            if (!linesRunTogether && lines > 0) {
                const double drift = std::fabs(angle) * static_cast<double>(zw);
                const double lineHeight = static_cast<double>(zh) / lines;
                if (drift < lineHeight / 5 || drift > lineHeight) angle = 0;
            }
        }
        if (std::fabs(angle) < kMinZoneSlant || std::fabs(angle) > kMaxZoneSlant) return 0;
    }
    // Bilinear sampling, the region's size kept, white where the turn uncovers the frame.
    out.RotateEx(nullptr, 0, angle, 1, 1, 1);
    if (frame) *frame = frame->After(frontend::ZoneFrame::TurnedByAngle(angle, out.m_nWidth, out.m_nHeight));
    return angle;
}

// The zone lines of a zone template's reading: its first `lines` output fields.
std::vector<std::wstring> ZoneLines(const libRURuzuKernal::CRURuzuTemplate& tmpl, size_t lines) {
    std::vector<std::wstring> out;
    for (size_t i = 0; i < lines && i < tmpl.vecOutPutResult.size(); ++i)
        out.emplace_back(tmpl.vecOutPutResult[i].strResult.c_str());
    return out;
}

// The mean distance of the first candidates of a zone template's first `lines` output fields
// (the zone lines): larger when the characters were read less surely; 0 without characters.
double MeanDistance(const libRURuzuKernal::CRURuzuTemplate& tmpl, size_t lines) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < lines && i < tmpl.vecOutPutResult.size(); ++i)
        for (const libRURuzuKernal::CRecogUnit& unit : tmpl.vecOutPutResult[i].vecFieldUnit)
            for (const _OCR_RESULT& r : unit.recogInfo.vecResult) {
                sum += r.wDistance[0];
                ++count;
            }
    return count ? sum / static_cast<double>(count) : 0;
}

// The ink and paper levels of a grey image: the level the darkest 2 % of its pixels reach and the
// level 30 % of them reach from the light end; false when they stand less than 16 apart.
bool InkAndPaper(const CRawImage& image, int& ink, int& paper) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    std::vector<int64_t> histogram(256, 0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) ++histogram[image.m_ppRows[y][x]];
    const int64_t total = static_cast<int64_t>(image.m_nWidth) * image.m_nHeight;
    ink = 0, paper = 255;
    for (int64_t seen = 0; ink < 255 && (seen += histogram[ink]) < total * 2 / 100;) ++ink;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < total * 30 / 100;) --paper;
    return paper > ink + 16;
}

// A grey image with its faint strokes darkened: each pixel darker than the paper (the level 30 %
// of the pixels reach) keeps its place between the paper and the ink (the level of the darkest 2 %)
// raised to the power 0.7, so a stroke at two fifths of the ink's contrast comes to about a half
// and the ink and the paper stay as they are.  A print or a blur that thins some strokes more than
// others (the arms of an E against its stem, the middle of an M) leaves them nearer the contrast the
// recogniser learnt.
void DarkenFaintStrokes(CRawImage& image) {
    int ink = 0, paper = 255;
    if (!InkAndPaper(image, ink, paper)) return;
    unsigned char curve[256];
    for (int v = 0; v < 256; ++v) {
        const double darkness = std::min(1.0, static_cast<double>(paper - v) / (paper - ink));
        curve[v] = static_cast<unsigned char>(v >= paper ? v : std::lround(paper - std::pow(darkness, 0.7) * (paper - ink)));
    }
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) image.m_ppRows[y][x] = curve[image.m_ppRows[y][x]];
}

// A grey image with the texture behind its print cleared: a laminate's speckles or a security
// print's fine pattern are lighter than the zone's ink, yet dark enough against the paper around
// them for a binarisation that sets its threshold block by block to keep them, where they join
// glyphs or stand between them as marks of their own.  Each pixel keeps the part of its darkness
// beyond half the ink's contrast, stretched back to the whole: the ink stays as dark, whatever is
// lighter than halfway to the paper becomes paper.
void ClearTexture(CRawImage& image) {
    int ink = 0, paper = 255;
    if (!InkAndPaper(image, ink, paper)) return;
    unsigned char curve[256];
    for (int v = 0; v < 256; ++v) {
        const double darkness = static_cast<double>(paper - v) / (paper - ink);
        const double kept = std::clamp((darkness - 0.5) / 0.5, 0.0, 1.0);
        curve[v] = static_cast<unsigned char>(v >= paper ? v : std::lround(paper - kept * (paper - ink)));
    }
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) image.m_ppRows[y][x] = curve[image.m_ppRows[y][x]];
}

// Whether a grey crop shows a texture behind its print: in the quarter of its rows that hold the
// fewest marks (the paper between and around the lines), marks of at least a third of the ink's
// contrast cover one pixel in a hundred.  A blur spreads the glyphs into the rows next to them and
// leaves the paper between the lines clean; specks and a pattern mark it.
bool Textured(const CRawImage& image) {
    int ink = 0, paper = 255;
    if (!InkAndPaper(image, ink, paper) || image.m_nHeight < 4) return false;
    std::vector<int> marks(static_cast<size_t>(image.m_nHeight), 0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) marks[static_cast<size_t>(y)] += 3 * (paper - image.m_ppRows[y][x]) >= paper - ink;
    std::sort(marks.begin(), marks.end());
    int64_t marked = 0;
    const size_t rows = marks.size() / 4;
    for (size_t i = 0; i < rows; ++i) marked += marks[i];
    return 100 * marked >= static_cast<int64_t>(rows) * image.m_nWidth;
}

// The character readings of a zone line, one per character of its text; empty when they are not.
std::vector<_OCR_RESULT*> LineReadings(libRURuzuKernal::COutPutResult& line) {
    std::vector<_OCR_RESULT*> out;
    for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) out.push_back(&r);
    if (out.size() != line.strResult.size()) out.clear();
    return out;
}

bool IsZoneLetter(uint16_t c) { return c >= 'A' && c <= 'Z'; }

// The names of a zone of `lines` lines: the line holding them and where they start (the third
// line of a card's three; after the document code and issuing state of a two-line zone).
std::pair<size_t, size_t> NamesPlace(size_t lines) {
    return lines == 3 ? std::make_pair(size_t{2}, size_t{0}) : std::make_pair(size_t{0}, size_t{5});
}

// A names character read as one letter and about as well as another (the second candidate a
// letter within a tenth of the first's distance): no check digit covers names, so such a tie
// is the recogniser's alone to settle.
bool NamesTie(const _OCR_RESULT& r) {
    return IsZoneLetter(r.wCandidate[0]) && IsZoneLetter(r.wCandidate[1]) &&
           10 * static_cast<int>(r.wDistance[1]) <= 11 * static_cast<int>(r.wDistance[0]);
}

// The names of a reading (from `first` of their line) with letters told apart by a bar at their
// foot settled from the grey image read (ZoneFootBars.h).
void SettleNamesFootBars(const std::vector<frontend::ImageSetEntry>& read, libRURuzuKernal::COutPutResult& names,
                         size_t first) {
    if (read.empty()) return;
    const std::vector<_OCR_RESULT*> chars = LineReadings(names);
    for (const size_t i : frontend::SettleFootBars(read.front().m_ColorImage, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
    for (const size_t i : frontend::SettleGlyphShapes(read.front().m_ColorImage, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
}

// The pitch at which a photograph's zone is cut out: a little over the 2.54 mm pitch at 10 pixels
// a millimetre that the zone templates are read at (a scan at 300 dpi prints it at 30 pixels).
constexpr int kPhotoZonePitch = 28;

// The zone of a photograph (PhotoZone.h) of `lines` lines of about `length` characters (a line of 36 counted as 40 or more is taken for one of 44); null when none.
const frontend::PhotoZone* FittingPhotoZone(const std::vector<frontend::PhotoZone>& zones, size_t lines, int length) {
    for (const frontend::PhotoZone& zone : zones) {
        if (zone.lines != static_cast<int>(lines)) continue;
        const int n = zone.characters;
        const bool fits = length == 44 ? n >= 40 && n <= 50 : length == 36 ? n >= 31 && n <= 41 : n >= 25 && n <= 35;
        if (fits) return &zone;
    }
    return nullptr;
}

}  // namespace

int CProcess::RecogZone(const ZoneRule& rule, int templateID) {
    if (!m_bImageLoaded) return -1;
    if (m_vecImage.empty() || m_vecImage.front().m_ColorImage.IsEmpty()) return RecogZoneInSet(rule, templateID);
    // A photograph's zone lies at any angle, size and slant: it is found at a working size fitted
    // to the frame and cut out straightened at the pitch the zone templates read, and the cut is
    // read first.  Where not every check digit agrees, the cut is read half a turn round as well
    // (which way the zone reads is a guess; a reading none of whose check digits agree is turned
    // by the reading itself), and, for a zone square to the frame, the set as it stands by the
    // search of the scans' road; the reading with the most agreeing check digits is kept (on a
    // tie the cut's, and the scans' search's over the cuts': it settles ties between its own
    // readings by how surely they were read, and a zone printed with failing check digits comes
    // back as printed).  Only where none of these readings gives lines of a zone layout (a strong
    // glare over the zone) is the cut levelled by its ink's contrast read as well.  That search
    // reads zones square to the frame, give or take the slant it straightens (kMaxZoneSlant): a
    // zone found turned further is left to the cut alone, and where the zone found is of another
    // layout, the entry finds none.
    // The set as loaded is kept aside while its cuts and copies are read in its place (each under a
    // serial of its own); what is kept of it is asked for under its own serial.
    const uint64_t loadedSerial = m_nImageSerial;
    const std::vector<frontend::PhotoZone> zones = m_photoZones.Of(m_vecImage.front().m_ColorImage, loadedSerial);
    auto squareToFrame = [](const frontend::PhotoZone& z) {
        return std::fabs(std::remainder(z.angle, 90.0)) <= kMaxZoneSlant * 180 / 3.14159265358979323846;
    };
    // The set as it stands read by the scans' search at a resolution reduced by factor (fitted to
    // the zone found in it, or to the frame where none is found), the reading's positions moved
    // back onto the set.
    auto readFitted = [&](double factor) {
        std::vector<frontend::ImageSetEntry> reduced = m_fittedSet.Of(m_vecImage, factor, loadedSerial);
        if (reduced.empty()) return RecogZoneInSet(rule, templateID);
        m_vecImage = std::move(reduced);
        NewImageSerial();
        const int answer = RecogZoneInSet(rule, templateID);
        if (answer > 0) frontend::MapTemplateGeometry(m_workTemplate, frontend::ZoneFrame::Enlarged(1.0 / factor));
        return answer;
    };
    const frontend::PhotoZone* zone = FittingPhotoZone(zones, rule.wanted, rule.lineLength);
    if (!zone) {
        if (zones.empty()) return readFitted(FittedFactor());
        return squareToFrame(zones.front()) ? readFitted(frontend::FittedFraction(zones.front(), m_vecImage.front().m_ColorImage)) : -10;
    }
    std::vector<frontend::ImageSetEntry> loaded = std::move(m_vecImage);
    auto cutSet = [&](bool upsideDown, std::vector<frontend::ImageSetEntry>& out) {
        for (frontend::ImageSetEntry& entry : loaded) {
            CRawImage image;
            if (!entry.m_ColorImage.IsEmpty() &&
                !frontend::CutPhotoZone(entry.m_ColorImage, *zone, kPhotoZonePitch, upsideDown, image))
                return false;
            out.push_back(EntryWith(entry, std::move(image)));
        }
        return true;
    };
    std::vector<frontend::ImageSetEntry> cut, turned, levelled, stretched;
    const std::vector<frontend::ImageSetEntry>* levelledFrom = &cut;
    if (!cutSet(false, cut)) {
        m_vecImage = std::move(loaded);
        m_nImageSerial = loadedSerial;
        return readFitted(frontend::FittedReduction(*zone));
    }
    // The set the scans' search reads: the set as loaded, or a copy of it reduced to fit the zone.
    const double factor = frontend::FittedReduction(*zone);
    std::vector<frontend::ImageSetEntry> reduced;
    // Reads a set: its answer and agreeing check digits (-1: lines of no layout, or nothing read).
    int checks = 0;
    // The reading's positions are moved from the set read onto the photograph.
    auto frameOf = [&](const std::vector<frontend::ImageSetEntry>& set) {
        if (&set == &loaded || set.empty()) return frontend::ZoneFrame();
        if (&set == &reduced) return frontend::ZoneFrame::Enlarged(1.0 / factor);
        const CRawImage& image = set.front().m_ColorImage;
        const frontend::ZoneFrame frame = frontend::ZoneFrame::CutFrom(zone->corners, image.m_nWidth, image.m_nHeight);
        const bool halfTurned = &set == &turned || (&set == &levelled && levelledFrom == &turned);
        return halfTurned ? frame.After(frontend::ZoneFrame::Turned(2, image.m_nWidth, image.m_nHeight)) : frame;
    };
    // The photograph as loaded is handed over (not copied) when it is read for the last time.
    auto readSet = [&](const std::vector<frontend::ImageSetEntry>& set, int& agreeing, bool lastUse = false) {
        const frontend::ZoneFrame frame = frameOf(set);
        if (&set == &loaded && lastUse)
            m_vecImage = std::move(loaded);
        else
            m_vecImage = set;
        if (&set == &loaded)
            m_nImageSerial = loadedSerial;
        else
            NewImageSerial();
        const int answer = RecogZoneInSet(rule, templateID);
        agreeing = answer > 0 ? libRURuzuKernal::mrz::AgreeingChecks(ZoneLines(m_workTemplate, rule.wanted), &checks) : -1;
        if (answer > 0) frontend::MapTemplateGeometry(m_workTemplate, frame);
        return answer;
    };
    int bestAgreeing = -1, agreeing = -1;
    // A zone square to the frame (a scan, or a photograph taken square) is read first by the
    // scans' search, which reads such zones at their own resolution (a photograph's at one fitted
    // to the zone, FittedSet.h); where that search finds no zone or leaves a check digit failing
    // (a photograph's zone under blur, uneven light or a slight keystone), the cuts are read too.
    const bool square = squareToFrame(*zone);
    int squareAgreeing = -1;
    if (square) reduced = m_fittedSet.Of(loaded, factor, loadedSerial);
    const std::vector<frontend::ImageSetEntry>& squareSet = reduced.empty() ? loaded : reduced;
    if (square) {
        const int answer = readSet(squareSet, squareAgreeing);
        if (squareAgreeing >= 0 && squareAgreeing == checks) return answer;
    }
    const int first = readSet(cut, bestAgreeing);
    if (bestAgreeing >= 0 && bestAgreeing == checks) return first;
    int bestAnswer = first;
    const std::vector<frontend::ImageSetEntry>*best = &cut, *last = &cut;
    if (bestAgreeing > 0 && cutSet(true, turned)) {
        const int answer = readSet(turned, agreeing);
        last = &turned;
        if (agreeing > bestAgreeing) {
            best = &turned;
            bestAgreeing = agreeing;
            bestAnswer = answer;
            if (agreeing == checks) return answer;
        }
    }
    // Characters that a glare band or a shadow left faint: the better cut read once more levelled
    // (each pixel stretched between the darkest and brightest grey around it).
    levelled = *best;
    levelledFrom = best;
    bool level = true;
    for (frontend::ImageSetEntry& entry : levelled)
        level = level && (entry.m_ColorImage.IsEmpty() || frontend::LevelPhotoZoneCut(entry.m_ColorImage, kPhotoZonePitch));
    if (level) {
        const int answer = readSet(levelled, agreeing);
        last = &levelled;
        if (agreeing > bestAgreeing) {
            best = &levelled;
            bestAgreeing = agreeing;
            bestAnswer = answer;
            if (agreeing == checks) return answer;
        }
    }
    if (square && squareAgreeing >= 0 && squareAgreeing >= bestAgreeing) return readSet(squareSet, agreeing, true);
    // A strong glare band or spot over the zone leaves its characters there a few levels below the
    // paper: the cut then reads as no zone at all.  Only then is the cut read levelled by its ink's
    // contrast round each pixel, which brings them back but also stretches the smudges and the
    // blur of a zone the ordinary cut reads into marks: a reading of the ordinary cut is never
    // replaced by it (on a card printed with failing check digits a misread that makes one more
    // check digit agree would win).
    if (bestAgreeing < 0 && squareAgreeing < 0) {
        bool evened = true;
        stretched = cut;
        for (frontend::ImageSetEntry& entry : stretched)
            evened = evened && (entry.m_ColorImage.IsEmpty() || frontend::LevelPhotoZoneCutLocally(entry.m_ColorImage, kPhotoZonePitch));
        if (evened) {
            const int answer = readSet(stretched, agreeing);
            if (agreeing >= 0) return answer;
            last = &stretched;
        }
    }
    if (last == best) return bestAnswer;
    return readSet(*best, agreeing);
}

int CProcess::RecogZoneInSet(const ZoneRule& rule, int templateID) {
    if (!m_bImageLoaded || m_vecImage.empty()) return ReadZoneInSet(rule, templateID);
    // The set as loaded is kept (the reading takes it apart) and cleaned for the zone (a stamp's
    // colour, a form's rules gone) only where the set as it stands gives no zone whose check digits
    // all agree; a page that has nothing to clean is read once.  Where the cleaned set reads no
    // better, the set as it stands is read again for its results.
    std::vector<frontend::ImageSetEntry> asLoaded = m_vecImage;
    const uint64_t loadedSerial = m_nImageSerial;
    int checks = 0;
    // Agreeing check digits of a reading; below any count for lines of no layout or no reading.
    auto agreeing = [&](int answer) {
        if (answer <= 0) return -2;
        return libRURuzuKernal::mrz::AgreeingChecks(ZoneLines(m_workTemplate, rule.wanted), &checks);
    };
    const int answer = ReadZoneInSet(rule, templateID);
    const int asItStands = agreeing(answer);
    if (asItStands >= 0 && asItStands == checks) return answer;
    std::vector<frontend::ImageSetEntry> cleaned;
    int64_t changed = 0;
    for (frontend::ImageSetEntry& entry : asLoaded) {
        CRawImage image;
        const int64_t n = CleanForZone(entry.m_ColorImage, image);
        changed += n;
        cleaned.push_back(EntryWith(entry, n > 0 ? std::move(image) : CRawImage(entry.m_ColorImage)));
        cleaned.back().m_WorkImage.Unload();
    }
    // A few pixels (specks, a glyph's colour fringe) are no stamp or rule.
    const CRawImage& first = asLoaded.front().m_ColorImage;
    if (changed <= static_cast<int64_t>(first.m_nWidth) * first.m_nHeight / 2000) return answer;
    m_vecImage = std::move(cleaned);
    NewImageSerial();
    const int cleanAnswer = ReadZoneInSet(rule, templateID);
    if (agreeing(cleanAnswer) > asItStands) return cleanAnswer;
    m_vecImage = std::move(asLoaded);
    m_nImageSerial = loadedSerial;
    return ReadZoneInSet(rule, templateID);
}

int CProcess::ReadZoneInSet(const ZoneRule& rule, int templateID) {
    if (!m_bImageLoaded) return -1;
    if (m_vecImage.empty()) return RecogRURuzuEX(templateID, 1);
    tagRECT zone, found;
    int factor = 0, w = 0, h = 0;
    const ZoneView* view = nullptr;
    // The first view showing lines into which the zone's lines ran (a zone at a slant): where no
    // view shows the zone's lines apart, they are cut and read, and straightened below.
    const ZoneView* slantedView = nullptr;
    tagRECT slanted{0, 0, 0, 0};
    for (const ZoneView& candidate : kZoneViews) {
        CRawImage& loadedFirst = m_vecImage.front().m_ColorImage;
        CRawImage viewed;
        if (!IsAsItStands(candidate) && !ViewInto(loadedFirst, candidate, viewed)) continue;
        tagRECT band{0, 0, 0, 0};
        if (SearchZone(IsAsItStands(candidate) ? loadedFirst : viewed, rule.minCount, rule.wanted, rule.neighbour, zone,
                       found, factor, w, h, &band)) {
            view = &candidate;
            break;
        }
        if (!slantedView && band.left < band.right) {
            slantedView = &candidate;
            slanted = band;
        }
    }
    const bool runTogether = !view && slantedView;
    if (runTogether) {
        view = slantedView;
        zone = slanted;
    }
    if (!view) return -10;
    // The zone templates read characters at the pitch the zone is printed with at 10 pixels a
    // millimetre; a zone photographed or scanned smaller is enlarged to it first (small glyphs
    // touch and blur into each other once binarised).  The set cut from a set: each image seen
    // through seen and cut to crop (the images of from are read, not copied).
    auto cutSet = [&rule](std::vector<frontend::ImageSetEntry>& from, const ZoneView& seen, const tagRECT& crop) {
        const int enlarge = ZoneEnlargement(crop.right - crop.left, rule.lineLength);
        std::vector<frontend::ImageSetEntry> out;
        out.reserve(from.size());
        for (frontend::ImageSetEntry& entry : from) {
            CRawImage image;
            CutZone(entry.m_ColorImage, seen, crop, image);
            // The zone templates read grey: turning a colour crop grey before it grows saves
            // copying three times the pixels through the reading.
            if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
            if (enlarge > 1) libRURuzuKernal::CReSizeImage().ResizeImage(image, static_cast<float>(enlarge));
            out.push_back(EntryWith(entry, std::move(image)));
            // A work image made from the uncut image (by a reading before this one) is not the
            // zone's: the reading makes it again from the crop.
            out.back().m_WorkImage.Unload();
        }
        return out;
    };
    auto agreeingChecks = [this, &rule](int* checks) {
        return libRURuzuKernal::mrz::AgreeingChecks(ZoneLines(m_workTemplate, rule.wanted), checks);
    };
    // The loaded set is kept (moved, not copied) to cut from again; the readings fill m_vecImage.
    std::vector<frontend::ImageSetEntry> loaded = std::move(m_vecImage);
    m_vecImage.clear();
    NewImageSerial();
    const std::vector<frontend::ImageSetEntry> plain = cutSet(loaded, *view, zone);
    // Where the sets read came from: a point of a set's first image to the loaded first image.
    const int loadedWidth = loaded.front().m_ColorImage.m_nWidth, loadedHeight = loaded.front().m_ColorImage.m_nHeight;
    const frontend::ZoneFrame plainFrame =
        plain.empty() ? frontend::ZoneFrame() : CutFrame(loadedWidth, loadedHeight, *view, zone, plain.front().m_ColorImage);
    frontend::ZoneFrame straightFrame;
    // A zone photographed at a slant: the band of each line misses the line's far end (the crop
    // cuts characters off) and the template's lines, which share the crop's height evenly, cut
    // through the slanting lines.  The region around the zone straightened, with the zone
    // searched again in it; empty when the zone does not slant.  Straightening resamples the
    // glyphs, so it is read only when the crop as it stands leaves a check digit failing.
    auto straighten = [&]() {
        std::vector<frontend::ImageSetEntry> out;
        CRawImage region;
        tagRECT straight;
        frontend::ZoneFrame regionFrame;
        const double angle = StraightenZone(loaded.front().m_ColorImage, *view, zone, 0, region, runTogether,
                                            static_cast<int>(rule.wanted), &regionFrame);
        if (angle == 0 || !SearchZone(region, rule.minCount, rule.wanted, rule.neighbour, straight, found, factor, w, h))
            return out;
        std::vector<frontend::ImageSetEntry> turned;
        turned.reserve(loaded.size());
        for (frontend::ImageSetEntry& entry : loaded) {
            CRawImage image;
            StraightenZone(entry.m_ColorImage, *view, zone, angle, image);
            turned.push_back(EntryWith(entry, std::move(image)));
        }
        out = cutSet(turned, kZoneViews[0], straight);
        if (!out.empty())
            straightFrame = regionFrame.After(
                CutFrame(region.m_nWidth, region.m_nHeight, kZoneViews[0], straight, out.front().m_ColorImage));
        return out;
    };
    // A reading of a set, half a turn round or not: its answer, agreeing check digits and the
    // mean distance of its zone characters' readings (how surely they were read).
    struct Reading {
        const std::vector<frontend::ImageSetEntry>* set;
        bool halfTurn;
        int answer;
        int agreeing;
        double distance;
    };
    int checks = 0;
    auto read = [&](const std::vector<frontend::ImageSetEntry>& set, bool halfTurn) {
        m_vecImage = set;
        NewImageSerial();
        if (halfTurn)
            for (frontend::ImageSetEntry& entry : m_vecImage)
                if (!entry.m_ColorImage.IsEmpty()) entry.m_ColorImage.Rotate(nullptr, 2, 0);
        const int answer = RecogRURuzuEX(templateID, 1);
        int count = 0;
        const int agreeing = agreeingChecks(&count);
        if (agreeing >= 0) checks = count;
        return Reading{&set, halfTurn, answer, agreeing, MeanDistance(m_workTemplate, rule.wanted)};
    };
    Reading best = read(plain, false), last = best;
    auto consider = [&](const std::vector<frontend::ImageSetEntry>& set, bool halfTurn) {
        last = read(set, halfTurn);
        // A reading of lines of the zone's layout replaces the kept one when every check digit
        // agrees, or with more agreeing check digits (lines of no layout count below none) read
        // no less surely, or with as many read more surely.  A zone printed with failing check
        // digits is kept as its surest reading shows it, and a reading of garbage (an upright
        // zone read upside down) does not win on a check digit agreeing by chance.
        if (last.agreeing < 0) return;
        const bool complete = last.agreeing == checks && best.agreeing < checks;
        const bool more = last.agreeing > best.agreeing && last.distance <= best.distance;
        const bool surer = last.agreeing == best.agreeing && last.distance < best.distance;
        if (complete || more || surer) best = last;
    };
    std::vector<frontend::ImageSetEntry> straightened;
    if (best.agreeing < checks || best.agreeing < 0) {
        straightened = straighten();
        if (!straightened.empty()) consider(straightened, false);
    }
    // Bold print blurred in a small photograph: spread ink fills the gaps inside and between glyphs
    // (the notch of an M) and the binarised strokes run together, a character lost or misread.
    // The kept crop is read once more with its middle greys lightened (gamma 0.5: the strokes'
    // cores stay dark, the grey they spread into turns light) when not every check digit agrees.
    std::vector<frontend::ImageSetEntry> thinned;
    const std::vector<frontend::ImageSetEntry>* thinnedFrom = nullptr;
    if (best.agreeing < checks || best.agreeing < 0) {
        thinnedFrom = best.set;
        thinned = *best.set;
        for (frontend::ImageSetEntry& entry : thinned)
            if (!entry.m_ColorImage.IsEmpty()) entry.m_ColorImage.GammaCorrection(nullptr, 0.5f);
        consider(thinned, false);
    }
    // A crop over a textured ground (a laminate's speckles, a security print's pattern) is read
    // once more with the texture cleared: specks read as letters among the names or the fillers
    // may leave the check digits as they were.
    std::vector<frontend::ImageSetEntry> cleared;
    const std::vector<frontend::ImageSetEntry>* clearedFrom = best.set == &thinned ? thinnedFrom : best.set;
    if (!clearedFrom->empty() && Textured(clearedFrom->front().m_ColorImage)) {
        cleared = *clearedFrom;
        for (frontend::ImageSetEntry& entry : cleared) ClearTexture(entry.m_ColorImage);
        consider(cleared, false);
    }
    // The kept reading's positions moved from its crop onto the loaded image.
    auto placed = [&](int answer) {
        if (answer <= 0) return answer;
        const std::vector<frontend::ImageSetEntry>* set =
            best.set == &thinned ? thinnedFrom : best.set == &cleared ? clearedFrom : best.set;
        frontend::ZoneFrame frame = set == &straightened ? straightFrame : plainFrame;
        if (best.halfTurn && !best.set->empty()) {
            const CRawImage& read = best.set->front().m_ColorImage;
            frame = frame.After(frontend::ZoneFrame::Turned(2, read.m_nWidth, read.m_nHeight));
        }
        frontend::MapTemplateGeometry(m_workTemplate, frame);
        return answer;
    };
    // A zone found upright may still be upside down, and a sideways page is as likely to have
    // been turned the wrong way as the right one: the crop is read half a turn round as well
    // when none of its check digits agrees, or after a quarter turn when not all of them do, and
    // the reading with more agreeing digits is kept.
    if (!(best.agreeing > 0 && (best.agreeing == checks || view->turn == 0))) {
        consider(plain, true);
        if (!straightened.empty() && best.agreeing < checks) consider(straightened, true);
    }
    // Letters of the names read as near ties (E or F, M or H, where a faint arm or middle stroke
    // is all that tells them apart) are read again from the kept crop with its faint strokes
    // darkened; a tie the second reading settles for the other letter takes it.  Nothing else
    // of the reading changes.
    if (last.set != best.set || last.halfTurn != best.halfTurn) read(*best.set, best.halfTurn);
    const std::pair<size_t, size_t> namesPlace = NamesPlace(rule.wanted);
    const size_t namesLine = namesPlace.first;
    if (best.answer <= 0 || namesLine >= m_workTemplate.vecOutPutResult.size()) return placed(best.answer);
    std::vector<size_t> tied;                           // where the names hold a tie
    std::vector<std::pair<uint16_t, uint16_t>> pairs;  // its letters, first and second
    {
        const libRURuzuKernal::COutPutResult& names = m_workTemplate.vecOutPutResult[namesLine];
        const std::vector<_OCR_RESULT*> chars = LineReadings(m_workTemplate.vecOutPutResult[namesLine]);
        for (size_t i = namesPlace.second; i < chars.size(); ++i)
            if (NamesTie(*chars[i]) && names.strResult[i] == chars[i]->wCandidate[0]) {
                tied.push_back(i);
                pairs.emplace_back(chars[i]->wCandidate[0], chars[i]->wCandidate[1]);
            }
    }
    // Es and Ls whose foot bar a blur faded, read as Fs and Is, are told by the ink at their foot.
    if (tied.empty()) {
        SettleNamesFootBars(m_vecImage, m_workTemplate.vecOutPutResult[namesLine], namesPlace.second);
        return placed(best.answer);
    }
    std::vector<std::pair<size_t, uint16_t>> settled;
    // The lightened crop has lost the faint strokes that settle a tie: they are darkened in the
    // crop it was lightened from (the glyphs stand where they stood).
    std::vector<frontend::ImageSetEntry> darkened = best.set == &thinned ? *thinnedFrom : *best.set;
    for (frontend::ImageSetEntry& entry : darkened) DarkenFaintStrokes(entry.m_ColorImage);
    if (read(darkened, best.halfTurn).answer > 0 && namesLine < m_workTemplate.vecOutPutResult.size()) {
        const std::vector<_OCR_RESULT*> again = LineReadings(m_workTemplate.vecOutPutResult[namesLine]);
        for (size_t k = 0; k < tied.size(); ++k)
            if (tied[k] < again.size() && again[tied[k]]->wCandidate[0] == pairs[k].second)
                settled.emplace_back(tied[k], pairs[k].second);
    }
    const int answer = read(*best.set, best.halfTurn).answer;
    if (namesLine < m_workTemplate.vecOutPutResult.size()) {
        libRURuzuKernal::COutPutResult& names = m_workTemplate.vecOutPutResult[namesLine];
        const std::vector<_OCR_RESULT*> chars = LineReadings(names);
        for (const auto& [i, letter] : settled) {
            if (i >= chars.size()) continue;
            std::swap(chars[i]->wCandidate[0], chars[i]->wCandidate[1]);
            std::swap(chars[i]->wDistance[0], chars[i]->wDistance[1]);
            names.strResult[i] = static_cast<wchar_t>(letter);
        }
        if (answer > 0) SettleNamesFootBars(m_vecImage, names, namesPlace.second);
    }
    return placed(answer);
}

namespace {

// The answer of a zone entry whose recognition answered `answer` with `reading`: a reading in
// which no field holds text read nothing, and fails as a reading judged not credible does (-6).
int UnlessNothingRead(int answer, const libRURuzuKernal::CRURuzuTemplate& reading) {
    if (answer <= 0) return answer;
    for (const libRURuzuKernal::COutPutResult& field : reading.vecOutPutResult)
        if (!field.strResult.empty()) return answer;
    return -6;
}

// The answer of a zone search entry whose recognition answered `answer` with `reading`, a zone of
// `lines` lines: a reading that leaves one of the zone's lines without text (a band of the photograph
// that is no zone read as one, the other line lost) has not read the zone, and fails as a reading
// judged not credible does (-6).  The caller's road then tries the zone of another layout.
int UnlessLineMissing(int answer, const libRURuzuKernal::CRURuzuTemplate& reading, size_t lines) {
    answer = UnlessNothingRead(answer, reading);
    if (answer <= 0) return answer;
    if (reading.vecOutPutResult.size() < lines) return -6;
    for (size_t i = 0; i < lines; ++i)
        if (reading.vecOutPutResult[i].strResult.empty()) return -6;
    return answer;
}

}  // namespace

int CProcess::RecogMRZ(int left, int top, int right, int bottom, bool locate) {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::RecogMRZ"));
    if (!m_bImageLoaded || m_vecImage.empty()) return -1;
    // The first image as loaded, kept whole for the portrait (its pixels moved, not copied).
    CRawImage kept = std::move(m_vecImage.front().m_ColorImage);
    tagRECT zone{left, top, right, bottom}, portrait = zone;
    if (locate) {
        tagRECT found;
        int factor = 0, w = 0, h = 0;
        if (!SearchZone(kept, 40, 2, true, zone, found, factor, w, h)) {
            m_vecImage.front().m_ColorImage = std::move(kept);
            return -10;
        }
        const int64_t L = found.left, T = found.top, Wd = found.right - found.left, Hd = found.bottom - found.top;
        portrait = {Scale(std::max<int64_t>(L - Wd / 37, 0), factor), Scale(std::max<int64_t>(T - 6 * Hd, 0), factor),
                    Scale(std::min<int64_t>(L + 32 * Wd / 111, kept.m_nWidth - 1), factor),
                    Scale(std::max<int64_t>(T - 10 * Hd / 9, 0), factor)};
    }
    CRawImage& first = m_vecImage.front().m_ColorImage;
    TakeImageAttributes(kept, first);
    if (!kept.Crop(&first, zone)) first = kept;  // a crop that cannot be made leaves the image whole
    for (size_t i = 1; i < m_vecImage.size(); ++i) m_vecImage[i].m_ColorImage.Crop(nullptr, zone);
    NewImageSerial();
    const int answer = UnlessNothingRead(RecogRURuzuEX(1020, 1), m_workTemplate);
    if (portrait.left < portrait.right && portrait.top < portrait.bottom) {
        CRawImage head;
        if (kept.Crop(&head, portrait) && !head.IsEmpty()) m_imgHead = std::move(head);
    }
    return answer;
}

int CProcess::RecogMRZEx() { return UnlessLineMissing(RecogZone(ZoneRule{40, 2, true, 44}, 1034), m_workTemplate, 2); }
int CProcess::RecogThreeLinesMRZ() {
    return UnlessLineMissing(RecogZone(ZoneRule{26, 3, false, 30}, 1033), m_workTemplate, 3);
}
int CProcess::RecogTwoLines36MRZ() {
    return UnlessLineMissing(RecogZone(ZoneRule{30, 2, false, 36}, 1036), m_workTemplate, 2);
}

namespace {

// Writes the readings of the output fields read by one unit back into that unit: the repairs of
// the post-processing (and of the zone entries) work on the fields' copies, and whoever takes the
// template's units over takes the repaired readings.
void KeepFieldReadings(libRURuzuKernal::CRURuzuTemplate& tmpl) {
    for (const libRURuzuKernal::COutPutResult& field : tmpl.vecOutPutResult) {
        if (field.vecFieldUnit.size() != 1) continue;
        int region = -1, line = -1, unit = -1;
        if (!tmpl.GetLayerIndex(field.nIndex, region, line, unit) || region < 0 || line < 0 || unit < 0 ||
            static_cast<size_t>(region) >= tmpl.vecRegion.size())
            continue;
        libRURuzuKernal::CRegion& r = tmpl.vecRegion[static_cast<size_t>(region)];
        if (static_cast<size_t>(line) >= r.vecLine.size()) continue;
        libRURuzuKernal::CLine& l = r.vecLine[static_cast<size_t>(line)];
        if (static_cast<size_t>(unit) >= l.vecRecogUnit.size()) continue;
        l.vecRecogUnit[static_cast<size_t>(unit)].recogInfo.vecResult = field.vecFieldUnit.front().recogInfo.vecResult;
    }
}

}  // namespace

int CProcess::RecogZoneClass() {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::RecogZoneClass"));
    if (!m_bImageLoaded || m_vecImage.empty()) return -10;
    // Three lines of 30 first, then two of 44, and two of 36 only where no zone of 44 was found
    // (a zone of 44 read as one of 36 loses its lines' ends); a reading whose check digits all
    // agree ends the search.
    struct Entry {
        int (CProcess::*read)();
        size_t lines;
    };
    static constexpr Entry kEntries[] = {
        {&CProcess::RecogThreeLinesMRZ, 3}, {&CProcess::RecogMRZEx, 2}, {&CProcess::RecogTwoLines36MRZ, 2}};
    // The set's own entries are set aside and handed back, where they were: views of the set made
    // before (the classifiers') stay valid; every entry reads a copy.
    frontend::ImageSet loaded;
    loaded.swap(m_vecImage);
    const uint64_t loadedSerial = m_nImageSerial;
    constexpr int kNoReading = std::numeric_limits<int>::min();
    int best = -10, bestScore = kNoReading;
    bool long44 = false;
    for (const Entry& entry : kEntries) {
        if (entry.read == &CProcess::RecogTwoLines36MRZ && long44) break;
        m_vecImage = loaded;
        m_nImageSerial = loadedSerial;
        m_bImageLoaded = true;
        const int answer = (this->*entry.read)();
        if (answer <= 0) continue;
        if (entry.read == &CProcess::RecogMRZEx) long44 = true;
        // Agreeing check digits; lines of no zone layout count below any layout's, the longer
        // reading first.
        int checks = 0;
        const std::vector<std::wstring> lines = ZoneLines(m_workTemplate, entry.lines);
        int score = libRURuzuKernal::mrz::AgreeingChecks(lines, &checks);
        if (score < 0) {
            score = -1000;
            for (const std::wstring& line : lines) score += static_cast<int>(line.size());
        }
        if (score > bestScore) {
            bestScore = score;
            best = answer;
            m_classTemplate = m_workTemplate;
            KeepFieldReadings(m_classTemplate);
        }
        if (score >= 0 && score == checks) break;
    }
    m_vecImage.swap(loaded);
    m_nImageSerial = loadedSerial;
    m_bImageLoaded = true;
    return best;
}

int CProcess::RecogIDNumber() {
    if (!m_bImageLoaded) return -2;
    if (m_vecImage.empty()) return -1;
    CRawImage first(m_vecImage.front().m_ColorImage);
    CRawImage analysed(first);
    const int factor = first.m_nHeight >= 400 ? first.m_nHeight / 400 : 0;
    if (factor > 1) first.ReduceImage(&analysed, factor);
    if (analysed.m_nBitCount == 24) analysed.TrueColorToGray(nullptr, 0);
    if (analysed.m_nBitCount == 8) analysed.GrayToBinary(nullptr, 8);
    const MeasuredLines measured = MeasureLines(analysed, true);
    size_t line = measured.lines.size();
    for (size_t i = 0; i < measured.lines.size(); ++i)
        if (measured.counts[i] >= 16 && measured.counts[i] <= 19) line = i;
    if (line == measured.lines.size()) return -10;
    const tagRECT& r = measured.lines[line];
    const tagRECT zone{Scale(std::max<int64_t>(r.left - 5, 0), factor), Scale(std::max<int64_t>(r.top - 5, 0), factor),
                       Scale(std::min<int64_t>(r.right + 5, analysed.m_nWidth - 1), factor),
                       Scale(std::min<int64_t>(r.bottom + 5, analysed.m_nHeight - 1), factor)};
    for (frontend::ImageSetEntry& entry : m_vecImage) entry.m_ColorImage.Crop(nullptr, zone);
    NewImageSerial();
    return UnlessNothingRead(RecogRURuzuEX(1102, 1), m_workTemplate);
}

// ---- zone text ---------------------------------------------------------------------------------

int CProcess::Analyse_MRZ(const wchar_t* text, int mainID, int subID) {
    m_analyseMRZ.setLanguage(m_nLanguage);
    return m_analyseMRZ.Analyse_MRZ(text, mainID, subID);
}

int CProcess::GetAnalyseMRZFieldName(int index, wchar_t* buffer, int& capacity) {
    return m_analyseMRZ.GetAnalyseMRZFieldName(index, buffer, capacity);
}

int CProcess::GetAnalyseMRZResult(int index, wchar_t* buffer, int& capacity) {
    return m_analyseMRZ.GetAnalyseMRZResult(index, buffer, capacity);
}

int CProcess::DetectRecogMRZ(unsigned char** rows, int width, int height, int bitCount, wchar_t* buffer,
                             int& capacity) {
    if (!m_bInit) return -1;
    const int answer = libRURuzuKernal::CDetectMRZ().Process(rows, width, height, bitCount, buffer, capacity);
    return answer == -1 ? 255 : answer;
}
