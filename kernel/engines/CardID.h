// Card identifiers of the card classifiers.
//
//   CID     a requested card kind: a main document identifier (the template's main identifier,
//           13 for passports) and the sub identifiers the caller accepts for it.  Copies are
//           deep; a CID without sub identifiers holds no array and a count of 0.
//   CardID  the answer of a classifier filter: a main and a sub identifier, (-1, -1) for none.
//
// The classifiers compare main identifiers only.
#pragma once

#include <memory>

namespace libRURuzuKernal {

class CID {
public:
    CID() = default;
    // Copies count entries from subIDs when count is at least 1 (and subIDs is given); otherwise
    // no array and a count of 0.
    CID(int mainID, const int* subIDs, int count);
    CID(const CID& other);
    CID& operator=(const CID& other);
    CID(CID&&) noexcept = default;
    CID& operator=(CID&&) noexcept = default;
    ~CID() = default;

    int m_nMainID = 0;
    std::unique_ptr<int[]> m_pSubID;  // null when there are none
    int m_nSubIDCount = 0;
};

struct CardID {
    int nMainID = -1;
    int nSubID = -1;
};

}  // namespace libRURuzuKernal
