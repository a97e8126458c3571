// HOGML: the library's own histogram of oriented gradients over a window-sized 8-bit grey image.
//
// The histogram always uses a fixed geometry, whatever the configured sizes:
//   gradients   central differences inside a one-pixel border (the border keeps 0):
//               dx = p(x+1, y) - p(x-1, y) + 1e-4 (never 0), dy = p(x, y+1) - p(x, y-1);
//               magnitude = sqrt(dx^2 + dy^2) limited to 255 and truncated; orientation =
//               atan2(dx, dy) in degrees, folded into [0, 180) (the horizontal difference is
//               the first argument of atan2);
//   cells       8 x 8 pixels from (0, 0), cx = w / 8 per row and cy = h / 8 rows, numbered row
//               by row; pixels beyond them are not used; 9 bins of 20 degrees, each pixel's
//               magnitude split linearly between its bin and the next (bin 8 wraps to bin 0);
//   blocks      for i = 0 .. cx-2 (outer) and j = 0 .. cy-2 (inner) block i*(cy-1)+j takes
//               cells k = i*cy + j, k+1, k+cy, k+cy+1 in this order (the step between i and
//               i+1 is the number of cell rows, so for a window that is not square the four
//               cells are not a 2 x 2 square of the image; trained models depend on this order);
//               each block of 36 values is divided by its L2 norm (0 stays 0).
// The configured window, block, stride, cell and bin count decide only the descriptor length
// and the window count in compute.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

struct Size2i {
    Size2i() = default;
    Size2i(int w, int h) : width(w), height(h) {}
    int area() const { return width * height; }
    bool empty() const { return width < 1 || height < 1; }
    bool operator==(const Size2i& other) const { return width == other.width && height == other.height; }

    int width = 0;
    int height = 0;
};

// Magnitude and orientation of every pixel, row by row.
struct GradientPlanes {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> magnitude;
    std::vector<float> orientation;
};

class HOGML {
public:
    HOGML() = default;
    HOGML(Size2i window, Size2i block, Size2i blockStride, Size2i cell, int bins);

    int setparameter(Size2i window, Size2i block, Size2i blockStride, Size2i cell, int bins);

    // Descriptor of an 8-bit image: n values per window (n from the configured sizes), resized to
    // n x window count; the first n block values of the whole image fill its start.  A zero
    // stride means the cell size.  An image smaller than the window gives no window.
    std::vector<float>& compute(CRawImage image, std::vector<float>& descriptor, Size2i winStride,
                                Size2i padding) const;

    // The block histograms of the whole image (the fixed geometry above).
    std::vector<float> cal_HOGML(CRawImage& image) const;
    // The planes of an 8-bit image; empty planes for any other image.
    void cal_gradient(const CRawImage& image, GradientPlanes& planes) const;
    std::vector<float> cal_cell8x8_gradient_histgram(const GradientPlanes& planes, int width, int height) const;
    std::vector<float> cal_cell8x8_block2x2gradient_histgram(const std::vector<float>& cells, int cellRows,
                                                             int cellColumns) const;
    // Divides count values by their L2 norm (in double precision); all zeros stay zeros.
    static void normalization_block(float* values, int count);

    static constexpr int kBins = 9;
    static constexpr int kCell = 8;
    static constexpr int kBlockValues = 4 * kBins;

private:
    Size2i m_window{64, 128};
    Size2i m_block{16, 16};
    Size2i m_blockStride{8, 8};
    Size2i m_cell{8, 8};
    int m_nBins = 9;
};
