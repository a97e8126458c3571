// CJudgeLayMode: does the text of a document image run horizontally (0) or vertically (1, the
// document lies sideways)?
//
// A copy about 300 rows high is binarised, its character-like components kept (CRotateImage's
// CalculateCCNEx) and cropped to their box; the average black count of the non-empty rows is
// compared with that of the non-empty columns.  When the two are within a margin, text lines are
// counted in the copy and in the copy turned a quarter turn; more lines turned means vertical.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/flow/ImageTool.h"

namespace libRURuzuKernal {

struct LAYMODE_SIZE {
    int nWidth = 0;
    int nHeight = 0;
};

class CJudgeLayMode {
public:
    // 1 when the text runs vertically, otherwise 0; the image is not changed.
    int JudgeLayMode(const CRawImage& image);
    // The average of the positive counts of entries first..last sorted largest first, taken
    // over the sorted entries from..to.
    int GetSortResult(const ZQ_PROJINFO* profile, int first, int last, int from, int to);
    static bool CompareProjInfo(const ZQ_PROJINFO& a, const ZQ_PROJINFO& b) { return b.nCount < a.nCount; }
    // Crops to the size (turned a quarter turn clockwise when vertical): 2 turned, 1 not.
    int ChangeLayMode(CRawImage& image, LAYMODE_SIZE size);
    // Index -1: each image by its own answer; index k: every image by the answer for image k.
    // 1 when there is nothing to do, else 0.
    int ChangeLayModeAll(std::vector<CRawImage>& images, LAYMODE_SIZE size, int index);

private:
    static void Apply(CRawImage& image, LAYMODE_SIZE size, bool vertical);
};

}  // namespace libRURuzuKernal
