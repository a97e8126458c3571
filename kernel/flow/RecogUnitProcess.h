// CRecogUnitProcess: reads one recognition unit of a template line.  The unit is placed inside
// its line (ConfirmPos: left, right and top from anchors, character indices or defaults; the
// unit spans its line's height), then either read again by itself through its own recognition
// items or given the characters of its line that lie inside it.  A whole-line reading is merged
// in when its character count fits, the O/0 decision runs for the unit the driver names, the
// text is post-checked and the unit's character-insertion rules are applied.
//
// The engine directory (lpDir, the directory the O/0 model is loaded from) is process-wide;
// ResetEngineDirectory empties it for tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/flow/Base.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/Line.h"
#include "kernel/template/RecogUnit.h"

namespace libRURuzuKernal {

class CRecogUnitProcess : public CBase {
public:
    // 0 done, 1 no valid place for the unit in its line, 2 the unit rectangle is empty, 3
    // character locating failed on the unit's last item.
    int Process(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors, int oand0Position,
                CStdStr<wchar_t> oand0Index);
    int Locate(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors);
    int ConfirmPos(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors, tagRECT& rect);
    static int Convert(CRecogUnit& unit, int width, int height);
    int SetDLRecogAttribute(std::map<int, int> attributes, int gpuID);

    // Keeps the directory as UTF-8 (at most 1023 bytes); 0.
    static int SetEngineDirectory(const CStdStr<wchar_t>& directory);
    static void ResetEngineDirectory();
    // The directory with "/" appended unless it ends in "/" or "\"; for an empty directory the
    // working directory plus "/" (1 when it cannot be read).  0 otherwise.
    static int GetRealDirectory(const CStdStr<wchar_t>& directory, CStdStr<wchar_t>& out);
    static int GetDistance(const tagPOINT& a, const tagPOINT& b);

    static std::string lpDir;

    CLocateChar m_locateChar;
    CRecog m_recog;
    COand0Decision m_oand0;
    std::map<int, int> m_mapDLAttribute;
    int m_nCurDLAttribute = 1;
    int m_nGpuID = 0;

private:
    // Reads the unit by its own items; 0, or 3 when character locating failed on the last item.
    int ReadByItself(CRecogUnit& unit);
    // Merges the first whole-line reading of the unit; the number of characters it had (0 none).
    size_t MergeWholeLine(CRecogUnit& unit);
};

}  // namespace libRURuzuKernal
