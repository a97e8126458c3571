// Edge Drawing detection (see EdgeDrawing.h); the merging schemes are in EdgeDrawingMerge.cpp.
#include "detect/EdgeDrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "detect/ImageScale.h"
#include "detect/LineRecords.h"
#include "imagelib/VectorClones.h"

namespace {

// Turns an image region into straight horizontal and vertical segments. Run crops the region,
// makes it grey, rescales it if asked, smooths it and computes a gradient strength and direction
// per pixel. Pixels that stand out as ridges start walks along the edge; the walks yield chains of
// points, and LineFit turns a chain into a segment or rejects it. The segments are collected in
// m_vecHorLine and m_vecVerLine, merged, and mapped back to image coordinates. m_nWidth and
// m_nHeight describe the working image and must be set before gradient, tracing and fitting.
constexpr int kAnchorThreshold = 8;

// One output row of the box smoothing from the row means of its n (3..5) rows, summed in row order.
CARDIVEX_VECTOR_CLONES void SmoothRow(const double* const* rows, int n, float w, unsigned char* out, int width) {
    // The five-row case does the same arithmetic as the loop below with a fixed row count. The
    // order of the additions must match, since floating-point sums depend on it.
    if (n == 5) {
        const double *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4];
        for (int x = 0; x < width; ++x) {
            const double sum = (((r0[x] + r1[x]) + r2[x]) + r3[x]) + r4[x];
            // The sum is cut to an integer after the division by 7 and again after the division by
            // w, which is n / 7. Five row means of 100 give 500 / 7 = 71, then 71 / 0.714 = 99, so
            // a flat area loses one level. Folding both steps into one division would change the
            // output.
            const int t = static_cast<int>(static_cast<float>(sum / 7));
            out[x] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(t) / w));
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += rows[k][x];
        const int t = static_cast<int>(static_cast<float>(sum / 7));
        out[x] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(t) / w));
    }
}

// Means of five neighbours along a row, for the columns whose window lies inside it.
CARDIVEX_VECTOR_CLONES void InteriorRowMeans(const unsigned char* row, double* out, int width) {
    // Covers columns 2 to width - 3, and none at all below a width of 5. GaussianSmooth fills the
    // others with clipped windows.
    for (int x = 2; x + 2 < width; ++x) {
        out[x] = static_cast<double>(row[x - 2] + row[x - 1] + row[x] + row[x + 1] + row[x + 2]) / 5;
    }
}

int64_t Clamp(double v, int limit) {
    const double t = std::trunc(v);
    // Written as a negated comparison so that a value that is not a number also gives 0.
    if (!(t > 0.0)) return 0;
    // The limit itself can be returned: with a limit of 100 the result runs from 0 to 100, one
    // more than the last pixel index.
    return t >= static_cast<double>(limit) ? limit : static_cast<int64_t>(t);
}

}  // namespace

// Hands out copies, so a later run does not alter them. A run that returned 1 or -1 stopped before
// clearing, and this still gives the lines of the run before it.
void CEdgeDrawing::GetLine(std::vector<LINE_INFO>& horizontal, std::vector<LINE_INFO>& vertical) const {
    horizontal = m_vecHorLine;
    vertical = m_vecVerLine;
}

int CEdgeDrawing::EdgeDrawing(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength) {
    return Run(image, rect, scale, gradientThreshold, minLength, false, false);
}

int CEdgeDrawing::EdgeDrawingEX(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength,
                                bool mergeHorizontal) {
    return Run(image, rect, scale, gradientThreshold, minLength, true, mergeHorizontal);
}

