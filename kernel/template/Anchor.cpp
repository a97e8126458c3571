/*
 * Fills anchors and anchor rules from template XML and scales their template units to pixels. Read
 * steps to the next matching element and takes over its attributes, the two list readers do this
 * for a whole container, and Convert follows once a width and height are known. Neither Convert
 * records that it ran, so a second call would scale pixel values again.
 */
#include "kernel/template/Anchor.h"

namespace libRURuzuKernal {

namespace {
bool IsSideCode(int code) { return code >= 1 && code <= 6; }
}  // namespace

bool CAnchor::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAnchor)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    anchorType = xmlread::Int(xml, attrN_anchorType);
    nMinPos = xmlread::Int(xml, attrN_nMinPos);
    nMaxPos = xmlread::Int(xml, attrN_nMaxPos);
    anchorPos = xmlread::Int(xml, attrN_anchorPos);
    bEnable = xmlread::NonZero(xml, attrN_bEnable);
    bInherited = xmlread::EqualsOne(xml, attrN_bInherited);
    return true;
}

bool CAnchor::ReadAllAnchors(CMarkup& xml, std::vector<CAnchor>& list) {
    // Read does not assign m_nRelocateStart, so the working anchor keeps the value this object
    // already holds.
    return xmlread::List(xml, mark_vecAnchor, list, *this);
}

int CAnchor::Convert(CAnchor& anchor, int width, int height) {
    if (!IsSideCode(anchor.anchorType)) return 1;
    const bool vertical = anchor.anchorType >= 3 && anchor.anchorType <= 5;
    const int size = vertical ? height : width;
    // Each bound is tested alone, so one can be scaled while the other stays open.
    if (anchor.nMinPos >= 0) anchor.nMinPos = xmlread::ToPixels(anchor.nMinPos, size);
    if (anchor.nMaxPos >= 0) anchor.nMaxPos = xmlread::ToPixels(anchor.nMaxPos, size);
    return 1;
}

bool CAnchorLocateInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAnchorLocateInfo)) return false;
    nAnchorIndex = xmlread::Int(xml, attrN_nAnchorIndex);
    nDisToAnchor = xmlread::Int(xml, attrN_nDisToAnchor);
    anchorType = xmlread::Int(xml, attrN_anchorType);
    return true;
}

bool CAnchorLocateInfo::ReadAllAnchorLocateInfo(CMarkup& xml, std::vector<CAnchorLocateInfo>& list) {
    CAnchorLocateInfo working;
    return xmlread::List(xml, mark_vecAnchorLocateInfo, list, working, xmlread::EmptyList::WhenFound);
}

int CAnchorLocateInfo::Convert(int width, int height) {
    if (!IsSideCode(anchorType)) return 1;
    // Codes 5 and 6 swap dimensions compared with CAnchor::Convert, so the two tests cannot be
    // merged.
    const bool byWidth = anchorType == 1 || anchorType == 2 || anchorType == 5;
    nDisToAnchor = xmlread::ToPixels(nDisToAnchor, byWidth ? width : height);
    return 1;
}

}  // namespace libRURuzuKernal
