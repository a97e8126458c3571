// CDetectEdge's older operators: the Canny pipeline on image rows (GetEdgeBase and its steps,
// which run the shared steps on packed copies of the rows), colour gradients, Laplace, SUSAN
// corners, contrast stretch, histogram mapping and the Kirsch compass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>

#include "detect/edge/DetectEdge.h"
#include "kernel/preprocess/CanyEdge.h"

namespace {

// Tests emptiness before depth; the grey operators below call this before they read a row as one
// byte per pixel.
bool GreyImage(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 8; }
bool SameSize(const CRawImage& a, const CRawImage& b) {
    return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight;
}
// A negative dimension counts as zero, and the widening before the product keeps large images from
// overflowing int: 50000 x 50000 is 2.5 billion pixels.
size_t Area(int width, int height) { return static_cast<size_t>(std::max(width, 0)) * std::max(height, 0); }

// Copies row by row because the image is reached through row pointers, while the shared steps want
// pixel (x, y) at y * width + x without gaps. Exactly width bytes are taken from each row, so
// callers check for 8-bit first.
std::vector<unsigned char> Packed(const CRawImage& image) {
    std::vector<unsigned char> pixels(Area(image.m_nWidth, image.m_nHeight));
    for (int y = 0; y < image.m_nHeight; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * image.m_nWidth, image.m_ppRows[y], image.m_nWidth);
    return pixels;
}

// The reverse of Packed. The image must already have its final size and pixels must hold width x
// height bytes, which callers ensure through Init or EdgeMapOf.
void Unpack(const std::vector<unsigned char>& pixels, CRawImage& image) {
    for (int y = 0; y < image.m_nHeight; ++y)
        std::memcpy(image.m_ppRows[y], pixels.data() + static_cast<size_t>(y) * image.m_nWidth, image.m_nWidth);
}

// An 8-bit edge map of width x height whose rows the steps can work on.
bool EdgeMapOf(const CRawImage& out, int width, int height) {
    return GreyImage(out) && out.m_nWidth == width && out.m_nHeight == height;
}

libRURuzuKernal::CCanyEdge& Steps() {
    static libRURuzuKernal::CCanyEdge steps;  // stateless
    return steps;
}

}  // namespace

// Sigma only chooses the window: half is 3 sigma rounded up, so 1.0 gives 3 and a 7 x 7 mean,
// while a zero, negative or non-finite sigma gives a single tap.
int CDetectEdge::GaussianSmooth(const CRawImage& src, double sigma, CRawImage& out) {
    if (!GreyImage(src)) return 1;
    const int half = sigma > 0 && std::isfinite(sigma) ? static_cast<int>(std::ceil(3 * sigma)) : 0;
    std::vector<unsigned char> smoothed(Area(src.m_nWidth, src.m_nHeight));
    // A half window as long as the larger side already covers the whole image from any pixel, so
    // the cap only saves work on taps that would fall outside.
    MeanSmooth(src.m_ppRows, src.m_nWidth, src.m_nHeight, std::min(half, std::max(src.m_nWidth, src.m_nHeight)),
               smoothed.data());
    // out is initialised only after the smoothing has read src in full.
    if (!out.Init(src.m_nWidth, src.m_nHeight, src.m_nBitCount, 300)) return 1;
    Unpack(smoothed, out);
    return 0;
}

// The three vectors are resized and zeroed here, so callers may pass them empty or reuse them. The
// magnitudes are computed from the gradients, hence the order of the two steps.
int CDetectEdge::GetSobelEdge(const CRawImage& src, std::vector<int>& gx, std::vector<int>& gy, std::vector<int>& mag) {
    if (!GreyImage(src)) return 1;
    const size_t n = Area(src.m_nWidth, src.m_nHeight);
    gx.assign(n, 0);
    gy.assign(n, 0);
    mag.assign(n, 0);
    const std::vector<unsigned char> pixels = Packed(src);
    Steps().DirGrad(pixels.data(), src.m_nWidth, src.m_nHeight, gx.data(), gy.data());
    Steps().GradMagnitude(gx.data(), gy.data(), src.m_nWidth, src.m_nHeight, mag.data());
    return 0;
}

