// The format converters ConvertImageFormat and ConverImageBuffer, and JPEG 2000 buffers
// through CDib::Load.
#include <string>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"
#include "foundation/image/ImageFormat.h"

using fixtures::Bytes;
using fixtures::MakeJpeg2000;

namespace {

// Gives each neighbouring column, row and channel a different value (steps of 29, 13 and 77,
// wrapped to a byte), so swapped channels, shifted rows or a flipped picture show up as wrong
// pixels. Lossless paths only: the wrap makes sharp jumps.
int Colour(int x, int y, int c) { return (x * 29 + y * 13 + c * 77) & 0xFF; }

// Runs the buffer converter on vectors. The length goes in as the room available and comes back as
// the bytes written, so on success the output shrinks to the real result. On a failure it is
// emptied, because the length then says nothing about the output.
int Convert(const Bytes& in, Bytes& out, int mode, long long capacity = 1 << 20) {
    out.assign(static_cast<size_t>(capacity), 0);
    long long length = capacity;
    const int result = ConverImageBuffer(reinterpret_cast<const char*>(in.data()), static_cast<int>(in.size()),
                                         reinterpret_cast<char*>(out.data()), &length, mode);
    out.resize(result == 0 ? static_cast<size_t>(length) : 0);
    return result;
}

// Expects a 24-bit (or 8-bit) image to hold fn's colours (red, green, blue) at every pixel.
void ExpectPixels(const CDib& image, int width, int height, int components, const fixtures::PixelFn& fn,
                  int tolerance = 0) {
    // The geometry is checked before the pixels because the loop below indexes rows by the
    // expected size and depth. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.m_nWidth, width);
    ASSERT_EQ(image.m_nHeight, height);
    ASSERT_EQ(image.m_nBitCount, components == 1 ? 8 : 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                // Rows store blue, green, red while fn numbers red as 0, hence 2 - c: byte 0 of a
                // pixel is compared with channel 2. A grey image has one byte a pixel and is
                // compared with channel 0.
                const int expected = fn(x, y, components == 1 ? 0 : 2 - c);
                ASSERT_NEAR(image.m_ppRows[y][x * components + c], expected, tolerance) << x << "," << y << " c" << c;
            }
        }
    }
}

}  // namespace

TEST(Jpeg2000Buffer, CodeStreamsAndJp2FilesLoad) {
    for (const bool jp2 : {false, true}) {
        for (const int components : {3, 1}) {
            SCOPED_TRACE(testing::Message() << (jp2 ? "JP2" : "code stream") << ", " << components << " components");
            // A width of 21 makes the rows need padding: 63 bytes grow to 64 in colour, 21 to 24
            // in grey. A loader that ignored the row length would shift every row after the first.
            const Bytes bytes = MakeJpeg2000(21, 14, components, 8, Colour, jp2);
            ASSERT_FALSE(bytes.empty());
            CDib image;
            // Set beforehand so that the 0 expected below proves that the load resets the flag,
            // rather than leaving a default untouched.
            image.m_bResolutionFromFile = 1;
            ASSERT_EQ(image.Load(bytes.data(), static_cast<int>(bytes.size()), 2), 0);
            ExpectPixels(image, 21, 14, components, Colour);
            EXPECT_EQ(image.m_nXDpi, 300);
            EXPECT_EQ(image.m_bResolutionFromFile, 0) << "the BMP intermediate carries no resolution";
        }
    }
    // Deeper samples keep their high bits; signed ones are shifted to unsigned first.
    const Bytes deep = MakeJpeg2000(5, 4, 1, 12, [](int x, int y, int) { return x * 800 + y * 40; }, false);
    CDib image;
    ASSERT_EQ(image.Load(deep.data(), static_cast<int>(deep.size()), 2), 0);
    // Twelve bits become eight by dropping the low four: the largest sample, 4 * 800 + 3 * 40 =
    // 3320, loads as 207.
    ExpectPixels(image, 5, 4, 1, [](int x, int y, int) { return (x * 800 + y * 40) >> 4; });
}

