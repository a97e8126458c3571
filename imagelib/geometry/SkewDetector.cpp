#include "imagelib/geometry/SkewDetector.h"

#include <algorithm>
#include <vector>

#include "imagelib/ColorConvert.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/MorphoProcessor.h"
#include "imagelib/filter/GrayProcessor.h"

namespace {

constexpr int kScaleInMemory = 6;
constexpr int kScaleLowResolution = 1;
constexpr int kScaleFromFile = 4;
constexpr int kLowResolutionDpi = 100;

// The bar shaping of the binary work image.
constexpr int kOpenVert = 2;
constexpr int kOpenHorz = 16;
constexpr int kCloseHorz = 4;
constexpr int kMaxVertRun = 24;
constexpr double kObliquityTolerance = 0.01;

constexpr int kBlurShiftedMean = 2;
constexpr int kBinariseBlockContrast = 6;
constexpr int kGrayFilterRedInk = 0;

// The products of the luminance 0.114 B + 0.587 G + 0.299 R, one table per channel: the sum of
// three looked-up products is the same double as the sum computed on the spot.
struct LuminanceProducts {
    double blue[256], green[256], red[256];
    LuminanceProducts() {
        for (int v = 0; v < 256; ++v) {
            blue[v] = 0.114 * v;
            green[v] = 0.587 * v;
            red[v] = 0.299 * v;
        }
    }
};

// Adds the grey values of one source row to per-column sums: the byte at 8 bits, the truncated
// luminance of the pixel at 24 bits.
template <int PixelBytes>
void AddRow(const unsigned char* row, int columns, int* sums) {
    if (PixelBytes == 1) {
        for (int x = 0; x < columns; ++x) sums[x] += row[x];
        return;
    }
    static const LuminanceProducts products;
    for (int x = 0; x < columns; ++x) {
        const unsigned char* p = row + static_cast<size_t>(x) * PixelBytes;
        sums[x] += static_cast<int>(products.blue[p[0]] + products.green[p[1]] + products.red[p[2]]);
    }
}

// out[j] = f(sum of columns s j .. s j + s - 1) for each output pixel of a row of blocks.
template <typename Fn>
void StoreBlocks(const std::vector<int>& columnSums, int s, unsigned char* out, int outWidth, Fn f) {
    for (int j = 0; j < outWidth; ++j) {
        int sum = 0;
        for (int k = 0; k < s; ++k) sum += columnSums[static_cast<size_t>(s) * j + k];
        out[j] = static_cast<unsigned char>(f(sum));
    }
}

// Block reduction by s of 8-bit or 24-bit rows: each output pixel is (sum of the block's grey
// values / s) / s.  The rows of a block are first summed per column.
template <int PixelBytes>
void ReduceBlocks(const CRawImage& source, CRawImage& grey, int s) {
    const int outWidth = grey.m_nWidth, outHeight = grey.m_nHeight, columns = outWidth * s;
    std::vector<int> columnSums(static_cast<size_t>(columns));
    for (int i = 0; i < outHeight; ++i) {
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (int dy = 0; dy < s; ++dy) AddRow<PixelBytes>(source.m_ppRows[s * i + dy], columns, columnSums.data());
        StoreBlocks(columnSums, s, grey.m_ppRows[i], outWidth, [s](int sum) { return sum / s / s; });
    }
}

}  // namespace

CSkewDetector::~CSkewDetector() {
    m_grayImage.Unload();
    m_binImage.Unload();
}

bool CSkewDetector::HasPixels() const { return m_pSource && !m_pSource->IsEmpty(); }

int CSkewDetector::GetScale() const {
    if (!m_pSource || !m_pSource->m_bResolutionFromFile) return kScaleInMemory;
    return m_pSource->m_nXDpi < kLowResolutionDpi ? kScaleLowResolution : kScaleFromFile;
}

int CSkewDetector::TurnToGray() {
    if (!HasPixels()) return 0;
    switch (m_pSource->m_nBitCount) {
    case 1: BinToGray(); break;
    case 8: GrayToGray(); break;
    case 24: TrueColorToGray(); break;
    default: break;
    }
    return 1;
}

int CSkewDetector::TrueColorToGray() {
    const int s = m_nScale;
    if (s <= 1) {
        CTrueColorToGray converter(m_pSource);
        converter.SetFilter(kGrayFilterRedInk);
        return converter.ProcessTo(&m_grayImage);
    }
    if (!m_grayImage.Init(m_pSource->m_nWidth / s, m_pSource->m_nHeight / s, 8, m_pSource->m_nXDpi)) return 0;
    ReduceBlocks<3>(*m_pSource, m_grayImage, s);
    return 1;
}

