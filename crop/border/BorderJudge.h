// The border route's seam to the text-direction judge of the image-processing interface (which
// lies above the cropper), the small integral-image and line helpers its files share, and the
// search for a card in a camera's frame that the entry falls back on.
//
// BorderJudge: JudgeDirect2017(image, mode, n) and JudgeDirectBc(image, mode) answer 2 (3 in
// mode 3) for text upside down, else 0 (1 in mode 3); mode 3 turns the image a quarter turn
// clockwise in place first.  The default in force is the interface's judge
// (ipapi/CornerServices.h); the base class finds every card upright (tests).
// SetBorderJudge(nullptr) and ResetBorderJudge restore the default.
//
// Integral image: entry [y][x] sums grey rows 0..y and columns 0..x (inclusive), modulo 2^32.
// IntegralSum(rows y0+1..y1, columns x0+1..x1) reads four entries; an index of -1 reads 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"

class CAutoCrop;

namespace border {

class BorderJudge {
public:
    virtual ~BorderJudge() = default;
    virtual int JudgeDirect2017(CRawImage& image, int mode, int n);
    virtual int JudgeDirectBc(CRawImage& image, int mode);
};

BorderJudge& Judge();
void SetBorderJudge(BorderJudge* judge);
void ResetBorderJudge();

// One block of width x height counters with a row table, zeroed.
class IntegralImage {
public:
    IntegralImage(int width, int height);
    unsigned** Rows() { return m_rows.data(); }

private:
    std::vector<unsigned> m_block;
    std::vector<unsigned*> m_rows;
};

// Sum over rows y0+1..y1 and columns x0+1..x1 (unsigned wrap); y1 and x1 must lie inside the
// table, y0 and x0 may be -1.
inline uint32_t IntegralSum(unsigned** I, int y0, int y1, int x0, int x1) {
    const auto at = [I](int y, int x) -> uint32_t { return (y < 0 || x < 0) ? 0u : I[y][x]; };
    return at(y1, x1) - at(y1, x0) - at(y0, x1) + at(y0, x0);
}

// The four-line searches try every pair of horizontal lines against every pair of vertical ones,
// so their work grows with the fourth power of the lines, and a frame full of edges (a
// checkerboard, tiles, a keyboard) finds hundreds.  They try at most this many pairs of pairs,
// counted before the spacing tests: beyond it, the shortest lines of the direction with more are
// left out until the rest fit (a card's sides are among the longest lines of a frame it fills a
// good part of).  A card photographed on a table with its text finds some 300 lines one way and
// a few the other, and keeps them all.
constexpr double kFourLineTrials = 1 << 20;
// The lines of two lists sorted by position that the four-line searches pair: all of them when
// their pairs of pairs stay within kFourLineTrials, else the longest of each (the first in
// position order among equals), still in position order.
void PairedLines(const std::vector<LIINE_INFO>& hor, const std::vector<LIINE_INFO>& ver,
                 std::vector<LIINE_INFO>& pairedHor, std::vector<LIINE_INFO>& pairedVer);
// Frames whose longer side exceeds this many pixels are searched in a copy reduced to it (the
// corners still in the caller's pixels): the line search and the text analysis grow with the
// frame's area, and a card found in a frame of about five megapixels lies as exactly as the
// route's tolerances of tens of pixels need.
constexpr int kLongestWorkingSide = 2592;

// Mid-points of a line as 32-bit ints, with an arithmetic shift.
inline int MidX(const LIINE_INFO& l) { return static_cast<int>(l.ptStart.x + l.ptEnd.x) >> 1; }
inline int MidY(const LIINE_INFO& l) { return static_cast<int>(l.ptStart.y + l.ptEnd.y) >> 1; }

// A card in a camera's frame (BorderCamera.cpp), found by its outline alone in `image` (a working
// image of crop's m_nWidth x m_nHeight, 8- or 24-bit, left as it is): corners top-left,
// top-right, bottom-left, bottom-right, and the outline's lean (radians, positive for a card
// turned anticlockwise).  False when no four lines close a card.
bool CameraCard(CAutoCrop& crop, CRawImage& image, FOUR_POINTS& corners, float& lean);
// How clearly an outline (corners as above) parts inside from outside in a grey image: the median
// grey step across each side, the second smallest of the four (one side may part little: a hand
// over it, a dark band along it on a dark ground); 0 for an outline with a side under 4 pixels or
// one mostly outside the image.
double OutlineContrast(const CRawImage& grey, const FOUR_POINTS& corners);

}  // namespace border
