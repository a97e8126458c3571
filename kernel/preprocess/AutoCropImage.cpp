#include "kernel/preprocess/AutoCropImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "foundation/log/StaticTime.h"
#include "kernel/preprocess/CanyEdge.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

namespace {

const wchar_t kCropType[] = L"nCropType";

// A binary picture as one byte a pixel (1 = black), for the smearing and the profiles.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Mask FromBinary(const CRawImage& image) {
    Mask mask{image.m_nWidth, image.m_nHeight, {}};
    mask.px.resize(static_cast<size_t>(mask.w) * mask.h);
    for (int y = 0; y < mask.h; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < mask.w; ++x) mask.at(x, y) = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return mask;
}

// The 1-bit form of any image: 24-bit made grey (filter 0), 8-bit binarised by method 6.  An
// empty mask for an empty image or another depth.
Mask ToMask(const CRawImage& image) {
    if (image.IsEmpty()) return {};
    if (image.m_nBitCount == 1) return FromBinary(image);
    CRawImage work(image);
    if (work.m_nBitCount == 24) work.TrueColorToGray(nullptr, 0);
    if (work.m_nBitCount != 8) return {};
    work.GrayToBinary(nullptr, 6);
    return work.m_nBitCount == 1 ? FromBinary(work) : Mask{};
}

