// Hostile pictures: small files whose headers claim huge pictures, cut-short scans and refusals
// that must not touch the destination.  Every case is refused, and runs within its stated bound
// (64 MiB of heap and 5 s, see HostileCost.h; the WebP case states its own), far below what the
// claimed pictures would cost.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "HostileCost.h"
#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"
#include "foundation/image/ImageFormat.h"

using fixtures::Bytes;

namespace {

int Noise(int x, int y, int c) { return (x * 7919 + y * 104729 + c * 31337 + ((x * y) % 97) * 61) & 0xFF; }

void PutBE(Bytes& bytes, size_t at, uint32_t v, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * (count - 1 - i)));
}

uint32_t Crc32(const unsigned char* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A tiny genuine PNG whose header then claims side x side (its checksum kept valid).
Bytes ForgedPng(uint32_t side) {
    fixtures::PngSpec desc;
    desc.width = 1;
    desc.height = 1;
    desc.colourType = 2;  // colour
    Bytes png = fixtures::MakePng(desc, Noise);
    PutBE(png, 16, side, 4);
    PutBE(png, 20, side, 4);
    PutBE(png, 29, Crc32(&png[12], 17), 4);
    return png;
}

// Offset of the first marker 0xFF code in a JPEG, or 0.
size_t FindMarker(const Bytes& jpeg, unsigned char code) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    }
    return 0;
}

// A small genuine JPEG whose frame header then claims side x side.
Bytes ForgedJpeg(uint16_t side, bool progressive) {
    fixtures::JpegSpec desc;
    desc.width = 64;
    desc.height = 64;
    desc.progressive = progressive;
    Bytes jpeg = fixtures::MakeJpeg(desc, Noise);
    const size_t frame = FindMarker(jpeg, progressive ? 0xC2 : 0xC0);
    PutBE(jpeg, frame + 5, side, 2);
    PutBE(jpeg, frame + 7, side, 2);
    return jpeg;
}

// A genuine JPEG whose entropy-coded data are cut at half and closed with an end marker.
Bytes CutShortJpeg() {
    fixtures::JpegSpec desc;
    desc.width = 128;
    desc.height = 128;
    Bytes jpeg = fixtures::MakeJpeg(desc, Noise);
    const size_t scan = FindMarker(jpeg, 0xDA);
    const size_t cut = scan + (jpeg.size() - scan) / 2;
    jpeg.resize(cut);
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    return jpeg;
}

// A small genuine lossless WebP whose header then claims 16383 x 16383 (the format's largest).
Bytes ForgedWebp() {
    Bytes webp = fixtures::MakeWebp(4, 4, Noise);
    // After "RIFF", the size, "WEBP", "VP8L" and the chunk size: the signature byte, then width - 1
    // and height - 1 in 14 bits each, little-endian.
    uint32_t bits = uint32_t(webp[21]) | uint32_t(webp[22]) << 8 | uint32_t(webp[23]) << 16 | uint32_t(webp[24]) << 24;
    bits = (bits & ~0x0FFFFFFFu) | 16382u | 16382u << 14;
    for (int i = 0; i < 4; ++i) webp[21 + i] = static_cast<unsigned char>(bits >> (8 * i));
    return webp;
}

// A genuine lossless WebP of side x side white pixels in a few dozen bytes: every prefix code
// holds a single symbol, so that a pixel costs no bit at all.
Bytes FlatWebp(int side) {
    Bytes data{0x2F};
    uint64_t pending = 0;
    int count = 0;
    auto put = [&](uint32_t value, int bits) {
        pending |= uint64_t(value) << count;
        count += bits;
        for (; count >= 8; count -= 8, pending >>= 8) data.push_back(static_cast<unsigned char>(pending));
    };
    put(side - 1, 14);
    put(side - 1, 14);
    put(0, 1);  // no alpha
    put(0, 3);  // version 0
    put(0, 1);  // no transform
    put(0, 1);  // no colour cache
    put(0, 1);  // one group of prefix codes
    for (int code = 0; code < 5; ++code) {
        put(1, 1);  // a simple code
        put(0, 1);  // of one symbol
        if (code < 4) {
            put(1, 1);  // in 8 bits: 255 for green, red, blue and alpha
            put(255, 8);
        } else {
            put(0, 2);  // distance 0 in 1 bit
        }
    }
    if (count > 0) data.push_back(static_cast<unsigned char>(pending));
    while (data.size() % 4) data.push_back(0);
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
    const uint32_t chunk = static_cast<uint32_t>(data.size());
    const uint32_t total = chunk + 12;
    for (int i = 0; i < 4; ++i) {
        riff[4 + i] = static_cast<unsigned char>(total >> (8 * i));
        riff[16 + i] = static_cast<unsigned char>(chunk >> (8 * i));
    }
    riff.insert(riff.end(), data.begin(), data.end());
    return riff;
}

