#include <algorithm>
#include <cfloat>
#include <cmath>

#include "detect/edge/CannyTEV.h"
#include "detect/rnfa/RNFALines.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kOrientClasses = 16;
constexpr int kBucketWidth = 20;
}  // namespace

RNFAEdge::RNFAEdge(int threshold) : m_dGradThreshold(threshold) {}

bool RNFAEdge::MakeGrey(const CRawImage& source) {
    if (source.m_nBitCount == 24) {
        m_grayImage = source;
        m_grayImage.TrueColorToGray(nullptr, 0);
    } else {
        m_grayImage = source;
    }
    return MeanBlurEX(&m_grayImage, &m_grayImage, 3, 0, 0);
}

int RNFAEdge::Preprocess() {
    if (m_srcImage.IsEmpty()) return -1;
    return MakeGrey(m_srcImage) ? 1 : 0;
}

void RNFAEdge::Process(const CRawImage* image, EdgeChains& chains) {
    chains.clear();
    if (image == nullptr || image->IsEmpty()) return;
    m_srcImage = *image;
    m_nRows = image->m_nHeight;
    m_nCols = image->m_nWidth;
    m_gradMag.Reshape(m_nRows, m_nCols);
    m_orientBin.Reshape(m_nRows, m_nCols);
    const double pixels = static_cast<double>(m_nCols) * m_nRows;
    m_nMinChainLen = static_cast<int>(2.5 * std::log(pixels) / std::log(8.0) + 0.5);
    if (!MakeGrey(*image)) return;
    CRawImage edgeMap;
    std::vector<MyPoint> points;
    if (ExtractEdgePixel(&edgeMap, points) && ExtractEdgeChain(&edgeMap, points, chains)) ValidateEdgeChain(chains);
}

namespace {

double AngleOf(int gx, int gy) { return std::atan2(static_cast<double>(gx), static_cast<double>(-gy)); }

unsigned char ClassOfAngle(double angle) {
    return static_cast<unsigned char>(static_cast<int>((angle + kPi) / (kPi / 8)) % kOrientClasses);
}

}  // namespace

unsigned char RNFAEdge::OrientationClass(int gx, int gy) {
    // The class is the sixteenth of the turn that holds the angle atan2(gx, -gy), counted from
    // -pi.  Away from the multiples of pi/4 the sixteenth follows from the signs and from
    // comparisons with tan(pi/8): no two integers up to a few thousand have a quotient within
    // 1e-5 of that irrational number, far beyond the rounding of either computation, so the
    // comparisons give the class the angle gives.  On the multiples of pi/4 (a zero derivative,
    // or equal magnitudes) the angle is taken as before, so that its rounding decides as it did.
    if (gx == 0 || gy == 0 || gx == gy || gx == -gy) return ClassOfAngle(AngleOf(gx, gy));
    constexpr double kTanEighth = 0.41421356237309504880;  // tan(pi/8) = sqrt(2) - 1
    const double a = std::abs(static_cast<double>(gy)), b = std::abs(static_cast<double>(gx));
    // The sixteenth within the quarter: the angle atan(b / a) against pi/8, pi/4 and 3pi/8.
    const int s = (b > kTanEighth * a) + (b > a) + (kTanEighth * b > a);
    // The vector (-gy, gx): its quarter turns the sixteenth within it into one of the turn.
    int sixteenth;
    if (gx > 0)
        sixteenth = gy < 0 ? s : 7 - s;
    else
        sixteenth = gy > 0 ? s - 8 : -(s + 1);
    return static_cast<unsigned char>(sixteenth + 8);
}

double RNFAEdge::AngleAt(int64_t x, int64_t y) const {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(m_gx.cols) + static_cast<size_t>(x);
    return AngleOf(m_gx.data[at], m_gy.data[at]);
}

