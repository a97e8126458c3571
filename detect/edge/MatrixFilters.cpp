/*
 * Computes 3x3 Sobel and Scharr derivatives and small mean and Gaussian blurs of byte-per-pixel
 * images. The fast derivatives read the image rows directly and clamp at the borders, while the
 * reference forms work on a padded copy from BorderHandle and must give the same integers. The
 * blurs pad the source with a zero frame, set up the destination and then filter it; the mean
 * blurs finally overwrite the outer pixels that mixed in that frame. The filtering handles only
 * size 3, so the blurs succeed for no other size. Failure is reported as false throughout.
 */
#include "detect/edge/MatrixFilters.h"

#include <cmath>
#include <cstring>

#include "imagelib/VectorClones.h"

namespace {

bool Present(const CRawImage* image) { return image != nullptr && !image->IsEmpty(); }
// Goes through Present, so a null pointer is refused before the depth is read.
bool Grey(const CRawImage* image) { return Present(image) && image->m_nBitCount == 8; }

// The 3x3 difference of the replicate-padded image with side weights a and centre weight b:
// gx from right minus left column, gy from lower minus upper row.  The plain form, one pixel at
// a time from the padded copy; the fast forms are held to it.
bool Derivative3Reference(MatData<int>& gx, MatData<int>& gy, const CRawImage* src, int a, int b) {
    MatData<unsigned char> p;
    if (!BorderHandle(p, src, 1, 0, 0)) return false;
    const int h = src->m_nHeight, w = src->m_nWidth;
    if (gx.rows != h || gx.cols != w) gx.Reshape(h, w);
    if (gy.rows != h || gy.cols != w) gy.Reshape(h, w);
    for (int r = 0; r < h; ++r) {
        // Padded row r is image row r - 1, and the + 1 steps over the left frame column. That
        // makes index -1 valid at c = 0 and index w valid at the last column.
        const unsigned char* up = p.rowPtr[r] + 1;
        const unsigned char* mid = p.rowPtr[r + 1] + 1;
        const unsigned char* down = p.rowPtr[r + 2] + 1;
        int* ox = gx.rowPtr[r];
        int* oy = gy.rowPtr[r];
        for (int c = 0; c < w; ++c) {
            ox[c] = (a * up[c + 1] + b * mid[c + 1] + a * down[c + 1]) - (a * up[c - 1] + b * mid[c - 1] + a * down[c - 1]);
            oy[c] = (a * down[c - 1] + b * down[c] + a * down[c + 1]) - (a * up[c - 1] + b * up[c] + a * up[c + 1]);
        }
    }
    return true;
}

// One row of the derivatives, read straight from the image: up, mid and down are the rows above,
// at and below (the image's first and last rows stand in beyond its top and bottom), and the end
// pixels stand in beyond the row's ends.  Integer sums, so any order gives the same values.
template <int A, int B>
CARDIVEX_FORCE_INLINE void DerivativeRow(const unsigned char* up, const unsigned char* mid, const unsigned char* down,
                                         int w, int* ox, int* oy) {
    // Clamps the column to 0..w - 1. In an image one pixel wide both side neighbours are the pixel
    // itself, so the horizontal derivative is 0.
    const auto at = [w](const unsigned char* row, int c) { return int(row[c < 0 ? 0 : (c >= w ? w - 1 : c)]); };
    const auto ends = [&](int c) {
        ox[c] = A * (at(up, c + 1) - at(up, c - 1)) + B * (at(mid, c + 1) - at(mid, c - 1)) +
                A * (at(down, c + 1) - at(down, c - 1));
        oy[c] = A * (at(down, c - 1) - at(up, c - 1)) + B * (at(down, c) - at(up, c)) +
                A * (at(down, c + 1) - at(up, c + 1));
    };
    // The two end columns go through the clamping reads, so the loop over the inner columns needs
    // no bounds test. Column 0 is written unconditionally, hence w must be at least 1.
    ends(0);
    if (w > 1) ends(w - 1);
    for (int c = 1; c < w - 1; ++c) {
        // With weights 1, 2, 1 a vertical step from 10 to 20 gives 10 + 20 + 10 = 40; with 3, 10,
        // 3 it gives 160. The extremes are 1020 and 4080 in either sign, far within int.
        ox[c] = A * (up[c + 1] - up[c - 1]) + B * (mid[c + 1] - mid[c - 1]) + A * (down[c + 1] - down[c - 1]);
        oy[c] = A * (down[c - 1] - up[c - 1]) + B * (down[c] - up[c]) + A * (down[c + 1] - up[c + 1]);
    }
}

// The weights are template arguments and so constants inside the loop. They must stay equal to
// those in SobelReference, or the two forms would disagree.
CARDIVEX_VECTOR_CLONES void SobelRowClones(const unsigned char* up, const unsigned char* mid,
                                           const unsigned char* down, int w, int* gx, int* gy) {
    DerivativeRow<1, 2>(up, mid, down, w, gx, gy);
}

// As for Sobel, the pair 3 and 10 must match ScharrReference.
CARDIVEX_VECTOR_CLONES void ScharrRowClones(const unsigned char* up, const unsigned char* mid,
                                            const unsigned char* down, int w, int* gx, int* gy) {
    DerivativeRow<3, 10>(up, mid, down, w, gx, gy);
}

// The derivatives row by row from the image itself (no padded copy); matrices of the right shape
// are not cleared first, as every element is written.
bool Derivative3(MatData<int>& gx, MatData<int>& gy, const CRawImage* src,
                 void (*row)(const unsigned char*, const unsigned char*, const unsigned char*, int, int*, int*)) {
    // A row with fewer bytes than pixels, as in a 1-bit image, would be read past its end.
    if (!Present(src) || src->m_nWidth > src->m_nRowBytes) return false;
    const int h = src->m_nHeight, w = src->m_nWidth;
    if (h <= 0 || w <= 0) return false;
    if (gx.rows != h || gx.cols != w) gx.Reshape(h, w);
    if (gy.rows != h || gy.cols != w) gy.Reshape(h, w);
    // The first and last rows stand in for the rows beyond them, which equals the replicated frame
    // of the reference form. An image one row high passes the same row three times and gets a
    // vertical derivative of 0.
    for (int r = 0; r < h; ++r)
        row(src->m_ppRows[r > 0 ? r - 1 : 0], src->m_ppRows[r], src->m_ppRows[r + 1 < h ? r + 1 : h - 1], w,
            gx.rowPtr[r], gy.rowPtr[r]);
    return true;
}

// The n x n average kernel: 1/(n x n) rounded to single precision.
void AverageKernel(MatData<double>& kernel, int n) {
    kernel.Reshape(n, n);
    // For n = 3 the single-precision value lies slightly above 1/9, so nine pixels of 100 sum to
    // just over 100 and the truncation in imFilter still gives 100.
    const double v = static_cast<float>(1.0 / (n * n));
    std::fill(kernel.data, kernel.data + static_cast<size_t>(n) * n, v);
}

// A kernel needs a centre element, so even, zero and negative sizes fall back to 3: 4 becomes 3,
// while 5 stays 5.
int OddSizeOr3(int size) { return (size >= 1 && size % 2 == 1) ? size : 3; }

}  // namespace

