// The graph of the template pattern engine's automaton: vertices named by their index, each with
// its outgoing edges in the order they were added.  An edge label of 0 is an epsilon edge; any
// other label is a character or an internal code of the pattern language (see RegExp.h).
//
// Closure and Move keep the order in which they meet vertices (the engine's no-match report
// depends on it); vertex indexes outside the graph in their input are ignored.  Membership in
// their outputs is tested with a stamp per vertex, so each costs time linear in the vertices and
// edges it visits.
#pragma once

#include <vector>

class CEdge {
public:
    CEdge() = default;
    CEdge(int target, wchar_t label) : m_nTarget(target), m_chLabel(label) {}
    ~CEdge() {}

    int m_nTarget = -1;     // index of the target vertex
    wchar_t m_chLabel = 0;  // 0 epsilon, otherwise a character or internal code
};

class CVertex {
public:
    std::vector<CEdge> m_vecEdge;  // outgoing edges in the order they were added
};

namespace libRURuzuKernal {

class CAdjacentTable {
public:
    std::vector<CVertex> m_vecVertex;

    // Appends a vertex without edges; 1.
    int AddVertex();
    // 0 when either index is outside the graph; 1 without adding when from already has an edge
    // to to (whatever its label); otherwise appends the edge and answers 1.
    int AddEdge(int from, int to, wchar_t label);
    // Epsilon closure of states into closure (emptied first), in discovery order: the first input
    // vertex, its epsilon targets, the next input vertex, ..., then deeper targets.  1.
    int Closure(const std::vector<int>& states, std::vector<int>& closure);
    // Appends to out (not emptied) the targets of the edges labelled label, for each input vertex
    // in order and each of its edges in order, skipping vertices already in out.  1.
    int Move(const std::vector<int>& states, wchar_t label, std::vector<int>& out);
    // Label of the first edge from from to to; '}' (125) when there is none or an index is out
    // of range.
    wchar_t GetEdgeChar(int from, int to) const;

    // Drops every vertex (their edge lists' storage is kept for the next graph).
    void Clear();
    int VertexCount() const { return static_cast<int>(m_vecVertex.size()); }
    // Number of vertices and edges that Closure and Move have visited since the last Clear; a
    // caller bounds its work with it.
    long long Work() const { return m_nWork; }

private:
    bool Valid(int v) const { return v >= 0 && v < VertexCount(); }
    // Starts a new membership set; Mark answers whether v was not yet in it and adds it.
    void NewStamp();
    bool Mark(int v);

    std::vector<unsigned> m_vecStamp;  // per vertex: the stamp of the set it was last added to
    unsigned m_nStamp = 0;
    std::vector<int> m_vecWork;  // Closure's work list
    std::vector<std::vector<CEdge>> m_vecSpareEdges;  // emptied edge lists of dropped vertices
    long long m_nWork = 0;
};

}  // namespace libRURuzuKernal