bool RNFAEdge::CalGradientAndOrientation(double& maxMagnitude) {
    MatData<int>& gx = m_gx;
    MatData<int>& gy = m_gy;
    if (!Sobel(gx, gy, &m_grayImage)) return false;
    maxMagnitude = static_cast<double>(FLT_MIN);
    const int count = m_nRows * m_nCols;
    if (gx.rows != m_nRows || gx.cols != m_nCols || m_gradMag.rows != m_nRows || m_gradMag.cols != m_nCols) return false;
    // The level-line angle itself is read only on the pixels of line segments (AngleAt); every
    // pixel gets its orientation class.  Most derivatives of a photograph are small: their
    // classes are worked out once and looked up.
    constexpr int kTableReach = 64, kTableSide = 2 * kTableReach + 1;
    struct ClassTable {
        unsigned char classes[kTableSide * kTableSide];
        ClassTable() {
            for (int x = -kTableReach; x <= kTableReach; ++x)
                for (int y = -kTableReach; y <= kTableReach; ++y)
                    classes[(x + kTableReach) * kTableSide + (y + kTableReach)] = OrientationClass(x, y);
        }
    };
    static const ClassTable table;
    for (int i = 0; i < count; ++i) {
        const int x = gx.data[i], y = gy.data[i];
        const double magnitude = std::abs(x) + std::abs(y);
        if (std::abs(x) <= kTableReach && std::abs(y) <= kTableReach)
            m_orientBin.data[i] = table.classes[(x + kTableReach) * kTableSide + (y + kTableReach)];
        else
            m_orientBin.data[i] = OrientationClass(x, y);
        m_gradMag.data[i] = magnitude;
        maxMagnitude = std::max(maxMagnitude, magnitude);
    }
    return true;
}

bool RNFAEdge::ExtractEdgePixel(CRawImage* edgeMap, std::vector<MyPoint>& points) {
    points.clear();
    double maxMagnitude = 0;
    if (edgeMap == nullptr || !CalGradientAndOrientation(maxMagnitude)) return false;
    // Canny_TEV::Process on the grey image, with the derivatives already taken.
    Canny_TEV canny(11, 30, 3, false);
    canny.m_pSrc = &m_grayImage;
    canny.m_nRows = m_nRows;
    canny.m_nCols = m_nCols;
    if (!edgeMap->Init(m_nCols, m_nRows, 8, 300) || !canny.CannyProcess(*edgeMap, m_gx, m_gy)) return false;

    std::vector<std::vector<MyPoint>> buckets(static_cast<size_t>(maxMagnitude / kBucketWidth + 1));
    m_gradProb.assign(static_cast<size_t>(maxMagnitude + 1.5), 0.0);
    long long counted = 0;
    for (int y = 0; y < m_nRows; ++y) {
        const double* magnitude = m_gradMag.rowPtr[y];
        const unsigned char* edge = edgeMap->m_ppRows[y];
        for (int x = 0; x < m_nCols; ++x) {
            const double g = magnitude[x];
            if (g > 0) {
                m_gradProb[static_cast<size_t>(g + 0.5)] += 1;
                ++counted;
            }
            if (edge[x] != 0) buckets[static_cast<size_t>(g / kBucketWidth)].push_back(MyPoint{x, y});
        }
    }
    // Counts into tail shares: entry k = the share of all pixels whose magnitude rounds to k or more.
    const double pixels = static_cast<double>(m_nCols) * m_nRows;
    long long below = 0;
    for (double& entry : m_gradProb) {
        const long long count = static_cast<long long>(entry);
        entry = static_cast<double>(counted - below) / pixels;
        below += count;
    }
    for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket)
        points.insert(points.end(), bucket->begin(), bucket->end());
    return true;
}

bool RNFAEdge::BuildEightNeighborhood() {
    const int w = m_nCols;
    if (w <= 0) return false;
    // down, right, up, left, down-right, down-left, up-left, up-right
    m_nbrDx = {0, 1, 0, -1, 1, -1, -1, 1};
    m_nbrDy = {1, 0, -1, 0, 1, 1, -1, -1};
    m_nbrOffset = {w, 1, -w, -1, w + 1, w - 1, -w - 1, 1 - w};
    return true;
}

