// CUVFibre: security fibres of an ultraviolet image; see UVFibre.h.
#include "kernel/engines/UVFibre.h"

#include <algorithm>
#include <cmath>

#include "detect/edge/CannyTEV.h"
#include "kernel/engines/DocCheckImage.h"

namespace libRURuzuKernal {

namespace {

// The band searched: 20 pixels off the sides and the bottom, 100 off the top.
constexpr int kMarginX = 20, kMarginTop = 100, kMarginBottom = 20;
// These size limits apply to blobs and edge components alike. The side limit is exclusive, so both
// sides must be at least 6 pixels.
constexpr int kMinDiagonal = 19, kMaxDiagonal = 114, kMinSide = 5;
constexpr double kMinEdgeDensity = 1.8, kMaxEdgeDensity = 2.95;

int64_t Width(const tagRECT& r) { return r.right - r.left; }
int64_t Height(const tagRECT& r) { return r.bottom - r.top; }

// The crop's scan line: the middle column of a wide crop (top to bottom), else the middle row.
std::vector<unsigned char> ScanLine(const CRawImage& crop, bool& column) {
    std::vector<unsigned char> line;
    if (crop.IsEmpty() || crop.m_nBitCount != 8) return line;
    // Scanning across the shorter side makes the line cross a long thin shape rather than run
    // along it. A square crop uses its middle row. The flag is not written for an unusable crop,
    // so callers initialise it.
    column = crop.m_nWidth > crop.m_nHeight;
    if (column) {
        const int x = crop.m_nWidth / 2;
        for (int y = 0; y < crop.m_nHeight; ++y) line.push_back(crop.m_ppRows[y][x]);
    } else {
        const unsigned char* row = crop.m_ppRows[crop.m_nHeight / 2];
        line.assign(row, row + crop.m_nWidth);
    }
    return line;
}

bool ZeroDensityInRange(const CRawImage& crop) {
    const int diagonal = doccheck::Diagonal(crop.m_nWidth, crop.m_nHeight);
    if (diagonal <= 0) return false;
    // Counts edge pixels per unit of diagonal, so that the limits hold for any size: a diagonal of
    // 50 allows 90 to 147 of them.
    const double density =
        static_cast<double>(doccheck::CountPixels(crop, [](unsigned char v) { return v == 0; })) / diagonal;
    return density >= kMinEdgeDensity && density <= kMaxEdgeDensity;
}

}  // namespace

int CUVFibre::InitParameters(int type) {
    // Once a set is chosen, any later type is accepted here and changes nothing.
    if (m_bParamsChosen) return 1;
    if (type != 1 && type != 2) return 0;
    m_params = type == 1 ? kType1 : kType2;
    m_bParamsChosen = true;
    return 1;
}

void CUVFibre::GetFibrePos(int index, int& left, int& top, int& right, int& bottom) const {
    if (index < 0 || index >= static_cast<int>(m_vecRect.size())) return;
    const tagRECT& r = m_vecRect[index];
    left = static_cast<int>(r.left);
    top = static_cast<int>(r.top);
    right = static_cast<int>(r.right);
    bottom = static_cast<int>(r.bottom);
}

bool CUVFibre::IsAvailableRect(CRawImage crop) {
    bool column = false;
    const std::vector<unsigned char> line = ScanLine(crop, column);
    const int n = static_cast<int>(line.size());
    if (n == 0) return false;
    std::vector<int> runs;
    int run = 0, white = 0;
    for (int i = 0; i < n; ++i) {
        if (line[i] == 255) {
            ++run;
            ++white;
        } else if (line[i] == 0) {
            // A zero closes the white run before it. On the first pixel it records an empty run,
            // so a crop that begins on an edge still has an entry for the space before it;
            // consecutive zeros inside the line record nothing more.
            const bool closes = i == 0 ? true : i == n - 1 ? line[i - 1] != 0 : run > 0;
            if (closes) {
                runs.push_back(run);
                run = 0;
            }
        }
    }
    // Two runs mean two crossings: the first is the space before the first edge, the second the
    // gap between them. White after the last edge is not recorded. For widths 2 white, 1 edge, 3
    // white, 1 edge, 2 white the runs are 2 and 3 and the white share is 77 %, which passes with a
    // gap limit of 6. A third edge adds a run and fails.
    return runs.size() == 2 && runs[1] > 0 && runs[1] < m_params.nMaxEdgeGap && white * 100 / n > 62;
}

bool CUVFibre::FilterCCFromVChannel(CRawImage crop, tagRECT) {
    bool column = false;
    const std::vector<unsigned char> line = ScanLine(crop, column);
    const int n = static_cast<int>(line.size());
    if (n == 0) return false;
    std::vector<int> runs;
    int run = 0, dark = 0;
    for (int i = 0; i < n; ++i) {
        if (line[i] == 0) {
            ++run;
            ++dark;
        }
        // The end of the line also closes a run, so that a thread touching the crop's border is
        // counted.
        if ((line[i] == 255 || i == n - 1) && run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    const int longest = column ? 10 : 11;
    // Exactly one dark stretch of 3 to 10 pixels down a column, or 3 to 11 along a row, is
    // accepted. The 90 % limit rejects a crop that is dark nearly throughout.
    return runs.size() == 1 && dark * 100 / n < 90 && runs[0] >= 3 && runs[0] <= longest;
}

bool CUVFibre::DiagonalDensity(CRawImage crop) { return ZeroDensityInRange(crop); }

bool CUVFibre::TextCheck(CRawImage infrared, tagRECT rect) {
    // The rectangle must be in the coordinates of the image passed; IsExistFibre gives both
    // relative to the band.
    const CRawImage cut = doccheck::CropGrey(infrared, rect);
    const int level = m_params.nPrintLevel;
    return doccheck::CountPixels(cut, [level](unsigned char v) { return v < level; }) < 21;
}

void CUVFibre::GetCCFromVChannel(CRawImage image, std::vector<tagRECT>& rects, int type) {
    if (image.IsEmpty() || image.m_nBitCount != 24) return;
    const int w = image.m_nWidth, h = image.m_nHeight;
    CRawImage bright;
    if (!bright.Init(w, h, 8, 300)) return;
    int64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = image.m_ppRows[y];
        unsigned char* dst = bright.m_ppRows[y];
        for (int x = 0; x < w; ++x) {
            dst[x] = std::max({src[3 * x], src[3 * x + 1], src[3 * x + 2]});
            sum += dst[x];
        }
    }
    const float scaled = m_params.fBlobFactor * static_cast<float>(sum);
    // Mean brightness times the factor, capped at 240: with the type 1 factor of 1.7 a mean of 60
    // gives 102, while a mean of 150 would give 255 and is held at 240. The area is computed in 64
    // bits.
    const int threshold = std::min(240, static_cast<int>(scaled / static_cast<float>(static_cast<int64_t>(w) * h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bright.m_ppRows[y][x] < threshold) bright.m_ppRows[y][x] = 0;

    bright.GrayToBinary(nullptr, 6);
    bright.Invert(nullptr, tagRECT{});
    for (const tagRECT& r : doccheck::ComponentRects(bright, 1)) {
        const int64_t rw = Width(r), rh = Height(r);
        const int diagonal = static_cast<int>(std::sqrt(static_cast<float>(rw * rw + rh * rh)));
        if (diagonal < kMinDiagonal || diagonal > kMaxDiagonal || rw <= kMinSide || rh <= kMinSide) continue;
        CRawImage cut;
        bright.Crop(&cut, r);
        cut.BinToGray(nullptr);
        const float zeros = static_cast<float>(doccheck::CountPixels(cut, [](unsigned char v) { return v == 0; }));
        // Blob pixels are the zeros of the inverted crop. With the type 1 limit of 8.52 and a
        // diagonal of 40, 340 of them pass and 341 do not, which drops compact patches.
        if (zeros / static_cast<float>(diagonal) >= m_params.fMaxBlobDensity) continue;
        if (type == 2 && !FilterCCFromVChannel(cut, r)) continue;
        rects.push_back(r);
    }
}

int CUVFibre::IsExistFibre(CRawImage ultraviolet, CRawImage infrared, int type) {
    // Emptied before any check, so that a failed call does not leave the fibres of the previous
    // image.
    m_vecRect.clear();
    if (!InitParameters(type)) return -2;
    const int W = ultraviolet.m_nWidth, H = ultraviolet.m_nHeight;
    if (ultraviolet.IsEmpty() || infrared.IsEmpty() || ultraviolet.m_nBitCount != 24 || infrared.m_nBitCount != 24 ||
        infrared.m_nWidth != W || infrared.m_nHeight != H || W <= 2 * kMarginX || H <= kMarginTop + kMarginBottom)
        return -2;

    const tagRECT band{kMarginX, kMarginTop, W - kMarginX, H - kMarginBottom};
    CRawImage a, b;
    ultraviolet.Crop(&a, band);
    infrared.Crop(&b, band);
    b.TrueColorToGray(nullptr, -1);

    std::vector<tagRECT> blobs;
    // Must run before the image is turned to grey in place, since it reads three bytes per pixel
    // and returns without blobs for anything but 24 bits.
    GetCCFromVChannel(a, blobs, type);

    a.TrueColorToGray(nullptr, -1);
    CRawImage edges;
    if (!Canny_TEV(m_params.nCannyLow, m_params.nCannyHigh, 3, false).Process(&a, edges) || edges.IsEmpty() ||
        edges.m_nBitCount != 8 || edges.m_nWidth != a.m_nWidth || edges.m_nHeight != a.m_nHeight)
        return -2;
    edges.Invert(nullptr, tagRECT{});
    // Taken before the binarising and closing below, because ScanLine accepts only 8-bit crops.
    // The components come from edges, the profile tests from this copy.
    const CRawImage crossings(edges);  // 8-bit, edges 0
    edges.GrayToBinary(nullptr, 6);
    if (type == 2) edges.binClose(nullptr, 3, 1);

    std::vector<tagRECT> edgePairs;
    for (const tagRECT& r : doccheck::ComponentRects(edges, 1)) {
        const int64_t rw = Width(r), rh = Height(r);
        const int diagonal = doccheck::Diagonal(rw, rh);
        if (diagonal < kMinDiagonal || diagonal > kMaxDiagonal || rw <= kMinSide || rh <= kMinSide) continue;
        CRawImage cut;
        const_cast<CRawImage&>(crossings).Crop(&cut, r);
        if (IsAvailableRect(cut) && ZeroDensityInRange(cut) && TextCheck(b, r)) edgePairs.push_back(r);
    }

    std::vector<tagRECT> confirmed;
    for (const tagRECT& r : blobs) {
        // Type 2 blobs have already passed the profile test in GetCCFromVChannel.
        if (type == 2) {
            confirmed.push_back(r);
            continue;
        }
        CRawImage cut;
        const_cast<CRawImage&>(crossings).Crop(&cut, r);
        if (IsAvailableRect(cut) && ZeroDensityInRange(cut)) confirmed.push_back(r);
    }

    // Entries stand for pairs: an edge box that overlaps two blobs adds two.
    for (const tagRECT& e : edgePairs)
        for (const tagRECT& g : confirmed) {
            const tagRECT u = UnionRect(e, g);
            // Overlap is the sum of the sides minus the side of the union: 10-30 and 20-50 give 20
            // + 30 - 40 = 10. Disjoint boxes give a negative value, so both directions are tested
            // before multiplying; two negatives would yield a positive area.
            const int64_t overlapW = Width(e) + Width(g) - Width(u);
            const int64_t overlapH = Height(e) + Height(g) - Height(u);
            // For type 2, areas of 200 and 400 set the limit at 60, so an overlap of 61 counts and
            // 60 does not.
            const int64_t threshold =
                type == 2 ? static_cast<int64_t>(0.3 * std::min(Width(e) * Height(e), Width(g) * Height(g))) : 0;
            if (overlapW > 0 && overlapH > 0 && overlapW * overlapH > threshold)
                m_vecRect.push_back(
                    tagRECT{u.left + kMarginX, u.top + kMarginTop, u.right + kMarginX, u.bottom + kMarginTop});
        }
    // The list is cleared as well, so that Fibres and GetFibrePos agree with the answer 0.
    if (static_cast<int>(m_vecRect.size()) < m_params.nMinFibres) {
        m_vecRect.clear();
        return 0;
    }
    return static_cast<int>(m_vecRect.size());
}

}  // namespace libRURuzuKernal