// Returns 1 for an unusable scale, -1 for an empty image and 0 otherwise. A 0 therefore also
// covers a failed crop or an unsupported bit depth, where both lists are simply empty.
int CEdgeDrawing::Run(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength,
                      bool extended, bool mergeHorizontal) {
    // A scale of 0 or one that is not a number does nothing: no coordinate could be mapped back.
    if ((scale > -1e-6f && scale < 1e-6f) || !std::isfinite(scale)) return 1;
    if (image.IsEmpty()) return -1;
    m_vecHorLine.clear();
    m_vecVerLine.clear();

    CRawImage crop, grey;
    if (!image.Crop(&crop, rect) || crop.IsEmpty()) {
        m_nWidth = m_nHeight = 0;
        return 0;
    }
    if (crop.m_nBitCount == 24) {
        crop.TrueColorToGray(&grey, 0);
    } else if (crop.m_nBitCount == 1) {
        crop.BinToGray(&grey);
    } else {
        grey = crop;
    }
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return 0;

    std::vector<unsigned char> smoothed;
    const bool zoom = std::fabs(scale - 1.0f) > 1e-6f;
    if (zoom) {
        const float fw = grey.m_nWidth * scale, fh = grey.m_nHeight * scale;
        // Checked before the casts: the negated comparisons also catch values that are not
        // numbers, and the product limit keeps the pixel count within an int.
        if (!(fw >= 1.0f) || !(fh >= 1.0f) || static_cast<double>(fw) * fh > double(INT_MAX)) return 0;
        m_nWidth = static_cast<int>(fw);
        m_nHeight = static_cast<int>(fh);
        std::vector<unsigned char> zoomed(static_cast<size_t>(m_nWidth) * m_nHeight, 0);
        std::vector<unsigned char*> rows(static_cast<size_t>(m_nHeight));
        for (int y = 0; y < m_nHeight; ++y) rows[y] = zoomed.data() + static_cast<size_t>(y) * m_nWidth;
        ZoomGrayImgEx(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, rows.data(), scale);
        // The resampler sizes its output in double precision, which can leave the last row or
        // column of this single-precision allocation unwritten: repeat the one before it instead of
        // leaving a black line that would read as an edge.
        const int dw = static_cast<int>(grey.m_nWidth * static_cast<double>(scale));
        const int dh = static_cast<int>(grey.m_nHeight * static_cast<double>(scale));
        // Columns are completed before rows, so that the row copied below already has its last
        // columns filled.
        if (dw >= 1 && dw < m_nWidth) {
            for (int y = 0; y < std::min(dh, m_nHeight); ++y) {
                for (int x = dw; x < m_nWidth; ++x) rows[y][x] = rows[y][dw - 1];
            }
        }
        if (dh >= 1 && dh < m_nHeight) {
            for (int y = dh; y < m_nHeight; ++y) std::memcpy(rows[y], rows[dh - 1], static_cast<size_t>(m_nWidth));
        }
        smoothed.assign(zoomed.size(), 0);
        // The extended mode uses the 3 by 3 Gaussian only on a rescaled image. At scale 1 both
        // modes share the box smoothing in the other branch.
        if (extended) {
            GaussianBlur(smoothed.data(), rows.data(), m_nWidth, m_nHeight, 3, 1.0);
        } else {
            GaussianSmooth(rows.data(), m_nWidth, m_nHeight, smoothed.data());
        }
    } else {
        m_nWidth = grey.m_nWidth;
        m_nHeight = grey.m_nHeight;
        smoothed.assign(static_cast<size_t>(m_nWidth) * m_nHeight, 0);
        GaussianSmooth(grey.m_ppRows, m_nWidth, m_nHeight, smoothed.data());
    }

    const size_t size = static_cast<size_t>(m_nWidth) * m_nHeight;
    // A gradient of 0 means no edge. In visited 255 means free and 0 means taken, the reverse of
    // the usual flag.
    std::vector<uint16_t> gradient(size, 0);
    std::vector<unsigned char> direction(size, 0), visited(size, 255);
    if (extended) {
        CalGradientEX(smoothed.data(), gradient.data(), direction.data(), gradientThreshold, 3);
    } else {
        CalGradient(smoothed.data(), gradient.data(), direction.data(), gradientThreshold);
    }
    // Fills both line lists in working-image coordinates. Merging has to follow it, and the
    // mapping back comes last because the merge still reads the gradient at the working size.
    MarkAndConnectAchor(gradient.data(), direction.data(), visited.data(), kAnchorThreshold, minLength);
    if (extended) {
        if (m_nWidth >= 1 && m_nHeight >= 1) MergeHorOrVerLine(gradient.data(), m_nWidth, m_nHeight, mergeHorizontal);
    } else {
        qxmergeHorLineBase(m_vecHorLine);
        qxmergeVerLineBase(m_vecVerLine);
    }

    // The crop starts where the rectangle enters the image: a rectangle reaching past the left or
    // top border is cut there, so the lines are moved by the crop's corner, never outside.
    const double left = static_cast<double>(std::max<int64_t>(rect.left, 0));
    const double top = static_cast<double>(std::max<int64_t>(rect.top, 0));
    // Undoes the scale first and the crop offset second: with scale 0.5 and left 40, x = 30
    // becomes 30 / 0.5 + 40 = 100. The clamp comes before the integer cast and allows the full
    // width and height as values.
    auto back = [&](tagPOINT& p) {
        const double x = std::trunc(p.x / static_cast<double>(scale) + left);
        const double y = std::trunc(p.y / static_cast<double>(scale) + top);
        p.x = static_cast<int64_t>(std::clamp(x, 0.0, static_cast<double>(image.m_nWidth)));
        p.y = static_cast<int64_t>(std::clamp(y, 0.0, static_cast<double>(image.m_nHeight)));
    };
    for (std::vector<LINE_INFO>* list : {&m_vecHorLine, &m_vecVerLine}) {
        for (LINE_INFO& line : *list) {
            back(line.ptStart);
            back(line.ptEnd);
        }
    }
    return 0;
}