TEST(Jpeg2000Buffer, BmpFormLargerThan4MiBDoesNotLoad) {
    // 2048 x 2048 grey: 4 MiB of rows plus the headers and palette.
    const Bytes bytes = MakeJpeg2000(2048, 2048, 1, 8, [](int x, int, int) { return x & 0xF0; }, false);
    CDib image;
    // The BMP form takes 4195382 bytes, 1078 more than 4 MiB, so the load fails although the
    // stream itself is sound. The conversion below shows that by succeeding with 5 MiB of room.
    EXPECT_EQ(image.Load(bytes.data(), static_cast<int>(bytes.size()), 2), 1);
    EXPECT_TRUE(image.IsEmpty());
    Bytes bmp;
    ASSERT_EQ(Convert(bytes, bmp, 1, 5 << 20), 0);
    // 54 bytes of headers, 256 palette entries of 4 bytes, and rows that need no padding because
    // 2048 is a multiple of 4.
    EXPECT_EQ(bmp.size(), 54u + 1024u + 2048u * 2048u);
}

TEST(Jpeg2000Buffer, TruncatedAndForeignDataFail) {
    const Bytes full = MakeJpeg2000(16, 16, 3, 8, Colour, true);
    // Cuts the file at 1, 8, 15 and so on, always short of its full length. No prefix may load as
    // a partial picture, and the image has to stay empty.
    for (size_t length = 1; length < full.size(); length += 7) {
        CDib image;
        ASSERT_EQ(image.Load(full.data(), static_cast<int>(length), 2), 1) << length;
        ASSERT_TRUE(image.IsEmpty());
    }
    // A forged size marker: 1 x 1 tiles over 64 x 64 pixels is refused before decoding starts.
    Bytes tiny = MakeJpeg2000(64, 64, 1, 8, Colour, false);
    // In a bare code stream the tile width and height are big-endian 32-bit fields at bytes 24 and
    // 28; a JP2 wrapper would move them, so the stream is made without one. Writing 0, 0, 0, 1
    // into each asks for 4096 tiles.
    for (const size_t offset : {24u, 28u}) {
        tiny[offset] = tiny[offset + 1] = tiny[offset + 2] = 0;
        tiny[offset + 3] = 1;
    }
    CDib tiled;
    EXPECT_EQ(tiled.Load(tiny.data(), static_cast<int>(tiny.size()), 2), 1);

    const Bytes jpeg = fixtures::MakeJpeg(fixtures::JpegSpec{}, Colour);
    CDib image;
    // The format argument picks the decoder, with no fallback to what the data look like: a
    // genuine JPEG is refused as format 2.
    EXPECT_EQ(image.Load(jpeg.data(), static_cast<int>(jpeg.size()), 2), 1);
    EXPECT_EQ(image.Load(jpeg.data(), static_cast<int>(jpeg.size()), 3), 1) << "no buffer format 3";
    EXPECT_EQ(image.Load(jpeg.data(), static_cast<int>(jpeg.size()), -1), 1);
}

TEST(ConverImageBuffer, ResultCodes) {
    const Bytes stream = MakeJpeg2000(6, 5, 3, 8, Colour, false);
    const Bytes jp2 = MakeJpeg2000(6, 5, 3, 8, Colour, true);
    // Six colour pixels take 18 bytes, padded to 20 a row; five rows and 54 bytes of headers make
    // 154.
    const size_t bmpSize = 54 + 5 * 20;
    Bytes out;
    EXPECT_EQ(Convert(stream, out, 1), 0);
    EXPECT_EQ(out.size(), bmpSize);
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(Convert(jp2, out, 1), 0) << "a JP2 file decodes at the second attempt";
    EXPECT_EQ(out.size(), bmpSize);
    EXPECT_EQ(Convert(stream, out, 0), -7) << "other modes name no output format";
    EXPECT_EQ(Convert(jp2, out, 2), -7);
    // Undecodable data give -4 in mode 0 as well, where a good stream gives -7: the input's
    // failure is reported ahead of the missing output format.
    EXPECT_EQ(Convert(Bytes(100, 0x55), out, 1), -4);
    EXPECT_EQ(Convert(Bytes(100, 0x55), out, 0), -4);
    // The two sides of the limit: 153 bytes of room are refused, exactly 154 suffice.
    EXPECT_EQ(Convert(stream, out, 1, static_cast<long long>(bmpSize) - 1), -7) << "does not fit";
    EXPECT_EQ(Convert(stream, out, 1, static_cast<long long>(bmpSize)), 0);

    // Smaller than the 154 bytes needed, which does not matter here: a missing or empty input
    // answers -2 and a missing output or length -5, not the -7 of a result that does not fit.
    long long length = 100;
    char buffer[100];
    EXPECT_EQ(ConverImageBuffer(nullptr, 10, buffer, &length, 1), -2);
    EXPECT_EQ(ConverImageBuffer(reinterpret_cast<const char*>(stream.data()), 0, buffer, &length, 1), -2);
    EXPECT_EQ(ConverImageBuffer(reinterpret_cast<const char*>(stream.data()), static_cast<int>(stream.size()), nullptr,
                                &length, 1), -5);
    EXPECT_EQ(ConverImageBuffer(reinterpret_cast<const char*>(stream.data()), static_cast<int>(stream.size()), buffer,
                                nullptr, 1), -5);
    EXPECT_EQ(length, 100) << "the length is written only on success";
}

