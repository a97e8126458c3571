/*
 * Turns the next "RECT" element into the caller's rectangle; the answer tells a missing element
 * from one with zero sides.
 */
#include "kernel/template/RectInfo.h"

namespace libRURuzuKernal {

bool CRectInfo::Read(CMarkup& xml, tagRECT& rect) {
    if (!xmlread::Find(xml, mark_RECT)) return false;
    rect.left = xmlread::Int(xml, attrN_Left);
    rect.top = xmlread::Int(xml, attrN_Top);
    rect.right = xmlread::Int(xml, attrN_Right);
    rect.bottom = xmlread::Int(xml, attrN_Bottom);
    return true;
}

}  // namespace libRURuzuKernal
