// The image-processing object: the card-kind and deep-learning corner roads.  Each road builds
// its card-kind locator for the one call; the outside locators' adapters stay prepared across
// calls.  The object takes the wanted output size as (width, height) and hands it to the
// card-kind locator and the photographed ID-card finder as (height, width).
#include <algorithm>
#include <initializer_list>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPTRURuzu.h"
#include "cardkinds/CloudVAT.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"

namespace {

// Runs a locator on a photo for a given card kind and returns the number of card images found, or
// a code when it fails. The photo roads check the input, set the kernel subtype, clear any output
// list, and only then run the locator, after preparing an adapter where one is needed. Some keep
// the crop positions in m_vecCropPos, and the adapters hold their last corners, so the getters at
// the end must be called after the road they belong to. The roads on raw pixels build an image
// first and return the corners directly.
bool OneOf(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The list size when the locator answered the kind, else its answer.
int KindAnswer(int answer, int kind, const CImageProcess::Images& out) {
    // Success is an answer equal to the kind, so for kind 0 an answer of 0 means success. If kind
    // 2 answers 2 with three images in the list, the result is 3.
    return answer == kind ? int(out.size()) : answer;
}

// The photographed ID-card finder on a copy of the photo: the number of card images it put into
// out, 0 when it found none.
int FindPhotographedCards(int kind, const CRawImage& photo, int height, int width, CImageProcess::Images& out) {
    // The finder takes a pointer it may write through, so it works on a copy and the caller's
    // photo stays unchanged.
    CRawImage copy(photo);
    CloudPTRURuzu finder;
    if (finder.Process(kind, &copy, height, width) != 1) return 0;
    return finder.GetPTResult(out);
}

// Runs one outside-locator road on a fresh card-kind locator, keeps its crop positions in
// cropPos and answers the list size when it answered the kind, else its answer.
template <class Road>
int LocatorRoad(CImageProcess::Images& out, int kind, std::vector<int>& cropPos, Road road) {
    CCloudGeneral locator;
    const int answer = road(locator);
    // Copied out before the locator goes out of scope, and also when the answer is a failure, so
    // positions from an earlier call do not linger.
    cropPos = locator.m_vecDLCorners;
    return KindAnswer(answer, kind, out);
}

}  // namespace

int CImageProcess::CheckPhotoInput(const CRawImage* image, int width, int height, bool smallest) {
    if (width < 1 || height < 1 || image == nullptr || image->IsEmpty()) return -101;
    // Checks the wanted output size as well as the photo, and does so before the image is
    // dereferenced below.
    if (smallest) {
        const long long w = image->m_nWidth, h = image->m_nHeight;
        // The area limit bites even when both sides pass: 150 x 200 gives 30,000 and is refused.
        if (w < 100 || h < 100 || w * h < 40000) return -140;
    }
    return 0;
}

int CImageProcess::CloudPTFindCorners(Images& out, CRawImage* image, int kind, int width, int height) {
    if (const int bad = CheckPhotoInput(image, width, height, true)) return bad;
    // Set before the kind is checked, so a refused kind has changed the subtype too.
    SetSubKernalTypeCloud(kind);
    out.clear();
    const bool idCard = OneOf(kind, {0, 2, 3});
    if (!idCard && kind != 13 && !OneOf(kind, {4, 5, 6, 16, 2051, 14, 25, 99, 2080})) return -100;

    CCloudGeneral locator;
    const int answer = locator.ProcessAll(out, *image, kind, height, width);
    // For the other kinds m_vecCropPos is left as it was.
    if (OneOf(kind, {14, 25, 99, 2080})) m_vecCropPos = locator.m_vecDLCorners;
    if (answer == kind) return int(out.size());
    // Second attempt for the ID-card kinds when the general locator did not answer the kind. The
    // list is emptied first so that leftovers of the first attempt are not counted.
    if (idCard) {
        out.clear();
        return FindPhotographedCards(kind, *image, height, width, out);
    }
    if (kind == 13) {
        out.clear();
        CRawImage copy(*image);
        // Zero means success here. The finder works on the copy in place, and that same copy
        // becomes the one result; on failure its code is returned and the list stays empty.
        const int found = CConfirmRURuzuCorners().FindCornersCloudOrMBPassport(copy, width, height);
        if (found != 0) return found;
        out.push_back(copy);
        return int(out.size());
    }
    return answer;
}

// The unnamed first parameter is not used and only selects this overload. The ID-card kinds skip
// the general locator and go straight to the photographed-card finder.
int CImageProcess::CloudPTFindCorners(CImageProcess&, Images& out, CRawImage* image, int kind, int width,
                                      int height) {
    if (const int bad = CheckPhotoInput(image, width, height, true)) return bad;
    SetSubKernalTypeCloud(kind);
    out.clear();
    if (OneOf(kind, {0, 2, 3})) return FindPhotographedCards(kind, *image, height, width, out);
    // The passport kind takes the other overload, which checks the input and clears the list
    // again.
    if (kind == 13) return CloudPTFindCorners(out, image, kind, width, height);
    if (!OneOf(kind, {5, 6, 99, 2051})) return -100;
    CCloudGeneral locator;
    return KindAnswer(locator.ProcessAll(out, *image, kind, height, width), kind, out);
}

int CImageProcess::CloudPTFindCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind,
                                        int width, int height) {
    // The smallest-photo limit is switched off on the adapter roads, so small photos reach the
    // locator.
    if (const int bad = CheckPhotoInput(image, width, height, false)) return bad;
    SetSubKernalTypeCloud(kind);
    out.clear();
    // The kind is tested first, so the adapter is not initialised for a kind that is refused.
    // InitDL reports failure as 0, unlike the other adapters, where 0 is success.
    if (!OneOf(kind, {0, 2, 3}) || m_SIDDLCrop.InitDL(directory) == 0) return -100;
    CCloudGeneral locator;
    return KindAnswer(locator.ProcessAllDL(m_SIDDLCrop, out, *image, kind, height, width), kind, out);
}

