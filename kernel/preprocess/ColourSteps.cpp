#include "kernel/preprocess/ColourSteps.h"

#include <algorithm>
#include <utility>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// ---- CTrueColorToGrayEx ------------------------------------------------------------------------

bool CTrueColorToGrayEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CTrueColorToGray)) return false;
    m_nFilter = xmlread::Int(xml, attrN_nFilter);
    GetProcessRect(xml);
    return true;
}

int CTrueColorToGrayEx::Process(CRawImage& image) {
    CStaticTime timer("CTrueColorToGrayEx::Process");
    if (image.IsEmpty() || image.m_nBitCount != 24) return 0;
    image.TrueColorToGray(nullptr, m_nFilter);
    return 1;
}

int CTrueColorToGrayEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    // Images of another depth stay unmarked, so a later run still sees them.
    return RunEach(images, index, Fill::All,
                   [](const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 24; });
}

// ---- CIDGrayToBinaryEx -------------------------------------------------------------------------

bool CIDGrayToBinaryEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CGrayToBinary)) return false;
    bool found = false;
    xmlread::Inside(xml, [&] {
        if (!xmlread::Find(xml, mark_vecBinaryParam)) return;
        found = true;
        const CStdStr<wchar_t> fusion = xmlread::Text(xml, attrN_nFusionMethod);
        if (!fusion.empty()) m_nFusionMethod = CCommanfuncRURuzu::Wtoi(fusion.c_str());
        m_vecBinaryParam.clear();
        xmlread::Inside(xml, [&] {
            while (xmlread::Find(xml, mark_BinaryParam)) {
                BINARYPARAM param;
                param.nBlockNum = xmlread::Int(xml, attrN_nBlockNum);
                param.nMethod = xmlread::Int(xml, attrN_nMethod);
                m_vecBinaryParam.push_back(param);
            }
        });
    });
    if (!found) return false;
    GetProcessRect(xml);
    return true;
}

int CIDGrayToBinaryEx::Process(CRawImage& image) {
    CStaticTime timer("CIDGrayToBinaryEx::Process");
    // Only a grey image is binarised; any other (a template that left out the grey step) is
    // kept rather than lost.
    if (m_vecBinaryParam.empty() || image.IsEmpty() || image.m_nBitCount != 8) return 0;
    CRawImage combined;
    for (size_t k = 0; k < m_vecBinaryParam.size(); ++k) {
        const BINARYPARAM& param = m_vecBinaryParam[k];
        // The binariser only reads its source (it cuts its strips from it): no copy of the grey
        // image is needed.
        CRawImage result;
        image.GrayToBinaryBlock(&result, param.nBlockNum, param.nMethod);
        if (k == 0) {
            combined = std::move(result);
            continue;
        }
        if (result.IsEmpty() || combined.IsEmpty() || result.m_nWidth != combined.m_nWidth ||
            result.m_nHeight != combined.m_nHeight || result.m_nBitCount != 1) {
            continue;
        }
        // Black (set) bits survive only where this result is black too.
        const size_t used = (static_cast<size_t>(combined.m_nWidth) + 7) / 8;
        for (int y = 0; y < combined.m_nHeight; ++y) {
            unsigned char* out = combined.m_ppRows[y];
            const unsigned char* in = result.m_ppRows[y];
            for (size_t i = 0; i < used; ++i) out[i] &= in[i];
        }
    }
    if (!combined.IsEmpty()) image = std::move(combined);
    return 0;
}

int CIDGrayToBinaryEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

// ---- CBlurAverage ------------------------------------------------------------------------------

bool CBlurAverage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CBlurAverage)) return false;
    m_nType = xmlread::Int(xml, attrN_nType);
    return true;
}

int CBlurAverage::Process(CRawImage& image) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return 1;
    return image.coBlurAverage_c(nullptr, m_nType);
}

int CBlurAverage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::All);
}

// ---- CMedianFilterEx ---------------------------------------------------------------------------

bool CMedianFilterEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CMedianFilterEx)) return false;
    GetProcessRect(xml);
    return true;
}

int CMedianFilterEx::Process(CRawImage& image) {
    CStaticTime timer("CMedianFilterEx::Process");
    if (image.IsEmpty()) return 0;
    CRawImage copy(image);
    copy.MedianFilter(&image);
    return 0;
}

int CMedianFilterEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

// ---- CCorrectImgShape --------------------------------------------------------------------------

namespace {
const wchar_t kCorrectImgShape[] = L"CCorrectImgShape";
}  // namespace

bool CCorrectImgShape::Read(CMarkup& xml) { return xmlread::Find(xml, kCorrectImgShape); }

int CCorrectImgShape::Process(CRawImage& image) {
    const tagPOINT topLeft{7, 0}, topRight{572, 0}, bottomLeft{0, 376}, bottomRight{557, 356};
    // The corners belong to one scanner's frame; on a smaller image they would lie outside it
    // and the correction would stretch the border rows and columns into a made-up picture.
    if (image.IsEmpty() || image.m_nWidth <= topRight.x || image.m_nHeight <= bottomLeft.y) return 0;
    // Written into a separate image so that a refused correction (1-bit images) leaves it whole.
    CRawImage corrected;
    if (image.ShapeCorrect(&corrected, 3, topLeft, topRight, bottomLeft, bottomRight) && !corrected.IsEmpty()) {
        image = corrected;
    }
    return 0;
}

int CCorrectImgShape::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

// ---- CInvertImage ------------------------------------------------------------------------------

bool CInvertImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CInvertImage)) return false;
    GetProcessRect(xml);
    return true;
}

int CInvertImage::Process(CRawImage& image) {
    CStaticTime timer("CInvertImage::Process");
    if (image.IsEmpty()) return 0;
    tagRECT rect = m_rcProcess;
    const bool whole = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    if (!whole) {
        // The rectangle was converted for image 0; it is clipped to this image.  A rectangle
        // that loses all its area changes nothing (it must not turn into the whole image).
        rect.left = std::clamp<int64_t>(rect.left, 0, image.m_nWidth);
        rect.right = std::clamp<int64_t>(rect.right, 0, image.m_nWidth);
        rect.top = std::clamp<int64_t>(rect.top, 0, image.m_nHeight);
        rect.bottom = std::clamp<int64_t>(rect.bottom, 0, image.m_nHeight);
        if (rect.left >= rect.right || rect.top >= rect.bottom) return 1;
    }
    CRawImage copy(image);
    return copy.Invert(&image, rect);
}

int CInvertImage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

}  // namespace libRURuzuKernal