// For a scale within a millionth of 1, or for bad arguments, dst is left untouched. Otherwise the
// target size is cut, not rounded: 333 columns at 0.5 give 166. The caller's rows must have room
// for that size.
void CEdgeDrawing::ZoomGrayImgEx(unsigned char** src, int width, int height, unsigned char** dst, double scale) {
    if (scale > 0.999999 && scale < 1.000001) return;
    if (src == nullptr || dst == nullptr || width < 1 || height < 1 || !(scale > 0.0)) return;
    const double dw = width * scale, dh = height * scale;
    if (dw > INT_MAX || dh > INT_MAX) return;
    ResizeRowsFixedPoint(src, width, height, 1, dst, static_cast<int>(dw), static_cast<int>(dh), scale);
}

void CEdgeDrawing::GaussianSmooth(unsigned char** src, int width, int height, unsigned char* dst) {
    if (src == nullptr || dst == nullptr || width < 1 || height < 1) return;
    // Row means of the five rows around the output row, kept in a ring; each output still sums
    // the means of rows y-2..y+2 in that order.
    std::vector<double> ring(static_cast<size_t>(width) * 5);
    // Row y goes into slot y % 5. When row y + 2 is added it replaces row y - 3, which no output
    // still needs.
    auto rowMeans = [&](int y) {
        double* out = &ring[static_cast<size_t>(y % 5) * width];
        const unsigned char* row = src[y];
        auto clipped = [&](int x) {
            const int from = std::max(0, x - 2), to = std::min(width - 1, x + 2);
            int sum = 0;
            for (int k = from; k <= to; ++k) sum += row[k];
            // Near the left and right ends the mean is taken over the pixels that exist: three at
            // column 0, four at column 1 in a wide enough row.
            out[x] = static_cast<double>(sum) / (to - from + 1);
        };
        for (int x = 0; x < std::min(width, 2); ++x) clipped(x);
        InteriorRowMeans(row, out, width);
        // Starting at 2 or later keeps this range clear of the first loop, so narrow rows do not
        // compute a column twice.
        for (int x = std::max(2, width - 2); x < width; ++x) clipped(x);
    };
    // Rows 0 and 1 are loaded ahead because the main loop adds only row y + 2.
    for (int y = 0; y < std::min(height, 2); ++y) rowMeans(y);
    for (int y = 0; y < height; ++y) {
        if (y + 2 < height) rowMeans(y + 2);
        const int from = std::max(0, y - 2), to = std::min(height - 1, y + 2);
        const int n = to - from + 1;
        // Cancels the fixed division by 7 in SmoothRow, so that border rows with fewer neighbours
        // are averaged over the rows they have. At y = 0 in a tall image n is 3.
        const float w = static_cast<float>(static_cast<double>(n) / 7);
        const double* rows[5];
        for (int k = from; k <= to; ++k) rows[k - from] = &ring[static_cast<size_t>(k % 5) * width];
        SmoothRow(rows, n, w, dst + static_cast<size_t>(y) * width, width);
    }
}

