#include "imagelib/binarise/GrayToBinary.h"

#include <algorithm>
#include <cstdint>

#include "imagelib/Cropper.h"
#include "imagelib/PixelRows.h"
#include "imagelib/binarise/AutoBright.h"
#include "imagelib/binarise/BlockBinary.h"
#include "imagelib/binarise/ConThld.h"
#include "imagelib/binarise/Fuzz.h"
#include "imagelib/binarise/ImgPro.h"
#include "imagelib/binarise/NiblackBinary.h"
#include "imagelib/binarise/Otsu.h"
#include "imagelib/binarise/SauvolaBinary.h"
#include "imagelib/binarise/WillnerBinary.h"

namespace {

// The text-aware binariser's stroke rule: half-window 4, contrast 20.
constexpr int kStrokeHalfWindow = 4;
constexpr float kStrokeContrast = 20.0f;

bool IsGreySource(const CRawImage* source) {
    return HasUsablePixels(source, 8);
}

// Prepares dst as the white 1-bit image of the source's size; false when it cannot be allocated.
bool InitWhite(CRawImage* dst, const CRawImage& source) {
    return dst->Init(source.m_nWidth, source.m_nHeight, 1, source.m_nXDpi) == 1;
}

// Constructs a binariser of the common shape, gives it the grey rows and the destination rows
// (both at the source's size) and returns finish(binariser).
template <typename Binariser, typename Finish>
int Run(const CRawImage& source, const CRawImage& dst, Finish finish) {
    Binariser binariser;
    binariser.SetGrayImgBuf(source.m_nWidth, source.m_nHeight, source.m_ppRows);
    binariser.SetBzImgBuf(source.m_nWidth, source.m_nHeight, dst.m_ppRows);
    return finish(binariser);
}

// Runs method `method` from source into the white destination; the dispatcher's result.  Only
// the text-aware, fuzzy, block-contrast and Sauvola methods pass their binariser's result on.
int RunMethod(int method, const CRawImage& source, const CRawImage& dst) {
    const auto binarize = [](auto& b) { return b.Binarize(); };
    const auto levelled = [](auto& b) {
        b.SetThreshold();
        return b.Binarize();
    };
    switch (method) {
    case 0:
        Run<CAutoBright>(source, dst, [](CAutoBright& b) { return b.Binarize1(); });
        return 1;
    case 1: {
        CConThld b;
        b.SetInImgBuf(source.m_nWidth, source.m_nHeight, source.m_ppRows);
        b.SetOutImgBuf(source.m_nWidth, source.m_nHeight, dst.m_ppRows);
        b.SetProMode(0);
        b.Binarize();
        return 1;
    }
    case 2:
        return Run<CImgPro>(source, dst, [](CImgPro& b) {
            b.SetProMode(0);
            return b.Binarize(kStrokeHalfWindow, kStrokeContrast) != 0 ? 1 : 0;
        });
    case 3:
        Run<CNiblackBinary>(source, dst, levelled);
        return 1;
    case 4:
        return 1;
    case 5:
        return Run<CFuzz>(source, dst, binarize);
    case 6:
        return Run<CBlockBinary>(source, dst, binarize);
    case 7:
        Run<COtsu>(source, dst, levelled);
        return 1;
    case 8:
        return Run<CSauvolaBinary>(source, dst, binarize);
    case 9:
        Run<CNiblackBinaryLab>(source, dst, binarize);
        return 1;
    case 10:
        Run<CNiblackBinaryLayout>(source, dst, binarize);
        return 1;
    case 11:
        Run<CWillnerBinary>(source, dst, binarize);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int CGrayToBinary::ProcessTo(CRawImage* dst) {
    if (!IsGreySource(m_pSource) || !dst || dst == m_pSource) return 0;
    if (!InitWhite(dst, *m_pSource)) return 0;
    return RunMethod(m_nMethod, *m_pSource, *dst);
}

int CGrayToBinaryBlock::ProcessTo(CRawImage* dst) {
    if (!IsGreySource(m_pSource) || !dst || dst == m_pSource) return 0;
    if (!InitWhite(dst, *m_pSource)) return 0;
    if (m_nStrips < 1) return 0;

    const int width = m_pSource->m_nWidth, height = m_pSource->m_nHeight;
    const int stripWidth = width / m_nStrips;
    if (stripWidth == 0) return 1;  // no whole strip: everything stays white
    for (int i = 0; i < m_nStrips; ++i) {
        const int64_t left = int64_t(i) * stripWidth;
        const int64_t right = std::min<int64_t>(left + stripWidth, width);
        tagRECT rect;
        rect.left = left;
        rect.top = 0;
        rect.right = right;
        rect.bottom = height;
        CRawImage strip, binary;
        CCropper cropper(m_pSource);
        cropper.SetRect(rect);
        if (!cropper.ProcessTo(&strip)) continue;
        CGrayToBinary binariser(&strip);
        binariser.SetMethod(m_nMethod);
        binariser.ProcessTo(&binary);
        if (binary.IsEmpty() || binary.m_nHeight != height) continue;
        // The strips do not overlap and dst is white, so copying the bits sets the black ones.
        for (int y = 0; y < height; ++y) {
            imagerows::CopyBits(binary.m_ppRows[y], 0, dst->m_ppRows[y], left, binary.m_nWidth);
        }
    }
    return 1;
}
