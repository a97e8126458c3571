// Output images: the loaded and processed images as files, the head (portrait) image as a file,
// an object, raw pixels or a position in the loaded image, the barcode strip of a Thai identity
// card, and the colour conversion of a kept camera frame that they (and the document checks)
// run first.
#include <algorithm>
#include <cstring>
#include <string>

#include "frontend/DocumentChecks.h"
#include "frontend/Nv21.h"
#include "frontend/Process.h"
#include "ipapi/ImageProcess.h"

namespace {

constexpr int kInfrared = 2;
constexpr int kUltraviolet = 4;

// The path an image of that light type is written to: with more than one image in the set, the
// infrared and ultraviolet images get "IR" / "UV" before the path's last four characters (its
// extension), or appended to a shorter path.
std::wstring TaggedPath(const wchar_t* path, int lightType, size_t imageCount) {
    std::wstring out = path ? path : L"";
    if (imageCount <= 1) return out;
    const wchar_t* tag = lightType == kUltraviolet ? L"UV" : lightType == kInfrared ? L"IR" : nullptr;
    if (!tag) return out;
    if (out.size() < 4) return out + tag;
    return out.insert(out.size() - 4, tag);
}

// Counts what a saver wrote: its answer is 0 only when at least one image was to be written and
// the writer wrote every one (a null or empty path, a missing folder or an unwritable file is a
// failure, never "written").
class SaveTally {
public:
    void Add(int writerAnswer) {
        ++m_tried;
        if (writerAnswer == 0) ++m_failed;
    }
    int Answer() const { return m_tried > 0 && m_failed == 0 ? 0 : 1; }

private:
    int m_tried = 0;
    int m_failed = 0;
};

bool UsablePath(const wchar_t* path) { return path && *path; }

// A grey copy (converted when 24-bit).
CRawImage GreyOf(const CRawImage& image) {
    CRawImage grey = image;
    if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
    return grey;
}

}  // namespace

bool CProcess::FrameWaitsForColour() const {
    return m_nProcessMode == 1 && m_nNV21Bits == 24 && m_bNV21Kept && m_bAutoProcessed && !m_bNV21Converted;
}

int CProcess::NV21toRGB() {
    if (!m_bNV21Kept || m_nNV21Bits != 24 || !m_pNV21) return 0;
    CRawImage colour;
    if (!frontend::Nv21Frame(m_pNV21.get(), m_nNV21Width, m_nNV21Height)
             .CopyBlock(0, 0, m_nNV21Width, m_nNV21Height, 24, colour))
        return 0;
    frontend::ImageSetEntry entry;
    entry.m_nLightType = 0;
    entry.m_ColorImage = colour;
    HandRegionSet(true);
    m_vecImage.clear();
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
    return 0;
}

namespace {

// The turn and the straightening of a converted frame (the camera's rotation setting, then the
// corners of the last confirmation or the card rectangle).  limitCard keeps the rectangle inside
// the image first and stores the limited values back.
void StraightenFrame(CProcess& p, bool limitCard) {
    if (p.m_vecImage.empty()) return;
    CRawImage& image = p.m_vecImage.front().m_ColorImage;
    if (image.IsEmpty()) return;
    p.HandRegionSet(false);
    p.NewImageSerial();
    if (p.m_nRotateType >= 1 && p.m_nRotateType <= 3) image.Rotate(nullptr, static_cast<unsigned long>(p.m_nRotateType), 0);
    const int* c = p.m_nCorners;
    if (p.m_bPerspectiveFound) {
        CRawImage out;
        if (p.m_perspectiveStep.bPresent) {
            const int* d = p.m_perspectiveStep.nCorners;
            image.PerspectiveTransformEx(&out, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], d[0], d[1], d[2], d[3],
                                         d[4], d[5], d[6], d[7], p.m_perspectiveStep.nWidth,
                                         p.m_perspectiveStep.nHeight);
        } else {
            image.PerspectiveTransform(&out, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 896, 569);
        }
        if (!out.IsEmpty()) image = out;
        return;
    }
    if (limitCard) {
        const int64_t w = image.m_nWidth - 1, h = image.m_nHeight - 1;
        p.m_rcCard.left = std::min(p.m_rcCard.left, w);
        p.m_rcCard.right = std::min(p.m_rcCard.right, w);
        p.m_rcCard.top = std::min(p.m_rcCard.top, h);
        p.m_rcCard.bottom = std::min(p.m_rcCard.bottom, h);
    }
    image.Crop(nullptr, p.m_rcCard);
}

}  // namespace

