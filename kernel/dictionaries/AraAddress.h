// CAraAddress: an Arabic address field read again through the recognition kernel.
//
// The field's first recognition unit holds its characters in reading order, right to left.  They
// are cut into runs of Arabic-Indic digits (U+0660 to U+0669) and of other characters.  A digit
// run is read again digit by digit with the SVM character recogniser (main type 10, sub type 1),
// from its last character to its first, each read digit raised by 1584 from ASCII to the
// Arabic-Indic digit of the same value; any other run is read again as one line with the line
// reader (main type 4, sub type 2) over the span from its last character's left edge to its
// first character's right edge, as high as the unit.
//
// The line image is the whole-line item (CRegionRecogInfo) of the field's line: the first item of
// the line whose image (imgWork) has pixels, placed in the card at the top-left corner of the
// item's rectangle (rcItem); with several such lines the last wins.  Rectangles move by minus
// that offset into the line image, and the line reader's results (reported in line-image
// coordinates) move back by it.
//
// The field is left unchanged when an engine cannot be initialised, when no line image is found,
// when a stretch of other characters covers no pixels, or when nothing was read.  A digit the
// recogniser gives no answer for keeps its recognised record.  The destructor frees every engine
// of the kernel (KernalFreeALL).
#pragma once

#include "foundation/text/StdStr.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RURuzuTemplate.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CAraAddress {
public:
    CAraAddress() = default;
    CAraAddress(const CAraAddress&) = delete;
    CAraAddress& operator=(const CAraAddress&) = delete;
    ~CAraAddress();

    void CheckAraAddress(CRURuzuTemplate& tpl, COutPutResult& field, CStdStr<wchar_t> dataDirectory);
    // Right-to-left order: the first record's left edge is greater than the second's.
    static bool srot_Result(_OCR_RESULT first, _OCR_RESULT second) { return first.rcChar.left > second.rcChar.left; }
};

}  // namespace libRURuzuKernal
