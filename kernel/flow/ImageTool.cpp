/*
 * Measures images and cleans them up: grey statistics, ink projections of rows and columns, boxes
 * of connected black components, and text lines built from such boxes. The projection and
 * component code works on 1-bit images, where a set bit is black and the high bit of a byte is its
 * leftmost pixel; border and line drawing needs 24-bit ones. Some component functions also wipe
 * the boxes KeepBox turns down from the image itself, so a later pass sees less ink. The boxes
 * that stay can then go to the line functions, which use a height profile or chain neighbours
 * along a row. The methods share constant bit tables and keep no other state between calls.
 */
#include "kernel/flow/ImageTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <tuple>

#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace libRURuzuKernal {

namespace {

// Number of white pixels before the first black one, from the high bit down: 0x10 gives 3. Entry 0
// stays 0 although such a byte is all white, so a caller has to skip zero bytes before using the
// table.
constexpr std::array<unsigned char, 256> MakeLeftBlank() {
    std::array<unsigned char, 256> t{};
    for (int v = 1; v < 256; ++v) {
        int k = 0;
        while (!(v & (0x80 >> k))) ++k;
        t[v] = static_cast<unsigned char>(k);
    }
    return t;
}
// The mirror of the table above, counted from the low bit up: 0x10 gives 4. Entry 0 is 0 here too
// and says nothing about an empty byte.
constexpr std::array<unsigned char, 256> MakeRightBlank() {
    std::array<unsigned char, 256> t{};
    for (int v = 1; v < 256; ++v) {
        int k = 0;
        while (!(v & (1 << k))) ++k;
        t[v] = static_cast<unsigned char>(k);
    }
    return t;
}
constexpr std::array<unsigned char, 256> MakeBlackCount() {
    std::array<unsigned char, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int k = 0; k < 8; ++k) n += (v >> k) & 1;
        t[v] = static_cast<unsigned char>(n);
    }
    return t;
}

// Pixel 10 lies in byte 1 under mask 0x20. Nothing is range-checked here, so the caller must keep
// x and y inside the image.
bool IsBlack(unsigned char* const* rows, int64_t x, int64_t y) { return (rows[y][x >> 3] & (0x80 >> (x & 7))) != 0; }

bool IsOneBit(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 1; }

// A run of black pixels in one row of a region: row y, columns x0 to x1 (inclusive).
struct RowRun {
    // In GetConnectedComponent these count from the region's top left corner, not from the
    // image's.
    int64_t y, x0, x1;
};

// Boxes of the 8-connected components of a whole 1-bit image with their pixel counts.
std::vector<CBlock> AnalyseComponents(CRawImage& image) {
    std::vector<CBlock> blocks;
    // A wrong bit depth and a failed analysis both come back as an empty list, so callers can't
    // tell them from an image without ink.
    if (!IsOneBit(image)) return blocks;
    CConnectAnalyzer analyser(&image);
    if (!analyser.Analyse(nullptr)) return blocks;
    const CBlockConnect* data = analyser.m_ConnectBlocks.GetData();
    for (int i = 0; i < analyser.m_ConnectBlocks.GetSize(); ++i) blocks.push_back(data[i]);
    return blocks;
}

// Block statistics over w × h pixels read through at(i, j): sum and sum of squares in one pass.
template <class At>
void BlockSums(int w, int h, At at, double& sum, double& squares) {
    // Both results are reset here, so the caller may pass them uninitialised.
    sum = 0;
    squares = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double v = at(i, j);
            sum += v;
            squares += v * v;
        }
}

// Uses the mean of the squares less the square of the mean. For the values 10 and 20 the sums are
// 30 and 500, so the mean is 15 and the deviation is the root of 250 - 225, which is 5. Rounding
// can push the difference just below zero on a flat area; fabs keeps the root from giving NaN.
void MeanAndDeviation(double sum, double squares, int64_t count, float& mean, float& sd) {
    const double n = count < 2 ? 1.0 : static_cast<double>(count);
    const double m = sum / n;
    mean = static_cast<float>(m);
    sd = static_cast<float>(std::sqrt(std::fabs(squares / n - m * m)));
}

}  // namespace