// Writes the mask back into image as a 1-bit picture of the same size.
void WriteBack(const Mask& mask, CRawImage& image) {
    if (!image.Init(mask.w, mask.h, 1, image.m_nXDpi > 0 ? image.m_nXDpi : 300)) return;
    for (int y = 0; y < mask.h; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < mask.w; ++x) {
            if (mask.at(x, y)) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
}

// rect clipped to the mask.
struct Span {
    int x0, y0, x1, y1;
};
Span Clip(const Mask& mask, const tagRECT& rect) {
    return Span{static_cast<int>(std::clamp<int64_t>(rect.left, 0, mask.w)),
                static_cast<int>(std::clamp<int64_t>(rect.top, 0, mask.h)),
                static_cast<int>(std::clamp<int64_t>(rect.right, 0, mask.w)),
                static_cast<int>(std::clamp<int64_t>(rect.bottom, 0, mask.h))};
}

// Closes the white gaps shorter than gap between two black pixels of one line; get(i) reaches
// the line's i-th pixel.
template <class Get>
void SmearLine(int length, int gap, Get&& get) {
    int lastBlack = -1;
    for (int i = 0; i < length; ++i) {
        if (!get(i)) continue;
        if (lastBlack >= 0 && i - lastBlack - 1 < gap) {
            for (int k = lastBlack + 1; k < i; ++k) get(k) = 1;
        }
        lastBlack = i;
    }
}

void SmearRows(Mask& mask, const tagRECT& rect, int gap) {
    const Span s = Clip(mask, rect);
    for (int y = s.y0; y < s.y1; ++y) {
        SmearLine(s.x1 - s.x0, gap, [&](int i) -> uint8_t& { return mask.at(s.x0 + i, y); });
    }
}

void SmearColumns(Mask& mask, const tagRECT& rect, int gap) {
    const Span s = Clip(mask, rect);
    for (int x = s.x0; x < s.x1; ++x) {
        SmearLine(s.y1 - s.y0, gap, [&](int i) -> uint8_t& { return mask.at(x, s.y0 + i); });
    }
}

// Whitens the black runs shorter than length that a white pixel follows on one line.
template <class Get>
void RemoveRunsOfLine(int size, int length, Get&& get) {
    int start = -1;
    for (int i = 0; i < size; ++i) {
        if (get(i)) {
            if (start < 0) start = i;
            continue;
        }
        if (start >= 0 && i - start < length) {
            for (int k = start; k < i; ++k) get(k) = 0;
        }
        start = -1;
    }
}

void RemoveSmallRuns(Mask& mask, const tagRECT& rect, int length) {
    const Span s = Clip(mask, rect);
    for (int x = s.x0; x < s.x1; ++x) {
        RemoveRunsOfLine(s.y1 - s.y0, length, [&](int i) -> uint8_t& { return mask.at(x, s.y0 + i); });
    }
    for (int y = s.y0; y < s.y1; ++y) {
        RemoveRunsOfLine(s.x1 - s.x0, length, [&](int i) -> uint8_t& { return mask.at(s.x0 + i, y); });
    }
}

// Runs change on the binary form of image (see ToMask) and writes the result back into image
// as a 1-bit picture; false, image untouched, when it has no binary form.
template <class Change>
bool ChangeBinary(CRawImage& image, Change&& change) {
    Mask mask = ToMask(image);
    if (mask.px.empty()) return false;
    change(mask);
    WriteBack(mask, image);
    return true;
}

tagRECT Whole(const Mask& mask) { return tagRECT{0, 0, mask.w, mask.h}; }

// Black counts of columns [from, to) over rows [r0, r1), or of rows over columns.
std::vector<int> ColumnCounts(const Mask& mask, int from, int to, int r0, int r1) {
    std::vector<int> counts(static_cast<size_t>(std::max(to - from, 0)), 0);
    for (int x = from; x < to; ++x) {
        for (int y = std::max(r0, 0); y < std::min(r1, mask.h); ++y) counts[x - from] += mask.at(x, y);
    }
    return counts;
}

std::vector<int> RowCounts(const Mask& mask, int from, int to, int c0, int c1) {
    std::vector<int> counts(static_cast<size_t>(std::max(to - from, 0)), 0);
    for (int y = from; y < to; ++y) {
        for (int x = std::max(c0, 0); x < std::min(c1, mask.w); ++x) counts[y - from] += mask.at(x, y);
    }
    return counts;
}

int Maximum(const std::vector<int>& counts) {
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// Lowers every count by amount, with 0 as the floor.
void Lower(std::vector<int>& counts, int amount) {
    for (int& count : counts) count = std::max(count - amount, 0);
}

// The scan from the inner end of a strip towards the border (see the file head of the header).
struct Scan {
    int edge = 0;
    int lastRunStart = -1;  // -1: no run seen
};

Scan ScanProfile(const std::vector<int>& counts, bool inward, int longRun) {
    const int n = static_cast<int>(counts.size());
    Scan scan;
    int runStart = -1;
    // inward: from the last index down to 1; otherwise from 0 up.
    for (int i = inward ? n - 1 : 0; inward ? i >= 1 : i < n; i += inward ? -1 : 1) {
        if (counts[i] != 0) {
            if (runStart < 0) runStart = scan.lastRunStart = i;
            continue;
        }
        if (runStart < 0) continue;
        const int distance = std::abs(i - runStart);
        runStart = -1;
        scan.edge = i;
        if (distance > longRun) return scan;
    }
    return scan;
}

// One side of the density search: the profile, the lowering by share (3/4 or 4/5) of its
// maximum once it reaches minimum, and the scan.  False without writing edge when the maximum is
// too small; otherwise edge is written and the answer is whether the run before it is longer
// than 4.
enum class Share { ThreeQuarters, FourFifths };
bool SideEdge(std::vector<int> counts, int minimum, Share share, bool inward, int& edge, bool& longRun) {
    const int max = Maximum(counts);
    if (max < minimum) return false;
    Lower(counts, share == Share::ThreeQuarters ? 3 * (max / 4) : 4 * (max / 5));
    const Scan scan = ScanProfile(counts, inward, 13);
    edge = scan.edge;
    longRun = scan.lastRunStart >= 0 && std::abs(scan.edge - scan.lastRunStart) > 4;
    return true;
}

bool FindSide(CRawImage* image, int side, long& position) {
    if (!image || image->IsEmpty()) return false;
    const Mask mask = ToMask(*image);
    const int w = mask.w, h = mask.h;
    int edge = 0;
    bool longRun = false;
    switch (side) {
        case 1:  // left
            if (h < 12 || w < 15 ||
                !SideEdge(ColumnCounts(mask, 0, w / 3, h / 4, 3 * (h / 4)), 3 * (h / 8), Share::ThreeQuarters, true,
                          edge, longRun)) {
                return false;
            }
            position = edge;
            return edge >= 5 && longRun;
        case 2:  // top
            if (h < 15 || w < 12 ||
                !SideEdge(RowCounts(mask, 0, h / 3, w / 4, 3 * (w / 4)), 3 * (w / 8), Share::FourFifths, true, edge,
                          longRun)) {
                return false;
            }
            position = edge;
            return edge >= 10 && longRun;
        case 3:  // right
            if (h < 12 || w - 2 * (w / 3) < 5 ||
                !SideEdge(ColumnCounts(mask, 2 * (w / 3), w, h / 4, 3 * (h / 4)), 3 * (h / 8), Share::FourFifths,
                          false, edge, longRun)) {
                return false;
            }
            position = 2 * (w / 3) + edge;
            return w - position >= 5 && longRun;
        default:  // bottom
            if (w < 12 || h - 2 * (h / 3) < 5 ||
                !SideEdge(RowCounts(mask, 2 * (h / 3), h, w / 4, 3 * (w / 4)), 3 * (w / 8), Share::FourFifths, false,
                          edge, longRun)) {
                return false;
            }
            position = 2 * (h / 3) + edge;
            return h - position >= 10 && longRun;
    }
}

}  // namespace

bool CAutoCropImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoCropImage)) return false;
    m_nCropType = xmlread::Int(xml, kCropType);
    GetProcessRect(xml);
    return true;
}

