// The passport road's fallback: the page by the text-layout auto-crop (kind 5), cut out, turned
// upright by the auto-crop's direction code (or the orientation judge), freed of a small residual
// tilt and scaled toward the caller's size.  No corners are found.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"
#include "corners/ReSizeImage.h"
#include "crop/AutoCrop.h"
#include "detect/ImageScale.h"

namespace {

constexpr int kPassport = 5;
constexpr int kFailed = -134;

// The pre-scale factor by pixel count; the constants below 1 are single precision as stored.
double PreScale(int64_t pixels) {
    if (pixels > 15009999) return 0.25;
    if (pixels >= 10010000) return static_cast<double>(0.3f);
    if (pixels >= 7010000) return static_cast<double>(0.4f);
    if (pixels >= 5010000) return 0.5;
    if (pixels >= 3010000) return static_cast<double>(0.6f);
    if (pixels >= 2010000) return static_cast<double>(0.9f);
    if (pixels >= 800000) return 1.0;
    return 1.5;
}

// The quarter-turn option that straightens an orientation index.
unsigned long TurnOption(int index) {
    switch (index) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
    }
}

}  // namespace

int CConfirmRURuzuCorners::PassportNoFindMRZProcess(CRawImage& image, int width, int height) {
    if (image.IsEmpty()) return kFailed;
    const int W = image.m_nWidth, H = image.m_nHeight;
    const double factor = PreScale(static_cast<int64_t>(W) * H);
    CRawImage work;
    if (factor == 1.0)
        work = image;
    else if (!CImageScale::ImageScale(image, work, factor, factor, 1) || work.IsEmpty())
        return kFailed;

    CAutoCrop crop;
    if (!crop.AutoCrop(work, kPassport) || crop.m_vecCropRect.empty()) return kFailed;
    tagRECT rect = crop.m_vecCropRect.front();
    const int direction = crop.m_vecDirect.empty() ? 0 : crop.m_vecDirect.front();
    const float angle = crop.m_vecAngle.empty() ? 0.0f : crop.m_vecAngle.front();
    if (std::fabs(factor - 1.0) > 1e-6) {
        const auto back = [&](int64_t v) { return static_cast<int64_t>(static_cast<double>(v) / factor); };
        rect.left = std::max<int64_t>(back(rect.left), 1);
        rect.top = std::max<int64_t>(back(rect.top), 1);
        rect.right = back(rect.right);
        rect.bottom = back(rect.bottom);
        if (rect.right >= W) rect.right = W - 1;
        if (rect.bottom >= H) rect.bottom = H - 1;
    }
    if (direction == 4) {
        // A page turned a quarter left: its lower edge tends to be cut short.
        const int64_t room = H - rect.bottom;
        rect.bottom += room > 20 ? 20 : room >> 1;
        rect.bottom = std::min<int64_t>(rect.bottom, H - 1);
    }
    if (!image.Crop(nullptr, rect)) return kFailed;

    const int index = direction != 0 ? direction - 1 : corners::Orientation().JudgeDirect(image, crop.m_bHorizontal ? 2 : 1);
    if (!image.Rotate(nullptr, TurnOption(index), 0)) return kFailed;
    const double tilt = std::fabs(static_cast<double>(angle));
    if (tilt >= 0.017 && tilt <= 0.3) image.RotateEx(nullptr, 0, angle, 1, 0, 1);

    ReSizeImage resize;
    resize.SetReSizeParams(width, height);
    resize.Process(&image);
    return 0;
}