const std::array<unsigned char, 256> CImageTool::m_LeftBlank = MakeLeftBlank();
const std::array<unsigned char, 256> CImageTool::m_RightBlank = MakeRightBlank();
const std::array<unsigned char, 256> CImageTool::m_NumOfBlackDot = MakeBlackCount();
// Entry i of m_lmask keeps pixel i and those to its right; entry i of m_rmask keeps the first i
// pixels. No m_rmask entry keeps all eight, so a full byte needs a case of its own.
const unsigned char CImageTool::m_lmask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const unsigned char CImageTool::m_rmask[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
// m_mask1 picks out the single pixel i of a byte, and m_mask0 is its complement, for clearing that
// pixel.
const unsigned char CImageTool::m_mask1[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const unsigned char CImageTool::m_mask0[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

// ---- grey statistics --------------------------------------------------------------------------

void CImageTool::HistogramAnalysis(unsigned char** rows, int x, int y, int w, int h, float& mean, float& sd) const {
    // On an empty block or null rows, mean and sd keep the caller's values, so they should be set
    // beforehand. The block itself must lie inside the image, as it isn't clipped.
    if (w <= 0 || h <= 0 || !rows) return;
    double sum, squares;
    BlockSums(w, h, [&](int i, int j) { return rows[y + j][x + i]; }, sum, squares);
    MeanAndDeviation(sum, squares, static_cast<int64_t>(w) * h, mean, sd);
}

void CImageTool::HistogramAnalysisEx(const unsigned char* buffer, int x, int y, int w, int h, int stride,
                                     float& mean, float& sd) const {
    // Same contract as the row-pointer form, but on one flat buffer. The offset is widened to 64
    // bits before the multiplication, so a large image can't overflow an int.
    if (w <= 0 || h <= 0 || !buffer) return;
    double sum, squares;
    BlockSums(w, h, [&](int i, int j) { return buffer[static_cast<int64_t>(y + j) * stride + x + i]; }, sum,
              squares);
    MeanAndDeviation(sum, squares, static_cast<int64_t>(w) * h, mean, sd);
}

void CImageTool::HistogramAnalysisAverage(unsigned char** rows, int x, int y, int w, int h, float& mean) const {
    // The deviation is worked out as well and thrown away; mean stays untouched whenever
    // HistogramAnalysis returns early.
    float sd = 0;
    HistogramAnalysis(rows, x, y, w, h, mean, sd);
}

void CImageTool::HistogramAnalysisAverageEx(const unsigned char* buffer, int x, int y, int w, int h, int stride,
                                            float& mean) const {
    float sd = 0;
    HistogramAnalysisEx(buffer, x, y, w, h, stride, mean, sd);
}

void CImageTool::LineAnalysis(unsigned char** rows, int row, int x1, int x2, float& mean, float& var) const {
    // Both ends are inclusive and at least two pixels are needed: with x1 equal to x2 the outputs
    // are left alone.
    if (x1 >= x2 || !rows) return;
    double sum, squares;
    BlockSums(x2 - x1 + 1, 1, [&](int i, int) { return rows[row][x1 + i]; }, sum, squares);
    const double n = x2 - x1 + 1;
    mean = static_cast<float>(sum / n);
    // This is the variance, without the square root that HistogramAnalysis takes: the values 10
    // and 20 give 25, not 5.
    var = static_cast<float>(squares / n - (sum / n) * (sum / n));
}

void CImageTool::LineAnalysisAverage(unsigned char** rows, int row, int x1, int x2, float& mean) const {
    float var = 0;
    LineAnalysis(rows, row, x1, x2, mean, var);
}

void CImageTool::LineAnalysisAverageEx(const unsigned char* buffer, int row, int x1, int x2, int stride,
                                       float& mean) const {
    if (x1 >= x2 || !buffer) return;
    double sum, squares;
    BlockSums(x2 - x1 + 1, 1, [&](int i, int) { return buffer[static_cast<int64_t>(row) * stride + x1 + i]; }, sum,
              squares);
    mean = static_cast<float>(sum / (x2 - x1 + 1));
}

void CImageTool::GrayAnalysisForColor(unsigned char** rows, int x, int y, int w, int h,
                                      _CheckPointResult& result) const {
    // Gives, for each of the three bytes of a pixel in storage order, the share of pixels where
    // that byte exceeds 100. In a 2 × 2 block with three such pixels the share is 0.75. On bad
    // input result is not written.
    if (w < 1 || h < 1 || !rows) return;
    int64_t bright[3] = {0, 0, 0};
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned char* p = rows[y + j] + static_cast<int64_t>(x + i) * 3;
            for (int c = 0; c < 3; ++c) bright[c] += p[c] > 100;
        }
    const double n = static_cast<double>(w) * h;
    result.fFirst = static_cast<float>(bright[0] / n);
    result.fSecond = static_cast<float>(bright[1] / n);
    result.fThird = static_cast<float>(bright[2] / n);
}

// ---- projections ------------------------------------------------------------------------------

void CImageTool::HGetProjInfo(const CRawImage& image, ZQ_PROJINFO* proj, const tagRECT* rect) const {
    // proj must have room for r.bottom - r.top entries, the first one for row r.top. A rectangle
    // reaching outside the image is refused as a whole, not clipped, and proj then keeps its old
    // contents.
    if (!proj || !rect || !IsOneBit(image)) return;
    const tagRECT r = *rect;
    if (r.left < 0 || r.left > image.m_nWidth || r.right > image.m_nWidth || r.top < 0 || r.top > image.m_nHeight ||
        r.bottom > image.m_nHeight || r.bottom <= r.top)
        return;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        ZQ_PROJINFO& e = proj[y - r.top];
        // A row without ink keeps this entry: count 0, with start and end both at the left edge.
        e = {0, static_cast<int>(r.left), static_cast<int>(r.left)};
        if (r.right <= r.left) continue;
        // One pass over the bytes of the span (edge bytes masked to it): counts from the bit-count
        // table, the first ink from the leading-white table, the last from the trailing-white one.
        const unsigned char* row = image.m_ppRows[y];
        // For columns 3 to 12 (left 3, right 13) the bytes are 0 and 1 and tail is 4. The masks
        // are then 0x1F for the first byte and 0xF8 for the last, which leaves exactly those ten
        // pixels.
        const int64_t firstByte = r.left >> 3, lastByte = (r.right - 1) >> 3;
        const int tail = static_cast<int>((r.right - 1) & 7);
        int count = 0;
        int64_t start = -1, end = -1;
        for (int64_t b = firstByte; b <= lastByte; ++b) {
            unsigned v = row[b];
            // A span inside a single byte gets both masks, one after the other, so the two tests
            // must stay independent.
            if (b == firstByte) v &= m_lmask[r.left & 7];
            // With tail 7 the index would be 8, past the end of m_rmask, hence the separate full
            // mask.
            if (b == lastByte) v &= tail == 7 ? 0xFFu : m_rmask[tail + 1];
            // Needed for the start and end as well as for speed: the blank tables hold 0 for an
            // empty byte, which would read as ink at its edges.
            if (!v) continue;
            count += m_NumOfBlackDot[v];
            if (start < 0) start = b * 8 + m_LeftBlank[v];
            // The end is exclusive. Byte 1 holding 0x20 has its one black pixel at column 10: the
            // start is 8 + 2 = 10 and the end is 16 - 5 = 11.
            end = b * 8 + 8 - m_RightBlank[v];
        }
        if (count == 0) continue;
        e = {count, static_cast<int>(start), static_cast<int>(end)};
    }
}

void CImageTool::VGetProjInfo(unsigned char** rows, int width, int height, ZQ_PROJINFO* proj,
                              const tagRECT* rect) const {
    // proj needs r.right - r.left entries, one per column. As with the row projection, a rectangle
    // outside the image leaves it unwritten.
    if (!rows || !proj || !rect) return;
    const tagRECT r = *rect;
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left > r.right || r.top > r.bottom)
        return;
    // The scan goes beyond the rectangle: for top 10 and bottom 20 it covers rows 9 to 21, as far
    // as the image has them. A count can therefore exceed the rectangle's height, and a start can
    // lie above its top.
    const int64_t from = std::max<int64_t>(r.top - 1, 0), to = std::min<int64_t>(r.bottom + 1, height - 1);
    for (int64_t x = r.left; x < r.right; ++x) {
        ZQ_PROJINFO& e = proj[x - r.left];
        e = {0, static_cast<int>(r.top), static_cast<int>(r.top)};
        for (int64_t y = from; y <= to; ++y) {
            if (!IsBlack(rows, x, y)) continue;
            if (e.nCount == 0) e.nStart = static_cast<int>(y);
            // The end is the last black row itself, whereas HGetProjInfo gives one past the last
            // black column.
            e.nEnd = static_cast<int>(y);
            ++e.nCount;
        }
    }
}