int CAutoCropImage::Process(CRawImage& image) {
    if (m_nCropType != 0) return 0;
    CStaticTime timer("CAutoCropImage::Process");
    CropEdge(image, image);
    return 1;
}

int CAutoCropImage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

bool CAutoCropImage::CropEdge(CRawImage& image, CRawImage& target) {
    if (image.IsEmpty()) return false;
    const CRawImage kept(image);
    CRawImage grey(image);
    if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
    if (grey.m_nBitCount == 1) grey.BinToGray(nullptr);
    if (grey.m_nBitCount != 8) return false;
    CRawImage half;
    if (!ImageScaling(grey, half, 2)) return false;
    tagRECT rect{0, 0, half.m_nWidth, half.m_nHeight};
    if (!binGetEdges(half, rect)) grayGetEdges(half, rect);
    const tagRECT full{2 * rect.left, 2 * rect.top, 2 * rect.right, 2 * rect.bottom};
    CRawImage source(kept);
    source.Crop(&target, full);
    return true;
}

bool CAutoCropImage::ImageScaling(CRawImage& src, CRawImage& dst, int factor) {
    if (src.IsEmpty() || src.m_nBitCount != 8 || &src == &dst) return false;
    if (factor < 2) factor = 1;
    const int w = src.m_nWidth / factor, h = src.m_nHeight / factor;
    if (!dst.Init(w, h, 8, 300)) return false;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = src.m_ppRows[y * factor];
        unsigned char* out = dst.m_ppRows[y];
        for (int x = 0; x < w; ++x) out[x] = in[x * factor];
    }
    return true;
}

bool CAutoCropImage::binGetEdges(CRawImage& image, tagRECT& rect) {
    Mask mask = ToMask(image);
    if (mask.px.empty()) return false;
    SmearRows(mask, Whole(mask), 20);
    SmearColumns(mask, Whole(mask), 20);
    CRawImage smeared;
    WriteBack(mask, smeared);
    long left = 0, top = 0, right = 0, bottom = 0;
    if (!FindLeftPos(&smeared, left)) return false;
    rect.left = left;
    if (!FindTopPos(&smeared, top)) return false;
    rect.top = top;
    if (!FindRightPos(&smeared, right)) return false;
    rect.right = right;
    if (!FindBottomPos(&smeared, bottom)) return false;
    rect.bottom = bottom;
    return true;
}

