/*
 * Turns a raster image into float planes, processes them and encodes the result as JPEG. Values
 * stay unrounded and unclamped from step to step; only EncodeJpeg brings them back to whole levels
 * of 0 to 255. Reduce returns new planes while Blur changes those it is given, so a caller who
 * still needs the sharp image must copy it first. Solve and Map work on coordinates alone and
 * touch no pixels.
 */
#include "tools/photodev/PhotoPlanes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tools/render/FourPointHomography.h"

namespace photo {

// Any depth other than 24 is read as one byte per pixel. Colour bytes keep their order within the
// pixel, so plane 0 is blue.
Planes FromImage(const CRawImage& image) {
    Planes out;
    out.Init(image.m_nWidth, image.m_nHeight);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            for (int k = 0; k < 3; ++k)
                out.At(k, x, y) = image.m_nBitCount == 24 ? image.m_ppRows[y][3 * x + k] : image.m_ppRows[y][x];
    return out;
}

// Columns and rows that do not fill a whole block are dropped: a width of 10 reduced by 4 gives 2,
// and columns 8 and 9 are not used. A factor of 1 or less returns a plain copy.
Planes Reduce(const Planes& in, int factor) {
    if (factor <= 1) return in;
    Planes out;
    out.Init(std::max(1, in.width / factor), std::max(1, in.height / factor));
    const float n = static_cast<float>(factor * factor);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                float sum = 0;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i) sum += in.At(k, x * factor + i, y * factor + j);
                out.At(k, x, y) = sum / n;
            }
    return out;
}

void Blur(Planes& img, double sigma) {
    if (sigma < 0.3) return;
    // Three sigmas hold nearly all of the Gaussian's weight; sigma 1 gives r = 3 and 7 weights.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * r + 1);
    float total = 0;
    for (int i = -r; i <= r; ++i) total += kernel[i + r] = static_cast<float>(std::exp(-i * i / (2 * sigma * sigma)));
    // Makes the weights sum to 1, so that flat areas keep their level despite the cut-off tails.
    for (float& v : kernel) v /= total;
    std::vector<float> line;
    for (auto& plane : img.c) {
        // One buffer serves both passes, hence the longer side.
        line.resize(std::max(img.width, img.height));
        for (int y = 0; y < img.height; ++y) {
            float* row = &plane[static_cast<size_t>(y) * img.width];
            // The row is overwritten from left to right while later pixels still need the old
            // values of their left neighbours, so the sums read a copy.
            std::copy(row, row + img.width, line.begin());
            for (int x = 0; x < img.width; ++x) {
                float s = 0;
                for (int i = -r; i <= r; ++i) s += kernel[i + r] * line[std::clamp(x + i, 0, img.width - 1)];
                row[x] = s;
            }
        }
        // The columns are blurred from the already blurred rows, which equals the two-dimensional
        // blur at 7 + 7 products per pixel instead of 49 for r = 3.
        for (int x = 0; x < img.width; ++x) {
            for (int y = 0; y < img.height; ++y) line[y] = plane[static_cast<size_t>(y) * img.width + x];
            for (int y = 0; y < img.height; ++y) {
                float s = 0;
                for (int i = -r; i <= r; ++i) s += kernel[i + r] * line[std::clamp(y + i, 0, img.height - 1)];
                plane[static_cast<size_t>(y) * img.width + x] = s;
            }
        }
    }
}

// Swapping the arguments gives the opposite mapping, the one needed to look up the source point of
// an output pixel.
Homography Solve(const double from[4][2], const double to[4][2]) { return tools::FourPointHomography(from, to); }

// The division by w makes the mapping a perspective one, and scaling all of h changes nothing.
// Points where w is 0 have no finite image. x and y are copies, so u and v may be the caller's
// same variables.
void Map(const Homography& h, double x, double y, double& u, double& v) {
    const double w = h[6] * x + h[7] * y + h[8];
    u = (h[0] * x + h[1] * y + h[2]) / w;
    v = (h[3] * x + h[4] * y + h[5]) / w;
}

std::vector<unsigned char> EncodeJpeg(const Planes& img, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(img.width);
    cinfo.image_height = static_cast<JDIMENSION>(img.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set, as the defaults follow from it, and must come before the quality
    // call, whose tables it would otherwise replace.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(img.width) * 3);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k)  // planes are blue, green, red
                row[3 * x + (2 - k)] =
                    static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(img.At(k, x, y))), 0, 255));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes the last data and sets the final buffer and size; they must not be read earlier.
    jpeg_finish_compress(&cinfo);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the output buffer.
    std::free(buffer);
    return bytes;
}

bool WriteJpeg(const Planes& img, const std::string& path, int quality) {
    const std::vector<unsigned char> bytes = EncodeJpeg(img, quality);
    if (bytes.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes the file even when the write fell short, and reports a failed final flush.
    return std::fclose(file) == 0 && written;
}

}  // namespace photo