int CImageProcess::CloudPTFindEightCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind,
                                             int width, int height, int mainType, int subType, int option,
                                             const wchar_t* text) {
    if (const int bad = CheckPhotoInput(image, width, height, false)) return bad;
    SetSubKernalTypeCloud(kind);
    out.clear();
    if (!OneOf(kind, {0, 2, 3})) return -100;
    // An adapter that cannot be prepared gives -301, which callers can tell apart from -100 for a
    // refused kind.
    if (m_EightCornersCrop.InitEightCornersLocate(mainType, subType, directory, text, false, option) != 0)
        return -301;
    // The lambda captures by reference, which holds because LocatorRoad runs it before returning.
    return LocatorRoad(out, kind, m_vecCropPos, [&](CCloudGeneral& locator) {
        return locator.ProcessAllEightCornersDL(m_EightCornersCrop, out, *image, kind, height, width, mainType,
                                                subType);
    });
}

int CImageProcess::CloudPTFindFourCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind,
                                            int width, int height, int mainType, int subType, int option,
                                            const wchar_t* text) {
    if (const int bad = CheckPhotoInput(image, width, height, false)) return bad;
    SetSubKernalTypeCloud(kind);
    out.clear();
    // There is no list of kinds on this road; the kind is passed on, and the locator's answer
    // decides.
    if (m_FourCornersCrop.InitFourCornersLocate(mainType, subType, directory, text, false, option) != 0) return -301;
    return LocatorRoad(out, kind, m_vecCropPos, [&](CCloudGeneral& locator) {
        return locator.ProcessAllFourCornersDL(m_FourCornersCrop, out, *image, kind, height, width, mainType,
                                               subType);
    });
}

int CImageProcess::CloudPTFindCornersObjDetect(const wchar_t* directory, Images& out, CRawImage* image, int kind,
                                               int width, int height) {
    if (const int bad = CheckPhotoInput(image, width, height, false)) return bad;
    SetSubKernalTypeCloud(kind);
    out.clear();
    if (!OneOf(kind, {2, 3, 5, 6, 14, 16, 22, 25, 28, 30, 1001, 1005, 2082})) return -100;
    // This adapter is prepared for one kind, so the kind is passed at each call. A failure here
    // gives the same -100 as a refused kind.
    if (m_ObjectDetect.InitObjectDetect(directory, kind) != 0) return -100;
    return LocatorRoad(out, kind, m_vecCropPos, [&](CCloudGeneral& locator) {
        return locator.ProcessAllObjDetect(m_ObjectDetect, out, *image, kind, height, width);
    });
}

