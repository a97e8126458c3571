// CDetectDirectNew: the direction of a card image's text, from its text layout and a half-turn
// judgement.  Direction codes: 0 horizontal upright, 1 vertical (upright after a clockwise
// quarter turn), 2 horizontal upside down, 3 vertical upside down after the quarter turn.
// Layout codes: 2 horizontal, 3 vertical.  Text is vertical when its lines of at least four
// blocks vote more for vertical than for horizontal (a line at least five times longer than wide
// gives 2 votes, three to five times 1).
#pragma once

#include <vector>

#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

class CDetectDirectNew {
public:
    int CheckDirectNew(CRawImage grey, CRawImage binary, bool componentsOnly);
    int CheckDirect2017(CRawImage grey, CRawImage binary, bool chevrons, int mode);
    int JudgeDirect(CRawImage& grey, CRawImage& binary, int layout, bool componentsOnly);
    int JudgeDirect2017(CRawImage grey, CRawImage binary, int layout, bool chevrons, int mode);
    int JudgetCardUpOrDown(CRawImage& grey, CRawImage& binary, int choice, bool componentsOnly);
    int JudgetCardHorOrVer(libIPLayout::CAutoLayout& layout);
    int CheckIsHorNew(CRawImage binary);
    int FullImageNew(CRawImage& image, libIPLayout::CAutoLayout& layout);
    void GetRecogUpDownRectEx(std::vector<tagRECT>& upright, std::vector<tagRECT>& turned);

private:
    std::vector<tagRECT> m_vecUpRect;
    std::vector<tagRECT> m_vecDownRect;
};
