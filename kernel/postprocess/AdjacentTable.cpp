/*
 * Stores an automaton's graph and computes the state sets needed to step through it. Closure
 * follows epsilon edges to any depth, while Move follows one labelled edge per input state, so a
 * caller wanting the full next set runs Closure on Move's result. Both share one stamp array as
 * their membership set, so each call begins with NewStamp and ends the previous set.
 */
#include "kernel/postprocess/AdjacentTable.h"

#include <algorithm>
#include <utility>

namespace libRURuzuKernal {

int CAdjacentTable::AddVertex() {
    m_vecVertex.emplace_back();
    if (!m_vecSpareEdges.empty()) {  // reuse the storage of a vertex dropped by Clear
        m_vecVertex.back().m_vecEdge.swap(m_vecSpareEdges.back());
        m_vecSpareEdges.pop_back();
    }
    return 1;
}

int CAdjacentTable::AddEdge(int from, int to, wchar_t label) {
    if (!Valid(from) || !Valid(to)) return 0;
    std::vector<CEdge>& edges = m_vecVertex[from].m_vecEdge;
    const bool present =
        std::any_of(edges.begin(), edges.end(), [to](const CEdge& e) { return e.m_nTarget == to; });
    // The first label given to a pair of vertices stays; a later call with another label still
    // returns 1.
    if (!present) edges.emplace_back(to, label);
    return 1;
}

void CAdjacentTable::Clear() {
    for (CVertex& vertex : m_vecVertex) {
        vertex.m_vecEdge.clear();
        m_vecSpareEdges.push_back(std::move(vertex.m_vecEdge));
    }
    m_vecVertex.clear();
    m_vecStamp.clear();
    m_nStamp = 0;
    m_nWork = 0;
}

void CAdjacentTable::NewStamp() {
    // AddVertex leaves the stamps alone, so growth of the graph is noticed here. Stamps of 0 match
    // no set, because the counter is at least 1 in use.
    if (m_vecStamp.size() != m_vecVertex.size()) {
        m_vecStamp.assign(m_vecVertex.size(), 0);
        m_nStamp = 0;
    }
    if (++m_nStamp == 0) {  // wrapped: no stale stamp may equal the new one
        std::fill(m_vecStamp.begin(), m_vecStamp.end(), 0);
        m_nStamp = 1;
    }
}

bool CAdjacentTable::Mark(int v) {
    if (m_vecStamp[v] == m_nStamp) return false;
    m_vecStamp[v] = m_nStamp;
    return true;
}

int CAdjacentTable::Closure(const std::vector<int>& states, std::vector<int>& closure) {
    NewStamp();
    m_vecWork.assign(states.begin(), states.end());  // a copy: states may be closure itself
    closure.clear();
    for (size_t i = 0; i < m_vecWork.size(); ++i) {
        const int v = m_vecWork[i];
        if (!Valid(v)) continue;
        if (Mark(v)) closure.push_back(v);
        m_nWork += 1 + static_cast<long long>(m_vecVertex[v].m_vecEdge.size());
        // With epsilon edges 0 to 1 and 1 to 2, states {0, 3} give the closure 0, 1, 3, 2: vertex
        // 1 is queued behind input 3.
        for (const CEdge& e : m_vecVertex[v].m_vecEdge) {
            if (e.m_chLabel == 0 && Valid(e.m_nTarget) && Mark(e.m_nTarget)) {
                closure.push_back(e.m_nTarget);
                m_vecWork.push_back(e.m_nTarget);
            }
        }
    }
    return 1;
}

int CAdjacentTable::Move(const std::vector<int>& states, wchar_t label, std::vector<int>& out) {
    NewStamp();
    for (int v : out) {
        if (Valid(v)) Mark(v);
    }
    // Fixing the count keeps targets appended during the loop from being taken as inputs, which
    // would follow the label twice.
    const size_t inputs = states.size();  // states may be out itself
    for (size_t i = 0; i < inputs; ++i) {
        const int v = states[i];
        if (!Valid(v)) continue;
        m_nWork += 1 + static_cast<long long>(m_vecVertex[v].m_vecEdge.size());
        for (const CEdge& e : m_vecVertex[v].m_vecEdge) {
            if (e.m_chLabel == label && Valid(e.m_nTarget) && Mark(e.m_nTarget)) out.push_back(e.m_nTarget);
        }
    }
    return 1;
}

wchar_t CAdjacentTable::GetEdgeChar(int from, int to) const {
    if (!Valid(from) || !Valid(to)) return L'}';
    for (const CEdge& e : m_vecVertex[from].m_vecEdge) {
        if (e.m_nTarget == to) return e.m_chLabel;
    }
    return L'}';
}

}  // namespace libRURuzuKernal