// The steps get bare pointers without lengths, so each vector is checked to hold at least width x
// height values; longer ones are accepted. Whatever out held is replaced by the candidate map,
// which Hysteresis then expects.
int CDetectEdge::NonmaxSuppress(const std::vector<int>& mag, const std::vector<int>& gx, const std::vector<int>& gy,
                                int width, int height, CRawImage& out) {
    const size_t n = Area(width, height);
    if (width < 1 || height < 1 || mag.size() < n || gx.size() < n || gy.size() < n) return 1;
    std::vector<unsigned char> edges(n);
    Steps().NonmaxSuppress(mag.data(), gx.data(), gy.data(), width, height, edges.data());
    if (!out.Init(width, height, 8, 300)) return 1;
    Unpack(edges, out);
    return 0;
}

// out is only read, as the map of candidates whose magnitudes count. When the checks fail, high
// and low keep the caller's values. The high arguments come before the low ones here, the opposite
// of Hysteresis.
int CDetectEdge::EstimateThreshold(const std::vector<int>& mag, int width, int height, int& high, int& low,
                                   const CRawImage& out, double highRatio, double lowRatio) {
    if (!EdgeMapOf(out, width, height) || mag.size() < Area(width, height)) return 1;
    const std::vector<unsigned char> edges = Packed(out);
    Steps().EstimateThreshold(mag.data(), width, height, &high, &low, edges.data(), highRatio, lowRatio);
    return 0;
}

// Works in place: out must arrive as the candidate map of exactly this width and height, as
// NonmaxSuppress leaves it, and is refused otherwise.
int CDetectEdge::Hysteresis(const std::vector<int>& mag, int width, int height, double lowRatio, double highRatio,
                            CRawImage& out) {
    if (!EdgeMapOf(out, width, height) || mag.size() < Area(width, height)) return 1;
    std::vector<unsigned char> edges = Packed(out);
    Steps().Hysteresis(mag.data(), width, height, lowRatio, highRatio, edges.data());
    Unpack(edges, out);
    return 0;
}

int CDetectEdge::TraceEdgeEx(int y, int x, int low, CRawImage& out, const std::vector<int>& mag, int width) {
    if (!GreyImage(out) || out.m_nWidth != width || mag.size() < Area(width, out.m_nHeight)) return 1;
    // The walk never leaves the candidates, which never lie on the outermost ring.
    if (x < 1 || y < 1 || x >= width - 1 || y >= out.m_nHeight - 1) return 1;
    // The whole map is packed and unpacked for one walk, so each call costs time in proportion to
    // the image area, however short the path.
    std::vector<unsigned char> edges = Packed(out);
    Steps().TraceEdgeEx(y, x, low, edges.data(), mag.data(), width);
    Unpack(edges, out);
    return 0;
}

// out is the working image of the whole chain: it holds the smoothed picture, then the candidates,
// then the traced edges. After a failing step it may therefore hold an intermediate result.
int CDetectEdge::GetEdgeBase(const CRawImage&, const CRawImage& src, double lowRatio, double highRatio,
                             CRawImage& out) {
    if (!GreyImage(src)) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    std::vector<int> gx, gy, mag;
    // The || operators run the steps strictly left to right and stop at the first failure. The
    // gradients must be taken from out before NonmaxSuppress overwrites the smoothed picture
    // there.
    if (GaussianSmooth(src, 1.0, out) != 0 || GetSobelEdge(out, gx, gy, mag) != 0 ||
        NonmaxSuppress(mag, gx, gy, w, h, out) != 0 || Hysteresis(mag, w, h, lowRatio, highRatio, out) != 0)
        return 1;
    // Inverts the traced map: 255 becomes 0 and 0 becomes 255, giving black edges on white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.m_ppRows[y][x] = static_cast<unsigned char>(255 - out.m_ppRows[y][x]);
    return 0;
}