// Fills filter with a square kernel whose weights add up to 1. The caller owns the filter, and the
// size must be odd so that the kernel has a centre.
bool CEdgeDrawing::GaussianSpecial(Gaussian_Filter*& filter, int size, float sigma) {
    if (size <= 0 || size % 2 == 0 || filter == nullptr || sigma < 0) return false;
    filter->nSize = size;
    filter->fSigma = sigma;
    filter->ppKernel.assign(static_cast<size_t>(size), std::vector<double>(static_cast<size_t>(size), 0.0));
    const float d = 2 * sigma * sigma;
    const int half = size / 2;
    double largest = 0.0;
    for (int v = -half; v <= half; ++v) {
        for (int u = -half; u <= half; ++u) {
            // For size 3 and sigma 1 the raw weights are 1 in the centre, 0.607 beside it and
            // 0.368 in the corners. Their sum is about 4.898, so the centre ends near 0.204.
            const double w = std::exp(-static_cast<double>(static_cast<float>(u * u + v * v) / d));
            filter->ppKernel[v + half][u + half] = w;
            largest = std::max(largest, w);
        }
    }
    double sum = 0.0;
    for (auto& row : filter->ppKernel) {
        for (double& w : row) {
            // Weights too small to matter become exact zeros before they enter the sum, so the
            // normalised weights still add up to 1.
            if (w < 1e-16 * largest) w = 0.0;
            sum += w;
        }
    }
    if (sum > 1e-16 * largest) {
        for (auto& row : filter->ppKernel) {
            for (double& w : row) w /= sum;
        }
    }
    return true;
}

// Surrounds the source with size / 2 extra pixels on each side: 100 by 50 with size 3 becomes 102
// by 52. The row pointers refer into result.pixels, so that buffer must not be reallocated while
// they are in use.
bool CEdgeDrawing::BorderHandle(ImgInfo& result, const ImgInfo& source, int size, int fill) {
    if (source.ppData.empty() || source.nWidth <= 0 || source.nHeight <= 0 || size <= 0 || size % 2 == 0) return false;
    const int half = size / 2;
    result.nWidth = source.nWidth + 2 * half;
    result.nHeight = source.nHeight + 2 * half;
    result.pixels.assign(static_cast<size_t>(result.nWidth) * result.nHeight, 0);
    result.ppData.resize(static_cast<size_t>(result.nHeight));
    for (int y = 0; y < result.nHeight; ++y) {
        result.ppData[y] = result.pixels.data() + static_cast<size_t>(y) * result.nWidth;
        const bool borderRow = y < half || y >= half + source.nHeight;
        for (int x = 0; x < result.nWidth; ++x) {
            const bool border = borderRow || x < half || x >= half + source.nWidth;
            if (!border) {
                result.ppData[y][x] = source.ppData[y - half][x - half];
            } else if (fill != 0) {
                // Needed only for a non-zero fill, since assign has already set the buffer to 0.
                result.ppData[y][x] = static_cast<unsigned char>(fill);
            }
        }
    }
    return true;
}