int CSkewDetector::GrayToGray() {
    const int s = m_nScale;
    if (s <= 1) return m_grayImage.Copy(m_pSource);
    if (!m_grayImage.Init(m_pSource->m_nWidth / s, m_pSource->m_nHeight / s, 8, m_pSource->m_nXDpi)) return 0;
    ReduceBlocks<1>(*m_pSource, m_grayImage, s);
    return 1;
}

// Black pixels per s x s block, then 255 for a white block down to 0 for a black one.  The grey
// image is as wide as the row bytes hold bits; the spare bits past the image width are not read
// (their content is undefined), so the columns they cover stay white.
int CSkewDetector::BinToGray() {
    const int s = m_nScale < 1 ? 1 : m_nScale;
    const int width = m_pSource->m_nWidth;
    const int outWidth = (m_pSource->m_nRowBytes * 8 + 7) / s;
    const int outHeight = m_pSource->m_nHeight / s;
    if (!m_grayImage.Init(outWidth, outHeight, 8, m_pSource->m_nXDpi)) return 0;
    const int area = s * s;
    m_nScale = area;
    const int fullBytes = width / 8;
    const unsigned char lastMask = static_cast<unsigned char>(0xFF00u >> (width & 7));
    // Every bit of the row bytes has a counter; the blocks read the first outWidth x s of them.
    std::vector<int> columnCounts(std::max<size_t>(static_cast<size_t>(outWidth) * s, static_cast<size_t>(fullBytes) * 8 + 8));
    for (int i = 0; i < outHeight; ++i) {
        std::fill(columnCounts.begin(), columnCounts.end(), 0);
        for (int dy = 0; dy < s; ++dy) {
            const unsigned char* row = m_pSource->m_ppRows[s * i + dy];
            for (int byte = 0; byte <= fullBytes; ++byte) {
                const unsigned bits = byte < fullBytes ? row[byte] : (width & 7 ? row[byte] & lastMask : 0u);
                if (!bits) continue;
                int* counts = columnCounts.data() + static_cast<size_t>(byte) * 8;
                for (int k = 0; k < 8; ++k) counts[k] += static_cast<int>(bits >> (7 - k)) & 1;
            }
        }
        StoreBlocks(columnCounts, s, m_grayImage.m_ppRows[i], outWidth, [area](int c) { return 255 - c * 255 / area; });
    }
    return 1;
}

int CSkewDetector::Analyse(void* result) {
    if (!result) return 0;
    double& slope = *static_cast<double*>(result);
    slope = 0;
    m_nScale = GetScale();
    if (!HasPixels()) return 0;
    TurnToGray();

    CGrayProcessor blur(&m_grayImage);
    if (!blur.coBlurAverage_c(nullptr, kBlurShiftedMean)) return 0;
    CGrayToBinary binariser(&m_grayImage);
    binariser.SetMethod(kBinariseBlockContrast);
    binariser.ProcessTo(&m_binImage);

    CMorphoProcessor shaper(&m_binImage);
    shaper.binOpenVert(kOpenVert);
    shaper.binOpenHorz(kOpenHorz);
    shaper.binCloseHorz(kCloseHorz);
    shaper.binVertLineRemoval(kMaxVertRun);

    CConnectAnalyzer analyzer(&m_binImage);
    analyzer.Analyse(nullptr);
    const int minWidth = m_binImage.m_nWidth / 8;
    double sum = 0;
    int count = 0;
    for (int i = 0; i < analyzer.m_ConnectBlocks.GetSize(); ++i) {
        const tagRECT& r = analyzer.m_ConnectBlocks[i].m_rect;
        const int width = static_cast<int>(r.right - r.left), height = static_cast<int>(r.bottom - r.top);
        if (width <= minWidth || 3 * height >= width) continue;
        double s = 0;
        if (analyzer.GetObliquity(i, s, kObliquityTolerance)) {
            sum += s;
            ++count;
        }
    }
    if (count > 0) slope = sum / count;
    return 1;
}

int FillData(int /*index*/, int x, int y, void* points) {
    if (!points) return 0;
    tagPOINT p;
    p.x = x;
    p.y = y;
    return static_cast<CSimpleArrayLocal<tagPOINT>*>(points)->Add(p);
}
