// Zone letters told apart by a part of their shape (see ZoneGlyphShapes.h).
#include "frontend/zone/ZoneGlyphShapes.h"

#include "frontend/zone/ZoneFootBars.h"
#include "frontend/zone/ZoneReadings.h"
#include "kernel/dictionaries/MRZCheckDigit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdint>
#include <utility>

namespace frontend {

namespace {

// The ink of a cell, row by row, with the box's columns in cell coordinates.
class CellInk {
public:
    CellInk(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
        if (image.IsEmpty() || image.m_nBitCount != 8) return;
        const int64_t x0 = std::max<int64_t>(0, cell.left), x1 = std::min<int64_t>(image.m_nWidth, cell.right);
        const int64_t y0 = std::max<int64_t>(0, cell.top), y1 = std::min<int64_t>(image.m_nHeight, cell.bottom);
        if (x1 - x0 < 4 || y1 - y0 < 8) return;
        const int64_t left = std::max(box.left, x0) - x0, right = std::min(box.right, x1) - x0;
        if (right - left < 2) return;
        m_width = static_cast<int>(x1 - x0);
        m_height = static_cast<int>(y1 - y0);
        m_left = static_cast<int>(left);
        m_right = static_cast<int>(right);
        std::vector<int64_t> histogram(256, 0);
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) ++histogram[image.m_ppRows[y][x]];
        const int64_t pixels = static_cast<int64_t>(m_width) * m_height;
        int paper = 255;
        for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < pixels / 5;) --paper;
        m_paper = paper;
        m_ink.resize(static_cast<size_t>(pixels));
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x)
                m_ink[static_cast<size_t>((y - y0) * m_width + (x - x0))] = std::max(0, paper - image.m_ppRows[y][x]);
    }
    bool Empty() const { return m_ink.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Left() const { return m_left; }
    int Right() const { return m_right; }
    // The ink of columns x0 .. x1 - 1 and rows y0 .. y1 - 1 (clipped to the cell).
    int64_t Sum(int x0, int x1, int y0, int y1) const {
        int64_t sum = 0;
        for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x)
                sum += m_ink[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
        return sum;
    }
    // Less than a fiftieth of the darkest ink over an area of w by h pixels: no stroke there.
    bool Faint(int64_t ink, int w, int h) const { return 50 * ink < static_cast<int64_t>(m_paper + 1) * w * h; }

private:
    std::vector<int> m_ink;
    int m_width = 0, m_height = 0, m_left = 0, m_right = 0, m_paper = 0;
};