bool CEdgeDrawing::GaussianBlur(unsigned char* dst, unsigned char** src, int width, int height, int size,
                                double sigma) {
    if (src == nullptr || dst == nullptr || width < 1 || height < 1) return false;
    if (size != 3 && size != 4 && size != 5) size = 3;
    Gaussian_Filter kernel;
    Gaussian_Filter* filter = &kernel;
    if (!GaussianSpecial(filter, size, static_cast<float>(sigma))) return false;
    ImgInfo source;
    source.nWidth = width;
    source.nHeight = height;
    // Borrows the caller's rows without copying pixels, so src must stay valid until BorderHandle
    // has copied them.
    source.ppData.assign(src, src + height);
    ImgInfo padded;
    if (!BorderHandle(padded, source, size, 0)) return false;
    const int half = size / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int v = 0; v < size; ++v) {
                // Source pixel (x, y) sits at (x + size / 2, y + size / 2) in the padded image,
                // which centres this window on it. The zero padding darkens the rim: with size 3
                // and sigma 1 a corner in a flat area of 200 keeps about 0.527 of the weight and
                // becomes 105.
                for (int u = 0; u < size; ++u) sum += kernel.ppKernel[v][u] * padded.ppData[y + v][x + u];
            }
            dst[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(static_cast<int>(sum));
            (void)half;
        }
    }
    return true;
}

void CEdgeDrawing::CalGradientEX(const unsigned char* s, uint16_t* gradient, unsigned char* direction,
                                 int threshold, int size) {
    const int W = m_nWidth, H = m_nHeight;
    // The Sobel window itself needs one pixel. With size 3 the margin is 2, so the window never
    // reads the outermost ring, which the zero padding of a 3 by 3 blur has darkened.
    const int margin = size / 2 + 1;
    // (int)sqrt(m) exceeds the threshold exactly when m reaches (threshold + 1)^2.
    const int64_t least = threshold < 0 ? 0 : static_cast<int64_t>(threshold + 1) * (threshold + 1);
    for (int y = margin; y <= H - 1 - margin; ++y) {
        const unsigned char* up = s + static_cast<size_t>(y - 1) * W;
        const unsigned char* mid = up + W;
        const unsigned char* down = mid + W;
        uint16_t* g = gradient + static_cast<size_t>(y) * W;
        unsigned char* d = direction + static_cast<size_t>(y) * W;
        for (int x = margin; x <= W - 1 - margin; ++x) {
            const int gx = (up[x + 1] + down[x + 1]) - (up[x - 1] + down[x - 1]) + 2 * (mid[x + 1] - mid[x - 1]);
            const int gy = (down[x - 1] + down[x + 1]) - (up[x - 1] + up[x + 1]) + 2 * (down[x] - up[x]);
            const int m = gx * gx + gy * gy;
            // Spares most weak pixels the square root. With threshold 20 the limit is 441: m = 440
            // has a root of 20.98, which is cut to 20 and would not exceed the threshold.
            if (m < least) continue;
            const int value = static_cast<int>(std::sqrt(static_cast<double>(m)));
            if (value > threshold) {
                // Magnitudes are kept whole (a Sobel magnitude reaches 1443): wrapped to a byte a
                // strong edge would vanish, clamped to one its ridge would flatten into a plateau
                // without anchors.
                g[x] = static_cast<uint16_t>(value);
                // Direction 2 means brightness changes mainly across columns, so the edge runs up
                // and down; 1 means it runs left and right. Equal strengths count as 2.
                d[x] = std::abs(gx) >= std::abs(gy) ? 2 : 1;
            }
        }
    }
}

void CEdgeDrawing::CalGradient(const unsigned char* smoothed, uint16_t* gradient, unsigned char* direction,
                               int threshold) {
    // The plain gradient leaves one pixel at each border: the margin of a kernel of size 0.
    CalGradientEX(smoothed, gradient, direction, threshold, 0);
}

