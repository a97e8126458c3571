#include "kernel/preprocess/CropSteps.h"

#include <algorithm>

#include "foundation/log/StaticTime.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/template/RectInfo.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// ---- CCropImage --------------------------------------------------------------------------------

bool CCropImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CCropImage)) return false;
    m_nMinSrcWidth = xmlread::Int(xml, attrN_nMinSrcWidth);
    m_nMinSrcHeight = xmlread::Int(xml, attrN_nMinSrcHeight);
    m_nUnitType = xmlread::Int(xml, attrN_nUnitType);
    m_nRotateType = xmlread::Int(xml, attrN_nRotateType);
    GetProcessRect(xml);
    return true;
}

bool CCropImage::Convert(int width, int height) {
    if (m_nUnitType != 0 || m_nXResolution == 0 || m_nYResolution == 0) return true;
    CProcessImgBase::Convert(width, height);
    m_nMinSrcWidth = static_cast<int>(static_cast<int64_t>(m_nXResolution) * m_nMinSrcWidth / 1000);
    m_nMinSrcHeight = static_cast<int>(static_cast<int64_t>(m_nYResolution) * m_nMinSrcHeight / 1000);
    m_nUnitType = 1;
    return true;
}

int CCropImage::Process(CRawImage& image) {
    if (m_nXResolution == 0 || m_nYResolution == 0 || image.IsEmpty()) return 0;
    if (image.m_nWidth < m_nMinSrcWidth || image.m_nHeight < m_nMinSrcHeight) return 0;
    image.Crop(nullptr, m_rcProcess);
    return 0;
}

int CCropImage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    if (!InSet(images, index)) return 1;
    FillAll(images);
    const CRawImage& reference = images[index].m_WorkImage;
    if (reference.m_nWidth < m_nMinSrcWidth || reference.m_nHeight < m_nMinSrcHeight) return 0;
    for (size_t i = 0; i < images.size(); ++i) {
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        images[i].m_WorkImage.Crop(nullptr, m_rcProcess);
        MarkHandled(static_cast<int>(i));
    }
    return 0;
}

bool CCropImage::ReadALL(CMarkup& xml, std::vector<CCropImage>& list) {
    CCropImage working;
    return xmlread::List(xml, mark_vecCCropImage, list, working);
}

// ---- CAutoCropInTemplate -----------------------------------------------------------------------

bool CAutoCropInTemplate::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoCropInTemplate)) return false;
    m_nCropType = xmlread::Int(xml, mark_nCropType);
    return true;
}

int CropperKind(int cropType) {
    switch (cropType) {
        case 2:
        case 3: return 0;
        case 5: return 3;
        case 6: return 4;
        case 1030: return 2;
        case 1031:
        case 1032: return 1;
        default: return -1;
    }
}

int CAutoCropInTemplate::Process(CRawImage& image) {
    const int kind = CropperKind(m_nCropType);
    if (kind < 0 || image.IsEmpty()) return 0;
    IAutoCropService& cropper = AutoCropService();
    int count = -1;
    bool landscape = false;
    cropper.IPAutoCropImage(image.m_ppRows, image.m_nWidth, image.m_nHeight, image.m_nBitCount, kind, count,
                            landscape);
    if (count < 1) return 0;
    int left = 0, top = 0, right = 0, bottom = 0, direction = -1;
    float angle = 0;
    cropper.IPGetCropRegion(0, left, top, right, bottom, direction, angle);
    CRawImage copy(image);
    copy.Crop(&image, tagRECT{left, top, right, bottom});
    return 0;
}

int CAutoCropInTemplate::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::All);
}

// ---- CEraseBlackBorderEx -----------------------------------------------------------------------

bool CEraseBlackBorderEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CEraseBlackBorder)) return false;
    // Both rectangles are children: the markup remembers the first, so the second read finds
    // the next "RECT".
    GetProcessRect(xml);
    xmlread::Inside(xml, [&] { CRectInfo::Read(xml, m_rcUnProcess); });
    return true;
}

bool CEraseBlackBorderEx::Convert(int width, int height) {
    CProcessImgBase::Convert(width, height);
    ConvertRect(m_rcUnProcess, width, height);
    return true;
}

namespace {

// Mean grey of the w x h block at (x, y) of an 8-bit image, clipped to it; mean is left when
// nothing of the block lies inside.
void BlockMean(const CRawImage& grey, int64_t x, int64_t y, int64_t w, int64_t h, float& mean) {
    if (w <= 0 || h <= 0) return;
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + w, grey.m_nWidth);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + h, grey.m_nHeight);
    if (x0 >= x1 || y0 >= y1) return;
    uint64_t sum = 0;
    for (int64_t r = y0; r < y1; ++r) {
        const unsigned char* row = grey.m_ppRows[r];
        for (int64_t c = x0; c < x1; ++c) sum += row[c];
    }
    mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>((x1 - x0) * (y1 - y0)));
}