bool CAutoCropImage::grayGetEdges(CRawImage& image, tagRECT& rect) {
    const int64_t w = image.m_nWidth, h = image.m_nHeight;
    const auto boundary = [&](tagRECT strip, int side, double high) {
        CRawImage part;
        image.Crop(&part, strip);
        return GetBoundaryPos(part, side, 0.2, 0.75, high);
    };
    rect.left = boundary(tagRECT{0, 0, w / 3, h}, 1, 0.92);
    rect.top = boundary(tagRECT{0, 0, w, h / 3}, 2, 0.94);
    rect.right = 2 * (w / 3) + boundary(tagRECT{2 * (w / 3), 0, w, h}, 3, 0.94);
    rect.bottom = 2 * (h / 3) + boundary(tagRECT{0, 2 * (h / 3), w, h}, 4, 0.93);
    return true;
}

bool CAutoCropImage::binSmearingHorz(CRawImage& image, tagRECT rect, int gap) {
    return ChangeBinary(image, [&](Mask& mask) { SmearRows(mask, rect, gap); });
}

bool CAutoCropImage::binSmearingVert(CRawImage& image, tagRECT rect, int gap) {
    return ChangeBinary(image, [&](Mask& mask) { SmearColumns(mask, rect, gap); });
}

bool CAutoCropImage::binRemoveSmallRun(CRawImage& image, tagRECT rect, int length) {
    return ChangeBinary(image, [&](Mask& mask) { RemoveSmallRuns(mask, rect, length); });
}

bool CAutoCropImage::FindLeftPos(CRawImage* image, long& position) { return FindSide(image, 1, position); }
bool CAutoCropImage::FindTopPos(CRawImage* image, long& position) { return FindSide(image, 2, position); }
bool CAutoCropImage::FindRightPos(CRawImage* image, long& position) { return FindSide(image, 3, position); }
bool CAutoCropImage::FindBottomPos(CRawImage* image, long& position) { return FindSide(image, 4, position); }

int CAutoCropImage::GetBoundaryPos(CRawImage& strip, int side, double sigma, double ratioLow, double ratioHigh) {
    if (side < 1 || side > 4) return side;
    CRawImage edges;
    CCanyEdge canny;
    if (strip.IsEmpty() || !canny.CannyFilter(strip, edges, sigma, ratioLow, ratioHigh)) return 0;
    // The edge image holds only 0 (edge) and 255: its edges are the black pixels.
    Mask mask{edges.m_nWidth, edges.m_nHeight, {}};
    mask.px.resize(static_cast<size_t>(mask.w) * mask.h);
    for (int y = 0; y < mask.h; ++y) {
        for (int x = 0; x < mask.w; ++x) mask.at(x, y) = edges.m_ppRows[y][x] == 0;
    }
    const bool across = side == 1 || side == 3;  // vertical edges: profile per column
    if (across) {
        SmearRows(mask, Whole(mask), 33);
        SmearColumns(mask, Whole(mask), 10);
    } else {
        SmearColumns(mask, Whole(mask), 33);
        SmearRows(mask, Whole(mask), 10);
    }
    RemoveSmallRuns(mask, Whole(mask), 4);
    std::vector<int> counts = across ? ColumnCounts(mask, 0, mask.w, 0, mask.h) : RowCounts(mask, 0, mask.h, 0, mask.w);
    if (mask.w < 5 || mask.h < 5) std::fill(counts.begin(), counts.end(), 0);
    const int max = Maximum(counts);
    Lower(counts, side == 1 ? 3 * (max / 4) : 4 * (max / 5));
    return ScanProfile(counts, side == 1 || side == 2, 15).edge;
}

}  // namespace libRURuzuKernal