// Scans row by row for anchors, traces an edge from each, then fits a line to each chain. A trace
// marks its pixels as visited, so scan order decides which anchor claims a shared edge.
void CEdgeDrawing::MarkAndConnectAchor(const uint16_t* gradient, const unsigned char* direction,
                                       unsigned char* visited, int anchorThreshold, int minLength) {
    const int W = m_nWidth, H = m_nHeight;
    std::vector<std::vector<tagPOINT>> chains;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const size_t at = static_cast<size_t>(y) * W + x;
            const int g = gradient[at];
            if (g == 0 || visited[at] == 0) continue;
            bool anchor = false;
            if (direction[at] == 1 && y >= 1 && y + 1 < H) {
                // An anchor must beat both neighbours across the edge by the threshold. With a
                // threshold of 8, a gradient of 60 between 50 and 52 qualifies, but between 50 and
                // 53 it does not, since 60 - 53 is 7.
                anchor = g - gradient[at - W] >= anchorThreshold && g - gradient[at + W] >= anchorThreshold;
            } else if (direction[at] == 2 && x >= 1 && x + 1 < W) {
                anchor = g - gradient[at - 1] >= anchorThreshold && g - gradient[at + 1] >= anchorThreshold;
            }
            if (anchor) TraceEdge(gradient, direction, visited, x, y, chains, minLength);
        }
    }
    m_vecHorLine.clear();
    m_vecVerLine.clear();
    for (const auto& chain : chains) {
        LINE_INFO line;
        bool horizontal = false;
        // A chain that LineFit rejects leaves no line, so there may be fewer lines than chains.
        if (LineFit(chain, line, horizontal)) (horizontal ? m_vecHorLine : m_vecVerLine).push_back(line);
    }
}

// Walks from one anchor until the edge ends, meets visited pixels or reaches the image border. x
// and y are copies that step moves along.
void CEdgeDrawing::TraceEdge(const uint16_t* gradient, const unsigned char* direction, unsigned char* visited,
                             int x, int y, std::vector<std::vector<tagPOINT>>& chains, int minLength) {
    const int W = m_nWidth, H = m_nHeight;
    // Chains under 10 points are dropped whatever minLength says.
    const size_t m = static_cast<size_t>(minLength > 10 ? minLength : 10);
    auto at = [W](int px, int py) { return static_cast<size_t>(py) * W + px; };
    auto inside = [W, H](int px, int py) { return px >= 0 && py >= 0 && px < W && py < H; };
    auto unvisited = [&](int px, int py) { return inside(px, py) && visited[at(px, py)] != 0; };
    auto grad = [&](int px, int py) { return inside(px, py) ? static_cast<int>(gradient[at(px, py)]) : 0; };
    std::vector<tagPOINT> chain;
    int previous = 0;
    // A chain that is too short is thrown away, but its pixels stay visited and cannot start
    // another trace.
    auto emit = [&]() {
        if (chain.size() >= m) chains.push_back(chain);
        chain.clear();
    };
    for (;;) {
        if (!inside(x, y) || gradient[at(x, y)] == 0 || visited[at(x, y)] == 0) break;
        tagPOINT p;
        p.x = x;
        p.y = y;
        chain.push_back(p);
        visited[at(x, y)] = 0;
        const int d = direction[at(x, y)];
        if (d != 1 && d != 2) break;
        // A change of direction closes the chain. The current pixel was added above, so the
        // turning point belongs to the old chain and the new one begins with the next pixel.
        if (previous != 0 && previous != d) emit();
        previous = d;
        // Move to the strictly strongest of three neighbours across the walk, else straight on.
        auto step = [&](int ax, int ay, int bx, int by, int cx, int cy) {
            // a and c are the diagonal neighbours, b the straight one.
            const int ga = grad(ax, ay), gb = grad(bx, by), gc = grad(cx, cy);
            // A tie goes to the straight neighbour: strengths 40, 35, 40 move straight on although
            // the middle one is the weakest.
            if (ga > gb && ga > gc) {
                x = ax;
                y = ay;
            } else if (gc > ga && gc > gb) {
                x = cx;
                y = cy;
            } else {
                x = bx;
                y = by;
            }
        };
        if (d == 1) {
            // All three pixels ahead must be inside the image and free. Left is tried before
            // right. While the direction holds, the pixel just left is one of the three behind, so
            // the walk cannot turn back.
            if (unvisited(x - 1, y - 1) && unvisited(x - 1, y) && unvisited(x - 1, y + 1)) {
                step(x - 1, y - 1, x - 1, y, x - 1, y + 1);
            } else if (unvisited(x + 1, y - 1) && unvisited(x + 1, y) && unvisited(x + 1, y + 1)) {
                step(x + 1, y - 1, x + 1, y, x + 1, y + 1);
            } else {
                break;
            }
        } else {
            // For an edge running up and down, downward is tried before upward under the same
            // rule.
            if (unvisited(x - 1, y + 1) && unvisited(x, y + 1) && unvisited(x + 1, y + 1)) {
                step(x - 1, y + 1, x, y + 1, x + 1, y + 1);
            } else if (unvisited(x - 1, y - 1) && unvisited(x, y - 1) && unvisited(x + 1, y - 1)) {
                step(x - 1, y - 1, x, y - 1, x + 1, y - 1);
            } else {
                break;
            }
        }
    }
    // Stores the chain still open when the walk stopped.
    emit();
}

