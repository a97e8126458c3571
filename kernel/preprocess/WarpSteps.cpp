/*
 * Replaces a photographed card image with a straightened one, using corners supplied by the caller
 * or a search run by CardLocatorService. For the first way, Read takes size and offsets from the
 * XML and derives the destination corners, SetFourConers stores the source corners, and Process
 * needs both sets in place before it warps. The locator steps need no corners: they pass the image
 * with the configured type and size to the service, and KeepFirst turns its answer into the
 * result. Each step assigns the image only when there is a picture to put there.
 */
#include "kernel/preprocess/WarpSteps.h"

#include <unistd.h>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// ---- PerspectiveTransformRURuzu ----------------------------------------------------------------

bool PerspectiveTransformRURuzu::Read(CMarkup& xml) {
    // A missing element returns before any member changes, so the earlier settings stay in force.
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    ReadSizeAndOffsets(xml);
    m_bIs180Rotate = xmlread::NonZero(xml, mark_bIs180Rotate);
    m_bIsValid = xmlread::NonZero(xml, mark_bIsValid);
    // Has to follow ReadSizeAndOffsets, because the corners are computed from the size and offsets
    // just read.
    CalculateDestImageCrossCorners();
    return true;
}

void PerspectiveTransformRURuzu::ReadSizeAndOffsets(CMarkup& xml) {
    m_nType = xmlread::Int(xml, mark_nType);
    m_nWidth = xmlread::Int(xml, mark_nWidth);
    m_nHeight = xmlread::Int(xml, mark_nHeight);
    m_nOffsetLeft = xmlread::Int(xml, mark_nOffsetLeft);
    m_nOffsetRight = xmlread::Int(xml, mark_nOffsetRight);
    m_nOffsetTop = xmlread::Int(xml, mark_nOffsetTop);
    m_nOffsetBottom = xmlread::Int(xml, mark_nOffsetBottom);
}

void PerspectiveTransformRURuzu::CalculateDestImageCrossCorners() {
    m_nDstX1 = m_nOffsetLeft;
    m_nDstY1 = m_nOffsetTop;
    // Corners are inclusive pixel positions: width 1004 with a right offset of 0 gives x = 1003.
    m_nDstX2 = m_nOffsetRight + m_nWidth - 1;
    m_nDstY2 = m_nOffsetTop;
    m_nDstX3 = m_nOffsetLeft;
    m_nDstY3 = m_nOffsetBottom + m_nHeight - 1;
    m_nDstX4 = m_nOffsetRight + m_nWidth - 1;
    m_nDstY4 = m_nOffsetBottom + m_nHeight - 1;
}

int PerspectiveTransformRURuzu::Process(CRawImage& image) {
    CStaticTime timer("PerspectiveTransformRURuzu::Process");
    CRawImage warped;
    image.PerspectiveTransformEx(&warped, m_nSrcX1, m_nSrcY1, m_nSrcX2, m_nSrcY2, m_nSrcX3, m_nSrcY3, m_nSrcX4,
                                 m_nSrcY4, m_nDstX1, m_nDstY1, m_nDstX2, m_nDstY2, m_nDstX3, m_nDstY3, m_nDstX4,
                                 m_nDstY4, m_nWidth, m_nHeight);
    // Corners that span no quadrilateral warp nothing; the image is then kept.
    if (!warped.IsEmpty()) image = warped;
    return 0;
}

int PerspectiveTransformRURuzu::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    // Only an answer of 1 is passed on and any other becomes 0, whereas the locator steps return
    // theirs unchanged.
    return RunEachIntoColour(images, index, false) == 1 ? 1 : 0;
}

void PerspectiveTransformRURuzu::SetFourConers(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    m_nSrcX1 = x1;
    m_nSrcY1 = y1;
    m_nSrcX2 = x2;
    m_nSrcY2 = y2;
    m_nSrcX3 = x3;
    m_nSrcY3 = y3;
    m_nSrcX4 = x4;
    m_nSrcY4 = y4;
}

void PerspectiveTransformRURuzu::GetAutoProcessInfo(int& type, bool& is180Rotate, bool& isValid) {
    type = m_nType;
    is180Rotate = m_bIs180Rotate;
    isValid = m_bIsValid;
}

void PerspectiveTransformRURuzu::GetAutoProcessScaleInfo(int& width, int& height) {
    width = m_nWidth;
    height = m_nHeight;
}

// ---- the locator steps -------------------------------------------------------------------------


int CPerspectiveTransformExRURuzu::Process(CRawImage& image) {
    CStaticTime timer("CPerspectiveTransformExRURuzu::Process");
    std::vector<CRawImage> cards;
    const int answer = CardLocatorService().IPPTFindFourCorners(cards, &image, m_nType, m_nWidth, m_nHeight);
    // A positive answer that brought no card also ends as 0 with the image unchanged.
    return KeepFirst(answer, cards, image);
}

namespace {

// The object locator reads its templates below the process's working directory (not the data
// directory): the directory as wide text with "/" appended.  False when it cannot be read (gone,
// or 260 bytes or longer).
bool LocatorWorkingDirectory(std::wstring& directory) {
    char cwd[260] = {};
    // The terminating zero counts towards the 260 bytes, so the longest path that fits has 259.
    if (!getcwd(cwd, sizeof cwd)) return false;
    wchar_t wide[261] = {};
    if (CCommanfuncRURuzu::UTF8CharToWChar(wide, cwd, 260) != 0) return false;
    directory = wide;
    directory += L'/';
    return true;
}

}  // namespace

int CPerspectiveObjDectRURuzu::Process(CRawImage& image) {
    CStaticTime timer("CPerspectiveObjDectRURuzu::Process");
    std::wstring directory;
    // Without a working directory the step leaves the image as it is.
    if (!LocatorWorkingDirectory(directory)) return 0;
    std::vector<CRawImage> cards;
    const int answer =
        CardLocatorService().IPPTFindFourCornersObjDet(directory.c_str(), cards, &image, m_nType, m_nWidth, m_nHeight);
    return KeepFirst(answer, cards, image);
}

}  // namespace libRURuzuKernal