// A genuine progressive JPEG that ends (with an end marker) after its first scan.
Bytes FirstScanOnlyJpeg() {
    fixtures::JpegSpec desc;
    desc.width = 64;
    desc.height = 64;
    desc.progressive = true;
    Bytes jpeg = fixtures::MakeJpeg(desc, Noise);
    const size_t first = FindMarker(jpeg, 0xDA);
    size_t second = 0;
    for (size_t i = first + 2; i + 1 < jpeg.size() && !second; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) second = i;
    }
    jpeg.resize(second);
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    return jpeg;
}

// A small genuine JPEG 2000 code stream (one tile) whose size marker then claims side x side.
Bytes ForgedJpeg2000(uint32_t side) {
    Bytes stream = fixtures::MakeJpeg2000(16, 16, 3, 8, Noise, false);
    for (const size_t at : {8, 12, 24, 28}) PutBE(stream, at, side, 4);  // image and tile sizes
    return stream;
}

int ConvertBuffer(const Bytes& bytes, int mode, long long capacity) {
    std::vector<char> output(static_cast<size_t>(capacity));
    long long length = capacity;
    return ConverImageBuffer(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                             output.data(), &length, mode);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

int LoadFile(const Bytes& bytes, const std::string& name) {
    const std::string path = testsupport::TempDir() + "/" + name;
    fixtures::WriteFile(path, bytes);
    CDib image;
    const int result = image.Load(path.c_str());
    EXPECT_TRUE(image.IsEmpty() || result == 0) << name;
    return result;
}

int LoadBuffer(const Bytes& bytes, int format) {
    CDib image;
    return image.Load(bytes.data(), static_cast<int>(bytes.size()), format);
}

int ConvertFile(const Bytes& bytes, const std::string& source, const std::string& destination) {
    const std::string dir = testsupport::TempDir();
    fixtures::WriteFile(dir + "/" + source, bytes);
    return ConvertImageFormat((dir + "/" + source).c_str(), (dir + "/" + destination).c_str());
}

struct HostileCase {
    const char* name;
    std::function<int()> run;
    int expected;  // the answer a refusal gives
    testsupport::CostBound bound = testsupport::CostBound{};
};

// libwebp reserves its own scratch for a lossless picture (at most four bytes a pixel, written
// only as far as the data go) before it finds the data short; the image's pixels are never
// allocated for such a stream.
testsupport::CostBound WebpScratchBound() {
    testsupport::CostBound bound;
    bound.heapBytes = size_t(16383) * 16383 * 4 + (size_t(64) << 20);
    return bound;
}

}  // namespace

TEST(HostileImages, AreRefusedWithinTheirBounds) {
    const std::vector<HostileCase> cases = {
        {"74-byte PNG claiming 16384 x 16384", [] { return LoadFile(ForgedPng(16384), "big.png"); }, 1},
        {"PNG claiming 1000000 x 1000000", [] { return LoadFile(ForgedPng(1000000), "huge.png"); }, 1},
        {"small JPEG claiming 16384 x 16384", [] { return LoadFile(ForgedJpeg(16384, false), "big.jpg"); }, 1},
        {"small progressive JPEG claiming 16384 x 16384",
         [] { return LoadFile(ForgedJpeg(16384, true), "big.jpg"); }, 1},
        {"small WebP claiming 16383 x 16383", [] { return LoadFile(ForgedWebp(), "big.webp"); }, 1, WebpScratchBound()},
        {"genuine tiny WebP of 16383 x 16383 white pixels", [] { return LoadFile(FlatWebp(16383), "white.webp"); }, 1},
        {"genuine tiny WebP of 8193 x 8193 white pixels", [] { return LoadFile(FlatWebp(8193), "white.webp"); }, 1},
        {"JPEG buffer claiming 65535 x 65535", [] { return LoadBuffer(ForgedJpeg(65535, false), 0); }, 1},
        {"JPEG scan cut short by an end marker", [] { return LoadFile(CutShortJpeg(), "cut.jpg"); }, 1},
        {"JPEG buffer scan cut short by an end marker", [] { return LoadBuffer(CutShortJpeg(), 0); }, 1},
        {"progressive JPEG ending after its first scan", [] { return LoadBuffer(FirstScanOnlyJpeg(), 0); }, 1},
        {"JPEG 2000 buffer claiming 4000 x 4000", [] { return LoadBuffer(ForgedJpeg2000(4000), 2); }, 1},
        {"JPEG 2000 to BMP claiming more pixels than the output holds",
         [] { return ConvertBuffer(ForgedJpeg2000(4000), 1, 4 << 20); }, -7},
        {"JPEG 2000 detected claiming 16000 x 16000",
         [] { return ConvertBuffer(ForgedJpeg2000(16000), 0, 4 << 20); }, -4},
        {"19-byte raw PNM header", [] { return ConvertFile(Text("P6\n16384 16384\n65535\n"), "a.pnm", "a.bmp"); }, -4},
        {"plain PNM header", [] { return ConvertFile(Text("P3 16384 16384 65535 1 2 3"), "a.pnm", "a.bmp"); }, -4},
        {"raw bitmap header", [] { return ConvertFile(Text("P4 1048576 1048576 "), "a.pnm", "a.bmp"); }, -4},
        {"PGX header", [] { return ConvertFile(Text("PG ML + 16 16384 16384\n"), "a.pgx", "a.bmp"); }, -4},
        {"BMP header", [] {
             Bytes bmp = fixtures::MakeBmp(2, 2, 24, Noise);
             bmp[18] = bmp[22] = 0;
             bmp[19] = bmp[23] = 0x40;  // 16384 x 16384
             return LoadBuffer(bmp, 1);
         }, 1},
    };
    for (const HostileCase& c : cases) {
        testsupport::RunBounded(c.name, c.bound, [&] { EXPECT_EQ(c.run(), c.expected) << c.name; });
    }
}