// Copies the image into a matrix with border extra pixels on every side. Mode 0 repeats the
// nearest image pixel in the frame; mode 1 fills it with value. For value 0 nothing is written, so
// a zero frame rests on Reshape clearing the matrix. A border of 0 gives a plain copy.
bool BorderHandle(MatData<unsigned char>& padded, const CRawImage* src, int border, int mode, int value) {
    if (!Present(src) || (mode != 0 && mode != 1) || border < 0) return false;
    const int h = src->m_nHeight, w = src->m_nWidth, b = border;
    const int bytes = src->m_nRowBytes;
    if (w > bytes) return false;  // only byte-per-pixel rows are padded
    if (!padded.Reshape(h + 2 * b, w + 2 * b)) return false;
    for (int r = 0; r < h; ++r) std::memcpy(padded.rowPtr[r + b] + b, src->m_ppRows[r], static_cast<size_t>(w));
    if (mode == 0) {
        for (int r = b; r < h + b; ++r) {
            unsigned char* row = padded.rowPtr[r];
            std::fill(row, row + b, row[b]);
            std::fill(row + b + w, row + 2 * b + w, row[b + w - 1]);
        }
        // Must follow the side columns: whole padded rows are copied, so the corners receive the
        // already extended ends, that is, the image's corner pixels.
        for (int r = 0; r < b; ++r) {
            std::memcpy(padded.rowPtr[r], padded.rowPtr[b], static_cast<size_t>(padded.cols));
            std::memcpy(padded.rowPtr[h + b + r], padded.rowPtr[h + b - 1], static_cast<size_t>(padded.cols));
        }
    } else if (value != 0 && b > 0) {
        // Only the low byte of value is kept: 300 fills with 44.
        const unsigned char v = static_cast<unsigned char>(value);
        for (int r = b; r < h + b; ++r) {
            unsigned char* row = padded.rowPtr[r];
            std::fill(row, row + b, v);
            std::fill(row + b + w, row + 2 * b + w, v);
        }
        for (int r = 0; r < b; ++r) {
            std::fill(padded.rowPtr[r], padded.rowPtr[r] + padded.cols, v);
            std::fill(padded.rowPtr[h + b + r], padded.rowPtr[h + b + r] + padded.cols, v);
        }
    }
    return true;
}

