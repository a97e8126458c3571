// Matrix filters: a row-major matrix (MatData) and the small filters of the a-contrario edge
// detector, on 8-bit grey images.
//
//   BorderHandle    pads an image into a byte matrix: mode 0 replicates the edge pixels, mode 1
//                   fills the border with a constant
//   Sobel, Scharr   3x3 derivatives (x right, y down) of the replicate-padded image into int
//                   matrices shaped H x W
//   Fspecial        kind 1 average kernel, kind 3 Gaussian kernel (odd size, else 3)
//   imFilter        3x3 correlation (kernel[0][0] weighs the top-left neighbour) of a padded
//                   matrix into an image of the unpadded size, truncated to bytes
//   imFilterBorder  copies the inner ring over the outermost one after a filter
//   GaussianBlur, MeanBlur, MeanBlurEX   3x3 smoothing with a zero border; only size 3 works
//
// Every function answers 1 on success and 0 on failure; images a function writes become 8-bit,
// 300 dpi, of the source's size.  Nothing keeps state between calls.
#pragma once

#include <algorithm>
#include <vector>

#include "foundation/image/RawImage.h"

// A rows x cols matrix, row after row; step always equals cols.  The matrix owns its storage.
template <typename T>
class MatData {
public:
    MatData() = default;
    MatData(const MatData&) = delete;
    MatData& operator=(const MatData&) = delete;
    ~MatData() { Release(); }

    // The one shaping rule: the same size zeroes the elements in place; another size gets new
    // zeroed storage; a size of 0 or less leaves the matrix unchanged (false).
    bool Reshape(int newRows, int newCols) {
        if (newRows <= 0 || newCols <= 0) return false;
        if (newRows == rows && newCols == cols && data != nullptr) {
            std::fill(m_storage.begin(), m_storage.end(), T());
            return true;
        }
        std::vector<T> storage(static_cast<size_t>(newRows) * newCols, T());
        std::vector<T*> table(static_cast<size_t>(newRows));
        for (int r = 0; r < newRows; ++r) table[r] = storage.data() + static_cast<size_t>(r) * newCols;
        m_storage.swap(storage);
        m_table.swap(table);
        rows = newRows;
        cols = newCols;
        step = newCols;
        rowPtr = m_table.data();
        data = m_storage.data();
        return true;
    }
    bool Empty() const { return data == nullptr; }
    void Release() {
        m_storage = std::vector<T>();
        m_table = std::vector<T*>();
        rows = cols = step = 0;
        rowPtr = nullptr;
        data = nullptr;
    }
    // Element-wise copy of another matrix (reshaped to its size).
    void CopyFrom(const MatData& other) {
        if (other.Empty()) {
            Release();
            return;
        }
        Reshape(other.rows, other.cols);
        std::copy(other.m_storage.begin(), other.m_storage.end(), m_storage.begin());
    }

    int rows = 0;
    int cols = 0;
    int step = 0;
    T** rowPtr = nullptr;
    T* data = nullptr;

private:
    std::vector<T> m_storage;
    std::vector<T*> m_table;
};

bool BorderHandle(MatData<unsigned char>& padded, const CRawImage* src, int border, int mode, int value);
bool Sobel(MatData<int>& gx, MatData<int>& gy, const CRawImage* src);
bool Scharr(MatData<int>& gx, MatData<int>& gy, const CRawImage* src);
// The plain forms of Sobel and Scharr (a padded copy, one pixel at a time), kept beside the fast
// row-by-row forms, which must give the same values.
bool SobelReference(MatData<int>& gx, MatData<int>& gy, const CRawImage* src);
bool ScharrReference(MatData<int>& gx, MatData<int>& gy, const CRawImage* src);
// One row of 3x3 Sobel or Scharr derivatives: up, mid and down are the rows above, at and below
// (rows replicated beyond the image's top and bottom); the end pixels of a row stand in beyond
// its ends.
void SobelRow(const unsigned char* up, const unsigned char* mid, const unsigned char* down, int w, int* gx, int* gy);
void ScharrRow(const unsigned char* up, const unsigned char* mid, const unsigned char* down, int w, int* gx, int* gy);
bool Fspecial(MatData<double>& kernel, int kind, int size, double sigma);
bool imFilter(CRawImage* dst, const MatData<unsigned char>& padded, const MatData<double>& kernel, int size);
bool imFilterBorder(CRawImage* image, int size);
bool GaussianBlur(CRawImage* dst, const CRawImage* src, int size, double sigma, int, int);
bool MeanBlur(CRawImage* dst, const CRawImage* src, int size, int, int);
bool MeanBlurEX(CRawImage* dst, const CRawImage* src, int size, int, int);