TEST(ConvertImageFormat, ResultCodes) {
    const std::string dir = testsupport::TempDir();
    const std::string source = dir + "/a.jp2";
    fixtures::WriteFile(source, MakeJpeg2000(7, 3, 3, 8, Colour, true));
    // A known extension over contents that are no bitmap, so the failure comes from decoding (-4)
    // and not from the name (-3, which a.xyz gives).
    fixtures::WriteFile(dir + "/junk.bmp", Bytes(64, 'B'));
    fixtures::WriteFile(dir + "/a.mif", Bytes{'M', 'I', 'F', '\n', 'e', 'n', 'd', '\n'});
    fixtures::WriteFile(dir + "/a.xyz", Bytes(10, 1));
    fixtures::WriteFile(dir + "/a.png", Bytes{1, 2, 3});

    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/a.bmp").c_str()), 0);
    CDib image;
    ASSERT_EQ(image.Load((dir + "/a.bmp").c_str()), 0);
    ExpectPixels(image, 7, 3, 3, Colour);

    // The codes tell the two ends apart: -2, -3 and -4 concern the source (not there, unknown
    // extension, not decodable), -5, -6 and -7 the destination (cannot be created, unknown
    // extension, cannot hold or write the picture).
    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/a.png").c_str()), -6);
    EXPECT_EQ(fixtures::ReadFile(dir + "/a.png"), (Bytes{1, 2, 3})) << "an existing file of an unknown format is kept";
    EXPECT_EQ(ConvertImageFormat((dir + "/none.jp2").c_str(), (dir + "/b.bmp").c_str()), -2);
    EXPECT_EQ(ConvertImageFormat(nullptr, (dir + "/b.bmp").c_str()), -2);
    EXPECT_EQ(ConvertImageFormat((dir + "/a.xyz").c_str(), (dir + "/b.bmp").c_str()), -3);
    EXPECT_EQ(ConvertImageFormat((dir + "/junk.bmp").c_str(), (dir + "/b.pnm").c_str()), -4);
    EXPECT_EQ(ConvertImageFormat((dir + "/a.mif").c_str(), (dir + "/b.pnm").c_str()), -4);
    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/no/such/b.bmp").c_str()), -5);
    // The name .mif is recognised, unlike .png, so the refusal is -7 rather than -6.
    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/b.mif").c_str()), -7);
    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/b.pgx").c_str()), -7) << "PGX holds one component";
    EXPECT_EQ(ConvertImageFormat(source.c_str(), (dir + "/b.BMP").c_str()), -6) << "names are case-sensitive";
}

TEST(ConvertImageFormat, EveryFormatRoundTrips) {
    const std::string dir = testsupport::TempDir();
    const std::string start = dir + "/start.jp2";
    // Smooth, so that the lossy format stays close too.
    auto smooth = [](int x, int y, int c) { return x * 9 + y * 7 + c * 60; };
    // The values of smooth need no wrapping: the largest, at the last pixel of channel 2, is 90 +
    // 35 + 120 = 245.
    for (const int components : {3, 1}) {
        fixtures::WriteFile(start, MakeJpeg2000(11, 6, components, 8, smooth, true));
        for (const char* format : {"bmp", "pnm", "ras", "pgx", "jpc", "jp2", "jpg"}) {
            const bool lossy = std::string(format) == "jpg";
            if (std::string(format) == "pgx" && components == 3) continue;
            SCOPED_TRACE(testing::Message() << format << ", " << components << " components");
            // The extension alone selects the format, first for writing this file and then for
            // reading it back.
            const std::string middle = dir + "/middle." + format;
            const std::string end = dir + "/end.bmp";
            ASSERT_EQ(ConvertImageFormat(start.c_str(), middle.c_str()), 0);
            ASSERT_EQ(ConvertImageFormat(middle.c_str(), end.c_str()), 0);
            CDib image;
            ASSERT_EQ(image.Load(end.c_str()), 0);
            // Every format but JPEG must return the exact values after both conversions; JPEG may
            // be off by up to 8.
            ExpectPixels(image, 11, 6, components, smooth, lossy ? 8 : 0);
        }
    }
}

