// CPlateNo: the post-processor of vehicle plate numbers (recognition type 15).  It works on the
// recognised characters of the field's units before the field text is built: the plate begins
// with a province character, the trailer, police and learner forms (final 挂, 警, 学; a final 桂
// is read as 挂) and the ordinary and new-energy forms (7 or 8 characters, D or F third or
// eighth) are recognised, characters whose box is too wide are split in two and read again, and
// doubtful characters are read again with the template's plate kernels.
//
// Per unit three lists correspond index by index and change together: the characters
// (recogInfo.vecResult), the kernel choices (vecKernalIndex) and the located boxes
// (locateInfo.vecRect, in the coordinates of the line image locateInfo.imgLocate, which lies at
// recogInfo.ptOffset in the card image).  A character without a box is never split.
//
// Box measures: height = bottom - top, width = right - left, ratio = 100 x width / height.
//
// Characters are read again with the flow's character locator (CLocateChar::GetCharKernal, the
// item's kernels), the split measures with the image tool's projections (CImageTool) and the
// province of the document's address is the address dictionary's (CAddress::CheckDriveAddress).
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CPlateNo {
public:
    static const wchar_t* const kProvinces;      // 35 province characters
    static const wchar_t* const kLettersDigits;  // 0-9 and the letters without I and O

    // CheckPlateNo on fields[index] unless its first unit already holds a special plate; 0.
    int CheckPlateNumber(std::vector<COutPutResult>& fields, int index) const;
    int CheckPlateNo(COutPutResult& field) const;
    // A special plate (final 挂, 桂, 警 or 学) in the list: true, the list cut to it.
    bool IsPlateGua(std::vector<_OCR_RESULT>& chars) const;
    // An ordinary or new-energy plate in the list: true, the list cut to it (or, for eight
    // characters with neither D nor F, left as it was).
    bool IsHavePlate(std::vector<_OCR_RESULT>& chars) const;
    bool IsHaveGuaOrJing(std::vector<COutPutResult>& fields, int index) const;
    // Splits the box of character index (the last box when beyond) on a copy of the item and
    // reads the pieces: true with at least two pieces in boxes.
    bool NeedSplit(CRecogInfo& info, int index, std::vector<tagRECT>& boxes) const;
    // Splits box index of boxes at its thinnest column in place (a second box inserted after it).
    void SplitCcW(const CRawImage& image, std::vector<tagRECT>& boxes, int index) const;
    // 0 when one of candidates 1 to 5 is a province character (it becomes candidate 1), else -1.
    int CheckFirstChar(_OCR_RESULT& result) const;
    int mid(int a, int b, int c) const;
    int FilterMedian(CLocateInfo& info) const;
};

}  // namespace libRURuzuKernal
