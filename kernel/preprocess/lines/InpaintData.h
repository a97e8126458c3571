// The plain matrix and the narrow-band queue of the fast-marching inpainting.
//
//   CImgDataRURuzu<T>      a width x height matrix in one block, rows consecutive, addressed
//                          (row, column); Create allocates it zero-filled
//   CPriorityQueueFloat_   the narrow band: Pop answers the element of the smallest key, equal keys
//                          first in, first out; one pool allocated by Init, none after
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
        unsigned long long order = 0;  // arrival number: equal keys leave first in, first out
    };

    // Capacity: the non-zero elements of m; false when there are none.
    bool Init(const CImgDataRURuzu<unsigned char>& m);
    // Pushes every non-zero element of m, row by row, with key 0; false when the pool runs out.
    bool Add(const CImgDataRURuzu<unsigned char>& m);
    // False when capacity elements are queued already.
    bool Push(int row, int column, float key);
    // The element of the smallest key (the earliest of equal keys); false (outputs untouched) when
    // the queue is empty.
    bool Pop(int* row, int* column);

    int Capacity() const { return m_nCapacity; }
    int Queued() const { return m_nIn; }

private:
    // A binary heap over one pool allocated by Init: the same order as a sorted list with
    // first-in-first-out ties, without walking the list on every push.
    static bool Before(const Node& a, const Node& b) {
        return a.key < b.key || (a.key == b.key && a.order < b.order);
    }

    std::vector<Node> m_pNodes;
    unsigned long long m_nPushed = 0;
    int m_nCapacity = 0;
    int m_nIn = 0;
};

}  // namespace libRURuzuKernal
