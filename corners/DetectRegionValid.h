// CDetectRegionValid: whether a confirmed card rectangle holds the expected document, judged by
// the text in one third of it (halved and block-binarised).
//
//   DetectValid    kind 0 (identity-card back): two label rows at the bottom whose leading
//                  labels start and end within 9 pixels of each other (IsRURuzuBack, which also
//                  gives the text angle); kind 2: a row with a run of 40 to 50 characters
//                  (IsHaveJiduma); other kinds are valid without a test.  With m_bDetect180 a
//                  failing bottom third is followed by the top third read the other way round;
//                  success there reports the card as rotated
//   IsHaveID       a row with a run of 16 to 20 characters
//   CalAngle       the median step direction between neighbouring rectangles, degrees
//
// Components: at least 5 high, 15 to 1000 pixels of box, at most three times as high as wide;
// for kind 0 also at least 10 pixels from the crop's sides.  Rows: a component more than 2 rows
// below every component before it opens a new row.  All tests work in the halved crop's pixels.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

class CDetectRegionValid {
public:
    CDetectRegionValid() = default;
    ~CDetectRegionValid() = default;

    bool DetectValid(CRawImage& image, tagRECT region, int kind, float& angle, bool& rotated);
    bool IsRURuzuBack(std::vector<tagRECT>& rects, float& angle, int direction);
    bool IsHaveJiduma(std::vector<tagRECT>& rects, int unused);
    bool IsHaveID(std::vector<tagRECT>& rects);
    float CalAngle(std::vector<tagRECT>& rects);

    bool m_bDetect180 = false;

private:
    // The components of a third of the region that may be characters.
    static std::vector<tagRECT> ThirdComponents(CRawImage& image, const tagRECT& third, int kind);
    bool Test(std::vector<tagRECT>& rects, int kind, float& angle, int direction);
};

bool CompareT(const tagRECT& a, const tagRECT& b);
bool CompareL(const tagRECT& a, const tagRECT& b);
bool CompareR(const tagRECT& a, const tagRECT& b);