bool RNFAEdge::Search(int& x, int& y, unsigned char*& edge, unsigned char*& orient, bool& flag) {
    if (x < 1 || x >= m_nCols - 1 || y < 1 || y >= m_nRows - 1) return false;
    const int c = *orient;
    const auto compatible = [c](int other) {
        const int d = (other - c + kOrientClasses) % kOrientClasses;
        return d == 0 || d == 1 || d == kOrientClasses - 1;
    };
    bool lastCompatible = false;
    for (int k = 0; k < 8; ++k) {
        const int offset = m_nbrOffset[k];
        lastCompatible = compatible(orient[offset]);
        if (edge[offset] != 0 && (flag || lastCompatible)) {
            edge += offset;
            orient += offset;
            x += m_nbrDx[k];
            y += m_nbrDy[k];
            flag = lastCompatible;
            return true;
        }
    }
    flag = lastCompatible;  // the up-right neighbour's
    return false;
}

bool RNFAEdge::ExtractEdgeChain(CRawImage* edgeMap, const std::vector<MyPoint>& points, EdgeChains& chains) {
    chains.clear();
    if (edgeMap == nullptr || edgeMap->IsEmpty() || points.empty() || !BuildEightNeighborhood()) return false;
    if (edgeMap->m_nWidth != m_nCols || edgeMap->m_nHeight != m_nRows) return false;
    m_edges.assign(static_cast<size_t>(m_nCols) * m_nRows, 0);
    for (int y = 0; y < m_nRows; ++y)
        std::copy(edgeMap->m_ppRows[y], edgeMap->m_ppRows[y] + m_nCols, m_edges.begin() + static_cast<size_t>(y) * m_nCols);

    std::vector<MyPoint> chain;
    for (const MyPoint& start : points) {
        const size_t at = static_cast<size_t>(start.y) * m_nCols + static_cast<size_t>(start.x);
        if (m_edges[at] == 0) continue;
        chain.assign(1, start);
        m_edges[at] = 0;
        for (int pass = 0; pass < 2; ++pass) {
            int x = static_cast<int>(start.x), y = static_cast<int>(start.y);
            unsigned char* edge = m_edges.data() + at;
            unsigned char* orient = m_orientBin.data + at;
            bool flag = true;
            while (Search(x, y, edge, orient, flag)) {
                chain.push_back(MyPoint{x, y});
                *edge = 0;
            }
            if (pass == 0) std::reverse(chain.begin(), chain.end());
        }
        if (static_cast<int>(chain.size()) > m_nMinChainLen) chains.push_back(chain);
    }
    m_edges.clear();
    return true;
}

double RNFAEdge::TailShare(double magnitude) const {
    const size_t last = m_gradProb.size() - 1;
    return m_gradProb[std::min(static_cast<size_t>(magnitude + 0.5), last)];
}

bool RNFAEdge::ValidateEdgeChain(EdgeChains& chains) {
    if (chains.empty() || m_gradProb.empty()) return false;
    const double reference = std::pow(TailShare(m_dGradThreshold), m_nMinChainLen);
    EdgeChains kept;
    for (auto& chain : chains) {
        double weakest = DBL_MAX;
        for (const MyPoint& p : chain) weakest = std::min(weakest, m_gradMag.rowPtr[p.y][p.x]);
        if (std::pow(TailShare(weakest), static_cast<double>(chain.size())) < reference) kept.push_back(std::move(chain));
    }
    chains.swap(kept);
    return true;
}

bool RNFAEdge::DrawRNFAEdge(CRawImage& image, const char*, const EdgeChains& chains) {
    if (image.IsEmpty() || chains.empty()) return false;
    const int w = image.m_nWidth, h = image.m_nHeight;
    if (!image.Init(w, h, 24, 300)) return false;
    for (const auto& chain : chains) {
        for (const MyPoint& p : chain) {
            if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) continue;
            unsigned char* px = image.m_ppRows[p.y] + 3 * p.x;
            px[0] = px[1] = px[2] = 255;
        }
    }
    return true;
}
