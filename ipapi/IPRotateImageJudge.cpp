// The orientation judge's decisions (see IPRotateImage.h).
#include <algorithm>
#include <cstring>
#include <limits>

#include "ipapi/IPImageTool.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"
#include "kernel/preprocess/OrientationVote.h"

namespace {

using libRURuzuKernal::orientation::InSet;
using libRURuzuKernal::orientation::Margin;

// Characters that read the same, or as another character, after a half turn: the line road's
// set, and the 2017 road's (without "<" and ">").
const char* const kLineRoadSet = libRURuzuKernal::orientation::kLookAlikes;
// The angle brackets must stay out of this set: RecognizeSingleChar2017 drops a character whose
// reading is listed here, and the bracket vote in CaculateOrientationWeight2017 would then never
// see one.
const char k2017Set[] = "016789OoSsUuNnIiZzHXxLTPpDd{}()EWMwm\\/";
const char kNoSet[] = "";

// The confidence threshold, a single-precision 0.2.
const double kThreshold = double(0.2f);

bool HasPixels(const CRawImage& image) { return !image.IsEmpty(); }

// The rectangle of the character in the image turned by a half turn, shifted by `less`.
tagRECT Mirror(const tagRECT& r, const CRawImage& grey, int less) {
    // The old right edge gives the new left one and the old bottom the new top, so left stays
    // below right. In a 100 x 50 image, (10, 5, 20, 15) becomes (80, 35, 90, 45) with less = 0 and
    // (79, 34, 89, 44) with less = 1.
    const int64_t W = grey.m_nWidth, H = grey.m_nHeight;
    return tagRECT{W - less - r.right, H - less - r.bottom, W - less - r.left, H - less - r.top};
}

}  // namespace

bool CIPRotateImage::IsEngDigChar(unsigned short code) { return libRURuzuKernal::orientation::IsEngDigChar(code); }

bool CIPRotateImage::IsChineseChar(unsigned short code) { return libRURuzuKernal::orientation::IsChineseChar(code); }

// ---- Whole judgements ----------------------------------------------------------------------

int CIPRotateImage::AutoRotate(CRawImage& image, int type) {
    // Here -1 keeps an image without pixels apart from 0, "nothing turned"; the JudgeDirect
    // methods answer 0 for both.
    if (!HasPixels(image)) return -1;
    bool quarter = false;
    // Type 2 skips the layout test, type 1 stops after it, and any other value runs both stages.
    if (type != 2) {
        CIPJudgeLayMode layout;
        if (layout.JudgeLayMode(image) == 1) {
            image.Rotate(nullptr, 1, 0.0);
            quarter = true;
        }
        if (type == 1) return quarter ? 1 : 0;
    }
    CRawImage grey, greyTurned, binary;
    // The work images are made after the quarter turn, so that the half-turn vote reads the
    // characters as they now lie.
    InitImage(image, grey, greyTurned, binary);
    const int half = Auto180Rotate(image, grey, greyTurned, binary);
    // The answer adds 1 for a quarter turn and 2 for a half turn, so 3 means that both were
    // applied to image.
    return (quarter ? 1 : 0) + (half ? 2 : 0);
}

int CIPRotateImage::Process(CRawImage& image) { return AutoRotate(image, 3); }

// Unlike AutoRotate, this applies only the quarter turn to image and merely reports the half turn.
// Type 1 turns without asking the layout judge, type 3 asks it, and other non-zero types go
// straight to the half-turn vote.
int CIPRotateImage::JudgeDirect(CRawImage& image, int type) {
    if (type == 0 || !HasPixels(image)) return 0;
    bool quarter = false;
    if (type == 1) {
        quarter = true;
    } else if (type == 3) {
        CIPJudgeLayMode layout;
        quarter = layout.JudgeLayMode(image) == 1;
    }
    if (quarter) image.Rotate(nullptr, 1, 0.0);
    CRawImage grey, greyTurned, binary;
    InitImage(image, grey, greyTurned, binary);
    const int upsideDown = Auto180Judge(image, grey, greyTurned, binary);
    // An upside-down image judged with type 1 gives 3, yet it has been turned by the quarter only;
    // the half turn is left to the caller.
    return (quarter ? 1 : 0) + (upsideDown ? 2 : 0);
}

