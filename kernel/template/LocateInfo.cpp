/*
 * Reads the settings of a locating task from nested markup and turns its size limits into pixels.
 * A CLocateInfo reads its methods, each method its preparation steps and optional kernel, and each
 * kernel its character ratios. SetLocateType has to come before Convert, since the locate type
 * decides which image dimension scales the spaces. Convert replaces the stored values, so it
 * should run once after each read.
 */
#include "kernel/template/LocateInfo.h"

namespace libRURuzuKernal {

namespace {
// Clamps negative settings to 0 and keeps positive ones: -1 becomes 0, 2 stays 2.
int PositiveOrZero(int value) { return value > 0 ? value : 0; }
}  // namespace

// ---- CCharRatio ---------------------------------------------------------------------------------

bool CCharRatio::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CCharRatio)) return false;
    charType = xmlread::Int(xml, attrN_charType);
    nWHRatio = xmlread::Int(xml, attrN_nWHRatio);
    strChars = xmlread::Text(xml, attrN_strChars);
    return true;
}

bool CCharRatio::ReadAll(CMarkup& xml, std::vector<CCharRatio>& list) {
    CCharRatio working;
    return xmlread::List(xml, mark_vecCharRatio, list, working, xmlread::EmptyList::WhenFound);
}

// ---- CKernalInfo --------------------------------------------------------------------------------

bool CKernalInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CKernalInfo)) return false;
    kernalMainType = xmlread::Int(xml, attrN_kernalMainType);
    nKernalSubType = xmlread::Int(xml, attrN_nKernalSubType);
    nFilterType = xmlread::Int(xml, attrN_nFilterType);
    nFillingMethod = xmlread::Int(xml, attrN_nFillingMethod);
    strFilterPlus = xmlread::Text(xml, attrN_strFilterPlus);
    nRecogType = xmlread::Int(xml, attrN_nRecogType);
    nRecogImgeType = xmlread::Int(xml, attrN_nRecogImgeType);
    xmlread::Inside(xml, [&] {
        // CCharRatio::ReadAll leaves the list alone when there is no container. As
        // ReadAllKernalInfo reuses one working kernel, a kernel without ratios would otherwise
        // inherit those of the kernel before it.
        vecCharRatio.clear();
        CCharRatio::ReadAll(xml, vecCharRatio);
    });
    return true;
}

bool CKernalInfo::ReadAllKernalInfo(CMarkup& xml, std::vector<CKernalInfo>& list) {
    CKernalInfo working;
    // WhenFound lets a missing container leave the caller's kernels in place, and the result tells
    // the caller which case occurred.
    return xmlread::List(xml, mark_vecKernal, list, working, xmlread::EmptyList::WhenFound);
}

// ---- CLocateMethod ------------------------------------------------------------------------------

bool CLocateMethod::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLocateMethod)) return false;
    nLocateMethod = xmlread::Int(xml, attrN_nLocateMethod);
    xmlread::Inside(xml, [&] {
        CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
        // The flag is assigned on every entry, so it turns false for a method without a kernel
        // even though kernalInfo may still hold the previous method's values. Check bHasKernal
        // before relying on kernalInfo.
        bHasKernal = kernalInfo.Read(xml);
    });
    return true;
}

bool CLocateMethod::ReadAllInfo(CMarkup& xml, std::vector<CLocateMethod>& list) {
    CLocateMethod working;
    return xmlread::List(xml, mark_vecCLocateMethod, list, working);
}

// ---- CLocateInfo --------------------------------------------------------------------------------