// The row step handed to Derivative3. Each input row must hold w pixels and each output w ints,
// with w at least 1.
void SobelRow(const unsigned char* up, const unsigned char* mid, const unsigned char* down, int w, int* gx, int* gy) {
    SobelRowClones(up, mid, down, w, gx, gy);
}
void ScharrRow(const unsigned char* up, const unsigned char* mid, const unsigned char* down, int w, int* gx, int* gy) {
    ScharrRowClones(up, mid, down, w, gx, gy);
}

bool Sobel(MatData<int>& gx, MatData<int>& gy, const CRawImage* src) { return Derivative3(gx, gy, src, SobelRow); }
bool Scharr(MatData<int>& gx, MatData<int>& gy, const CRawImage* src) { return Derivative3(gx, gy, src, ScharrRow); }
// Gives what Sobel gives, but through the padded copy, as a plain form to compare against.
bool SobelReference(MatData<int>& gx, MatData<int>& gy, const CRawImage* src) {
    return Derivative3Reference(gx, gy, src, 1, 2);
}
bool ScharrReference(MatData<int>& gx, MatData<int>& gy, const CRawImage* src) {
    return Derivative3Reference(gx, gy, src, 3, 10);
}

// Builds an n x n kernel: kind 1 is the average, kind 3 a Gaussian normalised to sum 1. Any other
// kind returns false, with the kernel already reshaped.
bool Fspecial(MatData<double>& kernel, int kind, int size, double sigma) {
    const int n = OddSizeOr3(size);
    // A sigma of practically zero would make the exponent divide by zero, so it is replaced by 1.
    if (std::fabs(sigma) <= 1e-10) sigma = 1.0;
    if (kind == 1) {
        AverageKernel(kernel, n);
        return true;
    }
    kernel.Reshape(n, n);
    if (kind != 3) return false;
    const int half = n / 2;
    double largest = 0;
    for (int y = -half; y < n - half; ++y) {
        for (int x = -half; x < n - half; ++x) {
            // Sampled at whole-pixel offsets from the centre. For size 3 and sigma 1 the centre is
            // 1, the sides 0.6065 and the corners 0.3679; divided by their sum 4.8976 they become
            // 0.2042, 0.1238 and 0.0751.
            const double v = std::exp(-(x * x + y * y) / (2 * sigma * sigma));
            kernel.rowPtr[y + half][x + half] = v;
            largest = std::max(largest, v);
        }
    }
    double sum = 0;
    for (int i = 0; i < n * n; ++i) {
        // Negligible weights are dropped before they are summed, so the remaining ones still
        // normalise to 1.
        if (kernel.data[i] < 1e-10 * largest) kernel.data[i] = 0;
        sum += kernel.data[i];
    }
    if (sum > 1e-10 * largest) {
        for (int i = 0; i < n * n; ++i) kernel.data[i] /= sum;
    }
    return true;
}

// Output pixel (r, c) is centred on padded element (r + 1, c + 1), so padded must carry a
// one-pixel frame. The kernel is applied without flipping, and of a larger kernel only the
// top-left 3 x 3 elements would be used.
bool imFilter(CRawImage* dst, const MatData<unsigned char>& padded, const MatData<double>& kernel, int size) {
    if (!Present(dst) || padded.Empty() || kernel.Empty() || size != 3) return false;
    if (kernel.rows < 3 || kernel.cols < 3) return false;
    const int h = dst->m_nHeight, w = dst->m_nWidth;
    // The destination must fit inside the padded matrix less its one-pixel frame.
    if (h + 2 > padded.rows || w + 2 > padded.cols || w > dst->m_nRowBytes) return false;
    for (int r = 0; r < h; ++r) {
        unsigned char* out = dst->m_ppRows[r];
        for (int c = 0; c < w; ++c) {
            double v = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) v += kernel.rowPtr[i][j] * padded.rowPtr[r + i][c + j];
            // Truncates instead of rounding, so 99.98 becomes 99. There is no clamp: the result
            // fits a byte only as long as the weights are non-negative and sum to about 1 at most.
            out[c] = static_cast<unsigned char>(static_cast<int>(v));
        }
    }
    return true;
}