TEST(HostileImages, GenuinePicturesStillLoadAtTheBoundaries) {
    // A genuine PNG of a very compressible picture keeps within deflate's ratio and loads.
    fixtures::PngSpec desc;
    desc.width = 2000;
    desc.height = 1500;
    const Bytes flat = fixtures::MakePng(desc, [](int, int, int) { return 255; });
    EXPECT_EQ(LoadFile(flat, "flat.png"), 0);
    // A flat JPEG (one bit a block and little more) loads, in both codings.
    for (const bool progressive : {false, true}) {
        fixtures::JpegSpec jpeg;
        jpeg.width = 1024;
        jpeg.height = 768;
        jpeg.progressive = progressive;
        EXPECT_EQ(LoadFile(fixtures::MakeJpeg(jpeg, [](int, int, int) { return 200; }), "flat.jpg"), 0) << progressive;
    }
    // A flat WebP, far below a bit a pixel, proves itself at a small scale and loads.
    EXPECT_EQ(LoadFile(fixtures::MakeWebp(2000, 1500, [](int, int, int) { return 255; }), "flat.webp"), 0);
    // The same few bytes coding a flat picture within the pixel bound are a genuine picture.
    CDib flatWebp;
    const std::string webpPath = testsupport::TempDir() + "/white.webp";
    fixtures::WriteFile(webpPath, FlatWebp(3000));
    ASSERT_EQ(flatWebp.Load(webpPath.c_str()), 0);
    EXPECT_EQ(flatWebp.m_nWidth, 3000);
    EXPECT_EQ(flatWebp.m_ppRows[2999][3 * 2999], 255);
    // A raw PNM holding exactly its samples converts.
    Bytes pnm = Text("P5 3 2 255\n");
    pnm.insert(pnm.end(), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ConvertFile(pnm, "a.pnm", "a.bmp"), 0);
}

// Only regular files are read: a FIFO named like a picture (no writer will ever come) and a
// folder are refused at once instead of holding the load.
TEST(HostileImages, OnlyRegularFilesAreRead) {
    const std::string dir = testsupport::TempDir();
    for (const char* name : {"fifo.jpg", "fifo.png", "fifo.bmp", "fifo.webp"}) {
        const std::string path = dir + "/" + name;
        std::remove(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << name;
        testsupport::RunBounded(name, testsupport::CostBound{}, [&] {
            CDib image;
            EXPECT_NE(image.Load(path.c_str()), 0) << name;
        });
        std::remove(path.c_str());
    }
    const std::string folder = dir + "/folder.jpg";
    mkdir(folder.c_str(), 0700);
    CDib image;
    EXPECT_NE(image.Load(folder.c_str()), 0);
}

TEST(HostileImages, ARefusedConversionLeavesTheDestinationAlone) {
    const std::string dir = testsupport::TempDir();
    Bytes pnm = Text("P5 3 2 255\n");
    pnm.insert(pnm.end(), {1, 2, 3, 4, 5, 6});
    fixtures::WriteFile(dir + "/a.pnm", pnm);
    fixtures::WriteFile(dir + "/keep.mif", Text("MIF\nkept"));
    EXPECT_EQ(ConvertImageFormat((dir + "/a.pnm").c_str(), (dir + "/keep.mif").c_str()), -7);
    EXPECT_EQ(fixtures::ReadFile(dir + "/keep.mif"), Text("MIF\nkept"));
}
