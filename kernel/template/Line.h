// Template text lines of a region.
//
//  * CLine: where a line is, whether it must exist and be read, how it is read (its recognition
//    item and deep-learning items), the recognition units it is cut into, the keywords that
//    identify it and the anchors its located rectangle positions.
//  * CKeyWord: a gap, a text or a character size expected in a line; when it is found the anchors
//    that hang on it are positioned from its rectangle.
//  * CReconvertInfo: the line's reference text, used to re-anchor the images and to test located
//    lines.  Its element name is a fixed text.
//
// One working line reads all lines of a region, so a line without "RECT", "CReconvertInfo" or
// "vecRecogInfo" (or without "vecRegionRecogInfo" inside it) keeps those of the line before it.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/LocateAnchor.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogUnit.h"
#include "kernel/template/RegionRecogInfo.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CKeyWord {
public:
    static inline const wchar_t* const mark_vecLineKeyWord = L"vecLineKeyWord";
    static inline const wchar_t* const mark_CKeyWord = L"CKeyWord";
    static inline const wchar_t* const attrN_nConfirmType = L"nConfirmType";
    static inline const wchar_t* const attrN_content = L"content";
    static inline const wchar_t* const attrN_nMinWidth = L"nMinWidth";
    static inline const wchar_t* const attrN_nMaxWidth = L"nMaxWidth";
    static inline const wchar_t* const attrN_nMinHeight = L"nMinHeight";
    static inline const wchar_t* const attrN_nMaxHeight = L"nMaxHeight";

    int nConfirmType = 0;  // 0 a gap, 1 its text, 2 a character size, 3 its text with a size
    CStdStr<wchar_t> content;  // the keyword's text
    int nMinWidth = 0, nMaxWidth = 0;    // width bounds (by the width)
    int nMinHeight = 0, nMaxHeight = 0;  // height bounds (by the height)
    int m_nMatchStart = -1;  // run time: first character of the keyword's last match in the line
    std::vector<CLocateAnchor> vecCLocateAnchor;  // anchors positioned from the matched rectangle

    bool Read(CMarkup& xml);
    // Empties list and reads every "CKeyWord" of the next "vecLineKeyWord" through this keyword.
    bool ReadAllKeyWord(CMarkup& xml, std::vector<CKeyWord>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveAllKeyWord(CMarkup&, std::vector<CKeyWord>&) { return true; }
};

class CReconvertInfo {
public:
    static inline const wchar_t* const attrN_nPosX = L"nPosX";
    static inline const wchar_t* const attrN_nPosY = L"nPosY";
    static inline const wchar_t* const attrN_nCharWidth = L"nCharWidth";
    static inline const wchar_t* const attrN_nCharHeight = L"nCharHeight";
    static inline const wchar_t* const attrN_nWHRatio = L"nWHRatio";
    static inline const wchar_t* const attrN_strContent = L"strContent";
    static inline const wchar_t* const attrN_nThreshold = L"nThreshold";

    int nPosX = 0, nPosY = 0;               // position of the reference text (template units)
    int nCharWidth = 0, nCharHeight = 0;    // size of one of its characters (template units)
    int nThreshold = 0;                     // minimum match score in percent; below 1 not used
    int nWHRatio = 92;                      // character width-to-height ratio in percent
    CStdStr<wchar_t> strContent;            // the reference text; fewer than 2 characters: not used

    // Reads the next "CReconvertInfo" sibling when there is one; always true.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
};

class CLine {
public:
    static inline const wchar_t* const mark_vecLine = L"vecLine";
    static inline const wchar_t* const mark_CLine = L"CLine";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_bExist = L"bExist";
    static inline const wchar_t* const attrN_bNeedRecog = L"bNeedRecog";
    static inline const wchar_t* const attrN_bStartOffset = L"bStartOffset";
    static inline const wchar_t* const attrN_bEndOffset = L"bEndOffset";
    static inline const wchar_t* const attrN_nCheckKeyWord = L"nCheckKeyWord";

    int nIndex = -1;            // line number within the region
    bool bStartOffset = false;  // matched to located lines counting from the region's first line
    bool bEndOffset = false;    // matched counting from the region's last line
    bool bExist = false;        // always present (an optional line is removed when lines lack)
    bool bNeedRecog = false;    // the line is read
    bool m_bLocated = false;    // run time: the line has a located rectangle
    bool m_bRecognized = false;  // run time: the line was read character by character
    tagRECT rcLine;             // expected position (template units), then the located rectangle
    int nCheckKeyWord = 0;      // 1: not read when every anchor of its keywords has a position
    std::vector<CKeyWord> vecLineKeyWord;
    std::vector<CLocateAnchor> vecCLocateAnchor;  // anchors positioned from the located line
    CRecogInfo recogInfo;                         // character-by-character reading of the line
    std::vector<CRegionRecogInfo> vecRegionRecogInfo;  // deep-learning items of the line
    std::vector<CRecogUnit> vecRecogUnit;         // the line's recognition units
    CReconvertInfo reconvertInfo;                 // reference text of the line
    std::vector<tagPOINT> vecLinePoints;          // run time: quadrilateral from text-line detection

    bool Read(CMarkup& xml);
    // Empties list and reads every "CLine" of the next "vecLine" through this line.
    bool ReadAllLineInfo(CMarkup& xml, std::vector<CLine>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveAllLineInfo(CMarkup&, std::vector<CLine>&) { return true; }
};

}  // namespace libRURuzuKernal