// Replaces the outer pixels, which were filtered together with the frame, by values from further
// inside. For size 3, column 0 takes column 1 and the last column takes the one before it; rows
// likewise. A size of 1 or less has no such pixels.
bool imFilterBorder(CRawImage* image, int size) {
    if (!Present(image)) return false;
    if (size <= 1) return true;
    const int h = image->m_nHeight, w = image->m_nWidth, b = size / 2;
    const int ring = size > 3 ? b : 1;
    if (w > image->m_nRowBytes) return false;
    // An image too small for the ring has nothing inside to copy from.
    if (w <= 2 * b || h <= 2 * b) return true;
    for (int r = b; r <= h - b - 1; ++r) {
        unsigned char* row = image->m_ppRows[r];
        for (int j = 0; j < ring; ++j) {
            row[j] = row[j + b];
            row[w - 1 - j] = row[w - 1 - b];
        }
    }
    // Whole rows are copied after their ends have been replaced above, so the corners get finished
    // values too.
    for (int i = 0; i < ring; ++i) {
        std::memcpy(image->m_ppRows[i], image->m_ppRows[i + b], static_cast<size_t>(w));
        std::memcpy(image->m_ppRows[h - 1 - i], image->m_ppRows[h - 1 - b], static_cast<size_t>(w));
    }
    return true;
}

bool GaussianBlur(CRawImage* dst, const CRawImage* src, int size, double sigma, int, int) {
    if (!Grey(src) || dst == nullptr) return false;
    MatData<double> kernel;
    // Rounded weights for the two common sigmas. This table sums to 0.9998 and the next to 0.9997,
    // so a flat area of 100 comes out as 99 after truncation.
    static const double kSigma1[9] = {0.0751, 0.1238, 0.0751, 0.1238, 0.2042, 0.1238, 0.0751, 0.1238, 0.0751};
    static const double kSigmaHalf[9] = {0.0113, 0.0838, 0.0113, 0.0838, 0.6193, 0.0838, 0.0113, 0.0838, 0.0113};
    if (size == 3 && (sigma == 1.0 || sigma == 0.5)) {
        kernel.Reshape(3, 3);
        const double* table = std::fabs(sigma - 1) < 1e-10 ? kSigma1 : kSigmaHalf;
        std::copy(table, table + 9, kernel.data);
    } else if (!Fspecial(kernel, 3, size, sigma)) {
        return false;
    }
    MatData<unsigned char> padded;
    // src is read in full into padded before dst is initialised; this order has to stay if callers
    // may pass the same image for both.
    if (!BorderHandle(padded, src, size / 2, 1, 0)) return false;
    dst->Init(src->m_nWidth, src->m_nHeight, 8, 300);
    return imFilter(dst, padded, kernel, size);
}

bool MeanBlur(CRawImage* dst, const CRawImage* src, int size, int, int) {
    if (!Grey(src) || dst == nullptr) return false;
    MatData<double> kernel;
    AverageKernel(kernel, OddSizeOr3(size));
    MatData<unsigned char> padded;
    if (!BorderHandle(padded, src, size / 2, 1, 0)) return false;
    dst->Init(src->m_nWidth, src->m_nHeight, 8, 300);
    if (!imFilter(dst, padded, kernel, size)) return false;
    // The outer pixels were averaged with the zero frame, so a flat 100 has about 44 in its
    // corners until this step overwrites them.
    return imFilterBorder(dst, size);
}

bool MeanBlurEX(CRawImage* dst, const CRawImage* src, int size, int, int) {
    if (!Grey(src) || dst == nullptr) return false;
    MatData<unsigned char> padded;
    if (!BorderHandle(padded, src, size / 2, 1, 0)) return false;
    const int h = src->m_nHeight, w = src->m_nWidth;
    if (!dst->Init(w, h, 8, 300)) return false;
    // By now dst has been set up with src's size, so a refused size still changes it.
    if (size != 3) return false;
    const float ninth = 1.0f / 9.0f;
    for (int r = 0; r < h; ++r) {
        const unsigned char* up = padded.rowPtr[r] + 1;
        const unsigned char* mid = padded.rowPtr[r + 1] + 1;
        const unsigned char* down = padded.rowPtr[r + 2] + 1;
        unsigned char* out = dst->m_ppRows[r];
        for (int c = 0; c < w; ++c) {
            const int sum = up[c - 1] + up[c] + up[c + 1] + mid[c - 1] + mid[c] + mid[c + 1] + down[c - 1] + down[c] +
                            down[c + 1];
            // The nine pixels are summed as integers and scaled once in single precision, then
            // truncated: a sum of 900 gives 100, and 899 gives 99.
            out[c] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(sum) * ninth));
        }
    }
    return imFilterBorder(dst, 3);
}