int CImageProcess::PhonePTFindCornersObjDetect(const wchar_t* directory, CRawImage* image, int kind, int width,
                                               int height) {
    if (const int bad = CheckPhotoInput(image, width, height, false)) return bad;
    SetSubKernalTypeCloud(kind);
    if (!OneOf(kind, {2, 3}) || m_ObjectDetect.InitObjectDetect(directory, kind) != 0) return -100;
    CCloudGeneral locator;
    // There is no image list here, so the locator's answer is returned as it is, and neither a
    // count nor crop positions are kept.
    return locator.ProcessAllObjDetectPhone(m_ObjectDetect, *image, kind, height, width);
}

namespace {

// The image of the corner roads on caller pixels: -140 when a side is under minSide, else 0 with
// image built from the block (rows of the padded length, 300 dpi; empty for unusable input).
int CornerRoadImage(unsigned char* pixels, int width, int height, int bitCount, int minSide, CRawImage& image) {
    if (width < minSide || height < minSide) return -140;
    // The result is not checked: unusable input still returns 0, and the empty image goes on to
    // the locator.
    ipapi::ImageFromBlock(pixels, width, height, bitCount, image);
    // These roads set the shared subtype directly to 7 instead of deriving it from the kind.
    CIPRecog::m_nKernalSubType = 7;
    return 0;
}

}  // namespace

int CImageProcess::CloudHCPFindCorners(unsigned char* pixels, int width, int height, int bitCount, int kind, int& x1,
                                       int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    CRawImage image;
    // A non-zero code returns at once, before the corner outputs have been written.
    if (const int bad = CornerRoadImage(pixels, width, height, bitCount, 100, image)) return bad;
    return CCloudGeneral().HCPProcess(image, kind, x1, y1, x2, y2, x3, y3, x4, y4);
}

int CImageProcess::CloudBCFindCorners(unsigned char* pixels, int width, int height, int bitCount, int kind,
                                      bool& flag, float& angle, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3,
                                      int& x4, int& y4) {
    CRawImage image;
    if (const int bad = CornerRoadImage(pixels, width, height, bitCount, 100, image)) return bad;
    return CCloudGeneral().BCProcess(image, kind, flag, angle, x1, y1, x2, y2, x3, y3, x4, y4);
}

int CImageProcess::VATCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int& x1, int& y1,
                            int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    CRawImage image;
    // The smallest side is 400 here, against 100 on the two roads above, so a 300 x 500 image is
    // refused with -140.
    if (const int bad = CornerRoadImage(pixels, width, height, bitCount, 400, image)) return bad;
    return CloudVAT().Process(image, kind, x1, y1, x2, y2, x3, y3, x4, y4);
}

int CImageProcess::GetCropPos(std::vector<int>& out) {
    // Only lists of 9 or 18 numbers are handed out; with any other size out keeps its old content.
    const bool kept = m_vecCropPos.size() == 9 || m_vecCropPos.size() == 18;
    if (kept) out = m_vecCropPos;
    // Cleared either way, so positions can be fetched once and a second call returns 0.
    m_vecCropPos.clear();
    return kept ? 1 : 0;
}

long CImageProcess::GetDlCropPoint(int* out) {
    // The caller must provide room for eight ints. The return value is 0 for a null pointer too,
    // so it does not show whether anything was copied.
    if (out != nullptr) std::copy(m_SIDDLCrop.m_nLastCorners, m_SIDDLCrop.m_nLastCorners + 8, out);
    return 0;
}

long CImageProcess::GetObjDetCropPoint(int* out) {
    // Same contract as GetDlCropPoint, but with the corners last kept by the object-detection
    // adapter.
    if (out != nullptr) std::copy(m_ObjectDetect.m_nLastCorners, m_ObjectDetect.m_nLastCorners + 8, out);
    return 0;
}

int CImageProcess::GetCloudPTFourCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    // With fewer than four points the outputs stay untouched; points beyond the fourth are
    // ignored.
    if (m_vecPTCorners.size() < 4) return 0;
    const auto& p = m_vecPTCorners;
    x1 = int(p[0].x), y1 = int(p[0].y), x2 = int(p[1].x), y2 = int(p[1].y);
    x3 = int(p[2].x), y3 = int(p[2].y), x4 = int(p[3].x), y4 = int(p[3].y);
    return 1;
}
