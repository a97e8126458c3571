// CProcess: the document checks (photocopy, colour copy, screen recapture, colour, glare,
// ultraviolet look and fibres, completeness, Thai card marks, card information).
//
// Each check runs one check object on one image of the set and passes its answer on.  The image
// test: the set is not empty and its first colour image has pixels; then (after the frame colour
// refresh, DocumentChecks.h) its first work image has pixels; else -1.  The image set is never
// changed; images that a check scales are copies.
//
// Guards beyond the plain rules: CheckUVDoc refuses a sampling step below 1 (it would never
// advance); CheckUVDocEx wants a 24-bit ultraviolet image; DetectLightspot hands the detectors
// main identifier 0 when no card is requested; GetCardInfo copies at most 255 characters and
// always terminates them.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "frontend/DocumentChecks.h"
#include "frontend/Process.h"
#include "kernel/engines/LightSpotDetector.h"
#include "kernel/engines/ThaiFeature.h"
#include "kernel/flow/ImageTool.h"

namespace frontend {

namespace {
FrameColourRefresh g_refresh = nullptr;
}  // namespace

void SetFrameColourRefresh(FrameColourRefresh refresh) { g_refresh = refresh; }

void RefreshFrameColour(CProcess& process) {
    if (!process.FrameWaitsForColour()) return;
    if (g_refresh)
        g_refresh(process);
    else
        process.NV21toRGBProcess();
}

}  // namespace frontend

namespace {

constexpr int kLightWhite = 1, kLightInfrared = 2, kLightUltraviolet = 4;

bool HasPixels(const CRawImage& image) { return !image.IsEmpty() && image.m_nWidth > 0 && image.m_nHeight > 0; }

// Copies at most capacity - 1 characters of text and a terminator.
void CopyName(wchar_t* out, const CStdStr<wchar_t>& text) {
    if (!out) return;
    const size_t n = std::min<size_t>(text.size(), CProcess::kCardNameCapacity - 1);
    std::wmemcpy(out, text.c_str(), n);
    out[n] = L'\0';
}

}  // namespace

const CRawImage* CProcess::CheckedWorkImage() {
    if (m_vecImage.empty() || !HasPixels(m_vecImage.front().m_ColorImage)) return nullptr;
    frontend::RefreshFrameColour(*this);
    if (m_vecImage.empty() || !HasPixels(m_vecImage.front().m_WorkImage)) return nullptr;
    return &m_vecImage.front().m_WorkImage;
}

const CRawImage& CProcess::WhiteLightWorkImage() const {
    for (const frontend::ImageSetEntry& entry : m_vecImage)
        if (entry.m_nLightType == kLightWhite) return entry.m_WorkImage;
    return m_vecImage.front().m_WorkImage;
}

const CRawImage* CProcess::LastColorImage(int lightType) const {
    for (auto entry = m_vecImage.rbegin(); entry != m_vecImage.rend(); ++entry)
        if (entry->m_nLightType == lightType) return &entry->m_ColorImage;
    return nullptr;
}

int CProcess::IDCopyPredict(int enable) {
    if (!CheckedWorkImage()) return -1;
    if (enable < 1) return -2;
    CRawImage image(WhiteLightWorkImage());
    return m_copyDistinguish.Predict(image, m_strDataDir);
}

int CProcess::PredictWithModel(libRURuzuKernal::CFeatureExtract& predictor, int enable, const wchar_t* model,
                               const wchar_t* range) {
    const CRawImage* image = CheckedWorkImage();
    if (!image) return -1;
    if (enable < 1) return -2;
    return predictor.Predict(*image, m_strDataDir + model, m_strDataDir + range);
}

int CProcess::ColorIDCopyPredict(int enable) {
    return PredictWithModel(m_colorCopyPredict, enable, L"IDCDF/ColorIDCopyPredict.model",
                            L"IDCDF/ColorIDCopynormal.dat");
}

