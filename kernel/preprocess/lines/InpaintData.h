// The plain matrix and the narrow-band queue of the fast-marching inpainting.
//
//   CImgDataRURuzu<T>      a width x height matrix in one block, rows consecutive, addressed
//                          (row, column); Create allocates it zero-filled
//   CPriorityQueueFloat_   a sorted doubly linked list over one fixed pool of nodes: Push walks
//                          back from the end of the queued part (equal keys leave first in, first
//                          out), Pop takes the front; no allocation after Init
#pragma once

#include <cfloat>
#include <vector>

namespace libRURuzuKernal {

template <typename T>
class CImgDataRURuzu {
public:
    CImgDataRURuzu() = default;
    CImgDataRURuzu(const CImgDataRURuzu&) = delete;
    CImgDataRURuzu& operator=(const CImgDataRURuzu&) = delete;
    virtual ~CImgDataRURuzu() { Free(); }

    // False for a size of 0 or below; otherwise frees any previous block and allocates a zeroed one.
    bool Create(int width, int height) {
        if (width <= 0 || height <= 0) return false;
        Free();
        m_data.assign(size_t(width) * size_t(height), T{});
        m_rows.resize(size_t(height));
        for (int y = 0; y < height; ++y) m_rows[size_t(y)] = m_data.data() + size_t(y) * size_t(width);
        m_ppRows = m_rows.data();
        m_pData = m_data.data();
        m_nWidth = width;
        m_nHeight = height;
        m_nSize = width * height;
        return true;
    }

    T& operator()(int row, int column) { return m_ppRows[row][column]; }
    const T& operator()(int row, int column) const { return m_ppRows[row][column]; }

    T** m_ppRows = nullptr;
    T* m_pData = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSize = 0;

private:
    void Free() {
        m_data.clear();
        m_data.shrink_to_fit();
        m_rows.clear();
        m_ppRows = nullptr;
        m_pData = nullptr;
        m_nWidth = m_nHeight = m_nSize = 0;
    }
    std::vector<T> m_data;
    std::vector<T*> m_rows;
};

class CPriorityQueueFloat_ {
public:
    struct Node {
        float key = FLT_MAX;
        int row = -1;
        int column = -1;
        int prev = -1;
        int next = -1;
    };

    // Capacity: the non-zero elements of m; false when there are none.
    bool Init(const CImgDataRURuzu<unsigned char>& m);
    // Pushes every non-zero element of m, row by row, with key 0; false when the pool runs out.
    bool Add(const CImgDataRURuzu<unsigned char>& m);
    bool Push(int row, int column, float key);
    // False (outputs untouched) when the queue is empty.
    bool Pop(int* row, int* column);

    int Capacity() const { return m_nCapacity; }
    int Queued() const { return m_nIn; }

private:
    void Unlink(int n);
    void InsertBefore(int n, int before);

    std::vector<Node> m_pNodes;  // head sentinel, the pool, tail sentinel
    int m_pEmpty = -1;           // first free node; every node before it is queued
    int m_pHead = -1;
    int m_pTail = -1;
    int m_nCapacity = 0;
    int m_nIn = 0;
};

}  // namespace libRURuzuKernal
