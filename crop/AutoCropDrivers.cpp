// The per-kind drivers of CAutoCrop.  Each prepares a grey image G and a binary image B of the
// input, has the text direction judged on a copy of B, bounds the text, finds the frame lines of
// G at zoom 0.3 and hands region and lines to the refinement of its kind, which appends the cards
// it finds.  A driver answers whether m_vecCropRect holds a card when it ends.
//
// The ID-card driver also decides between one card and two (stacked or side by side) and whether
// a card back shows, and runs a second pass with the Sauvola binarisation when the first pass
// finds nothing.
#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "detect/QXLineDetector.h"

using cropgeom::RectH;
using cropgeom::RectW;

namespace {

constexpr int kBlockBinarise = 6;
constexpr int kSauvola = 8;
constexpr int kRedOut = 0;     // colour filter that keeps red print out of the grey image
constexpr int kLuminance = -1;

int64_t Area(const tagRECT& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }

bool CentreInside(const tagRECT& r, const tagRECT& box) {
    const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return box.left < cx && cx < box.right && box.top < cy && cy < box.bottom;
}

}  // namespace

CRawImage& CAutoCrop::PrepareImages(CRawImage& input, int filter, int method, CRawImage& converted,
                                    CRawImage& binary) {
    CRawImage* grey = &converted;
    if (input.m_nBitCount == 8) {
        grey = &input;  // read only: a page-sized copy would change nothing
        grey->GrayToBinary(&binary, method);
    } else if (input.m_nBitCount == 24) {
        input.TrueColorToGray(&converted, filter);
        converted.GrayToBinary(&binary, method);
    } else {
        input.BinToGray(&converted);
        binary = input;
    }
    m_nWidth = binary.m_nWidth;
    m_nHeight = binary.m_nHeight;
    return *grey;
}

tagRECT CAutoCrop::FrameRegion(Rects& rects, const tagRECT& text, Lines& hor, Lines& ver, tagRECT frame) {
    CQXLineDetector detector;
    detector.qxGetBusinessCardRegion(hor, ver, std::min(m_nWidth / 5, m_nHeight / 5), frame);
    if (0.8 * static_cast<double>(Area(frame)) < static_cast<double>(Area(text))) {
        tagRECT x = text;
        ResizeByTextLine(rects, text, frame, x);
        return x;
    }
    return frame;
}

void CAutoCrop::JudgeDriverText(CRawImage& image, int filter, int method, bool relax, DriverWork& w) {
    w.grey = &PrepareImages(image, filter, method, w.converted, w.binary);
    CRawImage judged(w.binary);
    JudgeTextDirection(judged, w.rects, m_bHorizontal, relax);
    w.text = tagRECT{0, 0, judged.m_nWidth, judged.m_nHeight};
}

void CAutoCrop::MergedFrameLines(DriverWork& w) {
    DetectLine(*w.grey, w.hor, w.ver, 0.3);
    MergeLine(w.hor, w.ver);
}

void CAutoCrop::RURuzuPass(CRawImage& image, bool firstPass) {
    CRawImage converted, binary;
    CRawImage& grey = PrepareImages(image, kRedOut, firstPass ? kBlockBinarise : kSauvola, converted, binary);
    CRawImage judged(binary);
    Rects rects;
    JudgeTextDirection_RURuzu(judged, rects, m_bHorizontal, false);
    tagRECT text = firstPass ? tagRECT{0, 0, judged.m_nWidth - 1, judged.m_nHeight - 1}
                             : tagRECT{0, 0, judged.m_nWidth, judged.m_nHeight};
    CalTextLineRegion(rects, text, m_bHorizontal, true);

    bool stacked = true;
    const bool single = firstPass ? IsSingleEx(rects, text, m_bHorizontal, stacked)
                                  : IsSingle(rects, text, m_bHorizontal, stacked);
    tagRECT back{};
    int backDirect = 0;
    bool backFound = false;
    if (!firstPass || !single || m_vecIDNumber.empty())
        backFound = FindCardBackRegion(binary, text, m_bHorizontal, back, backDirect);
    if (firstPass) m_bCardBack = backFound;

    Lines hor, ver;
    DetectLine(grey, hor, ver, 0.3);

    const auto accurate = [&](const tagRECT& region, bool one) {
        return AccurateCrop(binary, rects, region, hor, ver, m_bHorizontal, one, 0, 0);
    };
    const auto backCard = [&] {
        AccurateCropBackCard(binary, back, hor, ver, backDirect, 0, 0);
        return false;
    };
    // The two halves of the text region, each shrunk to the text whose centres lie in it.
    const int64_t cx = (text.left + text.right) / 2, cy = (text.top + text.bottom) / 2;
    tagRECT halves[2] = {stacked ? tagRECT{text.left, text.top, text.right, cy}
                                 : tagRECT{text.left, text.top, cx, text.bottom},
                         stacked ? tagRECT{text.left, cy, text.right, text.bottom}
                                 : tagRECT{cx, text.top, text.right, text.bottom}};
    for (tagRECT& h : halves) {
        tagRECT shrunk = h;
        CalRegionPos(rects, h, m_bHorizontal, shrunk);
        h = shrunk;
    }

    bool first = false, second = false;
    if (single) {
        if (backFound)
            backCard();
        else
            first = accurate(text, true);
    } else if (!backFound) {
        first = accurate(halves[0], false);
        second = accurate(halves[1], false);
    } else if (!m_vecIDNumber.empty()) {
        bool* answers[2] = {&first, &second};
        for (int i = 0; i < 2; ++i)
            *answers[i] = CentreInside(m_vecIDNumber[0], halves[i]) ? accurate(halves[i], false) : backCard();
    } else {
        // Where the text's centre lies in the back rectangle along the stacking axis.
        const int32_t start = static_cast<int32_t>(stacked ? back.top : back.left);
        const int32_t end = static_cast<int32_t>(stacked ? back.bottom : back.right);
        const int32_t third = (end - start) / 3;
        const int32_t centre = static_cast<int32_t>(stacked ? cy : cx);
        if (start + third < centre && centre < end - third) {
            backCard();
        } else if (centre >= end - third) {
            backCard();
            second = accurate(halves[1], false);
        } else {
            first = accurate(halves[0], false);
            backCard();
        }
    }
    PostProcessByRegion(first, second);
}