// Mean grey of row y over the columns x1 .. x2 inclusive (clipped); 0 for no column.
float RowMean(const CRawImage& grey, int64_t y, int64_t x1, int64_t x2) {
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, grey.m_nWidth - 1);
    if (y < 0 || y >= grey.m_nHeight || x1 > x2) return 0;
    uint64_t sum = 0;
    const unsigned char* row = grey.m_ppRows[y];
    for (int64_t c = x1; c <= x2; ++c) sum += row[c];
    return static_cast<float>(static_cast<double>(sum) / static_cast<double>(x2 - x1 + 1));
}

// Mean grey of column x over the rows 0 .. height - 2; 0 for no row.
float ColumnMean(const CRawImage& grey, int64_t x) {
    const int rows = grey.m_nHeight - 1;
    if (x < 0 || x >= grey.m_nWidth || rows < 1) return 0;
    uint64_t sum = 0;
    for (int r = 0; r < rows; ++r) sum += grey.m_ppRows[r][x];
    return static_cast<float>(static_cast<double>(sum) / rows);
}

int Threshold(float mean) { return std::min(static_cast<int>(mean * 0.5), 120); }

}  // namespace

int CEraseBlackBorderEx::Process(CRawImage& image) {
    tagRECT found;
    return Process(image, found);
}

int CEraseBlackBorderEx::Process(CRawImage& image, tagRECT& found) {
    CStaticTime timer("CEraseBlackBorderEx::Process");
    if (image.IsEmpty() || image.m_nBitCount == 1) return 1;
    CRawImage grey(image);
    if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
    if (grey.m_nBitCount != 8) return 1;
    const int64_t w = grey.m_nWidth, h = grey.m_nHeight;

    float avg = 0;
    BlockMean(grey, w / 5, h / 5, 3 * w / 5, 3 * h / 5, avg);
    if (avg < 70 || avg > 250) return 0;
    int t = Threshold(avg);

    // The searches run over the columns and rows of the image only.
    const auto lo = [](int64_t v) { return std::max<int64_t>(v, 0); };
    const auto hiX = [&](int64_t v) { return std::min<int64_t>(v, w - 1); };
    const auto hiY = [&](int64_t v) { return std::min<int64_t>(v, h - 1); };

    // Left: the first bright column from the outer limit inwards.  Without any column examined
    // the edge stays at the image's own edge (and likewise for the other sides), so an image
    // without limits is kept whole.
    int64_t left = 0;
    for (int64_t x = lo(m_rcProcess.left); x <= hiX(m_rcUnProcess.left); ++x) {
        left = x;
        if (ColumnMean(grey, x) > t) break;
    }
    // Right: the third bright column in a row, from the outer limit inwards.
    int64_t right = w;
    for (int64_t x = hiX(m_rcProcess.right - 1), run = 0; x >= lo(m_rcUnProcess.right + 1); --x) {
        right = x;
        run = ColumnMean(grey, x) > t ? run + 1 : 0;
        if (run == 3) break;
    }
    const int64_t d = right - left;

    BlockMean(grey, left + d / 5, h / 4, 3 * d / 5, h / 4, avg);
    t = Threshold(avg);
    int64_t top = 0;
    for (int64_t y = lo(m_rcProcess.top); y <= hiY(m_rcUnProcess.top); ++y) {
        top = y;
        if (RowMean(grey, y, left, right) > t) break;
    }

    BlockMean(grey, left + d / 5, h / 2, 3 * d / 5, h / 4, avg);
    t = Threshold(avg);
    int64_t bottom = h;
    for (int64_t y = hiY(m_rcProcess.bottom - 1); y >= lo(m_rcUnProcess.bottom + 1); --y) {
        bottom = y;
        if (RowMean(grey, y, left, right) > t) break;
    }

    // Limits that cross each other leave no content: nothing is cut rather than everything.
    if (right <= left || bottom <= top) return 0;
    found = tagRECT{left, top, right, bottom};
    nArea = found;
    image.Crop(nullptr, found);
    return 0;
}

int CEraseBlackBorderEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    if (!InSet(images, index)) return 1;
    FillAll(images);
    Check(images, index);
    if (m_vecProcessed.empty()) {
        // A rectangle with a negative left stays untouched by a run that crops nothing.
        tagRECT found{-1, -1, -1, -1};
        Process(images[index].m_WorkImage, found);
        MarkHandled(index);
        if (found.left < 0) {
            // Nothing was found on the reference image: the others stay whole as well.
            MarkAllHandled(images.size());
            return 0;
        }
        m_rcErased = found;
    }
    for (size_t i = 0; i < images.size(); ++i) {
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        images[i].m_WorkImage.Crop(nullptr, m_rcErased);
        MarkHandled(static_cast<int>(i));
    }
    return 0;
}

void CEraseBlackBorderEx::RemoveTemporaryData() {
    CProcessImgBase::RemoveTemporaryData();
    m_rcErased = tagRECT();
    // A new image set must not inherit the rectangle of the previous one.
    ResetArea();
}

int CEraseBlackBorderEx::InverseMappingPoint(std::vector<CRawImagePlus>&, tagPOINT& point) {
    if (m_vecProcessed.empty()) return 0;
    point.x += m_rcErased.left;
    point.y += m_rcErased.top;
    return 1;
}

}  // namespace libRURuzuKernal