// part / whole, negative where the whole holds no stroke over an area of w by h pixels.
double Share(const CellInk& ink, int64_t part, int64_t whole, int w, int h) {
    return ink.Faint(whole, w, h) ? -1 : static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

double BarOverMiddle(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int w = ink.Right() - ink.Left(), band = ink.Height() / 5;
    const int64_t middle = ink.Sum(ink.Left() + w / 3, ink.Right() - w / 3, 0, band);
    return Share(ink, middle, ink.Sum(0, ink.Width(), 0, band), ink.Width(), band);
}

namespace {

// Where the ink of rows y0 .. y1 - 1 begins and ends: the columns (to a fraction of a pixel)
// at which their summed ink first and last reaches half its most.  False for rows without ink.
bool InkEdges(const CellInk& ink, int y0, int y1, double& left, double& right) {
    std::vector<int64_t> column(static_cast<size_t>(ink.Width()));
    int64_t most = 0;
    for (int x = 0; x < ink.Width(); ++x) most = std::max(most, column[static_cast<size_t>(x)] = ink.Sum(x, x + 1, y0, y1));
    if (ink.Faint(most, 1, y1 - y0)) return false;
    const double half = most / 2.0;
    auto at = [&column](int x) { return static_cast<double>(column[static_cast<size_t>(x)]); };
    int l = 0, r = ink.Width() - 1;
    while (at(l) < half) ++l;
    while (at(r) < half) --r;
    left = l > 0 ? l - (at(l) - half) / (at(l) - at(l - 1)) : l;
    right = r + 1 < ink.Width() ? r + (at(r) - half) / (at(r) - at(r + 1)) : r;
    return true;
}

}  // namespace

double StraightLeftSide(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int h = ink.Height();
    double topLeft, topRight, middleLeft, middleRight, footLeft, footRight;
    if (!InkEdges(ink, h * 2 / 25, h / 5, topLeft, topRight) || !InkEdges(ink, h * 2 / 5, h * 3 / 5, middleLeft, middleRight) ||
        !InkEdges(ink, h * 4 / 5, h * 23 / 25, footLeft, footRight))
        return -1;
    // How far each side draws in at the top and foot from where it stands in the middle (a
    // slant draws one end in as far as it pushes the other out).
    const double leftIn = (topLeft + footLeft) / 2 - middleLeft;
    const double rightIn = middleRight - (topRight + footRight) / 2;
    return std::max(0.0, (rightIn - leftIn) / static_cast<double>(ink.Right() - ink.Left()));
}

double RightSideOut(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int h = ink.Height();
    // The last column of the box whose ink over rows y0 .. y1 - 1 reaches half the most of any;
    // -1 for rows without a stroke.
    const auto rightSide = [&ink](int y0, int y1) {
        int64_t most = 0;
        for (int x = ink.Left(); x < ink.Right(); ++x) most = std::max(most, ink.Sum(x, x + 1, y0, y1));
        if (ink.Faint(most, 1, y1 - y0)) return -1;
        int x = ink.Right() - 1;
        while (x > ink.Left() && 2 * ink.Sum(x, x + 1, y0, y1) < most) --x;
        return x;
    };
    const int upper = rightSide(h * 3 / 20, h * 3 / 10), lower = rightSide(h * 13 / 20, h * 4 / 5);
    if (upper < 0 || lower < 0) return -1;
    return static_cast<double>(lower - upper) / static_cast<double>(ink.Right() - ink.Left());
}

double UpperToLowerInk(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int h = ink.Height();
    const int64_t upper = ink.Sum(0, ink.Width(), h / 10, h * 7 / 20);
    const int64_t lower = ink.Sum(0, ink.Width(), h * 13 / 20, h * 9 / 10);
    if (ink.Faint(lower, ink.Width(), h * 9 / 10 - h * 13 / 20)) return -1;
    return static_cast<double>(upper) / static_cast<double>(lower);
}

double FootStandsIn(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int h = ink.Height();
    // The glyph's columns: those of the box whose ink reaches a quarter of the darkest's.
    int64_t darkest = 0;
    for (int x = ink.Left(); x < ink.Right(); ++x) darkest = std::max(darkest, ink.Sum(x, x + 1, 0, h));
    if (ink.Faint(darkest, 1, h)) return -1;
    int left = ink.Left(), right = ink.Right() - 1;
    while (4 * ink.Sum(left, left + 1, 0, h) < darkest) ++left;
    while (4 * ink.Sum(right, right + 1, 0, h) < darkest) --right;
    const int foot = h * 4 / 5;
    const double centre = (left + right) / 2.0, half = (right - left + 1) / 2.0;
    int64_t all = 0;
    double out = 0;
    for (int x = left; x <= right; ++x) {
        const int64_t column = ink.Sum(x, x + 1, foot, h);
        all += column;
        out += static_cast<double>(column) * std::fabs(x - centre) / half;
    }
    if (ink.Faint(all, right - left + 1, h - foot)) return -1;
    return 1 - out / static_cast<double>(all);
}

double FootRightOfStem(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return -1;
    const int band = ink.Height() / 4;
    int stem = 0;
    int64_t darkest = -1;
    for (int x = 0; x < ink.Width(); ++x) {
        const int64_t column = ink.Sum(x, x + 1, 0, band);
        if (column > darkest) darkest = column, stem = x;
    }
    // The stem's width about an eighth of the pitch (the cell is nine tenths of it).
    const int from = stem + std::max(2, ink.Width() / 7);
    if (from >= ink.Width() || ink.Faint(darkest, 1, band)) return -1;
    const int64_t top = ink.Sum(from, ink.Width(), 0, band);
    const int64_t foot = ink.Sum(from, ink.Width(), ink.Height() - band, ink.Height());
    // No stroke at the foot right of the stem: nothing to tell (an I's bar cut off, a blank).
    if (ink.Faint(foot, ink.Width() - from, band)) return -1;
    return static_cast<double>(foot) / static_cast<double>(std::max<int64_t>(1, top));
}

namespace {

// The darkest columns of the box's left half and of its right half, in the rows from 1/10 to 3/5
// of the cell's height; false for a cell with no ink, or where the half asked for (the left with
// `stemLeft`, else the right) holds no stroke there: nothing to tell.
struct StemColumns {
    int64_t left = 0, right = 0;
};
bool StemColumnsOf(const CRawImage& image, const tagRECT& cell, const tagRECT& box, bool stemLeft, StemColumns& out) {
    const CellInk ink(image, cell, box);
    if (ink.Empty()) return false;
    const int h = ink.Height(), y0 = h / 10, y1 = h * 3 / 5;
    const int middle = (ink.Left() + ink.Right()) / 2;
    for (int x = ink.Left(); x < ink.Right(); ++x) {
        const int64_t column = ink.Sum(x, x + 1, y0, y1);
        if (x < middle) out.left = std::max(out.left, column);
        else out.right = std::max(out.right, column);
    }
    return !ink.Faint(stemLeft ? out.left : out.right, 1, y1 - y0);
}

}  // namespace

double LeftStemShare(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    StemColumns stems;
    // No stem in the upper rows at the left: nothing to tell.
    if (!StemColumnsOf(image, cell, box, true, stems)) return -1;
    return static_cast<double>(stems.left) / static_cast<double>(stems.left + stems.right);
}

double RightStemShare(const CRawImage& image, const tagRECT& cell, const tagRECT& box) {
    StemColumns stems;
    // No stem in the upper rows at the right: nothing to tell.
    if (!StemColumnsOf(image, cell, box, false, stems)) return -1;
    return static_cast<double>(stems.right) / static_cast<double>(stems.left + stems.right);
}

std::vector<size_t> SettleGlyphShapes(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first) {
    static const struct {
        uint16_t read, rival;
        double (*measure)(const CRawImage&, const tagRECT&, const tagRECT&);
        double bound;
    } kPairs[] = {
        {'Y', 'T', BarOverMiddle, 0.34},
        {'O', 'D', StraightLeftSide, 0.11},
        {'H', 'M', UpperToLowerInk, 1.35},
        {'H', 'E', BarOverMiddle, 0.2},
        {'H', 'W', FootStandsIn, 0.53},
        {'I', 'L', FootRightOfStem, 2.0},
        {'U', 'L', LeftStemShare, 0.75},
        {'U', 'J', RightStemShare, 0.7},
        {'R', 'A', RightSideOut, 0.15},
    };
    return SettleRivals(image, chars, first, kPairs,
                        [&image](const auto& pair, const _OCR_RESULT& r, int k, const tagRECT& cell) {
                            // Offered no more than a third further than the letter read.
                            if (3 * static_cast<int>(r.wDistance[k]) > 4 * static_cast<int>(r.wDistance[0])) return false;
                            return !(pair.measure(image, cell, r.rcChar) < pair.bound);
                        });
}

double FiveBowlOverSArc(const CRawImage& image, const tagRECT& box) {
    const double none = std::nan("");
    if (image.IsEmpty() || image.m_nBitCount != 8) return none;
    const int64_t w = box.right - box.left, h = box.bottom - box.top;
    if (w < 6 || h < 6 || box.left < 0 || box.top < 0 || box.right > image.m_nWidth || box.bottom > image.m_nHeight)
        return none;
    std::vector<int> histogram(256, 0);
    for (int64_t y = box.top; y < box.bottom; ++y)
        for (int64_t x = box.left; x < box.right; ++x) ++histogram[image.m_ppRows[y][x]];
    const int64_t pixels = w * h;
    int paper = 255;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < pixels / 5;) --paper;
    double total = 0, upper = 0, lower = 0;
    for (int64_t y = box.top; y < box.bottom; ++y) {
        const int64_t row = (y - box.top) * 6 / h;
        for (int64_t x = box.left; x < box.right; ++x) {
            const double ink = std::max(0, paper - static_cast<int>(image.m_ppRows[y][x]));
            total += ink;
            if ((x - box.left) * 6 / w != 4) continue;
            if (row == 1) upper += ink;
            if (row == 2) lower += ink;
        }
    }
    return total > 0 ? (lower - upper) / total : none;
}

