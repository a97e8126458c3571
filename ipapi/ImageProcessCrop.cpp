// The image-processing object's automatic crop and photo-side crop: the cropper runs on a copy
// of the caller's image brought to a working size, and its rectangles are mapped back.
#include <algorithm>
#include <cmath>

#include "detect/ImageScale.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"
#include "ipapi/ImageProcess.h"

namespace ipapi {

// Finds crop rectangles on a resized copy of the caller's image, maps them back to the caller's
// pixels, then cuts out, turns and straightens the pieces. AutoCropImage and ConfirmPhotoSide fill
// three parallel lists of rectangles, directions and angles. The post-processing methods read
// these lists and must therefore run after one of them, on an image with the same pixel
// coordinates. They leave their pieces in m_vecCropImage or m_imgConfirm, from which the getters
// copy.
float AutoCropScale(int kind, long long n) {
    if (kind == 1 || kind == 2) return n > 5009999 ? 0.5f : 1.0f;
    if (kind != 0 && (kind < 3 || kind > 6)) return 1.0f;
    // The limits run from large to small and the first match wins: 4000 x 3000 is 12,000,000
    // pixels and gets 0.3, so the cropper sees about 1200 x 900.
    if (n > 15009999) return 0.25f;
    if (n > 10009999) return 0.3f;
    if (n > 7009999) return 0.4f;
    if (n > 5009999) return 0.5f;
    if (n > 3009999) return 0.6f;
    if (n > 2009999) return 0.9f;
    if (n > 799999) return 1.0f;
    // Images under 800,000 pixels are enlarged, so 1000 x 700 becomes 1500 x 1050.
    return 1.5f;
}

void KeepCropInside(tagRECT& r, int width, int height) {
    // Left and top start at 1, not 0, while right and bottom may reach the last pixel. The
    // explicit type lets the field and the int literal be compared.
    r.left = std::max<int64_t>(r.left, 1);
    r.top = std::max<int64_t>(r.top, 1);
    if (r.right >= width) r.right = width - 1;
    if (r.bottom >= height) r.bottom = height - 1;
}

void MapCropBack(tagRECT& r, float factor, int width, int height) {
    // The float factor is slightly off its decimal value and the result is truncated, so at 0.3 a
    // left edge of 300 maps to 999, not 1000.
    const double divisor = factor;
    r.left = static_cast<int64_t>(r.left / divisor);
    r.top = static_cast<int64_t>(r.top / divisor);
    r.right = static_cast<int64_t>(r.right / divisor);
    r.bottom = static_cast<int64_t>(r.bottom / divisor);
    KeepCropInside(r, width, height);
}

}  // namespace ipapi

void CImageProcess::TakeCropResults(CAutoCrop& cropper) {
    // The three lists are replaced together, so one index refers to the same crop in each.
    m_vecCropRect = cropper.m_vecCropRect;
    m_vecCropDirect = cropper.m_vecDirect;
    m_vecCropAngle = cropper.m_vecAngle;
}

long CImageProcess::AutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int& count,
                                  bool& flag) {
    // This return leaves count, flag and the lists from an earlier call as they were.
    if (width < 1 || height < 1) return 0;
    // A static value shared by all objects; it is set before the cropper runs.
    CIPRecog::m_nKernalSubType = kind == 4 ? 17 : kind == 0 ? 18 : 7;
    CRawImage work;
    if (!ipapi::ImageFromRows(rows, width, height, bitCount, work)) {
        // Nothing to crop: the lists are emptied as a failed crop leaves them.
        m_vecCropRect.clear();
        m_vecCropDirect.clear();
        m_vecCropAngle.clear();
        count = 0;
        return 0;
    }
    // The product is formed in 64 bits, since width times height can overflow an int.
    const float factor = ipapi::AutoCropScale(kind, static_cast<long long>(width) * height);
    if (factor != 1.0f) {
        CRawImage scaled;
        CImageScale::ImageScale(work, scaled, factor, factor, 1);
        work = scaled;
    }
    CAutoCrop cropper;
    const bool found = cropper.AutoCrop(work, kind);
    TakeCropResults(cropper);
    count = static_cast<int>(m_vecCropRect.size());
    // At factor 1 the rectangles are already in the caller's pixels and are kept just as the
    // cropper gave them, without the clamping to the image.
    if (std::fabs(factor - 1.0) > 0.000001 && count >= 1) {
        for (tagRECT& r : m_vecCropRect) ipapi::MapCropBack(r, factor, width, height);
    }
    // Set whether or not a crop was found; the return value and count tell that.
    flag = true;
    return found ? 1 : 0;
}