int CProcess::NV21toRGBProcess() {
    if (m_bNV21Converted) return 0;
    NV21toRGB();
    StraightenFrame(*this, false);
    if (!m_vecImage.empty()) {
        HandRegionSet(false);
        frontend::ImageSetEntry& entry = m_vecImage.front();
        entry.m_WorkImage = entry.m_ColorImage;
        if (m_nRotateFlag == 2) {
            if (!entry.m_ColorImage.IsEmpty()) entry.m_ColorImage.Rotate(nullptr, 2, 0);
            if (!entry.m_WorkImage.IsEmpty()) entry.m_WorkImage.Rotate(nullptr, 2, 0);
        }
        NewImageSerial();
    }
    m_bNV21Converted = true;
    return 0;
}

int CProcess::SaveImage(const wchar_t* path) {
    if (!m_bImageLoaded || m_vecImage.empty()) return 1;
    if (FrameWaitsForColour()) {
        NV21toRGB();
        StraightenFrame(*this, true);
        m_bNV21Converted = true;
    }
    if (!UsablePath(path)) return 1;
    SaveTally tally;
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        if (entry.m_ColorImage.IsEmpty()) continue;
        tally.Add(entry.m_ColorImage.Save(TaggedPath(path, entry.m_nLightType, m_vecImage.size()).c_str(), 0));
    }
    return tally.Answer();
}

int CProcess::SaveImage(int lightType, int depthIndex, const wchar_t* path) {
    if (!m_bImageLoaded) return 1;
    const int bits = depthIndex == 1 ? 24 : depthIndex == 2 ? 8 : depthIndex == 3 ? 1 : 0;
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        if (entry.m_nLightType != lightType || entry.m_ColorImage.m_nBitCount != bits) continue;
        return UsablePath(path) && entry.m_ColorImage.Save(path, 0) != 0 ? 0 : 1;
    }
    return 1;
}

int CProcess::SaveGrayImage(const wchar_t* path) {
    if (!m_bImageLoaded || m_vecImage.empty() || !UsablePath(path)) return 1;
    // The set keeps the grey images it saves: it is another set from here on.
    HandRegionSet(false);
    NewImageSerial();
    SaveTally tally;
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        CRawImage& image = entry.m_ColorImage;
        if (image.IsEmpty()) continue;
        if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
        tally.Add(image.Save(TaggedPath(path, entry.m_nLightType, m_vecImage.size()).c_str(), 0));
    }
    return tally.Answer();
}

int CProcess::SaveRecogImage(const wchar_t* path) {
    if (m_vecImage.empty() || !UsablePath(path)) return 1;
    SaveTally tally;
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        const CRawImage& work = entry.m_WorkImage;
        if (work.IsEmpty()) continue;
        const int light = entry.m_nLightType;
        const std::wstring target = TaggedPath(path, light, m_vecImage.size());
        if ((light == 1 || light == kInfrared || light == kUltraviolet) && m_nGlobalRatio >= 2) {
            CRawImage source = work;
            CRawImage reduced;
            source.ReduceImage(&reduced, m_nGlobalRatio);
            tally.Add(reduced.Save(target.c_str(), 0));
        } else {
            CRawImage copy = work;
            tally.Add(copy.Save(target.c_str(), 0));
        }
    }
    return tally.Answer();
}

int CProcess::SaveRecogGrayImage(const wchar_t* path) {
    if (m_vecImage.empty() || !UsablePath(path)) return 1;
    SaveTally tally;
    for (const frontend::ImageSetEntry& entry : m_vecImage) {
        if (entry.m_WorkImage.IsEmpty()) continue;
        tally.Add(GreyOf(entry.m_WorkImage).Save(TaggedPath(path, entry.m_nLightType, m_vecImage.size()).c_str(), 0));
    }
    return tally.Answer();
}