std::vector<std::pair<size_t, size_t>> SettleMixedFieldTies(
    std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count, wchar_t read, wchar_t rival,
    const std::function<bool(size_t, const _OCR_RESULT&)>& takes) {
    std::vector<std::pair<size_t, size_t>> changed;
    count = std::min(count, zone.size());
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) texts.emplace_back(zone[l].strResult.c_str());
    struct Tie {
        size_t line, position;
        _OCR_RESULT* reading;
        int rank;  // the rival's place among the candidates
    };
    // A tie the measure takes is taken at once in a field no agreeing check digit covers; under
    // agreeing check digits only with every other such tie the measure takes (below).
    std::vector<Tie> agreeing;
    const auto take = [&](const Tie& tie) {
        std::swap(tie.reading->wCandidate[0], tie.reading->wCandidate[tie.rank]);
        std::swap(tie.reading->wDistance[0], tie.reading->wDistance[tie.rank]);
        zone[tie.line].strResult[tie.position] = rival;
        changed.emplace_back(tie.line, tie.position);
    };
    for (size_t l = 0; l < count; ++l) {
        const std::vector<_OCR_RESULT*> chars = ZoneLineReadings(zone[l]);
        for (size_t p = 0; p < chars.size(); ++p) {
            _OCR_RESULT& r = *chars[p];
            if (texts[l][p] != read || r.wCandidate[0] != static_cast<uint16_t>(read)) continue;
            int k = 1;
            while (k < 5 && r.wCandidate[k] != static_cast<uint16_t>(rival)) ++k;
            if (k == 5 || !WithinAFifth(r.wDistance[0], r.wDistance[k])) continue;
            if (!libRURuzuKernal::mrz::PrintsLettersAndDigits(texts, l, p) || !takes(l, r)) continue;
            const Tie tie{l, p, &r, k};
            if (libRURuzuKernal::mrz::AgreeingCheckCovers(texts, l, p))
                agreeing.push_back(tie);
            else
                take(tie);
        }
    }
    // A field that agrees as read keeps its characters, unless the measure takes its ties and the
    // check digits agree as well with them taken: no one change of an O for a 0 or an S for a 5
    // keeps a check digit agreeing (their values differ by 24 and 23, times a weight of 7, 3 or
    // 1), so that is two glyphs or more measured as the rival, in a field whose check digits
    // agree either way (two 0's read O at weights 7 and 3 cancel).  Every check digit agreeing as
    // read must still agree.
    if (!agreeing.empty()) {
        std::vector<std::wstring> after = texts;
        for (const Tie& tie : agreeing) after[tie.line][tie.position] = rival;
        if (libRURuzuKernal::mrz::AgreeingStillAgree(texts, after))
            for (const Tie& tie : agreeing) take(tie);
    }
    return changed;
}

std::vector<std::pair<size_t, size_t>> SettleSAndFive(const CRawImage& image,
                                                      std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count) {
    return SettleMixedFieldTies(zone, count, L'S', L'5', [&image](size_t, const _OCR_RESULT& r) {
        return FiveBowlOverSArc(image, r.rcChar) >= kFiveBowl;
    });
}

}  // namespace frontend
