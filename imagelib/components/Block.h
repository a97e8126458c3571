// Component records and the growable array that holds them.
//
//   CBlock            one 8-connected black component: bounding rectangle (left and top
//                     inclusive, right and bottom one past), pixel count, attribute byte and
//                     seed point (the component's first pixel in raster order)
//   CBlockConnect     the same record, as produced by CConnectAnalyzer
//   CSimpleArrayLocal the array of records; its block is managed with malloc/realloc/free so
//                     that callers may sort, mark and compact the records in place
//
// Attribute codes written by the labellers: 0 on a new record, 7 on a record merged into an
// earlier one (dropped before the labeller returns), 6 on every record returned; 11 marks a
// record removed by noise deletion.  Other code stores codes of its own in the byte.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "foundation/image/Geometry.h"

struct CBlock {
    tagRECT m_rect;
    int m_nPixelCount = 0;
    unsigned char m_nAttrib = 0;
    int m_nSeedX = 0;
    int m_nSeedY = 0;
};

struct CBlockConnect : CBlock {};

// Attribute codes shared by the labellers and their callers.
constexpr unsigned char kBlockNew = 0;
constexpr unsigned char kBlockFound = 6;
constexpr unsigned char kBlockMerged = 7;
constexpr unsigned char kBlockRemoved = 11;

template <typename T>
class CSimpleArrayLocal {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved with realloc");

public:
    CSimpleArrayLocal() = default;
    ~CSimpleArrayLocal() {
        RemoveAll();
        m_nInitSize = 1;
    }
    CSimpleArrayLocal(const CSimpleArrayLocal&) = delete;
    CSimpleArrayLocal& operator=(const CSimpleArrayLocal&) = delete;

    int GetSize() const { return m_nSize; }
    T* GetData() { return m_aT; }
    const T* GetData() const { return m_aT; }
    T& operator[](int index) { return m_aT[index]; }
    const T& operator[](int index) const { return m_aT[index]; }
    bool IsValidIndex(int index) const { return index >= 0 && index < m_nSize && m_aT != nullptr; }

    // Appends one record: 1, or 0 when memory is exhausted (the array is then unchanged).
    int Add(const T& item) {
        if (!Reserve(1)) return 0;
        m_aT[m_nSize++] = item;
        return 1;
    }

    // Makes room for extra more records at once.  The capacity grows exactly as the same number
    // of single appends would grow it (first allocation of the initial capacity, then steps of
    // the grow step), in one reallocation.  False when memory or the 32-bit count runs out.
    bool Reserve(int extra) {
        if (extra <= 0) return true;
        const int64_t needed = static_cast<int64_t>(m_nSize) + extra;
        if (needed > INT_MAX) return false;
        const int64_t step = m_nGrowBy > 0 ? m_nGrowBy : 1;
        int64_t capacity = m_aT ? m_nAllocSize : (m_nInitSize > 0 ? m_nInitSize : 1);
        if (capacity < needed) capacity += (needed - capacity + step - 1) / step * step;
        if (m_aT && capacity == m_nAllocSize) return true;
        if (capacity > INT_MAX || static_cast<uint64_t>(capacity) > SIZE_MAX / sizeof(T)) return false;
        void* grown = std::realloc(m_aT, static_cast<size_t>(capacity) * sizeof(T));
        if (!grown) return false;
        m_aT = static_cast<T*>(grown);
        m_nAllocSize = static_cast<int>(capacity);
        return true;
    }

    // Frees the records: count and capacity become 0.
    void RemoveAll() {
        std::free(m_aT);
        m_aT = nullptr;
        m_nSize = 0;
        m_nAllocSize = 0;
    }

    // Drops every record whose attribute byte equals attribute, keeping the order of the others.
    void RemoveAttrib(int attribute) {
        int kept = 0;
        for (int i = 0; i < m_nSize; ++i) {
            if (m_aT[i].m_nAttrib == attribute) continue;
            if (kept != i) m_aT[kept] = m_aT[i];
            ++kept;
        }
        m_nSize = kept;
    }

    int m_nSize = 0;       // records in use
    int m_nAllocSize = 0;  // records allocated
    int m_nGrowBy = 1;     // records added when the array is full
    int m_nInitSize = 1;   // capacity of the first allocation
    T* m_aT = nullptr;
};
