// CDrivingLicenseProcessor: the holder's name (type 23) and the licence class (type 27) of a
// driving licence, on the characters of the field's first recognition unit.
//
// Name: the Chinese-name check (CNameCH::CheckName, not strict), then
//   mergeOversegment  pieces of one character that the locator cut apart are joined and read
//                     again (by the aspect of the joined box when at most one character looks
//                     reliable, by the width and gap of the reliable characters otherwise), and
//                     stray horizontal strokes (一 off the line or taller than the rest) dropped
//   postprocessName   from the third character on, faint, flat and uncertain characters dropped
// Both leave names of fewer than three characters alone.
//
// Class: only the letters and digits of "ABCDEF12345" stay (a character outside them takes the
// first of its second to fifth candidates inside them, or goes), then the pairs A1-A3, B1-B2,
// C1-C5 and the lone D, E, F are kept and everything else dropped.
//
// The unit's characters are in image coordinates; its character rectangles (locate info) are in
// unit-image coordinates, the unit image lying at recogInfo.ptOffset.  A merged group is read
// again by the flow's character locator (CLocateChar); a group that cannot be read keeps its
// pieces.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

class CDrivingLicenseProcessor {
public:
    void ProcessName(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    void mergeOversegment(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    void postprocessName(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    void ProcessClass(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index);
    // Resamples a grey image onto dst's size (the O/0 model's resizing).
    static void resizeGrayImage(const CRawImage& src, CRawImage& dst);
};

}  // namespace libRURuzuKernal