int CDetectEdge::GetColorEdgeBase(const CRawImage& src, std::vector<int>& horizontal, std::vector<int>& vertical,
                                  std::vector<int>& mag) {
    if (src.IsEmpty() || src.m_nBitCount != 24) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    const size_t n = Area(w, h);
    horizontal.assign(n, 0);
    vertical.assign(n, 0);
    mag.assign(n, 0);
    // Euclidean distance over the three channel bytes, truncated: differences of 3, 4 and 1 give
    // the root of 26 and so 5. The largest possible value is 441.
    const auto distance = [](const unsigned char* a, const unsigned char* b) {
        const int db = a[0] - b[0], dg = a[1] - b[1], dr = a[2] - b[2];
        return static_cast<int>(std::sqrt(static_cast<double>(db * db + dg * dg + dr * dr)));
    };
    for (int y = 0; y < h; ++y) {
        // Rows are clamped to the image, so at the top and bottom the pixel's own row stands in
        // for the missing one. In an image one row high both are the same row and the vertical
        // distance is 0.
        const unsigned char* up = src.m_ppRows[std::max(y - 1, 0)];
        const unsigned char* row = src.m_ppRows[y];
        const unsigned char* down = src.m_ppRows[std::min(y + 1, h - 1)];
        for (int x = 0; x < w; ++x) {
            const int left = 3 * std::max(x - 1, 0), right = 3 * std::min(x + 1, w - 1);
            const size_t at = static_cast<size_t>(y) * w + x;
            horizontal[at] = distance(row + right, row + left);
            vertical[at] = distance(down + 3 * x, up + 3 * x);
            const double hv = horizontal[at], vv = vertical[at];
            // Unlike the distances, the magnitude is rounded: 2 and 2 give 2.83 and so 3.
            mag[at] = static_cast<int>(std::sqrt(hv * hv + vv * vv) + 0.5);
        }
    }
    return 0;
}

int CDetectEdge::GetColorEdge(const CRawImage& src, CRawImage& out) {
    if (src.IsEmpty() || src.m_nBitCount != 24) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    // The labels grow in a local image, so out is not touched when Init fails, and src stays
    // readable until the last comparison even if the caller passed the same image twice.
    CRawImage result;
    if (!result.Init(w, h, 8, 300)) return 1;
    for (int y = 0; y < h; ++y) std::memset(result.m_ppRows[y], 128, static_cast<size_t>(w));
    // Pixels are numbered y * w + x, so division by w gives the row and the remainder the column,
    // at three bytes per pixel in src.
    const auto pixel = [&](size_t at) { return src.m_ppRows[at / w] + 3 * (at % w); };
    const auto label = [&](size_t at) -> unsigned char& { return result.m_ppRows[at / w][at % w]; };
    const auto similar = [](const unsigned char* a, const unsigned char* b) {
        return std::abs(a[0] - b[0]) < 10 && std::abs(a[1] - b[1]) < 10 && std::abs(a[2] - b[2]) < 10;
    };
    // Growth reaches only larger indices (right and down), so taking the region's pixels in
    // increasing order labels each neighbour exactly as repeated row-order passes would.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> pending;
    const size_t total = Area(w, h);
    for (size_t seed = 0; seed < total; ++seed) {
        // Only 128 means unvisited. A pixel marked 2 is settled as well: it neither starts a
        // region nor joins a later one.
        if (label(seed) != 128) continue;
        label(seed) = 255;
        pending.push(seed);
        while (!pending.empty()) {
            const size_t at = pending.top();
            pending.pop();
            const size_t x = at % w;
            // total stands for no neighbour. Without it the last pixel of a row would grow into
            // the first pixel of the next row; below the last row, at + w is already total or
            // more.
            const size_t next[2] = {x + 1 < static_cast<size_t>(w) ? at + 1 : total, at + w};
            for (size_t n : next) {
                if (n >= total || label(n) != 128) continue;
                // The comparison is with the pixel just left, not with the seed, so a region can
                // follow a slow ramp: 100, 109, 118 all join although the ends differ by 18.
                if (similar(pixel(at), pixel(n))) {
                    label(n) = 255;
                    pending.push(n);
                } else {
                    label(n) = 2;
                }
            }
        }
    }
    out = result;
    return 0;
}

int CDetectEdge::GetLaplaceEdge(const CRawImage& src, std::vector<std::vector<int>>& out) {
    if (!GreyImage(src)) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    out.resize(static_cast<size_t>(h));
    // resize keeps elements that are already there, and the loops below skip the border. Border
    // values are therefore 0 in a new matrix and unchanged in a reused one.
    for (auto& row : out) row.resize(static_cast<size_t>(w));
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int ring = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) ring += src.m_ppRows[y + dy][x + dx];
            const int centre = src.m_ppRows[y][x];
            // ring includes the centre, so it is taken out again. A centre of 100 among neighbours
            // of 90 gives ring 820 and 800 - 720 = 80; a flat area gives 0.
            out[y][x] = 8 * centre - (ring - centre);
        }
    }
    return 0;
}