int CProcess::SaveHeadImage(const wchar_t* path) {
    if (m_nProcessMode == 1 && m_nNV21Bits == 24 && m_bNV21Kept && m_bAutoProcessed) {
        if (!m_bNV21Converted) NV21toRGBProcess();
        if (!m_imgHead.IsEmpty() && !m_vecImage.empty()) {
            // The head region cut again from the colour frame.
            for (const libRURuzuKernal::CRegion& region : m_workTemplate.vecRegion) {
                if (region.nRegionType != 0) continue;
                m_vecImage.front().m_ColorImage.Crop(&m_imgHead, region.rcRegion);
            }
        }
    }
    if (m_imgHead.IsEmpty()) return 2;
    int written = 0;
    if (m_nGlobalRatio > 1) {
        CRawImage reduced;
        m_imgHead.ReduceImage(&reduced, m_nGlobalRatio);
        written = reduced.Save(path, 0);
    } else {
        written = m_imgHead.Save(path, 0);
    }
    return written == 0 ? 1 : 0;
}

void CProcess::GetHeadImage(CRawImage& out) const {
    if (!m_imgHead.IsEmpty()) out = m_imgHead;
}

int CProcess::GetHeadImageData(unsigned char* buffer, int& width, int& height, int& bits, int& rowBytes) const {
    if (m_imgHead.IsEmpty()) return 1;
    const CRawImage& head = m_imgHead;
    if (!buffer || width < head.m_nWidth || height < head.m_nHeight || bits < head.m_nBitCount ||
        rowBytes < head.m_nRowBytes)
        return 2;
    for (int y = 0; y < head.m_nHeight; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * head.m_nRowBytes, head.m_ppRows[y],
                    static_cast<size_t>(head.m_nRowBytes));
    width = head.m_nWidth;
    height = head.m_nHeight;
    bits = head.m_nBitCount;
    rowBytes = head.m_nRowBytes;
    return 0;
}

int CProcess::GetHeadImagePos(int& left, int& top, int& right, int& bottom) {
    if (m_imgHead.IsEmpty()) return 0;
    tagRECT out;
    InverseMappingRect(m_rcHead, out);
    left = static_cast<int>(out.left);
    top = static_cast<int>(out.top);
    right = static_cast<int>(out.right);
    bottom = static_cast<int>(out.bottom);
    return 1;
}

int CProcess::InverseMappingRect(const tagRECT& rect, tagRECT& out) {
    tagPOINT corners[4];
    corners[0].x = rect.left, corners[0].y = rect.top;       // left-top
    corners[1].x = rect.right, corners[1].y = rect.top;      // right-top
    corners[2].x = rect.left, corners[2].y = rect.bottom;    // left-bottom
    corners[3].x = rect.right, corners[3].y = rect.bottom;   // right-bottom
    for (tagPOINT& corner : corners)
        libRURuzuKernal::CProcessImage::InverseMappingPoints(m_vecTemplateProcess, m_vecImage, corner);
    out = tagRECT{std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[1].y),
               std::max(corners[1].x, corners[3].x), std::max(corners[2].y, corners[3].y)};
    return 1;
}

int CProcess::SaveThaiIDBarCodeImage(const wchar_t* path) {
    if (m_vecImage.empty()) return 1;
    frontend::RefreshFrameColour(*this);
    if (m_vecImage.empty()) return 1;
    const CRawImage& image = m_vecImage.front().m_ColorImage;
    const int64_t w = image.m_nWidth, h = image.m_nHeight;
    CRawImage strip;
    CRawImage source = image;
    source.Crop(&strip, tagRECT{w / 64, h / 5, w / 10, 14 * h / 15});
    if (!strip.IsEmpty()) strip.Rotate(nullptr, 1, 0);
    if (strip.IsEmpty() || !UsablePath(path)) return 1;
    return strip.Save(path, 0) != 0 ? 0 : 1;
}

int CProcess::SetParameterCommon(int, int kind, int a, int b) {
    if (kind == 0) m_gImageProcess.SetParameter(0, a, b);
    return 0;
}

int CProcess::SplitAdress(const wchar_t* text, wchar_t* out, int length) {
    return PostProcessor().SplitChnAddress(text, out, length);
}
