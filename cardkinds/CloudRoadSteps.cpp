// Steps the general, passport and Japanese-licence roads share (see CloudRoadSteps.h).
#include "cardkinds/CloudRoadSteps.h"

#include "cardkinds/CloudGeneral.h"
#include "corners/DetectDirectNew.h"
#include "detect/ImageScale.h"

namespace cardkinds {

int StartRoad(CCloudGeneral& engine, std::vector<CRawImage>& out, const CRawImage& image, int height, int width,
              CRawImage& grey, CRawImage& binary) {
    if (!IsRoadInput(image)) return -1;
    out.clear();
    engine.m_bPtCropped = false;
    engine.m_imgSrc = image;
    engine.m_imgWork = engine.m_imgSrc;
    engine.m_nDstHeight = height;
    engine.m_nDstWidth = width;
    engine.m_nDirect = 0;
    bool resized = false;
    float scale = 1.0f;
    if (engine.PreProcess(resized, scale) < 0) return -2;
    engine.m_fScale = scale;
    // A factor within about a millionth of 1 skips the resampling. At 0.5 a 2000 x 1000 colour
    // image becomes 1000 x 500, matching the work image.
    if (scale < 0.999999f || scale > 1.000001f) CImageScale::ResizeImage(engine.m_imgSrc, scale);
    engine.GetGrayBinImg(grey, binary);
    return 0;
}

void TurnByDirection(std::initializer_list<CRawImage*> images, int direction) {
    if (direction == 0) return;
    for (CRawImage* image : images) image->RotateEx(nullptr, static_cast<unsigned long>(direction), 0.0, 0, 1, 0);
}

void JudgeAndTurn(CCloudGeneral& engine, CRawImage& grey, CRawImage& binary, std::vector<tagRECT>& upright,
                  std::vector<tagRECT>& turned, bool keepUpright) {
    CDetectDirectNew judge;
    engine.m_nDirect = judge.CheckDirectNew(grey, binary, !engine.CheckRaito());
    judge.GetRecogUpDownRectEx(upright, turned);
    // Cleared only after the judge has filled upright and turned; the zero code then makes
    // TurnByDirection leave all three images alone.
    if (keepUpright) engine.m_nDirect = 0;
    TurnByDirection({&grey, &binary, &engine.m_imgSrc}, engine.m_nDirect);
    engine.m_imgWork = grey;
    // Read after the turn, because SelectSides limits its corners by these sizes.
    engine.m_nWorkWidth = engine.m_imgWork.m_nWidth;
    engine.m_nWorkHeight = engine.m_imgWork.m_nHeight;
}

int FinishWeakText(CCloudGeneral& engine, std::vector<CRawImage>& out, CRawImage& image, size_t vertical,
                   size_t horizontal, int kind, int height, int width) {
    out.clear();
    // Either count below two is enough: five vertical lines and one horizontal still end here,
    // with the colour image as already scaled and turned.
    if (vertical < 2 || horizontal < 2) {
        out.push_back(engine.m_imgSrc);
        return kind;
    }
    CRawImage result;
    // Success with an empty result also falls through to -5, so the kind is returned only with an
    // image in out.
    if (engine.ToBigAngle(image, result, height, width) && !result.IsEmpty()) {
        out.push_back(result);
        return kind;
    }
    return -5;
}

}  // namespace cardkinds
