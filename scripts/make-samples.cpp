// Writes the sample images of the example program (samples/) and the seed inputs of the
// fuzzing targets (fuzz/corpus/<target>/).  Every picture is synthetic.
//   make-samples <repository root>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <png.h>

#include "ImageFixtures.h"
#include "foundation/image/Dib.h"

using fixtures::Bytes;

namespace {

std::string root;

void Write(const std::string& relative, const Bytes& bytes) {
    const std::string path = root + "/" + relative;
    if (!fixtures::WriteFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::printf("%-50s %6zu bytes\n", relative.c_str(), bytes.size());
}

void MakeFolder(const std::string& relative) { mkdir((root + "/" + relative).c_str(), 0755); }

// The card picture at the given size as a container image (24-bit, or 8-bit grey).
CDib Card(int width, int height, bool grey) {
    CDib image;
    image.Init(width, height, grey ? 8 : 24, 300);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = fixtures::CardPixel(x, y, 0, width, height);
            const int g = fixtures::CardPixel(x, y, 1, width, height);
            const int b = fixtures::CardPixel(x, y, 2, width, height);
            if (grey) {
                image.m_ppRows[y][x] = static_cast<unsigned char>((r * 30 + g * 59 + b * 11) / 100);
            } else {
                unsigned char* p = image.m_ppRows[y] + 3 * x;
                p[0] = static_cast<unsigned char>(b);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(r);
            }
        }
    }
    return image;
}

void Save(const CDib& image, const std::string& relative, int format) {
    CDib copy;
    copy = image;
    if (copy.Save((root + "/" + relative).c_str(), format) != 1) {
        std::fprintf(stderr, "cannot save %s\n", relative.c_str());
        std::exit(1);
    }
    std::printf("%-50s saved\n", relative.c_str());
}

int Pattern(int x, int y, int c) { return (x * 37 + y * 19 + c * 80) & 0xFF; }

void MakeSamples() {
    Save(Card(480, 300, false), "samples/card.jpg", 0);
    Save(Card(320, 200, false), "samples/card.png", 2);
    const CDib grey = Card(160, 100, true);
    Write("samples/card-grey.bmp",
          fixtures::MakeBmp(160, 100, 8, [&](int x, int y, int) { return grey.m_ppRows[y][x]; }, 11811, 11811));
}

void MakeCorpus() {
    MakeFolder("fuzz/corpus");
    for (const char* target : {"jpeg_buffer", "bmp_buffer", "jpeg2000_buffer", "png_file", "webp_file", "convert_buffer"}) {
        MakeFolder(std::string("fuzz/corpus/") + target);
    }
    fixtures::JpegSpec jpeg;
    jpeg.width = jpeg.height = 16;
    jpeg.quality = 50;
    Write("fuzz/corpus/jpeg_buffer/colour.jpg", fixtures::MakeJpeg(jpeg, Pattern));
    jpeg.progressive = true;
    Write("fuzz/corpus/jpeg_buffer/progressive.jpg", fixtures::MakeJpeg(jpeg, Pattern));
    jpeg.progressive = false;
    jpeg.components = 1;
    jpeg.jfif = false;
    Write("fuzz/corpus/jpeg_buffer/grey.jpg", fixtures::MakeJpeg(jpeg, Pattern));
    jpeg.components = 4;
    jpeg.width = jpeg.height = 8;
    Write("fuzz/corpus/jpeg_buffer/cmyk.jpg", fixtures::MakeJpeg(jpeg, Pattern));

    for (const int bits : {1, 8, 24, 32}) {
        Write("fuzz/corpus/bmp_buffer/" + std::to_string(bits) + ".bmp",
              fixtures::MakeBmp(5, 3, bits, Pattern, 3780, 3780));
    }

    Write("fuzz/corpus/jpeg2000_buffer/colour.j2k", fixtures::MakeJpeg2000(8, 8, 3, 8, Pattern, false));
    Write("fuzz/corpus/jpeg2000_buffer/grey.jp2", fixtures::MakeJpeg2000(8, 4, 1, 8, Pattern, true));

    fixtures::PngSpec png;
    png.width = 7;
    png.height = 5;
    png.colourType = PNG_COLOR_TYPE_GRAY;
    png.bitDepth = 1;
    png.physical = true;
    png.xPerUnit = png.yPerUnit = 11811;
    Write("fuzz/corpus/png_file/grey1.png", fixtures::MakePng(png, Pattern));
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    png.bitDepth = 4;
    png.paletteSize = 9;
    png.transparency = true;
    Write("fuzz/corpus/png_file/palette.png", fixtures::MakePng(png, [](int x, int y, int) { return (x + y) % 9; }));
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.bitDepth = 16;
    png.interlaced = true;
    Write("fuzz/corpus/png_file/rgba16.png", fixtures::MakePng(png, Pattern));

    Write("fuzz/corpus/webp_file/lossless.webp", fixtures::MakeWebp(8, 8, Pattern));

    // Converter inputs: a mode byte (1 JPEG 2000 to BMP, 0 detection), a capacity byte, the data.
    auto convert = [](const char* name, int mode, const Bytes& data) {
        Bytes input = {static_cast<unsigned char>(mode), 0};
        input.insert(input.end(), data.begin(), data.end());
        Write(std::string("fuzz/corpus/convert_buffer/") + name, input);
    };
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    convert("stream.j2k", 1, fixtures::MakeJpeg2000(6, 6, 3, 8, Pattern, false));
    convert("file.jp2", 1, fixtures::MakeJpeg2000(6, 3, 1, 12, Pattern, true));
    convert("bitmap.pnm", 0, text("P1\n# c\n3 2\n0 1 0\n110\n"));
    convert("pixmap.pnm", 0, text(std::string("P6 2 1 255\n\x10\x20\x30\x40\x50\x60", 17)));
    convert("grey.pgx", 0, text(std::string("PG ML + 12 2 1\n\x0F\xFF\x00\x01", 19)));
    convert("mapped.ras", 0,
            text(std::string("\x59\xa6\x6a\x95\0\0\0\x02\0\0\0\x01\0\0\0\x08\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\0\0\x06"
                             "\x10\x20\x30\x40\x50\x60\x01\x00",
                             40)));
    convert("palette.bmp", 0, fixtures::MakeBmp(4, 2, 8, Pattern, 0, 0, true));
    convert("grey.jpg", 0, fixtures::MakeJpeg(jpeg, Pattern));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    MakeSamples();
    MakeCorpus();
    return 0;
}