int CImageTool::GetAverageProj(int first, int last, const ZQ_PROJINFO* proj) const {
    // Both ends are inclusive and the result is cut to a whole number: counts 0, 3 and 4 give 7 /
    // 3 = 2.
    if (last < first || !proj) return 0;
    int64_t sum = 0;
    for (int i = first; i <= last; ++i) sum += proj[i].nCount;
    return static_cast<int>(sum / std::max(last - first + 1, 1));
}

int CImageTool::GetAverageProjEx(int first, int last, const ZQ_PROJINFO* proj) const {
    // Leaves entries without ink out of the divisor, so counts 0, 3 and 4 give 7 / 2 = 3. If all
    // are empty, the divisor is held at 1 and the result is 0.
    if (last < first || !proj) return 0;
    int64_t sum = 0, n = 0;
    for (int i = first; i <= last; ++i)
        if (proj[i].nCount > 0) {
            sum += proj[i].nCount;
            ++n;
        }
    return static_cast<int>(sum / std::max<int64_t>(n, 1));
}

// ---- connected components ---------------------------------------------------------------------

bool CImageTool::GetConnectedComponent(CLocateInfo& info, const CRawImage& image, tagRECT region,
                                       const bool& unsorted, int connectivity) const {
    const int64_t w = region.right - region.left, h = region.bottom - region.top;
    // The only case that returns false, and the one where info keeps its old boxes. An image that
    // isn't 1-bit returns true with an empty list.
    if (w < 1 || h < 1) return false;
    info.vecRect.clear();
    if (!IsOneBit(image)) return true;
    // The components are put together from the rows' runs of black pixels (pixels outside the
    // image count as white): a run joins the runs of the row above that it touches (overlapping
    // for 4-connectivity, overlapping or meeting at a corner for 8).  The memory is the runs', not
    // the region's: a region of a photograph's full resolution (a page of 12 megapixels) costs no
    // mask or queue of its pixels.
    const int64_t reach = connectivity == 2 ? 1 : 0;
    std::vector<RowRun> runs;
    std::vector<size_t> parent;
    // Finds the root of a run's component and shortens the path on the way by pointing each
    // visited run at its grandparent, which keeps later lookups quick.
    const auto find = [&parent](size_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    size_t above = 0, row = 0;  // the runs of the row above: [above, row)
    for (int64_t j = 0; j < h; ++j) {
        row = runs.size();
        const int64_t y = region.top + j;
        if (y >= 0 && y < image.m_nHeight)
            for (int64_t i = 0; i < w; ++i) {
                const int64_t x = region.left + i;
                if (x < 0 || x >= image.m_nWidth || !IsBlack(image.m_ppRows, x, y)) continue;
                // The size test stops the first run of a row from being glued to the last run of
                // the row before, whose columns may happen to fit.
                if (runs.size() > row && runs.back().x1 == i - 1) {
                    runs.back().x1 = i;
                } else {
                    runs.push_back(RowRun{j, i, i});
                    parent.push_back(runs.size() - 1);
                }
            }
        // Runs of both rows in order along: each new run meets the runs above it in one pass.
        for (size_t r = row, p = above; r < runs.size(); ++r) {
            while (p < row && runs[p].x1 + reach < runs[r].x0) ++p;
            // p stays where it is while q runs ahead, because one run above may touch several new
            // ones: a run over columns 0 to 9 joins both 0 to 2 and 5 to 7 below it. With reach 1,
            // a run above starting at column 5 also joins a new one ending at 4, corner to corner.
            for (size_t q = p; q < row && runs[q].x0 <= runs[r].x1 + reach; ++q) {
                const size_t a = find(q), b = find(r);
                // The smaller index must win, since the listing below takes a root to be its
                // component's first run.
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
        // Done for rows outside the image too: they add no runs, so the range becomes empty and
        // nothing is joined across them.
        above = row;
    }
    // A component's box and pixels, listed by its first run (the earliest in raster order), as a
    // scan of the region row by row meets its first pixel; boxes in cells of a one-cell border
    // round the region (the region's first pixel is cell 1, 1).
    struct Component {
        tagRECT box;
        int64_t pixels = 0;
    };
    std::vector<Component> components(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        const RowRun& run = runs[r];
        Component& c = components[find(r)];
        // Right and bottom are inclusive cells here. A run over region columns 2 to 6 in row 0
        // becomes 3, 1, 7, 1 and counts 5 pixels, just enough to be kept. To get back to image
        // coordinates, add the region's left or top and subtract 1.
        const tagRECT cells{run.x0 + 1, run.y + 1, run.x1 + 1, run.y + 1};
        // A zero count marks a box not yet set, as every run adds at least one pixel.
        if (c.pixels == 0) {
            c.box = cells;
        } else {
            // The top needs no update: runs come in row order, so the first run already has the
            // smallest one.
            c.box.left = std::min(c.box.left, cells.left);
            c.box.right = std::max(c.box.right, cells.right);
            c.box.bottom = std::max(c.box.bottom, cells.bottom);
        }
        c.pixels += run.x1 - run.x0 + 1;
    }
    // A root is its component's first run: the union keeps the earlier run as the root.
    for (size_t r = 0; r < runs.size(); ++r)
        if (find(r) == r && components[r].pixels >= 5) info.vecRect.push_back(components[r].box);
    // Sorts by left edge, then right; boxes equal in both keep their raster order.
    if (!unsorted) std::stable_sort(info.vecRect.begin(), info.vecRect.end(), CompareCcInfo);
    return true;
}

int CImageTool::GetConnectedComponentRawImage(CLocateInfo& info, CRawImage& image) const {
    info.vecRect.clear();
    // Capacity for the call below, which takes it in count. When that call fails or count ends
    // above 200, the list stays empty rather than partly filled; the return value is 1 either way.
    tagRECT boxes[200];
    int count = 200;
    if (IsOneBit(image) && image.GetConnectedComponent(5, boxes, count) && count <= 200)
        info.vecRect.assign(boxes, boxes + count);
    std::stable_sort(info.vecRect.begin(), info.vecRect.end(), CompareCcInfo);
    return 1;
}

int CImageTool::GetConnectedComponentEx(CLocateInfo& info, CRawImage& image, tagRECT, const bool& unsorted,
                                        int) const {
    // Looks at the whole image, whatever rectangle and connectivity are passed. Boxes are added to
    // those already in info, and the sort below then mixes old and new.
    for (const CBlock& b : AnalyseComponents(image))
        if (b.m_nPixelCount > 4) info.vecRect.push_back(b.m_rect);
    if (!unsorted) std::stable_sort(info.vecRect.begin(), info.vecRect.end(), CompareCcInfo);
    return 1;
}

bool CImageTool::KeepBox(const tagRECT& b, int W, int H) {
    // Decides by size, shape and place whether a box may be a character. On a 1000 × 600 image it
    // must be at most 333 wide and 200 high, start at row 12 or lower and end by row 588. It must
    // also be less than three times as wide as high and at most five times as high as wide: 20 ×
    // 30 passes, 30 × 10 fails.
    const int64_t w = b.right - b.left, h = b.bottom - b.top, area = w * h;
    return area <= 15000 && b.bottom <= 49LL * H / 50 && b.top >= H / 50 && 3 * w <= W && 3 * h <= H && 3 * h > w &&
           5 * w >= h && b.left >= 10 && b.top >= 10 && b.right <= W - 10 && b.bottom <= H - 10;
}

int CImageTool::GetConnectedComponentEx(CRawImage& image, tagRECT, std::vector<tagRECT>& out, int keepAll) const {
    // The rectangle is not used; the whole image is analysed. A non-zero keepAll accepts every
    // component, which leaves nothing to erase and the image unchanged.
    out.clear();
    std::vector<tagRECT> rejected;
    for (const CBlock& b : AnalyseComponents(image)) {
        const int64_t area = (b.m_rect.right - b.m_rect.left) * (b.m_rect.bottom - b.m_rect.top);
        if (keepAll || (area >= 10 && b.m_nPixelCount > 4 && KeepBox(b.m_rect, image.m_nWidth, image.m_nHeight)))
            out.push_back(b.m_rect);
        else
            rejected.push_back(b.m_rect);
    }
    // Changes the caller's image: the ink of every rejected component is gone afterwards.
    EraseBlackRects(image, rejected);
    return 1;
}

int CImageTool::GetAccurentVecPos(CRawImage& image, std::vector<tagRECT>& boxes) const {
    // Splits by KeepBox alone, without a pixel count. A rejected box is wiped only if it is
    // exactly the box of a component in the image; otherwise it just leaves the list.
    std::vector<tagRECT> kept, rejected;
    for (const tagRECT& b : boxes) (KeepBox(b, image.m_nWidth, image.m_nHeight) ? kept : rejected).push_back(b);
    EraseBlackRects(image, rejected);
    boxes.swap(kept);
    return 1;
}

// Clears components whose box equals r on all four sides. Ink that merely lies inside r stays.
void CImageTool::EraseBlackRect(CRawImage& image, tagRECT r) const { EraseBlackRects(image, {r}); }

void CImageTool::EraseBlackRects(CRawImage& image, const std::vector<tagRECT>& rects) const {
    if (!IsOneBit(image) || rects.empty()) return;
    // The components whose box is one of rects are found once in a copy of the image, from which
    // every other component is removed; their pixels are then cleared in the image.  (Found one
    // box at a time, each in a copy of the whole image, they cost as many passes as there are
    // boxes: specks and border pieces can number thousands.)
    std::set<std::tuple<int64_t, int64_t, int64_t, int64_t>> wanted;
    for (const tagRECT& r : rects) wanted.emplace(r.left, r.top, r.right, r.bottom);
    CRawImage copy(image);
    CConnectAnalyzer analyser(&copy);
    if (!analyser.Analyse(nullptr)) return;
    const CBlockConnect* data = analyser.m_ConnectBlocks.GetData();
    const int n = analyser.m_ConnectBlocks.GetSize();
    std::vector<int> others;
    for (int i = 0; i < n; ++i) {
        const tagRECT& r = data[i].m_rect;
        if (!wanted.count({r.left, r.top, r.right, r.bottom})) others.push_back(i);
    }
    for (int i : others) analyser.EraseBlock(i);
    // The copy now holds just the ink to remove, so its complement masks it out: 0xF3 with 0x03 in
    // the copy leaves 0xF0. Neighbouring ink inside the same box survives, which filling the
    // rectangle with white would not allow.
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int b = 0; b < image.m_nRowBytes; ++b) image.m_ppRows[y][b] &= static_cast<unsigned char>(~copy.m_ppRows[y][b]);
}

// ---- text lines from character boxes ----------------------------------------------------------

int CImageTool::CalWordLinePos(const CRawImage& image, const std::vector<tagRECT>& boxes,
                               std::vector<tagRECT>& lines) const {
    const int n = image.m_nHeight;
    if (n <= 0) return 1;
    // Each box adds a tent over its rows, close to 0 at its edges and 1 in the middle, so the gaps
    // between text lines show as valleys. A box from 10 to 20 adds 0 at row 10, 0.4 at row 12 and
    // 1 at row 15.
    std::vector<double> profile(static_cast<size_t>(n), 0.0);
    for (const tagRECT& b : boxes) {
        const double span = static_cast<double>(std::max<int64_t>(b.bottom - b.top, 1));
        for (int64_t y = std::max<int64_t>(b.top, 0); y < std::min<int64_t>(b.bottom, n); ++y)
            profile[y] += 1.0 - std::fabs(static_cast<double>((b.top + b.bottom) - 2 * y)) / span;
    }
    return CalWordLinePos(profile.data(), n, image.m_nWidth, lines);
}

int CImageTool::CalWordLinePos(double* profile, int n, int width, std::vector<tagRECT>& lines) const {
    if (!profile || n <= 0) return 1;
    // The smoothed values replace the caller's profile, so a caller needing the raw one must keep
    // a copy.
    const std::vector<double> smooth = CSkewEstimation::MedianSmoothed(std::vector<double>(profile, profile + n));
    std::copy(smooth.begin(), smooth.end(), profile);
    return CSkewEstimation::CalWordLinePos(profile, n, width, lines);
}

bool CImageTool::CalCurTextLine(tagRECT& area, std::vector<tagRECT>& boxes,
                                std::vector<std::vector<tagRECT>>& lines) const {
    // Every call appends exactly one entry to lines, empty if nothing was found, so entries stay
    // in step with the areas passed in. Here boxes is left as it was.
    if (area.bottom - area.top <= 2) {
        lines.emplace_back();
        return false;
    }
    std::vector<tagRECT> collected, rest;
    for (const tagRECT& b : boxes) {
        // Since these boxes are lost to later calls, the areas have to be passed from top to
        // bottom.
        if (b.bottom <= area.top) continue;  // above the area: dropped
        const bool overlaps = b.left < area.right && b.right > area.left && b.top < area.bottom && b.bottom > area.top;
        (overlaps ? collected : rest).push_back(b);
    }
    // The caller's list keeps just the boxes for later areas. Collected boxes leave it even if
    // they don't end up in the chosen run.
    boxes.swap(rest);
    if (collected.empty()) {
        lines.emplace_back();
        return false;
    }
    std::stable_sort(collected.begin(), collected.end(), sort_x);
    std::vector<tagRECT> best, run;
    auto close = [&]() {
        // A lone box never makes a line, and of two equally long runs the left one wins.
        if (run.size() >= 2 && run.size() > best.size()) best = run;
        run.clear();
    };
    for (const tagRECT& b : collected) {
        if (!run.empty()) {
            const tagRECT& last = run.back();
            const int64_t gap = b.left - last.right;
            // The widest gap within a run is 1.2 times the lower of the two neighbours: heights 20
            // and 25 allow 24, and a gap of 25 starts a new run. Overlapping boxes have a negative
            // gap and stay together.
            const int64_t limit = static_cast<int64_t>(1.2 * std::min(b.bottom - b.top, last.bottom - last.top));
            if (gap > limit) close();
        }
        run.push_back(b);
    }
    // The last run is still open when the loop ends and would otherwise not compete.
    close();
    lines.push_back(best);
    // Tightens area to the boxes found. Without a run of two or more it stays unchanged, and the
    // call still returns true with an empty line.
    if (!best.empty()) {
        tagRECT u = best.front();
        for (const tagRECT& b : best) {
            u.left = std::min(u.left, b.left);
            u.top = std::min(u.top, b.top);
            u.right = std::max(u.right, b.right);
            u.bottom = std::max(u.bottom, b.bottom);
        }
        area = u;
    }
    return true;
}

bool CImageTool::IsValidNNC(const tagRECT& a, const tagRECT& b) {
    // The same gap rule as in CalCurTextLine, for a box a standing to the left of b.
    return static_cast<int64_t>(std::min(a.bottom - a.top, b.bottom - b.top) * 1.2) >= b.left - a.right;
}

bool CImageTool::CompareCcInfo(const tagRECT& a, const tagRECT& b) {
    return a.left < b.left || (a.left == b.left && a.right < b.right);
}

bool CImageTool::CompareCcInfoMutilines(const tagRECT& a, const tagRECT& b) {
    // Orders by rows first, unlike CompareCcInfo. Every comparison is strict, as the standard
    // sorts require: equal boxes must give false both ways.
    if (a.top != b.top) return a.top < b.top;
    if (a.bottom != b.bottom) return a.bottom < b.bottom;
    if (a.left != b.left) return a.left < b.left;
    return a.right < b.right;
}

bool CImageTool::sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

// The median without sorting: for 5, 1, 3 it takes the larger of 1 and min(5, 3), which is 3.
int CImageTool::mid(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// ---- drawing ----------------------------------------------------------------------------------

void CImageTool::DrawRegionBorder(CRawImage& image, tagRECT r, unsigned long colour) const {
    if (image.IsEmpty() || image.m_nBitCount != 24) return;
    // A rectangle partly outside the image is not drawn at all. Right and bottom are exclusive, so
    // the border runs along right - 1 and bottom - 1.
    if (r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0 || r.right > image.m_nWidth ||
        r.bottom > image.m_nHeight)
        return;
    for (int64_t y = r.top; y < std::min<int64_t>(r.bottom, image.m_nHeight); ++y) {
        if (r.left < image.m_nWidth) image.Setpointcolor(static_cast<int>(y), static_cast<int>(r.left), colour);
        if (r.right >= 1) image.Setpointcolor(static_cast<int>(y), static_cast<int>(r.right - 1), colour);
    }
    for (int64_t x = r.left; x < r.right; ++x) {
        if (r.top < image.m_nHeight) image.Setpointcolor(static_cast<int>(r.top), static_cast<int>(x), colour);
        image.Setpointcolor(static_cast<int>(std::max<int64_t>(r.bottom - 1, 0)), static_cast<int>(x), colour);
    }
}

void CImageTool::DrawRegionBorder(CRawImage& image, const std::vector<tagPOINT>& p, unsigned long colour) const {
    // Also guards the loop below, whose unsigned index would wrap on an empty list.
    if (p.empty()) return;
    for (size_t k = p.size() - 1; k >= 1; --k) DrawLine(image, p[k], p[k - 1], colour);
    // Closes the outline from the last point back to the first.
    DrawLine(image, p[0], p[p.size() - 1], colour);
}

void CImageTool::DrawLine(CRawImage& image, tagPOINT p1, tagPOINT p2, unsigned long colour) const {
    if (image.IsEmpty() || image.m_nBitCount != 24) return;
    // Setpointcolor takes the row before the column. The test on each pixel lets the ends of a
    // line lie outside the image.
    auto put = [&](int64_t x, int64_t y) {
        if (x > 0 && x < image.m_nWidth && y > 0 && y < image.m_nHeight)
            image.Setpointcolor(static_cast<int>(y), static_cast<int>(x), colour);
    };
    const int64_t x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    // Steps along the longer axis so that the line has no gaps. From (2, 1) to (6, 3) the slope is
    // 0.5 and c is 0, so columns 2 to 5 get rows 1, 1, 2 and 2; the far end is not drawn.
    if (std::llabs(y1 - y2) < std::llabs(x1 - x2)) {
        const double s = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        const double c = y1 - s * x1;
        for (int64_t x = std::min(x1, x2); x < std::max(x1, x2); ++x) put(x, static_cast<int64_t>(s * x + c));
    } else {
        // A vertical line has no slope; the 0 is a placeholder and the loop takes x1 directly,
        // never dividing by it. Any other line in this branch is at least as high as wide, so its
        // slope can't be 0.
        const double s = x2 != x1 ? static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1) : 0.0;
        const double c = y1 - s * x1;
        for (int64_t y = std::min(y1, y2); y < std::max(y1, y2); ++y)
            put(x1 == x2 ? x1 : static_cast<int64_t>((y - c) / s), y);
    }
}

}  // namespace libRURuzuKernal
