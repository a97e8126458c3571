// CDirLine, first half of a detection: strips, dark runs, connection trees, chains and their
// statistics, and the character-size estimate.
#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/preprocess/lines/DirLine.h"

namespace libRURuzuKernal {

// Angle in radians, counter-clockwise as seen on screen: image y grows downwards, hence y1 - y2.
// From (0,0) to (10,-10) it gives about +0.785. Coinciding points give 0.
double LineAngle(double x1, double y1, double x2, double y2) {
    if (x1 == x2) {
        if (y2 < y1) return 1.57079632675;
        if (y1 < y2) return -1.57079632675;
        return 0.0;
    }
    // atan covers just the right half plane, so for x1 > x2 a half turn is added when the line
    // goes up and subtracted otherwise. A line straight to the left therefore comes out as -pi.
    double angle = std::atan((y1 - y2) / (x2 - x1));
    if (x1 > x2 && y2 < y1) angle += 3.1415926535;
    else if (x1 > x2) angle -= 3.1415926535;
    return angle;
}

double CDirLine::GetAngle(tagPOINT a, tagPOINT b) { return LineAngle(double(a.x), double(a.y), double(b.x), double(b.y)); }

CDirLine::CDirLine() = default;

CDirLine::~CDirLine() { FreeMem(); }

// Drops all results of the previous detection, histograms included, but keeps direction and
// parameters, so a caller can set them once and call Detect repeatedly. Tree pointers handed out
// earlier become invalid here.
int CDirLine::FreeMem() {
    m_ppTrees.clear();
    m_pLines.clear();
    m_nLineCount = 0;
    m_pLineRecs.clear();
    m_nLineRecCount = 0;
    m_pChains.clear();
    m_nChainCount = 0;
    m_nStripFirstChain = 0;
    m_nCurStrip = 0;
    m_nStripChainEnd.clear();
    m_nCharSizeAlong = 0;
    m_nCharSizeAcross = 0;
    std::fill(std::begin(m_nAlongHist), std::end(m_nAlongHist), 0);
    std::fill(std::begin(m_nAcrossHist), std::end(m_nAcrossHist), 0);
    return 0;
}

// Setting m_bParamsSet keeps Detect and BuildConnTree from replacing these values with the
// defaults.
int CDirLine::SetDetectParams(int direction, const ParameterStruct& params) {
    m_nDirection = direction;
    m_params = params;
    m_bParamsSet = 1;
    return 0;
}

// Leaves m_nDirection as it is; just the parameter block is reset.
int CDirLine::SetDefaultDetectParams() {
    m_params = ParameterStruct{};
    m_bParamsSet = 1;
    return 0;
}

// Null when the strip index is out of range or the strip's slot has not been filled yet, since
// PrepareStrips creates the slots empty.
CConnTree* CDirLine::CurrentTree() {
    if (m_nCurStrip < 0 || m_nCurStrip >= int(m_ppTrees.size())) return nullptr;
    return m_ppTrees[size_t(m_nCurStrip)].get();
}

CConnTree* CDirLine::TreeOfChain(int chain) {
    const int strip = InWhichTree(chain);
    if (strip < 0 || strip >= int(m_ppTrees.size())) return nullptr;
    return m_ppTrees[size_t(strip)].get();
}

// m_nStripChainEnd holds exclusive chain ends in rising order: with ends 12 and 30, chain 11
// belongs to strip 0 and chain 12 to strip 1. Strips not yet run hold 0, so no valid chain index
// matches them.
int CDirLine::InWhichTree(int chain) const {
    for (size_t i = 0; i < m_nStripChainEnd.size(); ++i)
        if (chain < m_nStripChainEnd[i]) return int(i);
    return -1;
}

// One strip of a detection: tree, chains, joining and the character size.
int CDirLine::RunStrip(CRawImage& image, tagRECT strip, int index, bool lastStrip, bool checkCalTree) {
    // CurrentTree resolves through m_nCurStrip, so the index has to be set before BuildConnTree,
    // CalTree and GetAverCharWidth are called.
    m_nCurStrip = index;
    m_ppTrees[size_t(index)].reset(new (std::nothrow) CConnTree());
    if (!m_ppTrees[size_t(index)]) return -1;
    m_ppTrees[size_t(index)]->SetDirection(m_nDirection);
    if (BuildConnTree(image, strip) != 0) return -1;
    const int cal = CalTree();
    // With checkCalTree false, a CalTree failure does not end the detection; the strip goes on
    // with the chains appended so far.
    if (checkCalTree && cal != 0) return -1;
    // The strip's end is recorded before MergeChains runs, so InWhichTree maps exactly the chains
    // CalTree added, whatever joining does to the count.
    m_nStripChainEnd[size_t(index)] = m_nChainCount;
    MergeChains();
    // The size is measured from the image just when the parameter for the current direction is 0;
    // a given size makes the component search unnecessary.
    if ((m_nDirection == 1 && m_params.nCharSizeAlong == 0) || (m_nDirection == 0 && m_params.nCharSizeAcross == 0))
        GetAverCharWidth(lastStrip ? 1 : 0);
    // The next strip's CalTree computes statistics from this index on. Moving it earlier would
    // make that call evaluate this strip's chains against the wrong tree.
    m_nStripFirstChain = m_nChainCount;
    return 0;
}

// Rounds up: an extent of 1000 with strips of 400 gives (1000 + 399) / 400 = 3. An empty or
// reversed rectangle fails, as does a count above 2^24, which also keeps the conversion to int
// within range.
bool CDirLine::StripCount(const tagRECT& rect, int& count) const {
    const int64_t extent = m_nDirection == 1 ? rect.bottom - rect.top : rect.right - rect.left;
    const int64_t strips = (extent + kStripSize - 1) / kStripSize;
    if (strips <= 0 || strips > (int64_t(1) << 24)) return false;
    count = int(strips);
    return true;
}

// The strip table is sized by the strip count (no fixed limit of strips).
bool CDirLine::PrepareStrips(int count) {
    m_nStripCount = count;
    try {
        m_ppTrees.resize(size_t(count));
        m_nStripChainEnd.assign(size_t(count), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Limits the rectangle along the offset axis, which is y for direction 1 and x otherwise; the
// other axis keeps its full range.
tagRECT CDirLine::StripRect(const tagRECT& rect, int64_t lo, int64_t hi) const {
    tagRECT strip = rect;
    if (m_nDirection == 1) strip.top = lo, strip.bottom = hi;
    else strip.left = lo, strip.right = hi;
    return strip;
}

// Strip i of a detection: offsets 400 i .. 400 i + 420 from the rectangle's first offset, cut at
// its last.
tagRECT CDirLine::StandardStrip(const tagRECT& rect, int index) const {
    const int64_t extent = m_nDirection == 1 ? rect.bottom - rect.top : rect.right - rect.left;
    const int64_t first = m_nDirection == 1 ? rect.top : rect.left;
    const int64_t lo = first + int64_t(kStripSize) * index;
    return StripRect(rect, lo, first + std::min<int64_t>(int64_t(kStripSize) * index + kStripSize + kStripOverlap, extent));
}

// Runs the strips in order, because chain indices, histograms and the character size accumulate
// from one to the next. Any failing strip aborts with -1 and leaves the partial results in place
// until the next FreeMem.
int CDirLine::Detect(CRawImage& image, tagRECT rect) {
    FreeMem();
    m_rcDetect = rect;
    if (!m_bParamsSet) SetDefaultDetectParams();
    int n = 0;
    if (!StripCount(rect, n) || !PrepareStrips(n)) return -1;
    for (int i = 0; i < n; ++i)
        if (RunStrip(image, StandardStrip(rect, i), i, i == n - 1, false) != 0) return -1;
    // Given sizes take precedence over measured ones and must be in place before SelectLines,
    // whose threshold is derived from them: sizes 40 and 20 give 40 + 5 = 45.
    if (m_params.nCharSizeAlong != 0) m_nCharSizeAlong = m_params.nCharSizeAlong;
    if (m_params.nCharSizeAcross != 0) m_nCharSizeAcross = m_params.nCharSizeAcross;
    SelectLines(image, std::max(m_nCharSizeAlong, m_nCharSizeAcross) + 5, 0.8, m_params.nMaxLineWidth);
    return 0;
}

// Variant with a requested number of strips, capped at 100. Unlike the other overload, it treats a
// CalTree failure as fatal and takes the SelectLines threshold from the character size of the
// current direction alone.
int CDirLine::Detect(CRawImage& image, tagRECT rect, int nStrips) {
    FreeMem();
    m_rcDetect = rect;
    if (nStrips < 1) return -1;
    if (!m_bParamsSet) SetDefaultDetectParams();
    const int64_t extent = m_nDirection == 1 ? rect.bottom - rect.top : rect.right - rect.left;
    if (extent <= 0) return -1;
    const int n = std::min(nStrips, 100);
    // Rounded up so that n strips cover the extent: 1000 in 3 strips gives 334, and the first
    // strip then spans offsets 0..354 with its overlap.
    const int64_t size = (extent + n - 1) / n;
    if (!PrepareStrips(n)) return -1;
    const int64_t first = m_nDirection == 1 ? rect.top : rect.left;
    for (int i = 0; i < n; ++i) {
        const tagRECT strip =
            StripRect(rect, first + i * size, first + std::min<int64_t>((i + 1) * size + kStripOverlap, extent - 1));
        if (RunStrip(image, strip, i, i == n - 1, true) != 0) return -1;
    }
    if (m_params.nCharSizeAlong != 0) m_nCharSizeAlong = m_params.nCharSizeAlong;
    if (m_params.nCharSizeAcross != 0) m_nCharSizeAcross = m_params.nCharSizeAcross;
    SelectLines(image, (m_nDirection == 1 ? m_nCharSizeAlong : m_nCharSizeAcross) + 5, 0.8, m_params.nMaxLineWidth);
    return 0;
}

namespace {

// Maps a logical row to the stored one. With bottomUp set and a height of 100, y = 0 reads
// rows[99].
inline unsigned char* RowOf(unsigned char** rows, int height, int y, int bottomUp) {
    return rows[bottomUp ? height - 1 - y : y];
}

// Pixels are packed with the highest bit leftmost, and a set bit is black. x = 10 tests mask 0x20
// of byte 1.
inline bool BitAt(const unsigned char* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// A run from a 1-bit image has no grey levels, so its core equals the whole run and its contrast
// is the full 255 to 0. This gives the tree the same structure that ValleyDetect fills for grey
// images. nPos is set later by BuildConnTree.
void RunOf(LineValleyStruct& v, int start, int end) {
    v = LineValleyStruct{};
    v.nStart = v.nCoreStart = start;
    v.nEnd = v.nCoreEnd = end;
    v.byBackground = 255;
    v.byDarkest = 0;
}

}  // namespace

// Lists the black runs of column x with inclusive ends: black at rows 5, 6 and 8 gives 5..6 and
// 8..8. The caller's array must hold the worst case of alternating pixels, which is half the
// length rounded up.
int CDirLine::GetColumnRunLength(unsigned char** rows, int, int height, int x, int firstRow, int lastRow,
                                 LineValleyStruct* valleys, int bottomUp) {
    int n = 0, start = -1;
    for (int y = firstRow; y <= lastRow; ++y) {
        const bool black = BitAt(RowOf(rows, height, y, bottomUp), x);
        if (black && start < 0) start = y;
        if (!black && start >= 0) {
            RunOf(valleys[n++], start, y - 1);
            start = -1;
        }
    }
    // A run still open at the last row has no white pixel to close it and is ended here.
    if (start >= 0) RunOf(valleys[n++], start, lastRow);
    return n;
}

// Counterpart of GetColumnRunLength for a row; the row pointer is fetched once because y does not
// change.
int CDirLine::GetRowRunLength(unsigned char** rows, int, int height, int y, int firstX, int lastX,
                              LineValleyStruct* valleys, int bottomUp) {
    const unsigned char* row = RowOf(rows, height, y, bottomUp);
    int n = 0, start = -1;
    for (int x = firstX; x <= lastX; ++x) {
        const bool black = BitAt(row, x);
        if (black && start < 0) start = x;
        if (!black && start >= 0) {
            RunOf(valleys[n++], start, x - 1);
            start = -1;
        }
    }
    if (start >= 0) RunOf(valleys[n++], start, lastX);
    return n;
}

namespace {

// Merges neighbouring runs across small gaps: at most 3, or at most 6 between two runs longer
// than 20.  paint(from, to) is called for the gap of every merge.
template <typename Paint>
void SmoothRuns(LineValleyStruct* valleys, int& count, Paint paint) {
    int j = 0;
    while (j + 1 < count) {
        LineValleyStruct& cur = valleys[j];
        const LineValleyStruct& next = valleys[j + 1];
        // This difference is one more than the number of white pixels between the runs. Ends at 10
        // and starts at 13 give 3, with two white pixels, 11 and 12.
        const int gap = next.nStart - cur.nEnd;
        const bool longRuns = cur.nEnd - cur.nStart > 20 && next.nEnd - next.nStart > 20;
        if (gap <= 3 || (gap <= 6 && longRuns)) {
            paint(cur.nEnd + 1, next.nStart - 1);
            // The index stays put after a merge, so the grown run is compared with its new
            // neighbour and may by now count as long, which permits the wider gap.
            cur.nEnd = next.nEnd;
            cur.nCoreEnd = next.nCoreEnd;
            std::copy(valleys + j + 2, valleys + count, valleys + j + 1);
            --count;
        } else {
            ++j;
        }
    }
}

}  // namespace

// Besides merging the runs it blackens the gap pixels in the image itself, so later reads of this
// column, such as those of an overlapping strip, find the gap closed.
int CDirLine::ColRunLenSmooth(unsigned char** rows, int, int height, int x, LineValleyStruct* valleys, int& count) {
    SmoothRuns(valleys, count, [&](int from, int to) {
        for (int y = std::max(from, 0); y <= to && y < height; ++y) rows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
    });
    return 0;
}

// Unlike the column version, it changes the run list alone and leaves the image bits untouched.
int CDirLine::RowRunLenSmooth(unsigned char**, int, int, int, LineValleyStruct* valleys, int& count) {
    SmoothRuns(valleys, count, [](int, int) {});
    return 0;
}

// Copies column x into out as grey values, with out[0] belonging to firstRow. A 1-bit pixel
// becomes 0 for black and 255 for white, so dark is low in every format; 24-bit data supplies the
// one byte picked by channel.
int CDirLine::AquireHorLineData(unsigned char** rows, int, int height, int x, int firstRow, int lastRow,
                                unsigned char* out, int bits, int channel, int bottomUp) {
    if (bits != 1 && bits != 8 && bits != 24) return -1;
    for (int y = firstRow; y <= lastRow; ++y) {
        const unsigned char* row = RowOf(rows, height, y, bottomUp);
        out[y - firstRow] = bits == 24 ? row[3 * x + channel] : bits == 8 ? row[x] : (BitAt(row, x) ? 0 : 255);
    }
    return 0;
}

// Row counterpart of AquireHorLineData, with out[0] belonging to firstX.
int CDirLine::AquireVerLineData(unsigned char** rows, int, int height, int y, int firstX, int lastX,
                                unsigned char* out, int bits, int channel, int bottomUp) {
    if (bits != 1 && bits != 8 && bits != 24) return -1;
    const unsigned char* row = RowOf(rows, height, y, bottomUp);
    for (int x = firstX; x <= lastX; ++x)
        out[x - firstX] = bits == 24 ? row[3 * x + channel] : bits == 8 ? row[x] : (BitAt(row, x) ? 0 : 255);
    return 0;
}

// Dark valleys of a grey profile (profile[0] is offset first).  A descent that reaches depth
// below its shoulder opens a valley; the valley closes when a new descent starts from above a
// third of the way back up; its core holds the values depth below the brighter shoulder.
int CDirLine::ValleyDetect(const unsigned char* profile, int first, int last, LineValleyStruct* valleys,
                           std::vector<int>& scratch, int depth, int maxWidth) {
    if (last < first) return 0;
    auto p = [&](int i) { return int(profile[i - first]); };
    bool descending = false, open = false;
    int s = first, m = p(first), L = p(first), count = 0;
    scratch.clear();
    auto close = [&](int e, int r, bool trim) {
        LineValleyStruct& v = valleys[count++];
        // B is the brighter shoulder. As B is at least L, the limit for the core's end is no
        // stricter than that for its start, and the core cannot end before it starts.
        const int B = std::max(L, r);
        const int n = int(scratch.size());
        v = LineValleyStruct{};
        v.nPos = 0;
        v.nStart = s;
        v.nEnd = e;
        int coreEnd = -1, fails = 0;
        // Searches backwards from the valley's end, skipping the newest sample, which on a normal
        // close already belongs to the next descent.
        for (int k = n - 2; k >= 0; --k) {
            if (scratch[size_t(k)] <= B - depth) {
                coreEnd = k;
                break;
            }
            // Long bright stretches after the core are cut off in steps of maxWidth: 45 samples
            // above the limit with maxWidth 20 move nEnd back by 40.
            if (trim && maxWidth > 0 && ++fails % maxWidth == 0) v.nEnd -= maxWidth;
        }
        int coreStart = 0;
        for (int k = 0; k < n; ++k)
            if (scratch[size_t(k)] <= L - depth) {
                coreStart = k;
                break;
            }
        v.nCoreStart = s + coreStart;
        v.nCoreEnd = coreEnd >= 0 ? s + coreEnd : v.nCoreStart;
        v.byBackground = uint8_t(B);
        v.byDarkest = uint8_t(m);
        scratch.clear();
    };
    for (int i = first; i <= last; ++i) {
        const int v = p(i);
        const int u = i == first ? v : p(i - 1);
        if (open) scratch.push_back(v);
        if (descending && v > u) {
            m = std::min(m, u);
            // Depth is judged when the profile turns upwards, at the local minimum u. The samples
            // since the shoulder are then copied, since none were collected before the valley
            // opened.
            if (!open && L - u > depth) {
                scratch.clear();
                for (int k = s; k <= i; ++k) scratch.push_back(p(k));
                open = true;
            }
            descending = false;
        } else if (descending) {
            // A descent that is longer than maxWidth yet still shallow is shading rather than a
            // line edge. The shoulder moves along with it, so that a slow gradient does not add up
            // to the required depth.
            if (!open && i - s > maxWidth && L - v < depth) {
                s = i - 1;
                m = v;
                L = u;
            }
        } else if (v < u) {
            // Two thirds of the way from the darkest value up to the shoulder: m = 90 and L = 200
            // give 163. A new descent starting below this is a ripple inside the same valley; one
            // starting at or above it has its own shoulder.
            const int t = (m + 2 * L) / 3;
            if (open) {
                if (u < t) {
                    descending = true;
                } else {
                    close(i - 1, u, true);
                    open = false;
                    descending = true;
                    s = i - 1, m = v, L = u;
                }
            } else {
                descending = true;
                // A descent from a lower level keeps the old shoulder, so a drop made in several
                // steps is still measured from its top.
                if (u >= t) s = i - 1, m = v, L = u;
            }
        }
    }
    // The profile ended inside an open valley, so its last value serves as the right shoulder and
    // no trimming is done. A descent still falling at the end never opened and is not reported.
    if (open) close(last, p(last), false);
    return count;
}

// Scans the strip position by position, turns each line of pixels into runs or valleys and hands
// them to the current tree. Positions run along the sought lines and offsets across them: x and y
// for direction 1, swapped otherwise. Returns -2 for an unsupported bit depth, -3 for a rectangle
// outside the image and -1 for tree or memory failures.
int CDirLine::BuildConnTree(CRawImage& image, tagRECT strip) {
    if (!m_bParamsSet) SetDefaultDetectParams();
    const int bits = image.m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return -2;
    // The strip's bounds are inclusive, so bottom and right must be below the image's height and
    // width. The pixel loops rely on this check and do none of their own.
    if (strip.top < 0 || strip.top > strip.bottom || strip.bottom >= image.m_nHeight || strip.left < 0 ||
        strip.left > strip.right || strip.right >= image.m_nWidth)
        return -3;
    CConnTree* tree = CurrentTree();
    if (!tree) return -1;
    tree->SetDirection(m_nDirection);
    if (tree->Initialize(strip) != 1) return -1;
    const bool horizontal = m_nDirection == 1;
    const int firstOffset = int(horizontal ? strip.top : strip.left);
    const int lastOffset = int(horizontal ? strip.bottom : strip.right);
    const int firstPos = int(horizontal ? strip.left : strip.top);
    const int lastPos = int(horizontal ? strip.right : strip.bottom);
    const int imageLastOffset = horizontal ? image.m_nHeight - 1 : image.m_nWidth - 1;
    std::vector<unsigned char> profile;
    std::vector<int> scratch;
    std::vector<LineValleyStruct> valleys;
    try {
        // One entry more than the number of offsets, which exceeds the number of runs or valleys
        // one position can produce.
        const size_t n = size_t(lastOffset - firstOffset) + 2;
        profile.resize(n);
        scratch.reserve(n);
        valleys.resize(n);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // An image without pixel data is no error: the tree stays initialised and empty, and CalTree
    // then finds no nodes.
    if (image.IsEmpty() || image.m_nRowBytes < 1) return 0;
    unsigned char** rows = image.m_ppRows;
    const int rowBytes = image.m_nRowBytes, height = image.m_nHeight;
    auto black = [&](int pos, int offset) {
        return horizontal ? BitAt(rows[offset], pos) : BitAt(rows[pos], offset);
    };
    for (int c = firstPos; c <= lastPos; ++c) {
        int count = 0;
        if (bits != 1) {
            if (horizontal)
                AquireHorLineData(rows, rowBytes, height, c, firstOffset, lastOffset, profile.data(), bits, 0, 0);
            else
                AquireVerLineData(rows, rowBytes, height, c, firstOffset, lastOffset, profile.data(), bits, 0, 0);
            count = ValleyDetect(profile.data(), firstOffset, lastOffset, valleys.data(), scratch,
                                 m_params.nValleyDepth, m_params.nMaxLineWidth);
        } else {
            if (horizontal) {
                count = GetColumnRunLength(rows, rowBytes, height, c, firstOffset, lastOffset, valleys.data(), 0);
                if (m_params.bSmoothRuns) ColRunLenSmooth(rows, rowBytes, height, c, valleys.data(), count);
            } else {
                count = GetRowRunLength(rows, rowBytes, height, c, firstOffset, lastOffset, valleys.data(), 0);
                if (m_params.bSmoothRuns) RowRunLenSmooth(rows, rowBytes, height, c, valleys.data(), count);
            }
        }
        for (int k = 0; k < count; ++k) {
            LineValleyStruct& v = valleys[size_t(k)];
            v.nPos = c;
            if (bits != 1) continue;
            // A run cut by the strip's edge continues into the image beyond it.
            if (v.nEnd == lastOffset)
                while (v.nEnd < imageLastOffset && black(c, v.nEnd + 1)) ++v.nEnd;
            if (v.nStart == firstOffset && v.nStart > 0)
                while (v.nStart > 0 && black(c, v.nStart - 1)) --v.nStart;
        }
        if (tree->AddNewCol(valleys.data(), count, c) != 0) return -1;
    }
    return 0;
}

// m_nChainCount, not the vector's size, says how many chains are valid; entries beyond it are
// overwritten. On a failed allocation the count is unchanged.
bool CDirLine::AppendChain(const ChainStruct& chain) {
    try {
        if (m_pChains.empty()) m_pChains.reserve(5000);
        if (size_t(m_nChainCount) >= m_pChains.capacity()) m_pChains.reserve(m_pChains.capacity() + 3000);
        if (size_t(m_nChainCount) < m_pChains.size()) m_pChains[size_t(m_nChainCount)] = chain;
        else m_pChains.push_back(chain);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_nChainCount;
    return true;
}

// Splits the tree's nodes into chains of one-to-one links and computes statistics for them.
// Columns are visited in order, so a chain is entered at its first node, and visited keeps later
// columns from starting it again halfway.
int CDirLine::CalTree() {
    CConnTree* tree = CurrentTree();
    if (!tree) return 0;
    const int used = tree->NodeCount();
    if (used == 0) return 0;
    std::vector<uint8_t> visited;
    try {
        visited.assign(size_t(used), 0);
        if (m_pChains.empty()) m_pChains.reserve(5000);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const bool horizontal = m_nDirection == 1;
    const tagRECT& r = tree->Rect();
    const int firstOffset = int(horizontal ? r.top : r.left);
    const int lastOffset = int(horizontal ? r.bottom : r.right);
    for (int col = 0; col < tree->ColumnCount(); ++col) {
        for (int n = tree->ColumnHead(col); n >= 0; n = tree->Node(n).nNextInColumn) {
            if (visited[size_t(n)]) continue;
            visited[size_t(n)] = 1;
            int cur = n, j = 1;
            for (;;) {
                const ConnTreeNode& cn = tree->Node(cur);
                if (cn.nRightCount != 1) break;
                const int right = cn.nFirstRight;
                const ConnTreeNode& rn = tree->Node(right);
                // The link must be unique from both sides. At a fork or a junction the chain ends,
                // and the nodes beyond it start chains of their own.
                if (rn.nLeftCount != 1 || rn.nFirstLeft != cur) break;
                // A core spanning 100 or more offsets and touching the strip's edge is more likely
                // a dark area than a line. It is not appended, so that it cannot distort the chain
                // before it.
                const bool longEdgeCore = rn.nCoreEnd - rn.nCoreStart >= 100 &&
                                          (rn.nCoreStart <= firstOffset || rn.nCoreEnd >= lastOffset);
                if (longEdgeCore) break;
                visited[size_t(right)] = 1;
                ++j;
                cur = right;
            }
            if (m_params.bDropShortChains) {
                // Drops chains of one or two nodes or with a head that does not continue uniquely,
                // and chains of three or four nodes that touch nothing at either end. Their nodes
                // stay marked as visited.
                if (tree->Node(n).nRightCount != 1 || j <= 2) continue;
                if (j <= 4 && tree->Node(n).nLeftCount == 0 && tree->Node(cur).nRightCount == 0) continue;
            }
            ChainStruct chain;
            chain.nHeadNode = n;
            chain.nTailNode = cur;
            chain.nNodeCount = j;
            if (!AppendChain(chain)) return -1;
        }
    }
    for (int c = m_nStripFirstChain; c < m_nChainCount; ++c)
        if (ChainStatics(m_pChains[size_t(c)]) != 0) return -1;
    return 0;
}

// Derives a chain's line fit, width and straightness from its nodes. It reads nodes through
// CurrentTree, so the chain must belong to the current strip. Nodes that are too wide to be part
// of the line are flagged kNodeLeftOut in the tree.
int CDirLine::ChainStatics(ChainStruct& chain) {
    CConnTree* tree = CurrentTree();
    if (!tree || chain.nHeadNode < 0) return 0;
    struct NodeStat {
        int node, x, a, b, w, c;
    };
    std::vector<NodeStat> nodes;
    try {
        nodes.reserve(size_t(std::max(chain.nNodeCount, 1)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int n = chain.nHeadNode, k = 0; n >= 0 && k < chain.nNodeCount; ++k) {
        const ConnTreeNode& node = tree->Node(n);
        nodes.push_back({n, node.Pos(), node.nCoreStart, node.nCoreEnd, node.nCoreEnd - node.nCoreStart + 1,
                         (node.nCoreStart + node.nCoreEnd) / 2});
        if (n == chain.nTailNode) break;
        n = node.nRightCount > 0 ? node.nFirstRight : -1;
    }
    const int count = int(nodes.size());
    if (count == 0) return 0;
    const double maxLine = m_params.nMaxLineWidth;
    // First width estimate: the mean over nodes narrower than the maximum line width, or 3 if
    // there are none. It serves to reject thick nodes, such as crossing strokes, before the fit.
    double g = 3.0;
    {
        double sum = 0;
        int n = 0;
        for (const NodeStat& s : nodes)
            if (s.w < maxLine) sum += s.w, ++n;
        if (n > 0) g = sum / n;
    }
    double sx = 0, so = 0, sxx = 0, sxo = 0, fitWidth = 0;
    int fit = 0;
    if (count >= 3)
        for (int k = 1; k <= count - 2; ++k) {
            const NodeStat& s = nodes[size_t(k)];
            if (s.w > 2 * g) continue;
            const double o = (s.a + s.b) / 2.0;
            sx += s.x, so += o, sxx += double(s.x) * s.x, sxo += s.x * o, fitWidth += s.w;
            ++fit;
        }
    chain.nFitCount = fit;
    chain.dSumPos = sx, chain.dSumOffset = so, chain.dSumPos2 = sxx, chain.dSumPosOffset = sxo;
    chain.nFirstPos = nodes.front().x;
    chain.nLastPos = nodes.back().x;
    // Least squares of offset over position. Points (1,10), (2,12), (3,14) give sums 6, 36, 14 and
    // 76, so Q = 36 - 42 = -6, slope (216 - 228) / -6 = 2 and intercept (456 - 504) / -6 = 8.
    const double Q = sx * sx - fit * sxx;
    auto fitted = [&](double p) {
        if (std::fabs(Q) > 1e-8) return ((sx * so - fit * sxo) * p + (sxo * sx - sxx * so)) / Q;
        // Q vanishes with fewer than two distinct positions; the mean offset then stands in for
        // the line, or 0 without any fitted node.
        return fit > 0 ? so / fit : 0.0;
    };
    chain.nFirstOffset = int(fitted(chain.nFirstPos));
    chain.nLastOffset = int(fitted(chain.nLastPos));
    // From here g is the mean width of the fitted nodes, a tighter basis for the 1.5 limit below
    // than the first estimate.
    if (fit > 0) g = fitWidth / fit;
    tree->Node(nodes.front().node).nPosFlags |= kNodeLeftOut;
    tree->Node(nodes.back().node).nPosFlags |= kNodeLeftOut;
    const double meanSum = fit > 0 ? (sx + so) / fit : 0.0;
    const double meanDiff = fit > 0 ? (so - sx) / fit : 0.0;
    double widths = 0, hv = 0, hh = 0, vv = 0, deviation = 0;
    int counted = 0;
    for (int k = 1; k <= count - 2; ++k) {
        const NodeStat& s = nodes[size_t(k)];
        if (s.w <= 1.5 * g) {
            widths += s.w;
            ++counted;
            // Correlation is taken on axes turned by 45 degrees. A perfectly level line has no
            // variance in its offset, so a plain correlation would be undefined; here h and v are
            // then exact opposites and give 1.
            const double h = s.x + s.c - meanSum;
            const double v = s.c - s.x - meanDiff;
            hv += h * v, hh += h * h, vv += v * v;
            if (count <= 49) deviation += std::fabs(s.c - fitted(s.x));
        } else {
            tree->Node(s.node).nPosFlags |= kNodeLeftOut;
        }
    }
    // Applies to chains of at most 49 nodes, as deviation stays 0 for longer ones. A mean distance
    // from the fit above 1.5 sets both links to -2: with 10 counted nodes, a sum of 16 exceeds 15.
    if (deviation > 1.5 * counted) chain.nPrevChain = chain.nNextChain = -2;
    chain.dWidth = counted > 0 ? widths / counted : g;
    // Short chains, and those with no spread on one turned axis, such as an exact 45 degree line,
    // count as straight.
    chain.dStraightness = (count < 9 || hh < 1e-7 || vv < 1e-7) ? 1.0 : std::fabs(hv / std::sqrt(hh * vv));
    if (count > 8 && chain.dWidth >= 8)
        chain.dWidth *= std::cos(LineAngle(chain.nFirstPos, chain.nFirstOffset, chain.nLastPos, chain.nLastOffset));
    return 0;
}

namespace {

// Peaks of a histogram of extents, scanned from bin 125 down to bin 16: a bin of at least 10
// starts a climb to the local top, which is recorded (at most 5); the scan then descends to the
// next valley and continues below it.  best is the highest peak (the first on ties), -1 when none.
void FindPeaks(const int* hist, std::vector<int>& peaks, int& best) {
    peaks.clear();
    best = -1;
    int b = 125;
    while (b >= 16 && peaks.size() < 5) {
        if (hist[b] < 10) {
            --b;
            continue;
        }
        while (b > 16 && hist[b - 1] > hist[b]) --b;
        peaks.push_back(b);
        if (best < 0 || hist[b] > hist[best]) best = b;
        while (b > 16 && hist[b - 1] <= hist[b]) --b;
        // Steps off the valley floor. At bin 16 this ends the scan, which would otherwise record
        // that bin again while it holds 10 or more.
        --b;
    }
}

// Peaks are ordered from large extents to small, so the largest one with more than a third of the
// best count wins: with a best count of 30 at bin 25, a peak of 11 at bin 60 is returned.
int FirstStrongPeak(const int* hist, const std::vector<int>& peaks, int best) {
    for (int p : peaks)
        if (hist[p] > hist[best] / 3) return p;
    return best;
}

// Sums the five bins around centre, leaving out those beyond the histogram's range of 0 to 127.
int Around(const int* hist, int centre) {
    int sum = 0;
    for (int k = centre - 2; k <= centre + 2; ++k)
        if (k >= 0 && k < 128) sum += hist[k];
    return sum;
}

}  // namespace

// Estimates the character size from the extents of connected components. The histograms accumulate
// over the strips, so later strips decide on more evidence, and once a size has been found further
// calls return at once.
int CDirLine::GetAverCharWidth(int bLastStrip) {
    if (m_nCharSizeAlong > 0) return 0;
    CConnTree* tree = CurrentTree();
    if (tree && tree->GetAllConnComps() == 0) {
        for (const ConnComponentStruct& c : tree->Components()) {
            const int64_t along = c.nMaxPos - c.nMinPos, across = c.nMaxOffset - c.nMinOffset;
            // Larger components are not single characters and would index past the histograms;
            // extents up to 15 are treated as specks or thin strokes on that axis.
            if (along > 127 || across > 127 || along < 0 || across < 0) continue;
            if (along > 15) ++m_nAlongHist[along];
            if (across > 15) ++m_nAcrossHist[across];
        }
    }
    std::vector<int> alongPeaks, acrossPeaks;
    int bestAlong = -1, bestAcross = -1;
    FindPeaks(m_nAlongHist, alongPeaks, bestAlong);
    FindPeaks(m_nAcrossHist, acrossPeaks, bestAcross);
    // An early decision needs at least three strips and 16 components in both best bins. Without
    // it the question stays open until the last strip.
    if (m_nCurStrip >= 2 && bestAlong >= 0 && bestAcross >= 0 && m_nAlongHist[bestAlong] >= 16 &&
        m_nAcrossHist[bestAcross] >= 16) {
        m_nCharSizeAlong = FirstStrongPeak(m_nAlongHist, alongPeaks, bestAlong);
        m_nCharSizeAcross = FirstStrongPeak(m_nAcrossHist, acrossPeaks, bestAcross);
    } else if (bLastStrip) {
        // On the last strip a decision is forced. If the five bins around either best peak hold 30
        // components or fewer, the fixed sizes 40 and 20 are used.
        if (bestAlong < 0 || bestAcross < 0 || Around(m_nAlongHist, bestAlong) <= 30 ||
            Around(m_nAcrossHist, bestAcross) <= 30) {
            m_nCharSizeAlong = 40;
            m_nCharSizeAcross = 20;
        } else {
            m_nCharSizeAlong = bestAlong;
            m_nCharSizeAcross = bestAcross;
        }
    }
    return 0;
}

// Component search without line detection. It discards earlier results, and the returned tree
// stays owned by this object, valid until the next FreeMem or detection. Returns null on failure.
CConnTree* CDirLine::GetAllConnComps(CRawImage& image, tagRECT rect) {
    FreeMem();
    const int direction = m_nDirection;
    // The tree is built with direction 1, so positions are x and offsets are y whatever the caller
    // has set; the caller's direction is put back on success and on failure.
    m_nDirection = 1;
    m_ppTrees.emplace_back(new (std::nothrow) CConnTree());
    m_nStripChainEnd.assign(1, 0);
    m_nCurStrip = 0;
    CConnTree* tree = m_ppTrees.back().get();
    const bool ok = tree && BuildConnTree(image, rect) == 0 && tree->GetAllConnComps() == 0;
    m_nDirection = direction;
    return ok ? tree : nullptr;
}

}  // namespace libRURuzuKernal
