// CBrandModel: the brand-and-model field of a vehicle licence (type 14): a Chinese brand name,
// usually ending in 牌, then a model code of letters, digits and hyphens.  CheckModel runs, in
// order:
//
//   ReplaceOutPutResultChar  a character read as one of the look-alikes of 牌 (in its first three
//                            candidates) becomes 牌, unless the first unit already holds one
//   CheckCharLinker          a hyphen the character cutting missed is put back where a wide gap
//                            of the model code holds a flat component in the unit's 1-bit image
//   MatchMaxModel            the best brand of "IDCDF/BrandModel.dat" is written at the start
//                            of each unit (anything in front of the matched span is dropped)
//   re-cutting               a wide Chinese-looking character in the model part is cut near its
//                            middle and both pieces read again, Latin candidates preferred
//
// The brand list is process-wide, loaded on first use and kept until Free; entries are CR LF
// lines with blanks dropped (DictionaryFile.h).  A unit's characters are in image coordinates,
// its character rectangles (locate info) in unit-image coordinates; the unit image lies at
// recogInfo.ptOffset, its 1-bit image is recogInfo.imgWork3 and the line image of the re-cut is
// locateInfo.imgLocate.  Pieces are read by the flow's character locator (CLocateChar).
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/SequenceMatch.h"
#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CBrandModel {
public:
    static std::vector<CWideChars> m_vecBrandModel;
    static bool bLoadModelFile;

    // Always 0.
    int CheckModel(COutPutResult& field, CStdStr<wchar_t> path);
    void ReplaceOutPutResultChar(COutPutResult& field, int& position);
    void CheckCharLinker(COutPutResult& field);
    // 0 when the list cannot be loaded or the first unit (or a later one) has no characters; 1
    // when there are no units or every unit was handled.
    int MatchMaxModel(COutPutResult& field, CStdStr<wchar_t> path);
    // 1 when the list is loaded (now or before), 0 when the file cannot be opened.
    int LoadModelFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path);
    int MatchModel(std::vector<_OCR_RESULT>& chars);
    int FindMaxMatchModel(const std::vector<_OCR_RESULT>& chars, const std::vector<CWideChars>& list,
                          std::vector<CWideChars>& candidates);
    // Whether character x of the item is two characters; pieces receives their results and
    // kernel choices (results in image coordinates) and rects their unit-image rectangles.
    bool NeedSplit(CRecogInfo info, int x, std::vector<tagRECT>& rects, std::vector<_OCR_RESULT>* pieces = nullptr,
                   std::vector<KERNALINDEX>* kernels = nullptr);
    // Cuts rects[index] (clamped to the 1-bit image) at its weakest column between 2/7 and 5/7
    // of its width into two rectangles in place.
    void SplitCcW(const CRawImage& image, std::vector<tagRECT>& rects, int index);
    int MatchChars(const CWideChars& first, int index, const CWideChars& second, std::vector<CMatch>& match) const {
        return CTextMatch::MatchChars(first, index, second, match);
    }
    // The first and last paired rows of a match list and their columns (CAddress's operation).
    static int FindMatchIndex(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn,
                              std::vector<CMatch> match);
    static void Free();

    int m_nModelLen = 0;
    int m_nModelShift = 0;
    std::vector<CMatch> m_vecMatch;
};

}  // namespace libRURuzuKernal