bool CLocateInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLocateInfo)) return false;
    using xmlread::Int;
    using xmlread::NonZero;
    using xmlread::EqualsOne;
    nNumType = Int(xml, attrN_nNumType);
    nMinElementNum = Int(xml, attrN_nMinElementNum);
    nMaxElementNum = Int(xml, attrN_nMaxElementNum);
    nMinWidth = Int(xml, attrN_nMinWidth);
    nMaxWidth = Int(xml, attrN_nMaxWidth);
    nMinHeight = Int(xml, attrN_nMinHeight);
    nMaxHeight = Int(xml, attrN_nMaxHeight);
    nMinSpace = Int(xml, attrN_nMinSpace);
    nMaxSpace = Int(xml, attrN_nMaxSpace);
    nMinWHRatio = Int(xml, attrN_nMinWHRatio);
    nMaxWHRatio = Int(xml, attrN_nMaxWHRatio);
    nSplitWHRatio = Int(xml, attrN_nSplitWHRatio);
    bSplit = NonZero(xml, attrN_bSplit);
    bWidth = NonZero(xml, attrN_bWidth);
    bHeight = NonZero(xml, attrN_bHeight);
    bSpace = NonZero(xml, attrN_bSpace);
    bPostProcess = NonZero(xml, attrN_bPostProcess);
    bRemoveLineNoise = NonZero(xml, attrN_bRemoveLineNoise);
    bEraseStart = NonZero(xml, attrN_bEraseStart);
    // These switches need exactly 1: a value of 2 would turn on bSplit above but leaves
    // bCheckSpace off.
    bCheckSpace = EqualsOne(xml, attrN_bCheckSpace);
    bAngleCorrection = EqualsOne(xml, attrN_bAngleCorrection);
    // Despite its prefix, bInpaintLine is a strength and not a flag, so values above 1 are kept;
    // only negative ones are cut to 0.
    bInpaintLine = PositiveOrZero(Int(xml, attrN_bInpaintLine));
    // The attribute is named bCheckHeight but fills nCheckHeight, whose values 1 and 2 select
    // different treatments.
    nCheckHeight = PositiveOrZero(Int(xml, attrN_bCheckHeight));
    nStandardHeight = Int(xml, attrN_nStandardHeight);
    bRemoveInValidLine = EqualsOne(xml, attrN_bRemoveInValidLine);
    // Smoothing and the common edge are switched on by a value of at least 1; a lower or missing
    // value keeps the setting the record had.
    if (const int smooth = Int(xml, attrN_nSmooth); smooth >= 1) nSmooth = smooth;
    if (const int lineType = Int(xml, attrN_nLineType); lineType >= 1) nLineType = lineType;
    xmlread::Inside(xml, [&] {
        xmlread::LightTypes(xml, vecImageLightType);
        CLocateMethod::ReadAllInfo(xml, vecCLocateMethod);
    });
    return true;
}

int CLocateInfo::Convert(int width, int height) {
    using xmlread::ToPixels;
    // Only lengths are scaled. Element counts and width-to-height ratios do not depend on the
    // image size and stay as read.
    nMinWidth = ToPixels(nMinWidth, width);
    nMaxWidth = ToPixels(nMaxWidth, width);
    nMinHeight = ToPixels(nMinHeight, height);
    nMaxHeight = ToPixels(nMaxHeight, height);
    nStandardHeight = ToPixels(nStandardHeight, height);
    // Gaps between stacked elements run vertically, so they scale with the height. In an image
    // 2000 wide and 1000 high, a space of 100 is about 10 pixels for type 1 and about 20 for type
    // 0.
    const int spaceSize = nLocateType == 1 ? height : width;
    nMinSpace = ToPixels(nMinSpace, spaceSize);
    nMaxSpace = ToPixels(nMaxSpace, spaceSize);
    for (CLocateMethod& method : vecCLocateMethod) {
        // The steps are visited by reference so that the conversion reaches the stored ones and
        // not copies.
        for (CProcessImage& step : method.vecProcessImage) step.Convert(width, height);
    }
    return 1;
}

int CLocateInfo::SetLocateType(int type) {
    // An unsupported type such as 2 falls back to 0, side by side. The return value is 1 in that
    // case too, so it does not reveal the fallback.
    nLocateType = (type == 0 || type == 1) ? type : 0;
    return 1;
}

}  // namespace libRURuzuKernal