long CImageProcess::GetCropRegion(int index, int& left, int& top, int& right, int& bottom, int& direction,
                                  float& angle) {
    // The three lists are filled together; an index outside them reads nothing.
    if (index < 0 || size_t(index) >= m_vecCropRect.size() || size_t(index) >= m_vecCropDirect.size() ||
        size_t(index) >= m_vecCropAngle.size()) {
        // The return value is 0 on both ways out, so a bad index shows only in the -1 values.
        left = top = right = bottom = direction = -1;
        angle = 0.0f;
        return 0;
    }
    const tagRECT& r = m_vecCropRect[size_t(index)];
    left = int(r.left);
    top = int(r.top);
    right = int(r.right);
    bottom = int(r.bottom);
    direction = m_vecCropDirect[size_t(index)];
    angle = m_vecCropAngle[size_t(index)];
    return 0;
}

int CImageProcess::ConfirmPhotoSide(unsigned char* pixels, int width, int height, int bitCount) {
    if (pixels == nullptr || width < 1 || height < 1 || bitCount < 1) return -1;
    if (width < 100 || height < 100 || static_cast<long long>(width) * height < 40000) {
        // A photo this small is not searched: the whole image becomes the single crop, upright and
        // without tilt. For example, 150 x 200 has 30,000 pixels and takes this way.
        m_vecCropRect.assign(1, tagRECT{0, 0, width, height});
        m_vecCropDirect.assign(1, 0);
        m_vecCropAngle.assign(1, 0.0f);
        return -2;
    }
    CRawImage grey;
    if (ipapi::ImageFromBlock(pixels, width, height, bitCount, grey)) ipapi::MakeGrey(grey);
    int d = 1;
    // From 3,010,000 pixels the search runs at half size: 2400 x 1600 becomes 1200 x 800, and an
    // edge found at 300 is doubled to 600 below.
    if (static_cast<long long>(width) * height >= 3010000 && !grey.IsEmpty()) {
        CRawImage half;
        grey.ReduceImage(&half, 2);
        grey = half;
        d = 2;
    }
    CAutoCrop cropper;
    int result = 0;
    if (m_nSideLineMethod == 3) result = cropper.AutoPhotoCrop(grey, 0) ? 1 : 0;
    TakeCropResults(cropper);
    for (tagRECT& r : m_vecCropRect) {
        r.left *= d;
        r.top *= d;
        r.right *= d;
        r.bottom *= d;
        ipapi::KeepCropInside(r, width, height);
        // Overwritten on each pass, so the last rectangle is the one that stays.
        m_rcConfirm = r;
    }
    if (!m_vecCropDirect.empty()) m_vecCropDirect[0] = 0;
    return result;
}

int CImageProcess::GetConfirmPhotoInfo(int& left, int& top, int& right, int& bottom, int& direction, float& angle) {
    // Checked here because GetCropRegion returns 0 for a good index too. When a list is empty the
    // outputs stay untouched.
    if (m_vecCropRect.empty() || m_vecCropDirect.empty() || m_vecCropAngle.empty()) return 0;
    GetCropRegion(0, left, top, right, bottom, direction, angle);
    return 1;
}

// ---- crop post-processing ----

bool CImageProcess::DeskewInWindow(CRawImage& image, float angle) {
    const float magnitude = std::fabs(angle);
    // A tilt below the window is not worth turning and one above it is not corrected; both limits
    // themselves still lead to a rotation.
    if (magnitude < m_fTiltMin || magnitude > m_fTiltMax) return false;
    image.RotateEx(nullptr, 0, angle, 1, m_nTiltParam1, m_nTiltParam2);
    return true;
}

