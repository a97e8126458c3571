// ReSizeImage: brings an image near a target size (1280 x 960 unless set) by whole factors.
// With s = max(target width / width, target height / height): s > 1.4 enlarges by round(s) with
// fixed-point (11-bit) bilinear interpolation; s < 0.8 reduces by the block mean of
// trunc(max(width / target width, height / target height) + 0.5); otherwise nothing changes.
// m_nResizeRatio records the factor: r > 0 enlarged by r, -k reduced by k, 0 unchanged.
#pragma once

#include "foundation/image/RawImage.h"

class ReSizeImage {
public:
    ReSizeImage() = default;

    int SetReSizeParams(int width, int height);
    int SetReSizeRatio(float ratio);
    float GetResizeRatio() const { return static_cast<float>(m_nResizeRatio); }
    int CalReSizeRatio();
    int Process(CRawImage* image);
    bool ResizeImage(CRawImage* image, float factor);

    int m_nDstWidth = 1280;
    int m_nDstHeight = 960;
    int m_nResizeRatio = 0;
    CRawImage* m_pImage = nullptr;  // not owned
};
