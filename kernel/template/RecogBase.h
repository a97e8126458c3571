// CRecogBase: what every recognition item of a template carries (the classic item CRecogInfo,
// the recognition unit CRecogUnit and the deep-learning item CRegionRecogInfo): how it is read,
// its processing order, two state flags of the flow and its character results.
#pragma once

#include <vector>

#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CRecogBase {
public:
    bool m_bPending = true;  // run time: the item still has to be read
    bool m_bDone = false;    // run time: the item has been read
    int nKernelType = -1;    // 0 characters located and read one by one, 1 the whole line at once
    int nProcessOrder = -1;  // items of a line or unit run by this value, greater first
    std::vector<_OCR_RESULT> vecRawResult;    // characters before character insertion
    std::vector<_OCR_RESULT> vecResult;       // recognised characters, in image coordinates
    std::vector<KERNALINDEX> vecKernalIndex;  // kernel chosen per character, parallel to vecResult
};

}  // namespace libRURuzuKernal