int CProcess::CompleteDetect(int enable) {
    return PredictWithModel(m_completeDetect, enable, L"IDCDF/CompleteDetect.model", L"IDCDF/CompleteDetectnormal.dat");
}

int CProcess::MoirePredict(int) {
    if (const CRawImage* loaded = LoadedPicture(); loaded && HasPixels(*loaded))
        return m_moirePredictor.Predict(*loaded, m_strDataDir);
    const CRawImage* image = CheckedWorkImage();
    if (!image) return -1;
    return m_moirePredictor.Predict(*image, m_strDataDir);
}

int CProcess::IsColor() {
    if (!CheckedWorkImage()) return -1;
    const CRawImage& image = WhiteLightWorkImage();
    if (image.m_nBitCount == 1 || image.m_nBitCount == 8) return 8;
    CRawImage copy(image);
    return m_copyDistinguish.IsColor(copy);
}

int CProcess::GetImageSourceType(int enable, int flags) {
    if ((flags & 1) && IDCopyPredict(enable) == 1) return 1;
    if ((flags & 2) && ColorIDCopyPredict(enable) == 1) return 2;
    if ((flags & 4) && MoirePredict(enable) == 2) return 4;
    if (flags & 8) {
        const int colour = IsColor();
        return colour == 8 || colour == 16 ? colour : 0;
    }
    return 0;
}

int CProcess::DetectLightspot() {
    if (!m_bInit) return -1;
    libRURuzuKernal::CLightSpotDetector detector;
    const int cardType = m_vecCID.empty() ? 0 : m_vecCID.front().m_nMainID;
    tagRECT spot{};
    int answer = -3;
    if (m_nBufferMode == 1) {
        if (!m_vecImage.empty()) {
            CRawImage& image = m_vecImage.front().m_ColorImage;
            answer = detector.DetectLightSpotIOS(image.m_ppRows, image.m_nWidth, image.m_nHeight, image.m_nBitCount,
                                                 m_rcROI, spot, cardType) == 1
                         ? 0
                         : -2;
        }
    } else if (m_nBufferMode == 0) {
        if (m_bNV21Kept && m_pNV21)
            answer = detector.detectStreamNV21(m_pNV21.get(), m_nNV21Width, m_nNV21Height, m_rcROI, spot, cardType) == 1
                         ? 0
                         : -2;
    } else {
        answer = -2;
    }
    return answer;
}

bool CProcess::CheckUVDocEx(int) {
    const CRawImage* infrared = LastColorImage(kLightInfrared);
    const CRawImage* ultraviolet = LastColorImage(kLightUltraviolet);
    if (!infrared || !ultraviolet || !HasPixels(*infrared) || !HasPixels(*ultraviolet) ||
        infrared->m_nWidth != ultraviolet->m_nWidth || infrared->m_nHeight != ultraviolet->m_nHeight ||
        ultraviolet->m_nBitCount != 24)
        return false;

    // The infrared image as a black-and-white mask in grey values.
    CRawImage mask(*infrared);
    if (mask.m_nBitCount == 24) mask.TrueColorToGray(nullptr, -1);
    if (mask.m_nBitCount == 8) mask.GrayToBinary(nullptr, 6);
    if (mask.m_nBitCount == 1) mask.BinToGray(nullptr);
    if (mask.IsEmpty() || mask.m_nBitCount != 8) return false;

    const int w = ultraviolet->m_nWidth, h = ultraviolet->m_nHeight;
    const int x0 = static_cast<int>(std::lround(0.2 * w)), x1 = static_cast<int>(std::lround(0.8 * w));
    const int y0 = static_cast<int>(std::lround(0.2 * h)), y1 = static_cast<int>(std::lround(0.8 * h));
    int64_t counted = 0, dark = 0;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* m = mask.m_ppRows[y];
        const unsigned char* uv = ultraviolet->m_ppRows[y];
        for (int x = x0; x < x1; ++x) {
            if (m[x] == 0) continue;
            ++counted;
            dark += uv[3 * x] + uv[3 * x + 1] + uv[3 * x + 2] < 303;
        }
    }
    // Nothing bright in the infrared image leaves nothing to judge: the document passes.
    if (counted == 0) return true;
    const double darkShare = static_cast<double>(dark) * 100.0 / static_cast<double>(counted);
    libRURuzuKernal::_CheckPointResult shares;
    libRURuzuKernal::CImageTool().GrayAnalysisForColor(ultraviolet->m_ppRows, x0, y0, x1 - x0, y1 - y0, shares);
    return darkShare >= 90.0 || (shares.fThird <= 0.3f && (shares.fFirst <= 0.5f || shares.fSecond <= 0.46f));
}