void CImageProcess::CropPostProcess(CRawImage& image, bool upright) {
    m_vecCropImage.clear();
    const size_t n = std::min({m_vecCropRect.size(), m_vecCropDirect.size(), m_vecCropAngle.size()});
    for (size_t i = 0; i < n; ++i) {
        CRawImage cut;
        // A failed cut is kept as an empty image, so that m_vecCropImage keeps the same indexes as
        // the rectangles.
        if (image.Crop(&cut, m_vecCropRect[i]) == 0) cut.Unload();
        const int direction = m_vecCropDirect[i];
        // Direction 0 gives no turn to undo, so the orientation is worked out from the cut and the
        // skew is measured on it; the cropper's angle is not used here.
        if (direction == 0 && !cut.IsEmpty()) {
            if (!upright) cut.Rotate(nullptr, 3, 0.0);
            CIPRotateImage().AutoRotate(cut, 2);
            float skew = 0.0f;
            SkewImage(cut.m_ppRows, cut.m_nWidth, cut.m_nHeight, cut.m_nBitCount, skew, 8);
            if (DeskewInWindow(cut, skew)) ++m_nDeskewCount;
        } else if (direction >= 1 && direction <= 4 && !cut.IsEmpty()) {
            // Directions 2, 3 and 4 are undone by rotation codes 3, 2 and 1.
            if (direction > 1) cut.Rotate(nullptr, static_cast<unsigned long>(5 - direction), 0.0);
            DeskewInWindow(cut, m_vecCropAngle[i]);
        }
        m_vecCropImage.push_back(cut);
    }
}

void CImageProcess::CropPostProcessForDVL(CRawImage& image, bool upright) {
    m_vecCropImage.clear();
    for (const tagRECT& rect : m_vecCropRect) {
        CRawImage cut;
        if (image.Crop(&cut, rect) == 0) cut.Unload();
        if (!cut.IsEmpty()) {
            if (!upright) cut.Rotate(nullptr, 3, 0.0);
            CIPRotateImage().AutoRotate(cut, 2);
            // The first angle serves each cut, and the directions are not consulted.
            if (!m_vecCropAngle.empty()) DeskewInWindow(cut, m_vecCropAngle[0]);
        }
        m_vecCropImage.push_back(cut);
    }
}

void CImageProcess::PhotoCropPostProcess(CRawImage& image, bool flag, int type) {
    if (m_vecCropRect.empty() || type < 0 || type > 3) return;
    CRawImage cut;
    if (image.Crop(&cut, m_vecCropRect[0]) == 0 || cut.IsEmpty()) return;
    // Type 1 turns only when flag is false, type 2 only when it is true, and type 3 in both cases.
    // Type 0 goes straight to the deskew.
    if (type == 1 && !flag) {
        cut.Rotate(nullptr, 3, 0.0);
        CIPRotateImage().AutoRotate(cut, 2);
    } else if (type == 2 && flag) {
        CIPRotateImage().AutoRotate(cut, 2);
    } else if (type == 3) {
        if (!flag) cut.Rotate(nullptr, 3, 0.0);
        CIPRotateImage().AutoRotate(cut, 2);
    }
    if (!m_vecCropAngle.empty()) DeskewInWindow(cut, m_vecCropAngle[0]);
    // Reached only after a successful cut; the early returns leave the previous image in place.
    m_imgConfirm = cut;
}

long CImageProcess::GetCropImage(int index, unsigned char** rows, int& width, int& height, int& bitCount,
                                 bool& flag) {
    if (index < 0 || size_t(index) >= m_vecCropImage.size()) {
        width = height = bitCount = 0;
        flag = false;
        return 0;
    }
    // There can be fewer directions than images, so that list needs its own bounds check; without
    // a direction the flag is false.
    flag = size_t(index) < m_vecCropDirect.size() && m_vecCropDirect[size_t(index)] != 0;
    ipapi::ImageToRows(m_vecCropImage[size_t(index)], rows, width, height, bitCount);
    return 0;
}

long CImageProcess::GetConfirmImage(unsigned char** rows, int& width, int& height, int& bitCount) {
    // On 0 the outputs are not written, whereas GetCropImage zeroes its sizes for a bad index.
    if (m_imgConfirm.IsEmpty()) return 0;
    ipapi::ImageToRows(m_imgConfirm, rows, width, height, bitCount);
    return 1;
}