bool CAutoCrop::AutoCropRURuzu(CRawImage& image) {
    m_vecIDNumber.clear();
    RURuzuPass(image, true);
    if (m_vecCropRect.empty()) RURuzuPass(image, false);
    return !m_vecCropRect.empty();
}

// Taiwan ID and health card: Sauvola binarisation for colour input, block binarisation for grey.
bool CAutoCrop::CardDriver(CRawImage& image, bool taiwan) {
    DriverWork w;
    JudgeDriverText(image, kRedOut, image.m_nBitCount == 24 ? kSauvola : kBlockBinarise, true, w);
    const tagRECT whole = w.text;
    CalTextLineRegion(w.rects, w.text, m_bHorizontal, true);
    MergedFrameLines(w);
    AccurateCrop(w.binary, w.rects, w.text, w.hor, w.ver, m_bHorizontal, true, 0, 1);
    if (taiwan && !m_vecTextLine.empty()) {
        tagRECT q = whole;
        if (CalTaiWanIDRegion(m_vecTextLine, q)) {
            const double ratio = cropgeom::Ratio(RectW(q), RectH(q));
            if (1.4 <= ratio && ratio <= 1.77 && !m_vecCropRect.empty()) m_vecCropRect[0] = q;
        }
    }
    return !m_vecCropRect.empty();
}

bool CAutoCrop::AutoCropTaiWanRURuzu(CRawImage& image) { return CardDriver(image, true); }
bool CAutoCrop::AutoCropHealthCard(CRawImage& image) { return CardDriver(image, false); }

// Driving and vehicle licences do the same work; only the stored kind differs.
bool CAutoCrop::LicenceDriver(CRawImage& image) {
    DriverWork w;
    JudgeDriverText(image, kRedOut, kBlockBinarise, false, w);
    m_nTextPos = 0;
    MergedFrameLines(w);
    CalVLTextLineRegion(w.hor, w.ver, w.rects, w.text, m_bHorizontal, true);
    CalSingleRegion(w.binary, w.rects, w.text, m_bHorizontal);
    RemoveInRegionLine(w.rects, w.hor, w.ver, m_bHorizontal, w.text);
    AccurateCropVehicleLicense(w.binary, w.rects, w.text, w.hor, w.ver, m_bHorizontal, 0, 0);
    if (m_vecCropRect.empty()) return false;
    m_vecDirect[0] = CalDVLDirect(image, m_vecCropRect[0], m_bHorizontal);
    return true;
}

bool CAutoCrop::AutoCropDrivingLicense(CRawImage& image) { return LicenceDriver(image); }
bool CAutoCrop::AutoCropVehicleLicense(CRawImage& image) { return LicenceDriver(image); }

bool CAutoCrop::AutoCropPassport(CRawImage& image) {
    DriverWork w;
    JudgeDriverText(image, kRedOut, kBlockBinarise, false, w);
    CalTextLineRegion(w.rects, w.text, m_bHorizontal, true);
    MergedFrameLines(w);
    AccurateCropPassport(w.binary, w.rects, w.text, w.hor, w.ver, m_bHorizontal, 0, 1);
    return !m_vecCropRect.empty();
}

bool CAutoCrop::AutoCropOrganization(CRawImage& image) {
    DriverWork w;
    JudgeDriverText(image, kRedOut, kBlockBinarise, true, w);
    CalTextLineRegion(w.rects, w.text, m_bHorizontal, true);
    MergedFrameLines(w);
    const tagRECT x = FrameRegion(w.rects, w.text, w.hor, w.ver, {0, 0, m_nWidth, m_nHeight});
    AccurateCropOrganization(w.binary, w.rects, x, w.hor, w.ver, false, 0, 1);
    return !m_vecCropRect.empty();
}

bool CAutoCrop::AutoPhotoCropBSCard(CRawImage& image) {
    DriverWork w;
    JudgeDriverText(image, kLuminance, kBlockBinarise, true, w);
    w.text = tagRECT{0, 0, m_nWidth - 1, m_nHeight - 1};
    CalTextLineRegion(w.rects, w.text, m_bHorizontal, true);
    MergedFrameLines(w);
    const tagRECT x = FrameRegion(w.rects, w.text, w.hor, w.ver, {1, 1, m_nWidth - 1, m_nHeight - 1});
    AccuratePhotoCropBSCard(w.binary, w.rects, x, w.hor, w.ver, m_bHorizontal, false, 0, 0);
    if (m_vecCropRect.empty()) return false;
    ResizeRegionByGradient(*w.grey, w.hor, w.ver, m_bHorizontal);
    return true;
}