bool CProcess::CheckUVDoc(unsigned char** rows, int width, int height, int bitCount, int step) {
    if (!rows || bitCount != 24 || height <= 0 || width <= 0 || step < 1) return false;
    int64_t samples = 0, tinted = 0, sum = 0;
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step) {
            const unsigned char* p = rows[y] + static_cast<int64_t>(x) * 3;
            sum += p[0];
            tinted += p[0] < p[1] || p[0] < p[2];
            ++samples;
        }
    if (samples < 10) return false;
    const double n = static_cast<double>(samples);
    const double tintedShare = tinted / n, plainShare = (samples - tinted) / n;
    return !(sum / n > 80.0 || plainShare > 0.5 || tintedShare < 0.5);
}

int CProcess::FibreDetect(int minimum) {
    const CRawImage* infrared = LastColorImage(kLightInfrared);
    const CRawImage* ultraviolet = LastColorImage(kLightUltraviolet);
    if (!infrared || !ultraviolet || !HasPixels(*infrared) || !HasPixels(*ultraviolet)) return -1;
    return m_uvFibre.IsExistFibre(*ultraviolet, *infrared, minimum);
}

void CProcess::GetFibrePos(int index, int& left, int& top, int& right, int& bottom) const {
    m_uvFibre.GetFibrePos(index, left, top, right, bottom);
}

int CProcess::GetThaiFeaturePos(int* x, int* y) {
    if (m_vecImage.empty() || !x || !y) return 1;
    const CRawImage image(m_vecImage.front().m_WorkImage);
    CThaiFeature feature;
    return feature.extractFeature(image, x, y);
}

// GetCardInfo(index, ...): a negative index or one at or beyond the number of template paths
// answers that number.  Otherwise the template file's name gives the main identifier; its card
// information writes the identifier, region code, automatic-classification flag, size type and
// name (English for language 1, else the local name), and its region's name fills the second
// buffer: 0, or -1 when the card or the region information is missing (the card's outputs stay
// written in the second case).
int CProcess::GetCardInfo(int index, wchar_t* cardName, wchar_t* regionName, int& mainID, int& regionCode,
                          bool& autoClass, int& sizeType) {
    const int paths = static_cast<int>(m_vecTemplatePath.size());
    if (index < 0 || index >= paths) return paths;
    const int wanted = TemplateFileMainID(m_vecTemplatePath[index]);
    const auto card = std::find_if(m_vecCardInfo.begin(), m_vecCardInfo.end(),
                                   [wanted](const CCardDescripInfo& info) { return info.mainId == wanted; });
    if (card == m_vecCardInfo.end()) return -1;
    mainID = card->mainId;
    regionCode = card->regionCode;
    autoClass = card->autoClass;
    sizeType = card->sizeType;
    CopyName(cardName, m_nLanguage == 1 ? card->engName : card->chnName);
    const auto region = std::find_if(m_vecRegionInfo.begin(), m_vecRegionInfo.end(),
                                     [&](const CCountryRegionInfo& info) { return info.code == card->regionCode; });
    if (region == m_vecRegionInfo.end()) return -1;
    CopyName(regionName, m_nLanguage == 1 ? region->engName : region->chnName);
    return 0;
}