// Fits A * x + B * y + C = 0 by least squares of the perpendicular distances, so steep and flat
// edges are treated alike. Fails for fewer than two points or when too many lie off the line, and
// line is then left unset.
bool CEdgeDrawing::LineFit(const std::vector<tagPOINT>& chain, LINE_INFO& line, bool& horizontal) {
    const size_t n = chain.size();
    if (n < 2) return false;
    double mx = 0.0, my = 0.0;
    for (const tagPOINT& p : chain) {
        mx += static_cast<double>(p.x);
        my += static_cast<double>(p.y);
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const tagPOINT& p : chain) {
        const double dx = static_cast<double>(p.x) - mx, dy = static_cast<double>(p.y) - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // The smaller eigenvalue of the scatter matrix; its eigenvector (sxy, l - sxx) is the normal
    // of the line. Points (0,0), (1,1), (2,2) give sxx = syy = sxy = 2, so l = 0 and the normal is
    // (2, -2) before scaling.
    const double l = (sxx + syy - std::sqrt((sxx - syy) * (sxx - syy) + 4 * sxy * sxy)) / 2;
    double A = sxy, B = l - sxx;
    const double length = std::sqrt(A * A + B * B);
    // An exactly vertical chain has sxx = sxy = 0 and so l = 0, which leaves no normal to scale.
    // The normal is then set to point along x, and the division by a zero length is avoided.
    if (A == 0.0 && B == 0.0) {
        A = 1.0;
        B = 0.0;
    } else {
        A /= length;
        B /= length;
    }
    const double C = -(A * mx + B * my);
    size_t far = 0;
    for (const tagPOINT& p : chain) {
        // The distance is cut to an integer first, so a point counts as far from 4 pixels on, not
        // from just above 3.
        if (static_cast<int64_t>(std::fabs(A * static_cast<double>(p.x) + B * static_cast<double>(p.y) + C)) > 3) ++far;
    }
    // Allows up to a fifth of the points to be far: of 50 points 10 may be, and 11 reject the
    // chain.
    if (5 * far > n) return false;

    tagPOINT s = chain.front(), e = chain.back();
    if (std::fabs(A) <= 1e-6) {
        s.y = e.y = Clamp(-C / B, m_nHeight);
        horizontal = true;
    } else if (std::fabs(B) <= 1e-6) {
        s.x = e.x = Clamp(-C / A, m_nWidth);
        horizontal = false;
    } else if (std::fabs(A / B) < 1) {
        // Below 45 degrees the end points keep their columns and take the row from the fitted
        // line. Steeper lines, and those at exactly 45 degrees, keep their rows instead, so the
        // division is by the larger coefficient.
        s.y = Clamp((-A * static_cast<double>(s.x) - C) / B, m_nHeight);
        e.y = Clamp((-A * static_cast<double>(e.x) - C) / B, m_nHeight);
        horizontal = true;
    } else {
        s.x = Clamp((-B * static_cast<double>(s.y) - C) / A, m_nWidth);
        e.x = Clamp((-B * static_cast<double>(e.y) - C) / A, m_nWidth);
        horizontal = false;
    }
    // Walks try left first, so a chain often ends at its smaller x. The swap makes lines start at
    // the left or the top, and it must come before the angle is computed from the two ends.
    if (horizontal ? s.x > e.x : s.y > e.y) std::swap(s, e);
    line.ptStart = s;
    line.ptEnd = e;
    line.nAngle = LineAngleOf(s, e);
    return true;
}