// Mode 3 turns the image without a layout test, so it answers 1 or 3; every other mode answers 0
// or 2.
int CIPRotateImage::JudgeDirectBc(CRawImage& image, int mode) {
    if (!HasPixels(image)) return 0;
    if (mode == 3) image.Rotate(nullptr, 1, 0.0);
    CRawImage grey, greyTurned, binary;
    InitImage(image, grey, greyTurned, binary);
    const int upsideDown = Auto180Judge(image, grey, greyTurned, binary);
    return (mode == 3 ? 1 : 0) + (upsideDown ? 2 : 0);
}

int CIPRotateImage::JudgeDirect2017(CRawImage& image, int mode, int subType) {
    if (!HasPixels(image)) return 0;
    if (mode == 3) image.Rotate(nullptr, 1, 0.0);
    CRawImage grey, greyTurned, binary;
    InitImage(image, grey, greyTurned, binary);
    const int upsideDown = Auto180Judge2017(image, grey, greyTurned, binary, subType);
    return (mode == 3 ? 1 : 0) + (upsideDown ? 2 : 0);
}

// The caller supplies the character rectangles, so no components are searched for. The list is
// taken by value because LineRoad merges it in place.
int CIPRotateImage::JudgeDirectExForRURuzuBack(CRawImage& image, int flag, RectList chars) {
    if (flag == 0 || !HasPixels(image)) return 0;
    CRawImage grey, greyTurned, binary;
    InitImage(image, grey, greyTurned, binary);
    return Auto180JudgeExForRURuzuBack(image, grey, greyTurned, binary, chars) ? 2 : 0;
}

// ---- Cores -----------------------------------------------------------------------------------

int CIPRotateImage::Auto180Judge(CRawImage&, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary) {
    RectList chars;
    CalculateCCN(binary, chars);
    // A set m_bUseAllChars skips the text-line pass here, and RecognizeSingleLine reads it again
    // to choose its character set.
    const bool upsideDown = LineRoad(grey, greyTurned, binary, chars, !m_bUseAllChars);
    // The flag holds for one judgement. It may be cleared only after LineRoad, which still needs
    // it while recognising.
    m_bUseAllChars = false;
    return upsideDown ? 1 : 0;
}

int CIPRotateImage::Auto180Rotate(CRawImage& image, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary) {
    RectList chars;
    CalculateCCN(binary, chars);
    if (!LineRoad(grey, greyTurned, binary, chars, true)) return 0;
    // Only image is turned. The work images and the stored text lines keep the coordinates from
    // before the half turn.
    image.Rotate(nullptr, 2, 0.0);
    return 1;
}

int CIPRotateImage::Auto180Judge2017(CRawImage&, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary,
                                     int subType) {
    RectList chars;
    CalculateCCN(binary, chars);
    MergeCharVertical(chars);
    // The count is taken after merging: 200 rectangles go on as they are, 201 are filtered first.
    if (chars.size() > 200) FiltCharRc(chars, binary);
    bool upsideDown = false;
    // The return value is not needed: with too few characters upsideDown keeps its false, which
    // reads as upright.
    Evaluate180Orientation2017(grey, greyTurned, chars, upsideDown, subType);
    return upsideDown ? 1 : 0;
}

int CIPRotateImage::Auto180JudgeExForRURuzuBack(CRawImage&, CRawImage& grey, CRawImage& greyTurned,
                                                CRawImage& binary, RectList chars) {
    return LineRoad(grey, greyTurned, binary, chars, true) ? 1 : 0;
}