TEST(ConvertImageFormat, ForeignFilesDecode) {
    const std::string dir = testsupport::TempDir();
    struct Case { const char* name; std::string content; int components; fixtures::PixelFn expected; };
    // Expected values are the samples scaled to 8 bits. A set P1 bit is black, so 0; a P2 sample
    // of 5 out of 15 gives 85; a 16-bit 0x1234 keeps its high byte, 0x12. Signed 9-bit samples are
    // first raised by 256: 255 becomes 511 and then 0xFF, -1 becomes 255 and then 0x7F. Contents
    // with zero bytes carry an explicit length, since a plain literal would end at the first one.
    const Case cases[] = {
        {"plain.pnm", "P1\n# bits\n3 2\n0 1 0\n110\n", 1, [](int x, int y, int) { return (y == 0 ? x == 1 : x < 2) ? 0 : 255; }},
        {"plain2.pnm", "P2 2 2 15 0 5 10 15", 1, [](int x, int y, int) { return (y * 2 + x) * 5 * 255 / 15; }},
        {"plain3.pnm", "P3 2 1 255 255 0 0 0 0 255", 3, [](int x, int, int c) { return (x == 0 ? c == 0 : c == 2) ? 255 : 0; }},
        {"raw.pnm", std::string("P5 2 1 65535\n\x12\x34\xAB\xCD", 17), 1, [](int x, int, int) { return x ? 0xAB : 0x12; }},
        {"signed.pgx", std::string("PG LM -9 2 1\n\xFF\x00\xFF\x01", 17), 1,
         [](int x, int, int) { return x ? 0x7F : 0xFF; }},  // 255 and -1 in 9 signed bits
        {"mapped.ras",
         std::string("\x59\xa6\x6a\x95\0\0\0\x02\0\0\0\x01\0\0\0\x08\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\0\0\x06"
                     "\x10\x20\x30\x40\x50\x60\x01\x00",
                     40),
         3, [](int x, int, int c) { return 0x10 * (2 * c + 1) + (x == 0 ? 0x10 : 0); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        fixtures::WriteFile(path, Bytes(c.content.begin(), c.content.end()));
        ASSERT_EQ(ConvertImageFormat(path.c_str(), (dir + "/out.bmp").c_str()), 0) << c.name;
        CDib image;
        ASSERT_EQ(image.Load((dir + "/out.bmp").c_str()), 0) << c.name;
        SCOPED_TRACE(c.name);
        // The size passed is the image's own, so this compares depth and pixels.
        ExpectPixels(image, image.m_nWidth, image.m_nHeight, c.components, c.expected);
    }
    // Samples deeper than 8 bits survive a conversion between formats that hold them.
    const std::string pgx = std::string("PG ML + 12 3 1\n\x0F\xFF\x00\x01\x08\x00", 21);
    fixtures::WriteFile(dir + "/deep.pgx", Bytes(pgx.begin(), pgx.end()));
    ASSERT_EQ(ConvertImageFormat((dir + "/deep.pgx").c_str(), (dir + "/deep.pnm").c_str()), 0);
    ASSERT_EQ(ConvertImageFormat((dir + "/deep.pnm").c_str(), (dir + "/back.pgx").c_str()), 0);
    // The whole file is compared, header included, so the PNM between has to carry the 12-bit
    // depth as well as the samples. Passing through 8 bits would turn the sample 0x001 into 0.
    EXPECT_EQ(fixtures::ReadFile(dir + "/back.pgx"), Bytes(pgx.begin(), pgx.end()));
}
