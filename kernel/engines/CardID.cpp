/*
 * A requested card kind owns its sub identifier array, so copying allocates a new one.
 */
#include "kernel/engines/CardID.h"

#include <algorithm>

namespace libRURuzuKernal {

CID::CID(int mainID, const int* subIDs, int count) : m_nMainID(mainID) {
    if (count < 1 || subIDs == nullptr) return;
    m_pSubID = std::make_unique<int[]>(static_cast<size_t>(count));
    std::copy(subIDs, subIDs + count, m_pSubID.get());
    m_nSubIDCount = count;
}

CID::CID(const CID& other) : CID(other.m_nMainID, other.m_pSubID.get(), other.m_nSubIDCount) {}

CID& CID::operator=(const CID& other) {
    // The copy is complete before the move replaces anything, so a failed allocation leaves this
    // object unchanged.
    if (this != &other) *this = CID(other);
    return *this;
}

}  // namespace libRURuzuKernal