bool CIPRotateImage::LineRoad(CRawImage& grey, CRawImage& greyTurned, CRawImage& binary, RectList& chars,
                              bool linePass) {
    // Merging comes first because both the text lines and the character-by-character fallback work
    // from the merged list.
    MergeCharVertical(chars);
    LineList lines;
    GenerateTextLines(binary, chars, lines);
    bool upsideDown = false;
    // The text lines are asked first; only when they reach no verdict, or linePass is off, are all
    // characters pooled and weighed together.
    if (!linePass || !Evaluate180OrientationByTextLines(grey, greyTurned, lines, upsideDown))
        Evaluate180OrientationByCCN(grey, greyTurned, chars, upsideDown);
    // The lines are stored even when the line pass was skipped, so m_vecTextLines always belongs
    // to the latest run of this road.
    m_vecTextLines = lines;
    return upsideDown;
}

// ---- Line road -------------------------------------------------------------------------------

int CIPRotateImage::RecognizeSingleLine(CRawImage& grey, CRawImage& greyTurned, RectList& chars,
                                        std::vector<OCR_RESULT>& upright, std::vector<OCR_RESULT>& turned) {
    const char* set = m_bUseAllChars ? kNoSet : kLineRoadSet;
    CIPRecog recog;
    for (const tagRECT& rect : chars) {
        // A character that cannot be set up or read, or whose reading is in the set, is skipped
        // and the loop goes on; the caller may therefore get two empty lists.
        if (!recog.SetPlatformRecogInfo()) continue;
        OCR_RESULT up{}, down{};
        if (recog.RecogChar(&grey, up, rect) != 0 || InSet(up.wCandidate[0], set)) continue;
        if (recog.RecogChar(&greyTurned, down, Mirror(rect, grey, 0)) != 0 || InSet(down.wCandidate[0], set)) continue;
        // Both readings are added together or not at all, so that entry i of the two lists is the
        // same character in its two positions.
        upright.push_back(up);
        turned.push_back(down);
    }
    return 1;
}

int CIPRotateImage::EvaluateOrientationBySingleLine(std::vector<OCR_RESULT>& upright, std::vector<OCR_RESULT>& turned,
                                                    bool& upsideDown) {
    return libRURuzuKernal::orientation::SingleLine(upright, turned, upsideDown, {&m_vecUpRect, &m_vecDownRect}) ? 1
                                                                                                                 : 0;
}

int CIPRotateImage::CaculateOrientationWeight(std::vector<OCR_RESULT>& upright, std::vector<OCR_RESULT>& turned,
                                              int& uprightWeight, int& turnedWeight) {
    libRURuzuKernal::orientation::Weights(upright, turned, uprightWeight, turnedWeight, {&m_vecUpRect, &m_vecDownRect});
    return 1;
}

int CIPRotateImage::Evaluate180OrientationByTextLines(CRawImage& grey, CRawImage& greyTurned, LineList& lines,
                                                      bool& upsideDown) {
    // The rectangle lists are emptied before each evaluation. If the fallback runs, it empties
    // them again, and only its own entries remain.
    m_vecUpRect.clear();
    m_vecDownRect.clear();
    if (lines.empty()) return 0;
    int U = 0, D = 0;
    for (RectList& line : lines) {
        std::vector<OCR_RESULT> upright, turned;
        RecognizeSingleLine(grey, greyTurned, line, upright, turned);
        // One line with a clear verdict settles the page: the weights summed so far are dropped
        // and the later lines are not recognised.
        if (EvaluateOrientationBySingleLine(upright, turned, upsideDown)) return 1;
        int wu = 0, wd = 0;
        CaculateOrientationWeight(upright, turned, wu, wd);
        U += wu;
        D += wd;
    }
    if (U < D) upsideDown = true;
    // One side needs a total of at least 5 for the lines to decide. Totals of 3 and 4 return 0 and
    // send LineRoad on to all characters; 2 and 5 return 1 with upside down.
    return (U > 4 || D > 4) ? 1 : 0;
}

int CIPRotateImage::Evaluate180OrientationByCCN(CRawImage& grey, CRawImage& greyTurned, RectList& chars,
                                                bool& upsideDown) {
    m_vecUpRect.clear();
    m_vecDownRect.clear();
    std::vector<OCR_RESULT> upright, turned;
    // The whole page is treated as one long line here, without the single-line verdict or a
    // minimum weight, as no further fallback follows.
    RecognizeSingleLine(grey, greyTurned, chars, upright, turned);
    int wu = 0, wd = 0;
    CaculateOrientationWeight(upright, turned, wu, wd);
    if (wu < wd) upsideDown = true;
    return 1;
}

