// Makers of small encoded pictures for the codec tests, the fuzzing seeds and the sample
// images.  Each writes its format through the format's reference library (libpng, libjpeg,
// libwebp, OpenJPEG) or, for BMP, byte by byte, independently of the system's own codecs.
// Needs no test framework.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;
// Sample value of pixel (x, y) in channel c.
using PixelFn = std::function<int(int x, int y, int c)>;

bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// A BMP with its usual headers: a two-entry palette (black, white) at 1 bit, a 256-entry palette
// at 8 bits, and none at 24 and 32 bits.  fn gives the palette index (1 and 8 bits) or the blue,
// green, red (and, at 32 bits, alpha) bytes for channels 0..3.  Rows bottom-up, padded to four
// bytes.  A non-grey palette may be asked for at 8 bits.
Bytes MakeBmp(int width, int height, int bitCount, const PixelFn& fn, int xPerMetre = 0, int yPerMetre = 0,
              bool colourPalette = false);

struct PngSpec {
    int width = 4;
    int height = 3;
    int colourType = 0;  // libpng's PNG_COLOR_TYPE_* value
    int bitDepth = 8;
    bool interlaced = false;
    bool physical = false;  // write a pHYs chunk
    unsigned xPerUnit = 0, yPerUnit = 0;
    int unit = 1;            // 1 metre, 0 unknown
    bool transparency = false;  // palette images: a tRNS chunk
    int paletteSize = 0;        // palette images; entry i is (i * 40, 255 - i * 30, i * 7) mod 256
    int filters = 0;            // libpng's PNG_FILTER_* mask of row filters; 0 leaves libpng's choice
    const char* text = nullptr; // a tEXt chunk "Comment" with this text, before the image data
};
// A PNG whose sample of channel c at (x, y) is fn(x, y, c), channels in the file's order (grey,
// grey+alpha, red+green+blue(+alpha), or the palette index).
Bytes MakePng(const PngSpec& desc, const PixelFn& fn);
// Palette entry i of MakePng (red, green, blue).
void PngPaletteEntry(int i, unsigned char rgb[3]);

struct JpegSpec {
    int width = 16;
    int height = 16;
    // 1 grey, 3 colour (fn gives red, green, blue), 4 CMYK (fn gives the stored samples), any
    // other count: components of no colour space
    int components = 3;
    int quality = 95;
    bool jfif = true;    // write a JFIF marker with the density below
    int densityUnit = 1;
    int xDensity = 300, yDensity = 300;
    bool progressive = false;
};
Bytes MakeJpeg(const JpegSpec& desc, const PixelFn& fn);

// A lossless WebP; fn gives red, green, blue.
Bytes MakeWebp(int width, int height, const PixelFn& fn);

// A lossless JPEG 2000 code stream (jp2 false) or JP2 file; fn gives each component's samples.
Bytes MakeJpeg2000(int width, int height, int components, int precision, const PixelFn& fn, bool jp2);

// A card-like synthetic picture for samples and benchmarks: a light card with a photo box,
// text-like bars and a coloured band on a dark background.  fn-style: red, green, blue of (x, y).
int CardPixel(int x, int y, int c, int width, int height);

}  // namespace fixtures
