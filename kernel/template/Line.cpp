/*
 * Fills template lines, with their keywords, reference text and anchors, from the markup. Each
 * Read finds its element and takes the attributes, and those with child elements then enter it to
 * read them. CLine::Read drives the rest, handing its own members to the nested readers.
 */
#include "kernel/template/Line.h"

#include "kernel/template/RectInfo.h"

namespace libRURuzuKernal {

bool CKeyWord::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CKeyWord)) return false;
    nConfirmType = xmlread::Int(xml, attrN_nConfirmType);
    content = xmlread::Text(xml, attrN_content);
    nMinWidth = xmlread::Int(xml, attrN_nMinWidth);
    nMaxWidth = xmlread::Int(xml, attrN_nMaxWidth);
    nMinHeight = xmlread::Int(xml, attrN_nMinHeight);
    nMaxHeight = xmlread::Int(xml, attrN_nMaxHeight);
    // The anchors are children of the keyword element, so they are read from inside it. The
    // temporary anchor is only the working record for the list.
    xmlread::Inside(xml, [&] { CLocateAnchor().ReadAllLocateAnchors(xml, vecCLocateAnchor); });
    return true;
}

bool CKeyWord::ReadAllKeyWord(CMarkup& xml, std::vector<CKeyWord>& list) {
    return xmlread::List(xml, mark_vecLineKeyWord, list, *this);
}

bool CReconvertInfo::Read(CMarkup& xml) {
    // Returning before any assignment keeps the current values, including the default nWHRatio of
    // 92 if nothing was read earlier.
    if (!xmlread::Find(xml, L"CReconvertInfo")) return true;
    nPosX = xmlread::Int(xml, attrN_nPosX);
    nPosY = xmlread::Int(xml, attrN_nPosY);
    nCharWidth = xmlread::Int(xml, attrN_nCharWidth);
    nCharHeight = xmlread::Int(xml, attrN_nCharHeight);
    nWHRatio = xmlread::Int(xml, attrN_nWHRatio);
    strContent = xmlread::Text(xml, attrN_strContent);
    nThreshold = xmlread::Int(xml, attrN_nThreshold);
    return true;
}

bool CLine::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CLine)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    bExist = xmlread::NonZero(xml, attrN_bExist);
    bNeedRecog = xmlread::NonZero(xml, attrN_bNeedRecog);
    bStartOffset = xmlread::NonZero(xml, attrN_bStartOffset);
    bEndOffset = xmlread::NonZero(xml, attrN_bEndOffset);
    nCheckKeyWord = xmlread::Int(xml, attrN_nCheckKeyWord);
    xmlread::Inside(xml, [&] {
        CRectInfo::Read(xml, rcLine);
        reconvertInfo.Read(xml);
        int order = -1;  // the line takes no order of its own from its deep-learning items
        ReadRecogItems(xml, recogInfo, vecRegionRecogInfo, order);
        CRecogUnit::ReadALLRecogUnit(xml, vecRecogUnit);
        // A fresh keyword serves as working record for each line, so no keyword values carry over
        // from the line before, unlike recogInfo and reconvertInfo, which are members of the
        // reused line.
        CKeyWord().ReadAllKeyWord(xml, vecLineKeyWord);
        CLocateAnchor().ReadAllLocateAnchors(xml, vecCLocateAnchor);
    });
    return true;
}

bool CLine::ReadAllLineInfo(CMarkup& xml, std::vector<CLine>& list) {
    // This object is the working record and its fields are overwritten, so call it on a scratch
    // line and not on one whose values are still needed.
    return xmlread::List(xml, mark_vecLine, list, *this);
}

}  // namespace libRURuzuKernal