// ---- 2017 road -------------------------------------------------------------------------------

bool CIPRotateImage::RecognizeSingleChar2017(CRawImage& grey, CRawImage& greyTurned, tagRECT& rect,
                                             OCR_RESULT& upright, OCR_RESULT& turned, int subType) {
    CIPRecog recog;
    // The upright reading is tested first, so a failed or ambiguous character costs one
    // recognition and not two.
    if (recog.RecogChar2017(&grey, upright, rect, subType) != 0 || InSet(upright.wCandidate[0], k2017Set)) return false;
    // This road's mirror lies one pixel up and left of the line road's.
    if (recog.RecogChar2017(&greyTurned, turned, Mirror(rect, grey, 1), subType) != 0) return false;
    return !InSet(turned.wCandidate[0], k2017Set);
}

int CIPRotateImage::CaculateOrientationWeight2017(OCR_RESULT& upright, OCR_RESULT& turned, int& uprightWeight,
                                                  int& turnedWeight) {
    const unsigned up0 = upright.wDistance[0], down0 = turned.wDistance[0];
    // A pair votes only if at least one first distance is 20000 or less and both second distances
    // are non-zero. First distances of 25000 and 18000 pass, 25000 and 21000 do not; a refused
    // pair leaves both weights alone.
    if (!((up0 <= 20000 || down0 <= 20000) && upright.wDistance[1] != 0 && turned.wDistance[1] != 0)) return 0;
    const unsigned short upCode = upright.wCandidate[0], downCode = turned.wCandidate[0];
    if (m_bAngleBracketVote) {
        // A half turn makes one bracket into the other, so the upright reading tells the position.
        // This vote counts 1 without a margin test and comes on top of the weighted one below.
        if (upCode == '<' && downCode == '>') ++uprightWeight;
        if (upCode == '>' && downCode == '<') ++turnedWeight;
    }
    int weight = 0;
    if (IsEngDigChar(upCode)) {
        weight = 1;
    } else if (IsChineseChar(downCode)) {
        weight = 2;
    }
    if (weight) {
        // The smaller distance wins and a tie goes to upright. Only the winner's margin is tested:
        // with distances 9000 upright and 12000 turned and an upright margin of 0.15, neither side
        // gains anything.
        if (up0 > down0) {
            if (Margin(turned) > kThreshold) turnedWeight += weight;
        } else if (Margin(upright) > kThreshold) {
            uprightWeight += weight;
        }
    }
    return 1;
}

int CIPRotateImage::Evaluate180Orientation2017(CRawImage& grey, CRawImage& greyTurned, RectList& chars,
                                               bool& upsideDown, int subType) {
    if (!HasPixels(grey) || !HasPixels(greyTurned) || chars.size() < 4) return 0;
    // The sort decides which characters fall within the first 40; being stable, it keeps equal
    // ones in their found order, so the same input gives the same vote.
    std::stable_sort(chars.begin(), chars.end(), sort_ccn2017);
    int U = 0, D = 0;
    const size_t count = std::min<size_t>(chars.size(), 40);
    for (size_t i = 0; i < count; ++i) {
        OCR_RESULT upright{}, turned{};
        if (RecognizeSingleChar2017(grey, greyTurned, chars[i], upright, turned, subType))
            CaculateOrientationWeight2017(upright, turned, U, D);
        // Voting stops early once one side has at least 6 and more than three times the other. 7
        // against 2 stops, since 7 > 6; 6 against 2 goes on.
        if ((U > 5 || D >= 6) && (U > 3 * D || 3 * U < D)) break;
    }
    // A tie, 0 to 0 included, counts as upright.
    upsideDown = U < D;
    return 1;
}

// Hands out copies from the last line-road evaluation; Evaluate180Orientation2017 neither empties
// nor fills these lists.
void CIPRotateImage::GetRecogUpDownRect(RectList& upright, RectList& turned) {
    upright = m_vecUpRect;
    turned = m_vecDownRect;
}