int CDetectEdge::GetSusanResult(const CRawImage& src, CRawImage& out) {
    if (!GreyImage(src) || !out.Init(src.m_nWidth, src.m_nHeight, 8, 300)) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    // out is whitened before src is read, so the two must be different images.
    for (int y = 0; y < h; ++y) std::memset(out.m_ppRows[y], 255, static_cast<size_t>(w));
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            const int centre = src.m_ppRows[y][x];
            int similar = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    similar += (dx != 0 || dy != 0) && std::abs(src.m_ppRows[y + dy][x + dx] - centre) <= 10;
            // The corner pixel of a flat square has 3 similar neighbours and turns black; a pixel
            // on its straight side has 5 and stays white, as does an isolated pixel with none.
            if (similar >= 1 && similar <= 3) out.m_ppRows[y][x] = 0;
        }
    }
    return 1;
}

// out is not created here: it must come in as an 8-bit image of src's size, or the answer is 1.
int CDetectEdge::ContrastStretch(const CRawImage& src, CRawImage& out) {
    if (!GreyImage(src)) return 1;
    if (!SameSize(src, out) || out.IsEmpty() || out.m_nBitCount != 8) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    int low = 255, high = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            low = std::min<int>(low, src.m_ppRows[y][x]);
            high = std::max<int>(high, src.m_ppRows[y][x]);
        }
    }
    if (high - low > 220) {
        out = src;
        return 0;
    }
    // Integer division truncates: with a range of 50 to 150, grey 100 becomes 50 * 255 / 100 =
    // 127. A flat image has no range to divide by and becomes 0 throughout.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.m_ppRows[y][x] =
                static_cast<unsigned char>(high == low ? 0 : (src.m_ppRows[y][x] - low) * 255 / (high - low));
    return 0;
}

int CDetectEdge::GrayHistogram(const CRawImage& src, CRawImage& out) {
    if (!GreyImage(src)) return 1;
    if (!SameSize(src, out) || out.IsEmpty() || out.m_nBitCount != 8) return 1;
    const int w = src.m_nWidth, h = src.m_nHeight;
    int64_t histogram[256] = {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ++histogram[src.m_ppRows[y][x]];
    // The first bin is taken as a share of the pixels, the later ones are added as raw counts, so
    // the mapped values outgrow a byte and only the low byte is kept.
    unsigned char table[256];
    double running = static_cast<double>(histogram[0]) / (static_cast<double>(h) * w);
    for (int g = 0; g < 256; ++g) {
        if (g > 0) running += static_cast<double>(histogram[g]);
        // The product goes through 64 bits because it can exceed int: ten million pixels times 255
        // is 2.55 billion. With half the pixels at grey 0 and three at grey 1, table[1] comes from
        // 3.5 * 255 = 892, whose low byte is 124.
        table[g] = static_cast<unsigned char>(static_cast<int64_t>(running * 255) & 0xFF);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.m_ppRows[y][x] = table[src.m_ppRows[y][x]];
    return 0;
}

int CDetectEdge::GetKirschEdge(const CRawImage& src, CRawImage& out) {
    CRawImage grey(src);
    // Only 24-bit input is converted, and in the local image; any other depth that is not 8-bit is
    // refused by the next test.
    if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, -1);
    if (!GreyImage(grey) || !out.Init(grey.m_nWidth, grey.m_nHeight, 8, 300)) return 1;
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    // The eight neighbours in ring order, starting top-left and turning clockwise.
    const int ringDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    const int ringDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    // A full ring of neighbours is needed, so the outermost pixels are not computed and stay as
    // Init made them.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int ring[8], all = 0;
            for (int k = 0; k < 8; ++k) {
                ring[k] = grey.m_ppRows[y + ringDy[k]][x + ringDx[k]];
                all += ring[k];
            }
            // Over the eight directions each neighbour is weighted 5 three times and -3 five
            // times, so the responses sum to 0 and the strongest is never negative.
            int strongest = INT32_MIN;
            for (int k = 0; k < 8; ++k) {
                // Three consecutive ring pixels weigh 5 and the other five -3; the modulo closes
                // the ring, so k = 7 takes left, top-left and top. Three at 100 against five at 90
                // give 1500 - 1350 = 150, stored as 105, and a flat area gives 0, stored as 255.
                const int three = ring[k] + ring[(k + 1) % 8] + ring[(k + 2) % 8];
                strongest = std::max(strongest, 5 * three - 3 * (all - three));
            }
            out.m_ppRows[y][x] = static_cast<unsigned char>(255 - std::clamp(strongest < 1 ? 0 : strongest, 0, 255));
        }
    }
    return 0;
}
