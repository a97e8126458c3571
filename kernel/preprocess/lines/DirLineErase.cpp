// CDirLine erasers: the runs of detected lines repainted with the background beside them (8-bit
// images), white (24-bit) or cleared (1-bit); and the pixel painters.
//
// The painters clip to the image: a pixel outside the rows or the row bytes is never written.
// SetLine and the two bounded white painters still answer -1 (and paint nothing) for a run that
// does not fit, as the erasers expect.
#include <algorithm>
#include <cmath>

#include "kernel/preprocess/lines/DirLine.h"
#include "kernel/preprocess/lines/FrameLine.h"

namespace libRURuzuKernal {

namespace {

// EraseLineSeg adds this to dAngle, so that a vertical line with dAngle near minus a quarter turn
// gives a value near zero that can be compared with a tolerance.
constexpr double kHalfPi = 1.57079632675;

// Mirrors the row number when rows are stored last line first: with height 100, y 0 becomes 99 and
// y 99 becomes 0. There is no range check here, so callers clip y before they index rows with the
// result.
inline int RowIndex(int height, int y, int bottomUp) { return bottomUp ? height - 1 - y : y; }

// A zero right or bottom stands for "no rectangle", and the callers then treat the whole image as
// meant. left and top are not looked at, so a default tagRECT of zeros switches the limit off.
bool NoRect(const tagRECT& r) { return r.right == 0 || r.bottom == 0; }

}  // namespace

// One byte is one pixel here, so bytesPerRow serves as the limit for x. The run is cut to the rows
// 0..height-1, and a count of zero or less paints nothing; the answer is 0 in each case.
int CDirLine::SetVerLineToGrayscale(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                    int value, int bottomUp) {
    if (x < 0 || x >= bytesPerRow) return 0;
    for (int k = std::max(y, 0); k < y + count && k < height; ++k) rows[RowIndex(height, k, bottomUp)][x] = uint8_t(value);
    return 0;
}

int CDirLine::SetHorLineToGrayscale(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                    int value, int bottomUp) {
    if (y < 0 || y >= height) return 0;
    unsigned char* row = rows[RowIndex(height, y, bottomUp)];
    for (int k = std::max(x, 0); k < x + count && k < bytesPerRow; ++k) row[k] = uint8_t(value);
    return 0;
}

// Three bytes make a pixel, and the last of them, 3 * x + 2, has to lie in the row. With 300 bytes
// per row, x = 99 ends at byte 299 and is painted, while x = 100 would end at 302 and is skipped.
int CDirLine::SetVerLineToColor(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                unsigned long colour, int bottomUp) {
    if (x < 0 || 3 * x + 2 >= bytesPerRow) return 0;
    for (int k = std::max(y, 0); k < y + count && k < height; ++k) {
        unsigned char* p = rows[RowIndex(height, k, bottomUp)] + 3 * x;
        // The lowest byte of colour is stored first: 0x112233 is written as 0x33, 0x22, 0x11. For
        // the white used by SetLine the order makes no difference.
        p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
    }
    return 0;
}

int CDirLine::SetHorLineToColor(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                unsigned long colour, int bottomUp) {
    if (y < 0 || y >= height) return 0;
    unsigned char* row = rows[RowIndex(height, y, bottomUp)];
    // k counts pixels while the limit is in bytes, so the test is made on the third byte of the
    // pixel; a pixel that would be cut by the row end is not started.
    for (int k = std::max(x, 0); k < x + count && 3 * k + 2 < bytesPerRow; ++k) {
        unsigned char* p = row + 3 * k;
        p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
    }
    return 0;
}

// A set bit is black and the leftmost pixel of a byte is its highest bit. For x = 10 this is byte
// 1 and mask 0x80 >> 2 = 0x20. The OR leaves the other seven pixels of the byte as they were.
int CDirLine::SetVerLineToBlack(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                int bottomUp) {
    if (x < 0 || x >= 8 * bytesPerRow) return 0;
    for (int k = std::max(y, 0); k < y + count && k < height; ++k)
        rows[RowIndex(height, k, bottomUp)][x >> 3] |= uint8_t(0x80 >> (x & 7));
    return 0;
}

// Unlike the black painter this one refuses a run that leaves the image instead of cutting it: -1
// comes back and no bit is changed. A run that ends exactly at the last row (y + count == height)
// is accepted.
int CDirLine::SetVerLineToWhite(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                int bottomUp) {
    if (x < 0 || x >= 8 * bytesPerRow || y < 0 || y + count > height) return -1;
    for (int k = y; k < y + count; ++k) rows[RowIndex(height, k, bottomUp)][x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    return 0;
}

int CDirLine::SetHorLineToBlack(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                int bottomUp) {
    if (y < 0 || y >= height) return 0;
    unsigned char* row = rows[RowIndex(height, y, bottomUp)];
    for (int k = std::max(x, 0); k < x + count && k < 8 * bytesPerRow; ++k) row[k >> 3] |= uint8_t(0x80 >> (k & 7));
    return 0;
}

// Checks the run in pixels before handing it to the row version, which knows no row length. The
// test on the right is strict: with 10 bytes, or 80 pixels, per row, x = 70 takes a count of 9,
// and a count of 10 is answered with -1.
int CDirLine::SetHorLineToWhite(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                int bottomUp) {
    if (x < 0 || y < 0 || y >= height || x + count >= 8 * bytesPerRow) return -1;
    return SetHorLineToWhite(rows[RowIndex(height, y, bottomUp)], x, 0, count);
}

// Clears the pixels x..x + count - 1 of one row. A negative x is cut to 0, but no row length is
// passed, so the caller has to make sure that x + count stays inside the row. The unnamed argument
// has no influence.
int CDirLine::SetHorLineToWhite(unsigned char* row, int x, int, int count) {
    for (int k = std::max(x, 0); k < x + count; ++k) row[k >> 3] &= uint8_t(~(0x80 >> (k & 7)));
    return 0;
}

// Chooses the painter by direction and bit depth. For direction 1 the lines run horizontally and
// are erased column by column: pos is x and the run goes down from start. Otherwise pos is the row
// and the run goes right. fill is used for 8-bit images only; 24-bit runs become white and 1-bit
// runs are cleared.
int CDirLine::SetLine(unsigned char** rows, int bytesPerRow, int height, int pos, int start, int count,
                      int direction, int bits, int fill, int bottomUp) {
    if (!rows || count <= 0) return -1;
    // The limit is the row length in pixels, not bytes: 300 bytes give 300 pixels at 8 bits, 2400
    // at 1 bit and 100 at 24 bits. Another depth gives -1 and is refused on the next line.
    const int limit = bits == 8 ? bytesPerRow : bits == 1 ? 8 * bytesPerRow : bits == 24 ? bytesPerRow / 3 : -1;
    if (limit < 0) return -1;
    if (direction == 1) {
        // The run is taken whole or not at all. A run that starts at -1 is not shortened, so close
        // to the image border an eraser leaves that column as it is.
        if (start < 0 || start + count > height || pos < 0 || pos >= limit) return -1;
        if (bits == 8) return SetVerLineToGrayscale(rows, bytesPerRow, height, pos, start, count, fill, bottomUp);
        if (bits == 1) return SetVerLineToWhite(rows, bytesPerRow, height, pos, start, count, bottomUp);
        return SetVerLineToColor(rows, bytesPerRow, height, pos, start, count, 0xFFFFFFul, bottomUp);
    }
    if (pos < 0 || pos >= height || start < 0 || start + count >= limit) return -1;
    if (bits == 8) return SetHorLineToGrayscale(rows, bytesPerRow, height, start, pos, count, fill, bottomUp);
    if (bits == 1) return SetHorLineToWhite(rows, bytesPerRow, height, start, pos, count, bottomUp);
    return SetHorLineToColor(rows, bytesPerRow, height, start, pos, count, 0xFFFFFFul, bottomUp);
}

// Gives the run length up to which a node still counts as part of a line of this width. Widths
// that truncate to 0..4 come from the table, so 4.9 gives 5; wider lines get 1.3 times the width,
// rounded, so 10 gives 13.
int CDirLine::SetEraseThreshold(double width) {
    static const int kSmall[5] = {2, 3, 4, 4, 5};
    const int w = int(width);
    if (w >= 0 && w <= 4) return kSmall[w];
    return int(1.3 * width + 0.5);
}

// Decides which lines the rectangle erasers may touch. Kind 3 is refused first, even with an erase
// mark. A mark then lets a line pass without further tests; an unmarked line needs a fill rate of
// at least 0.92 and an extent of at least 200 pixels along x or y.
bool CDirLine::IsGoodLine(const FormLineStruct& line) const {
    if (line.nKind == 3) return false;
    if (line.nEraseMark != 0) return true;
    return line.dFillRate >= 0.92 && std::max(line.x2 - line.x1, line.y2 - line.y1) >= 200;
}

// Compares the box around the line's two ends with the rectangle. The comparisons are strict
// except at the left side: a level line with y1 = y2 = 50 does not meet a rectangle whose top is
// 50, but a line whose right end is exactly at r.left passes the test in x.
bool CDirLine::LineMeetsRect(const FormLineStruct& l, const tagRECT& r) const {
    if (NoRect(r)) return true;
    return std::min(l.y1, l.y2) < r.bottom && r.top < std::max(l.y1, l.y2) && std::min(l.x1, l.x2) < r.right &&
           std::max(l.x1, l.x2) >= r.left;
}

bool CDirLine::ChainMeetsRect(const ChainStruct& c, const tagRECT& r) const {
    if (NoRect(r)) return true;
    const bool horizontal = m_nDirection == 1;
    // Chains are stored as position along the line and offset across it, so the rectangle is
    // turned into the same terms: for direction 1 positions are x and offsets are y, otherwise the
    // other way round.
    const int64_t posLo = horizontal ? r.left : r.top, posHi = horizontal ? r.right : r.bottom;
    const int64_t offLo = horizontal ? r.top : r.left, offHi = horizontal ? r.bottom : r.right;
    return c.nFirstPos < posHi && posLo < c.nLastPos && c.nFirstOffset < offHi && offLo < c.nLastOffset;
}

// Follows the connected runs from node to one side and answers 1 once it meets a run clearly
// thicker than the line, while it is still in masked columns. Leaving the mask, running out of
// neighbours or a bad start gives -1. EraseChain asks for both sides to find out whether a thin
// run lies between two thick ones.
int CDirLine::BorderWalk(int chain, int node, double offset, double width, bool left) {
    CConnTree* tree = TreeOfChain(chain);
    if (!tree || node < 0 || node >= tree->NodeCount()) return -1;
    const bool horizontal = m_nDirection == 1;
    const int pos = tree->Node(node).Pos();
    const int64_t lo = horizontal ? m_rcDetect.left : m_rcDetect.top;
    const int64_t hi = horizontal ? m_rcDetect.right : m_rcDetect.bottom;
    if (pos < lo || pos >= hi) return -1;
    auto masked = [&](int p) { return p >= 0 && p < int(m_pColumnMask.size()) && m_pColumnMask[size_t(p)] == 1; };
    if (!masked(pos)) return -1;
    // A line of width 4 gives 5.5, so a run of 6 pixels counts as thick; the floor of 3 keeps runs
    // of one or two pixels from counting as thick on a very thin line.
    const double thick = std::max(width + 1.5, 3.0);
    int cur = node;
    // No path without repeats can be longer than the number of nodes, so this bound ends the walk
    // even if the links form a loop.
    for (int guard = 0; guard < tree->NodeCount(); ++guard) {
        const ConnTreeNode& n = tree->Node(cur);
        if (!masked(n.Pos())) return -1;
        // The start node is tested too. With width 10 the bound is 11.5, so a start run of 12
        // pixels makes the walks to both sides answer 1 at once.
        if (n.nEnd - n.nStart + 1 >= thick) return 1;
        const int count = left ? n.nLeftCount : n.nRightCount;
        const int first = left ? n.nFirstLeft : n.nFirstRight;
        if (count <= 0 || first < 0) return -1;
        // A single neighbour is followed whatever its place; offset only matters where the path
        // forks.
        if (count == 1) {
            cur = first;
            continue;
        }
        // At a fork the path continues through the neighbour that contains the line's offset at
        // the start node. The neighbours are read as count successive entries of the column list,
        // beginning with first.
        int next = -1, last = first;
        for (int k = 0, m = first; k < count && m >= 0; ++k, m = tree->Node(m).nNextInColumn) {
            last = m;
            if (tree->Node(m).nStart <= offset && offset <= tree->Node(m).nEnd) {
                next = m;
                break;
            }
        }
        if (next < 0) next = tree->Node(last).nNextInColumn;
        if (next < 0) return -1;
        cur = next;
    }
    return -1;
}

int CDirLine::GetLeftBorder(int chain, int node, double offset, double width) {
    return BorderWalk(chain, node, offset, width, true);
}

int CDirLine::GetRightBorder(int chain, int node, double offset, double width) {
    return BorderWalk(chain, node, offset, width, false);
}

// Walks the chain from head to tail and repaints the runs thin enough to belong to the line, each
// with its own background value. type sets how strict the test is: 3 allows four more pixels, 0
// and 2 look for thick neighbours in masked columns, other values use the plain threshold. With
// bComplete the inner part of the chain is repainted over the full line width.
int CDirLine::EraseChain(CRawImage& image, int chain, int line, int bComplete, int type) {
    if (chain < 0 || chain >= m_nChainCount) return 1;
    if (line < 0 || line >= m_nLineCount || image.IsEmpty()) return 0;
    CConnTree* tree = TreeOfChain(chain);
    if (!tree) return 0;
    const FormLineStruct& l = m_pLines[size_t(line)];
    const ChainStruct& c = m_pChains[size_t(chain)];
    const double w = l.dWidth;
    const int threshold = SetEraseThreshold(w);
    const int r = int(w + 0.5);
    const bool horizontal = m_nDirection == 1;
    const int posLimit = horizontal ? image.m_nWidth : image.m_nHeight;
    // start and end are both painted, hence the + 1. SetLine's answer is dropped, so a run that
    // does not fit leaves its column untouched and the walk goes on.
    auto paint = [&](int pos, int start, int end, int fill) {
        SetLine(image.m_ppRows, image.m_nRowBytes, image.m_nHeight, pos, start, end - start + 1, m_nDirection,
                image.m_nBitCount, fill, 0);
    };
    int n = c.nHeadNode;
    for (int k = 0; k < c.nNodeCount && n >= 0; ++k) {
        const ConnTreeNode& node = tree->Node(n);
        const int pos = node.Pos();
        if (pos < 0 || pos >= posLimit) break;
        // d is one less than the number of pixels: with a threshold of 5, d < 5 lets runs of up to
        // 5 pixels pass.
        const int d = node.nEnd - node.nStart;
        bool done = false;
        if (bComplete) {
            // A position is inner when it is more than 15 away from the chain's end, or when
            // another chain is linked on at that end. Positions near a free end go through the
            // ordinary tests below.
            const bool farFromHead = pos - c.nFirstPos > 15 || c.nPrevChain >= 0;
            const bool farFromTail = c.nLastPos - pos > 15 || c.nNextChain >= 0;
            if (farFromHead && farFromTail) {
                // A run of three line widths or more is left as it is, and done is still set so
                // that the later tests do not see it. With width 4 and a fitted offset of 100 a
                // shorter run is painted from 97 to 103, or further if the node itself reaches
                // further.
                if (d + 1 < 3 * r) {
                    const double t = LineOffset(l, pos);
                    paint(pos, std::min(node.nStart, int(t - w / 2 - 1)), std::max(node.nEnd, int(t + w / 2 + 1)),
                          node.byBackground);
                }
                done = true;
            }
        }
        if (!done) {
            const bool masked = pos < int(m_pColumnMask.size()) && m_pColumnMask[size_t(pos)] != 0;
            bool erase;
            // For a line of width 4 the threshold is 5, so type 3 erases runs of up to 9 pixels
            // while the plain test stops at 5.
            if (type == 3) {
                erase = d < threshold + 4;
            } else if ((type == 0 || type == 2) && masked) {
                erase = false;
                if (d < threshold) {
                    // On vertical lines a run no thicker than the rounded line width goes without
                    // looking at its neighbours; on horizontal lines the border walks decide for
                    // thin runs as well.
                    if (!horizontal && d < r) erase = true;
                    else {
                        const double t = LineOffset(l, pos);
                        // The run is kept only if both walks reach a thick run. A thick run on one
                        // side alone does not save it.
                        erase = !(GetLeftBorder(chain, n, t, w) == 1 && GetRightBorder(chain, n, t, w) == 1);
                    }
                }
            } else {
                erase = d < threshold;
            }
            if (erase) paint(pos, node.nStart, node.nEnd, node.byBackground);
        }
        // The tail ends the walk before its right neighbour is taken, because that node is no
        // longer part of the chain.
        if (n == c.nTailNode) break;
        n = node.nRightCount > 0 ? node.nFirstRight : -1;
    }
    return 0;
}

// Whitens a patch at each end of the segment, W + 2 pixels across. With W = 4 and x1 = 100, x2 =
// 500 on a horizontal line, the columns 96..104 and 500..504 are painted from 3 above the end
// point to 2 below it. The first end is covered on both sides, the second only outwards.
int CDirLine::ErasePixelsInLineSeg(CRawImage& image, LineSegStruct seg, int width) {
    if (image.IsEmpty()) return 0;
    const int W = width, h = W / 2;
    auto paint = [&](int pos, int start, int direction) {
        SetLine(image.m_ppRows, image.m_nRowBytes, image.m_nHeight, pos, start, W + 2, direction, image.m_nBitCount,
                255, 0);
    };
    if (m_nDirection == 1) {
        const int last = image.m_nWidth - 1;
        // The columns are clipped to the image here, but the run across is not: SetLine refuses it
        // whole if it crosses the border.
        for (int64_t x = std::max<int64_t>(seg.x1 - W, 0); x <= std::min<int64_t>(seg.x1 + W, last); ++x)
            paint(int(x), int(seg.y1 - h - 1), 1);
        for (int64_t x = std::max<int64_t>(seg.x2, 0); x <= std::min<int64_t>(seg.x2 + W, last); ++x)
            paint(int(x), int(seg.y2 - h - 1), 1);
    } else {
        const int last = image.m_nHeight - 1;
        for (int64_t y = std::max<int64_t>(seg.y1 - W, 0); y <= std::min<int64_t>(seg.y1 + W, last); ++y)
            paint(int(y), int(seg.x1 - h - 1), 0);
        for (int64_t y = std::max<int64_t>(seg.y2, 0); y <= std::min<int64_t>(seg.y2 + W, last); ++y)
            paint(int(y), int(seg.x2 - h - 1), 0);
    }
    return 0;
}

namespace {

LineSegStruct SegOf(const FormLineStruct& l) {
    LineSegStruct s;
    s.x1 = l.x1, s.y1 = l.y1, s.x2 = l.x2, s.y2 = l.y2;
    return s;
}

}  // namespace

// Every chain of the line's record that meets rect (all without a rectangle), then the end areas.
void CDirLine::EraseWholeLine(CRawImage& image, int line, const tagRECT* rect) {
    const FormLineStruct& l = m_pLines[size_t(line)];
    // A line without a valid record has no chains to follow and gets only the two end patches.
    if (l.nChain >= 0 && l.nChain < m_nLineRecCount) {
        const ChainsStruct& rec = m_pLineRecs[size_t(l.nChain)];
        int c = rec.nFirstChain;
        // The bound on the number of rounds ends the loop even if nNextChain leads back to an
        // earlier chain.
        for (int guard = 0; c >= 0 && c < m_nChainCount && guard <= m_nChainCount; ++guard) {
            if (!rect || ChainMeetsRect(m_pChains[size_t(c)], *rect)) EraseChain(image, c, line, 0, 1);
            if (c == rec.nLastChain) break;
            c = m_pChains[size_t(c)].nNextChain;
        }
    }
    // The end patches are painted without regard to rect, which only chooses among the chains.
    ErasePixelsInLineSeg(image, SegOf(l), int(l.dWidth));
}

// Erases the lines that pass IsGoodLine and meet rect, each restricted to its chains inside rect.
// With no rectangle given, both tests against rect pass.
int CDirLine::EraseLine(CRawImage& image, tagRECT rect) {
    for (int i = 0; i < m_nLineCount; ++i)
        if (IsGoodLine(m_pLines[size_t(i)]) && LineMeetsRect(m_pLines[size_t(i)], rect)) EraseWholeLine(image, i, &rect);
    return 0;
}

// Erases one line by index, with no rectangle and without asking IsGoodLine; an index out of range
// does nothing and still gives 0.
int CDirLine::EraseLine(CRawImage& image, int line) {
    if (line >= 0 && line < m_nLineCount) EraseWholeLine(image, line, nullptr);
    return 0;
}

// As the erase by rectangle, but a line must also lie close to one of the n template lines.
// Without templates nothing is erased.
int CDirLine::EraseLine(CRawImage& image, templLineStruc* lines, int n, tagRECT rect) {
    if (!lines || n <= 0) return 0;
    for (int i = 0; i < m_nLineCount; ++i) {
        const FormLineStruct& l = m_pLines[size_t(i)];
        if (!IsGoodLine(l) || !LineMeetsRect(l, rect)) continue;
        for (int t = 0; t < n; ++t) {
            const templLineStruc& tl = lines[t];
            // The tolerance is wide along the line and narrow across it: 150 and 40 pixels.
            // Templates within 10 degrees of level or of upright are used; one at 45 degrees
            // matches nothing.
            const double angle = std::fabs(LineAngle(double(tl.x1), double(tl.y1), double(tl.x2), double(tl.y2)));
            int64_t dx, dy;
            if (angle < 0.17453292519444444) dx = 150, dy = 40;
            else if (angle > 1.3962634015555555 && angle < 1.7453292519444443) dx = 40, dy = 150;
            else continue;
            // The range is open at its upper end: for a reference of 1000 and a tolerance of 150
            // the values 850 to 1149 match. First ends are compared with first ends and second
            // with second.
            auto near = [](int64_t v, int64_t ref, int64_t tol) { return v >= ref - tol && v < ref + tol; };
            if (near(l.x1, tl.x1, dx) && near(l.x2, tl.x2, dx) && near(l.y1, tl.y1, dy) && near(l.y2, tl.y2, dy)) {
                EraseWholeLine(image, i, &rect);
                // One matching template is enough; going on could erase the same line again for a
                // second one.
                break;
            }
        }
    }
    return 0;
}

// Repaints good lines over their full width, including the gaps between nodes and between chains,
// with neither the thickness thresholds nor the column mask of EraseChain. A chain without a tree
// ends the call with -1, and what was painted up to then stays painted.
int CDirLine::EraseCompleteLine(CRawImage& image, tagRECT rect) {
    if (image.IsEmpty()) return 0;
    const bool horizontal = m_nDirection == 1;
    const bool limited = !NoRect(rect);
    const int64_t posLo = horizontal ? rect.left : rect.top, posHi = horizontal ? rect.right : rect.bottom;
    const int64_t offLo = horizontal ? rect.top : rect.left, offHi = horizontal ? rect.bottom : rect.right;
    auto paint = [&](int pos, int start, int end, int fill) {
        SetLine(image.m_ppRows, image.m_nRowBytes, image.m_nHeight, pos, start, end - start + 1, m_nDirection,
                image.m_nBitCount, fill, 0);
    };
    for (int i = 0; i < m_nLineCount; ++i) {
        const FormLineStruct& l = m_pLines[size_t(i)];
        if (!LineMeetsRect(l, rect) || !IsGoodLine(l)) continue;
        if (l.nChain < 0 || l.nChain >= m_nLineRecCount) continue;
        const ChainsStruct& rec = m_pLineRecs[size_t(l.nChain)];
        const double h = l.dWidth / 2;
        // next is the first position not handled yet. It is kept outside the chain loop, so the
        // gap between two chains is filled just like one inside a chain, and it begins at the
        // line's own start.
        int next = int(horizontal ? l.x1 : l.y1);
        int c = rec.nFirstChain;
        for (int guard = 0; c >= 0 && c < m_nChainCount && guard <= m_nChainCount; ++guard) {
            CConnTree* tree = TreeOfChain(c);
            if (!tree) return -1;
            const ChainStruct& chain = m_pChains[size_t(c)];
            int n = chain.nHeadNode;
            for (int k = 0; k < chain.nNodeCount && n >= 0; ++k) {
                const ConnTreeNode& node = tree->Node(n);
                const int pos = node.Pos();
                // Positions without a node have no measured background, so they are painted with
                // 255 around the fitted offset.
                for (int p = next; p < pos; ++p) {
                    const double t = LineOffset(l, p);
                    const int s = int(t - h), e = int(t + h);
                    if (limited && (p < posLo || p > posHi || s > offHi || e < offLo)) continue;
                    paint(p, s, e, 255);
                }
                const bool leftOut = (node.nPosFlags & kNodeLeftOut) != 0;
                // A run is spared only if it is flagged as left out and its core is at least three
                // line widths thick. For width 4 a flagged core of 12 pixels stays and one of 11
                // is repainted.
                if (!(leftOut && node.nCoreEnd - node.nCoreStart + 1 >= 3 * l.dWidth)) {
                    const double t = LineOffset(l, pos);
                    // The wider of core and fitted band is taken: a core of 98..101 with a fitted
                    // offset of 100 and a half width of 2 is painted from 97 to 103.
                    const int s = int(std::min<double>(node.nCoreStart, t - h - 1));
                    const int e = int(std::max<double>(node.nCoreEnd, t + h + 1));
                    const bool outside = limited && (!(pos > posLo && pos < posHi) || !(e > offLo && s < offHi));
                    if (!outside) paint(pos, s, e, node.byBackground);
                }
                next = pos + 1;
                if (n == chain.nTailNode) break;
                n = node.nRightCount > 0 ? node.nFirstRight : -1;
            }
            if (c == rec.nLastChain) break;
            c = chain.nNextChain;
        }
    }
    return 0;
}

// Tells on which sides of a horizontal line something is attached, by shifting the segment up and
// down and counting with ExHorLine. The answers are 3 for little on either side, 0 when the upper
// side is the free one, 2 when the lower is, and 1 otherwise. up and down return the number of
// passing shifts; m_bSolidEdge is set as well.
int CDirLine::GetHorLineOverLapType(CRawImage& image, tagPOINT p1, tagPOINT p2, int width, int& up, int& down) {
    up = down = 0;
    const int height = image.m_nHeight;
    const int lo = -int(std::min<int64_t>({49, p1.y, p2.y}));
    const int hi = int(std::min<int64_t>({49, height - 1 - p1.y, height - p2.y}));
    auto count = [&](int s) {
        // Shifts outside lo..hi count as empty, so the two scans below stop near the image border.
        if (s < lo || s > hi) return 0;
        // Both ends are drawn in by 5 pixels, which keeps whatever stands at the very ends out of
        // the count.
        const int n = CFrameLine::ExHorLine(image, int(p1.x + 5), int(p1.y + s), int(p2.x - 5), int(p2.y + s), 1);
        return std::max(n, 0);
    };
    while (up < 41 && count(-up) >= 15) ++up;
    while (down < 40 && count(down) >= 15) ++down;
    // The largest extent that still passes for the line alone: for width 4 it is max(6, 8) = 8,
    // for width 20 max(30, 16) = 30.
    const int T = int(std::max(1.5 * width, double(width / 2 + 6)));
    const bool upFree = up < down;
    const int freeLast = upFree ? -(up - 1) : down - 1;
    m_bSolidEdge = count(freeLast) > 59 ? 1 : 0;
    if (up + down < 20) return 3;
    // Example with width 4: up = 3 and down = 25 add up to 28, so the answer is not 3, and 3 <= 8
    // makes the upper side free. Equal values fall through to 1.
    if (up < down && up <= T) return 0;
    if (down < up && down <= T) return 2;
    return 1;
}

// The counterpart for vertical lines, shifting left and right: 0 means the left side is free, 2
// the right. It has limits of its own, 10 counted pixels per shift and a sum of 15, and takes the
// full width plus 6 for T.
int CDirLine::GetVerLineOverLapType(CRawImage& image, tagPOINT p1, tagPOINT p2, int width, int& left, int& right) {
    left = right = 0;
    const int imageWidth = image.m_nWidth;
    const int lo = -int(std::min<int64_t>({49, p1.x, p2.x}));
    const int hi = int(std::min<int64_t>(49, imageWidth - std::max(p1.x, p2.x)));
    auto count = [&](int s) {
        if (s < lo || s > hi) return 0;
        const int n = CFrameLine::ExVerLine(image, int(p1.x + s), int(p1.y + 5), int(p2.x + s), int(p2.y - 5), 1);
        return std::max(n, 0);
    };
    while (left < 41 && count(-left) >= 10) ++left;
    while (right < 40 && count(right) >= 10) ++right;
    const int T = int(std::max(1.5 * width, double(width + 6)));
    const bool leftFree = left < right;
    const int beyond = leftFree ? -left : right;
    const int inside = leftFree ? -left + 2 : right - 2;
    // The edge is solid if the count drops sharply there: the first failing shift may hold at most
    // a fiftieth of the count two shifts further in. With 200 inside, 3 outside gives 1 and 5
    // gives 0.
    m_bSolidEdge = count(beyond) * 50 <= count(inside) ? 1 : 0;
    if (left + right < 15) return 3;
    if (left < right && left <= T) return 0;
    if (right < left && right <= T) return 2;
    return 1;
}

// Erases the part of a line that a segment covers. The overlap type is measured first, while the
// pixels are still there, then it steers EraseChain for the chains in reach, and the segment's
// ends are whitened last.
int CDirLine::EraseLineSeg(CRawImage& image, LineSegStruct seg, int line, int bSpareTouching) {
    if (line < 0 || line >= m_nLineCount || image.IsEmpty()) return 0;
    seg.x1 = std::clamp<int64_t>(seg.x1, 0, image.m_nWidth - 1);
    seg.x2 = std::clamp<int64_t>(seg.x2, 0, image.m_nWidth - 1);
    seg.y1 = std::clamp<int64_t>(seg.y1, 0, image.m_nHeight - 1);
    seg.y2 = std::clamp<int64_t>(seg.y2, 0, image.m_nHeight - 1);
    const FormLineStruct& l = m_pLines[size_t(line)];
    const bool horizontal = m_nDirection == 1;
    int type;
    // A horizontal line more than 10 degrees off level, or a vertical one more than 5 degrees off
    // upright, is not measured and gets type 1, the plain threshold.
    if ((horizontal && std::fabs(l.dAngle) > 0.17453292519444444) ||
        (!horizontal && std::fabs(l.dAngle + kHalfPi) > 0.08726646259722222)) {
        type = 1;
    } else {
        int a = 0, b = 0;
        const tagPOINT p1{seg.x1, seg.y1}, p2{seg.x2, seg.y2};
        type = horizontal ? GetHorLineOverLapType(image, p1, p2, int(l.dWidth), a, b)
                          : GetVerLineOverLapType(image, p1, p2, int(l.dWidth), a, b);
    }
    // Type 3 survives in each case. The others become 1 unless bSpareTouching is set, so the
    // careful test for types 0 and 2 runs only on request.
    if ((!bSpareTouching || type == 1 || type == 3) && type != 3) type = 1;
    if (l.nChain >= 0 && l.nChain < m_nLineRecCount) {
        const ChainsStruct& rec = m_pLineRecs[size_t(l.nChain)];
        const int64_t segStart = horizontal ? seg.x1 : seg.y1, segEnd = horizontal ? seg.x2 : seg.y2;
        bool started = false;
        int c = rec.nFirstChain;
        for (int guard = 0; c >= 0 && c < m_nChainCount && guard <= m_nChainCount; ++guard) {
            const ChainStruct& chain = m_pChains[size_t(c)];
            // Chains that end no more than 5 positions after the segment's start are passed over:
            // for a start of 100 a chain ending at 105 is skipped and one ending at 106 begins the
            // erasing. Chains are erased whole, even where they reach beyond the segment.
            if (!started && chain.nLastPos > segStart + 5) started = true;
            if (started) {
                if (chain.nFirstPos > segEnd) break;
                EraseChain(image, c, line, 0, type);
            }
            if (c == rec.nLastChain) break;
            c = chain.nNextChain;
        }
    }
    ErasePixelsInLineSeg(image, seg, int(l.dWidth));
    return 0;
}

}  // namespace libRURuzuKernal
