// PNG files through CDib::Load and CDib::Save, and the path-taking reader read_png_file2.
#include <cstring>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecSupport.h"
#include "foundation/image/codecs/PngCodec.h"

using fixtures::Bytes;
using fixtures::MakePng;
using fixtures::PngSpec;
using testsupport::Black;

namespace {

// The factors are all odd, so the lowest bit flips between neighbours and gives a checkerboard at
// 1 bit. Values pass 255 as well: Sample(18, 10, 0) is 1924, with high byte 7 and low byte 132,
// which tells the two bytes of a 16-bit sample apart.
int Sample(int x, int y, int c) { return (x * 53 + y * 97 + c * 31) & 0xFFFF; }

// Load chooses its reader by the extension, so a name passed here has to end in .png for the PNG
// reader to run.
int LoadPng(CDib& image, const Bytes& bytes, const char* name = "picture.png") {
    const std::string path = testsupport::TempDir() + "/" + name;
    fixtures::WriteFile(path, bytes);
    return image.Load(path.c_str());
}

// The value of a chunk's first big-endian 32-bit field, or -1 when the chunk is absent.
long long ChunkField(const Bytes& png, const char* type, size_t field = 0) {
    // The walk starts after the 8-byte signature. Fields are counted in steps of four bytes from
    // the start of the chunk's data, and the read is not held to the chunk's length, so a field
    // that runs past the data takes in checksum bytes and the caller must shift them away.
    for (size_t i = 8; i + 8 <= png.size();) {
        const uint32_t length = cardivex::codecs::ReadBE32(&png[i]);
        if (std::memcmp(&png[i + 4], type, 4) == 0) {
            const unsigned char* p = &png[i + 8 + 4 * field];
            return field == 4 ? p[0] : static_cast<long long>(cardivex::codecs::ReadBE32(p));
        }
        // Beyond its data a chunk has 12 bytes: length, type and checksum, four each.
        i += 12 + length;
    }
    return -1;
}

// Offset of the first chunk of a type, or 0 when there is none.
size_t ChunkAt(const Bytes& png, const char* type) {
    // The smallest chunk, one without data, takes 12 bytes. Offsets start at 8, which leaves 0
    // free to mean that none was found.
    for (size_t i = 8; i + 12 <= png.size(); i += 12 + cardivex::codecs::ReadBE32(&png[i]))
        if (std::memcmp(&png[i + 4], type, 4) == 0) return i;
    return 0;
}

// Writes a fresh checksum for the chunk at `at` after its data were changed.
void MendChecksum(Bytes& png, size_t at) {
    const uint32_t length = cardivex::codecs::ReadBE32(&png[at]);
    // The checksum covers the type and the data but not the length field, hence the start at at +
    // 4 and the count of length + 4. The length must already be right, since it also decides where
    // the checksum is written.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[at + 4], length + 4);
    for (int b = 0; b < 4; ++b) png[at + 8 + length + b] = static_cast<unsigned char>(crc >> (24 - 8 * b));
}

// Samples that wrap around in every filter: steps up and down, and runs of 0 and 255; each
// channel its own.
int Noise(int x, int y, int c) {
    // The products are unsigned, so they wrap in a defined way and the pattern is the same on each
    // run.
    const unsigned v = static_cast<unsigned>(x * 2654435761u ^ y * 40503u ^ c * 0x9E3779B9u) >> 13;
    // On the diagonals where x + y is a multiple of 7 the sample is 0 on even rows and 255 on odd
    // ones: (7, 0) gives 0 and (6, 1) gives 255. Differences against a neighbour then pass both
    // ends of the byte range.
    return (x + y) % 7 == 0 ? 255 * (y & 1) : static_cast<int>(v & 0xFF);
}


// Appends a chunk with its length and checksum.
void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int b = 0; b < 4; ++b) png.push_back(static_cast<unsigned char>(length >> (24 - 8 * b)));
    // Taken after the length is written, so that the checksum below starts at the type.
    const size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[at], length + 4);
    for (int b = 0; b < 4; ++b) png.push_back(static_cast<unsigned char>(crc >> (24 - 8 * b)));
}

// An 8-bit grey or RGB file written by hand from already filtered rows (each a filter byte and
// the row's samples), deflated with a window of 2^windowBits bytes; with `text`, a text chunk
// follows the header.
Bytes HandMadePng(int width, int height, bool colour, const Bytes& filtered, int windowBits, bool text) {
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    // The bytes not set below stay 0: compression method, filter method and interlacing, which
    // means no interlacing.
    Bytes header(13, 0);
    for (int b = 0; b < 4; ++b) {
        header[b] = static_cast<unsigned char>(width >> (24 - 8 * b));
        header[4 + b] = static_cast<unsigned char>(height >> (24 - 8 * b));
    }
    header[8] = 8;
    header[9] = colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    AppendChunk(png, "IHDR", header);
    if (text) {
        // The inner zero separates the keyword from the text and must be kept, while the literal's
        // own terminator must go: 18 bytes less 1 leaves 7 + 1 + 9 = 17.
        const char words[] = "Comment\0hand made";
        AppendChunk(png, "tEXt", Bytes(words, words + sizeof(words) - 1));
    }
    z_stream stream{};
    // windowBits also ends up in the first byte of the zlib stream, where a decoder learns how far
    // back the data may refer.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With deflateBound's room for the output, a single call with Z_FINISH can end the stream. The
    // buffer is cut to the bytes really written afterwards, as spare bytes would become part of
    // the IDAT data.
    Bytes packed(deflateBound(&stream, static_cast<uLong>(filtered.size())));
    stream.next_in = const_cast<unsigned char*>(filtered.data());
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

TEST(DibPng, LayoutsDecodeToContainerRows) {
    // expected(x, y, c): the image byte of channel c (blue, green, red order for colour) or, at
    // 1 bit, whether the pixel is black.
    struct Case {
        const char* name;
        int colourType, bitDepth;
        bool interlaced;
        int depth;  // 0: the load fails
        std::function<int(int, int, int)> file, expected;
    };
    // Sixteen-bit samples are expected to keep their high byte without rounding: 240 becomes 0,
    // where scaling to the nearest value would give 1.
    auto high = [](int v) { return (v >> 8) & 0xFF; };
    // The failing layouts are narrow: grey at 2 bits and RGB at 16 bits are refused, though 16-bit
    // grey and 16-bit RGBA load. Where there is an alpha channel it is dropped and not blended,
    // since the expected values ignore it.
    const std::vector<Case> cases = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 8, Sample, [](int x, int y, int) { return Sample(x, y, 0) & 0xFF; }},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, 8, Sample, [&](int x, int y, int) { return high(Sample(x, y, 0)); }},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, 1, Sample, [](int x, int y, int) { return (Sample(x, y, 0) & 1) == 0; }},
        {"grey 1 interlaced", PNG_COLOR_TYPE_GRAY, 1, true, 1, Sample,
         [](int x, int y, int) { return (Sample(x, y, 0) & 1) == 0; }},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, 0, Sample, nullptr},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 8, Sample,
         [](int x, int y, int) { return Sample(x, y, 0) & 0xFF; }},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 8, Sample,
         [&](int x, int y, int) { return high(Sample(x, y, 0)); }},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, 24, Sample, [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, 24, Sample,
         [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, 0, Sample, nullptr},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 24, Sample,
         [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 24, Sample,
         [&](int x, int y, int c) { return high(Sample(x, y, 2 - c)); }},
    };
    for (const Case& c : cases) {
        PngSpec desc;
        desc.width = 19;
        desc.height = 11;
        desc.colourType = c.colourType;
        desc.bitDepth = c.bitDepth;
        desc.interlaced = c.interlaced;
        CDib image;
        const int result = LoadPng(image, MakePng(desc, c.file));
        // A refused layout has no expected function, and calling an empty std::function throws, so
        // the pass has to end here.
        if (c.depth == 0) {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_TRUE(image.IsEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(result, 0) << c.name;
        ASSERT_EQ(image.m_nBitCount, c.depth) << c.name;
        ASSERT_EQ(image.m_nWidth, 19);
        ASSERT_EQ(image.m_nHeight, 11);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 19; ++x) {
                if (c.depth == 1) {
                    ASSERT_EQ(Black(image, x, y), c.expected(x, y, 0) != 0) << c.name << " " << x << "," << y;
                } else {
                    for (int ch = 0; ch < c.depth / 8; ++ch) {
                        // At 24 bits x * 24 / 8 is 3 * x. The multiplication comes first, so
                        // nothing is lost in the division.
                        ASSERT_EQ(image.m_ppRows[y][x * c.depth / 8 + ch], c.expected(x, y, ch)) << c.name;
                    }
                }
            }
            if (c.depth == 1) {
                // Nineteen pixels fill two bytes and the top three bits of the third; 0x1F covers
                // the five bits left over.
                ASSERT_EQ(image.m_ppRows[y][2] & 0x1F, 0) << "padding bits stay clear";
            }
        }
    }
}

TEST(DibPng, PalettesExpandToColour) {
    for (const bool transparency : {false, true}) {
        for (const int bitDepth : {8, 4}) {
            PngSpec desc;
            desc.width = 9;
            desc.height = 5;
            desc.colourType = PNG_COLOR_TYPE_PALETTE;
            desc.bitDepth = bitDepth;
            desc.paletteSize = 12;
            desc.transparency = transparency;
            // Indices stay within 0..11, below the palette size of 12, and also fit in 4 bits.
            // Nine pixels at 4 bits end in the middle of a byte, so the unpacking of a half-filled
            // last byte is covered too.
            auto index = [](int x, int y, int) { return (x + 3 * y) % 12; };
            CDib image;
            // The image is 24-bit with or without transparency; a transparent palette entry keeps
            // its plain colour.
            ASSERT_EQ(LoadPng(image, MakePng(desc, index)), 0);
            ASSERT_EQ(image.m_nBitCount, 24);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 9; ++x) {
                    unsigned char rgb[3];
                    fixtures::PngPaletteEntry(index(x, y, 0), rgb);
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(image.m_ppRows[y][3 * x + c], rgb[2 - c]);
                }
            }
        }
    }
}

TEST(DibPng, ResolutionFromPhysicalChunk) {
    struct Case { bool chunk; unsigned x, y; int unit; int dpiX, dpiY; };
    // Values per metre are multiplied by 0.0254: 3780 gives 96.01 and 7874 gives 199.9996, so 96
    // and 200 after rounding. Unequal pairs reveal swapped axes.
    const Case cases[] = {
        {true, 11811, 11811, PNG_RESOLUTION_METER, 300, 300},  // 299.9994 rounds to 300
        {true, 3780, 7874, PNG_RESOLUTION_METER, 96, 200},
        {true, 150, 250, PNG_RESOLUTION_UNKNOWN, 150, 250},    // no unit: the values as they stand
        {true, 1000, 1000, PNG_RESOLUTION_METER, 300, 300},    // 25 dpi, outside 75..1200
        {false, 0, 0, 0, 300, 300},
    };
    for (const Case& c : cases) {
        PngSpec desc;
        desc.physical = c.chunk;
        desc.xPerUnit = c.x;
        desc.yPerUnit = c.y;
        desc.unit = c.unit;
        CDib image;
        ASSERT_EQ(LoadPng(image, MakePng(desc, Sample)), 0);
        EXPECT_EQ(image.m_nXDpi, c.dpiX) << c.x;
        EXPECT_EQ(image.m_nYDpi, c.dpiY) << c.y;
        // The flag stays 0 even where the chunk supplied the values, unlike the JPEG and WebP
        // loads, which set it to 1.
        EXPECT_EQ(image.m_bResolutionFromFile, 0);
    }
}

TEST(DibPng, SaveRoundTripsPixelsAndResolution) {
    for (const int bits : {24, 8}) {
        CRawImage source = testsupport::MakeImage(21, 6, bits, [](int x, int y, int c) { return (x * 40 + y * 7 + c) & 0xFF; });
        // Makes the two axes differ, so that writing or reading them in the wrong order cannot go
        // unnoticed.
        source.m_nYDpi = 200;
        const std::string path = testsupport::TempDir() + "/saved.png";
        ASSERT_EQ(source.Save(path.c_str(), 2), 1);
        const Bytes file = fixtures::ReadFile(path);
        // Dots per inch are stored per metre: 300 / 0.0254 is 11811 and 200 / 0.0254 is 7874, both
        // rounded. Reading them back rounds to 300 and 200 again.
        EXPECT_EQ(ChunkField(file, "pHYs", 0), 11811);
        EXPECT_EQ(ChunkField(file, "pHYs", 1), 7874);
        // The unit is a single byte after the two numbers. The 32-bit read takes it along with
        // three checksum bytes, and the shift leaves the unit alone.
        EXPECT_EQ(ChunkField(file, "pHYs", 2) >> 24, 1) << "unit metre";
        // Background values are 16 bits wide. The shift keeps the first one, red in a colour file
        // and the sole grey value otherwise, and drops whatever follows it.
        EXPECT_EQ(ChunkField(file, "bKGD", 0) >> 16, bits == 24 ? 255 : 0);
        CDib back;
        ASSERT_EQ(back.Load(path.c_str()), 0);
        EXPECT_TRUE(testsupport::SamePixels(back, source)) << bits;
        EXPECT_EQ(back.m_nXDpi, 300);
        EXPECT_EQ(back.m_nYDpi, 200);
    }
}

TEST(DibPng, PathReaderReadsPaletteIndicesAsGrey) {
    const std::string dir = testsupport::TempDir();
    struct Case { int bitDepth; int result; };
    // The path reader returns 0 for a picture it read and 1 for a depth it refuses. A 4-bit
    // palette is refused here though CDib::Load expands it to colour.
    for (const Case c : {Case{8, 0}, Case{1, 0}, Case{4, 1}}) {
        PngSpec desc;
        desc.width = 10;
        desc.height = 3;
        desc.colourType = PNG_COLOR_TYPE_PALETTE;
        desc.bitDepth = c.bitDepth;
        // One bit can name two entries at most, so the palette shrinks with the depth and index()
        // wraps at the same size.
        desc.paletteSize = c.bitDepth == 1 ? 2 : 12;
        auto index = [&](int x, int y, int) { return (x + y) % desc.paletteSize; };
        const std::string path = dir + "/indexed.png";
        fixtures::WriteFile(path, MakePng(desc, index));
        CDib image;
        ASSERT_EQ(read_png_file2(&image, path.c_str()), c.result) << c.bitDepth;
        if (c.result != 0) continue;
        ASSERT_EQ(image.m_nBitCount, c.bitDepth);
        for (int x = 0; x < 10; ++x) {
            if (c.bitDepth == 8) {
                // The byte is the index itself and the palette's colours play no part: column 9 of
                // row 1 holds 10.
                EXPECT_EQ(image.m_ppRows[1][x], index(x, 1, 0));
            } else {
                // Index 0 counts as black whatever colour the palette gives it.
                EXPECT_EQ(Black(image, x, 1), index(x, 1, 0) == 0);
            }
        }
    }
    CDib image;
    // A file that cannot be opened has its own result, 3, where CDib::Load reports 1 for any of
    // the failures tested here.
    EXPECT_EQ(read_png_file2(&image, (dir + "/missing.png").c_str()), 3);
}

TEST(DibPng, EveryTruncationFails) {
    PngSpec colour;
    colour.width = 12;
    colour.height = 7;
    colour.colourType = PNG_COLOR_TYPE_RGB;
    colour.interlaced = true;
    PngSpec grey;
    grey.width = 12;
    grey.height = 7;
    grey.physical = true;
    grey.xPerUnit = grey.yPerUnit = 3780;
    for (const PngSpec& desc : {colour, grey}) {
        const Bytes full = MakePng(desc, Sample);
        const std::string path = testsupport::TempDir() + "/cut.png";
        // The last cuts fall inside the end chunk, after all pixels have arrived. They must fail
        // too, so a reader may not stop once it has its rows.
        for (size_t length = 0; length < full.size(); ++length) {
            fixtures::WriteFile(path, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
            CDib image;
            ASSERT_EQ(image.Load(path.c_str()), 1) << desc.colourType << " " << length;
            ASSERT_TRUE(image.IsEmpty());
        }
    }
}

TEST(DibPng, RowFiltersDecodeToTheSamePixels) {
    // Each row filter alone and libpng's own choice, grey and colour, with and without a text
    // chunk (a file with chunks beyond the plainest ones takes libpng's whole road), through both
    // readers.
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS};
    const std::string path = testsupport::TempDir() + "/filtered.png";
    for (const int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB}) {
        const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
        for (const int filter : filters) {
            // The cast gives both list elements the type const char*; a plain nullptr beside a
            // string literal would leave the list without a common type.
            for (const char* text : {static_cast<const char*>(nullptr), "scanned"}) {
                PngSpec desc;
                // Neither 37 nor 111 bytes is a multiple of four, so both row lengths leave
                // padding for the check at the end of each row.
                desc.width = 37;
                desc.height = 9;
                desc.colourType = colourType;
                desc.filters = filter;
                desc.text = text;
                desc.physical = true;
                desc.xPerUnit = 3780;
                desc.yPerUnit = 7874;
                fixtures::WriteFile(path, MakePng(desc, Noise));
                CDib byLoad, byPath;
                ASSERT_EQ(byLoad.Load(path.c_str()), 0) << filter;
                ASSERT_EQ(read_png_file2(&byPath, path.c_str()), 0) << filter;
                for (CDib* image : {&byLoad, &byPath}) {
                    ASSERT_EQ(image->m_nBitCount, 8 * channels);
                    ASSERT_EQ(image->m_nWidth, 37);
                    ASSERT_EQ(image->m_nHeight, 9);
                    EXPECT_EQ(image->m_nXDpi, 96) << filter;
                    EXPECT_EQ(image->m_nYDpi, 200) << filter;
                    for (int y = 0; y < 9; ++y) {
                        for (int x = 0; x < 37; ++x)
                            for (int c = 0; c < channels; ++c)  // the container holds B,G,R
                                ASSERT_EQ(image->m_ppRows[y][channels * x + c], Noise(x, y, channels - 1 - c))
                                    << colourType << " " << filter << " " << x << "," << y << "," << c;
                        // The padding is checked after the samples because a filter working past
                        // the end of its row would leave its traces there.
                        for (int x = 37 * channels; x < image->m_nRowBytes; ++x)
                            ASSERT_EQ(image->m_ppRows[y][x], 0) << "padding";
                    }
                }
            }
        }
    }
}

TEST(DibPng, DamagedPlainFilesFail) {
    for (const int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB}) {
        const size_t channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
        PngSpec desc;
        desc.width = 30;
        desc.height = 20;
        desc.colourType = colourType;
        desc.filters = PNG_ALL_FILTERS;
        const Bytes good = MakePng(desc, Noise);
        // Offsets are taken from the undamaged file and used by the cases below, which expect the
        // image data to lie in a single IDAT chunk with IEND after it.
        const size_t header = ChunkAt(good, "IHDR"), data = ChunkAt(good, "IDAT"), end = ChunkAt(good, "IEND");
        // ChunkAt returns 0 for a missing chunk, and the cases would then damage the signature
        // instead of the data.
        ASSERT_GT(data, 0u);
        const uint32_t dataLength = cardivex::codecs::ReadBE32(&good[data]);
        struct Case {
            const char* name;
            std::function<void(Bytes&)> damage;
        };
        // Each case breaks one thing, so that no other check hides it. IHDR has 13 bytes of data
        // and IEND none, which places their checksums at + 8 + 13 and + 8. For the stream's check
        // value the chunk checksum is mended, leaving zlib's own check as the one that must
        // object.
        const std::vector<Case> cases = {
            {"image data changed", [&](Bytes& f) { f[data + 8 + dataLength / 2] ^= 0x10; }},
            {"image data checksum", [&](Bytes& f) { f[data + 8 + dataLength] ^= 1; }},
            {"header checksum", [&](Bytes& f) { f[header + 8 + 13] ^= 1; }},
            {"end checksum", [&](Bytes& f) { f[end + 8] ^= 1; }},
            {"stream check value", [&](Bytes& f) { f[data + 8 + dataLength - 1] ^= 1; MendChecksum(f, data); }},
            {"filter type 5", [&](Bytes& f) {
                 // A stored stream of the right size whose first row names a filter that does not exist.
                 Bytes rows(static_cast<size_t>(20) * (30 * channels + 1), 0);
                 // PNG defines filter types 0 to 4. The chunk checksum, the stream and its size
                 // are all valid here, so the filter byte is the sole reason to refuse.
                 rows[0] = 5;
                 Bytes packed(compressBound(static_cast<uLong>(rows.size())));
                 uLongf size = static_cast<uLongf>(packed.size());
                 // A fatal assertion returns from the lambda and not from the test, and it
                 // compiles here because the lambda returns void.
                 ASSERT_EQ(compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 0), Z_OK);
                 packed.resize(size);
                 Bytes chunk = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
                 for (int b = 0; b < 4; ++b) chunk[b] = static_cast<unsigned char>(size >> (24 - 8 * b));
                 chunk.insert(chunk.end(), packed.begin(), packed.end());
                 // Room for the checksum, which MendChecksum fills in once the chunk is in place.
                 chunk.insert(chunk.end(), 4, 0);
                 // Removes everything from the first IDAT up to IEND. The new chunk goes in at the
                 // same offset, so data still holds for MendChecksum, while end no longer points
                 // at IEND.
                 f.erase(f.begin() + static_cast<std::ptrdiff_t>(data), f.begin() + static_cast<std::ptrdiff_t>(end));
                 f.insert(f.begin() + static_cast<std::ptrdiff_t>(data), chunk.begin(), chunk.end());
                 MendChecksum(f, data);
             }},
        };
        const std::string path = testsupport::TempDir() + "/damaged.png";
        for (const Case& c : cases) {
            // The damage is done in place, so each case starts from a fresh copy; the stored
            // offsets are valid for that copy alone.
            Bytes file = good;
            c.damage(file);
            fixtures::WriteFile(path, file);
            CDib image;
            EXPECT_EQ(image.Load(path.c_str()), 1) << colourType << " " << c.name;
            EXPECT_TRUE(image.IsEmpty()) << colourType << " " << c.name;
        }
    }
}

TEST(DibPng, EveryPairOfRowFiltersDecodesAsLibpngDoes) {
    // Rows of any bytes under a filter sequence that puts every filter type above every other
    // (and an odd number of rows), read by the plain road and, with a text chunk added, by
    // libpng's: the same pixels, grey and colour, for narrow and wide rows.
    Bytes types;
    // Five by five pairs give 50 rows, and the one added after the loops makes 51.
    for (unsigned char upper = 0; upper < 5; ++upper)
        for (unsigned char lower = 0; lower < 5; ++lower) types.insert(types.end(), {upper, lower});
    types.push_back(4);
    const int height = static_cast<int>(types.size());
    for (const bool colour : {false, true}) {
        // Width 1 has no left neighbour at all, so the filters that use one must take zero for it;
        // the larger widths cover short rows and longer runs.
        for (const int width : {1, 2, 7, 40}) {
            const size_t rowBytes = static_cast<size_t>(width) * (colour ? 3 : 1);
            Bytes filtered;
            uint32_t state = 12345u + static_cast<uint32_t>(width);
            for (int y = 0; y < height; ++y) {
                filtered.push_back(types[y]);
                for (size_t i = 0; i < rowBytes; ++i) {
                    // The sequence is fixed by the seed, so a failure can be repeated. The top
                    // byte is used because the low bits of such a generator repeat after short
                    // periods.
                    state = state * 1664525u + 1013904223u;
                    // Any byte is valid filtered data, as the filters are undone modulo 256; no
                    // real picture is needed behind it.
                    filtered.push_back(static_cast<unsigned char>(state >> 24));
                }
            }
            CDib plain, byLibpng;
            ASSERT_EQ(LoadPng(plain, HandMadePng(width, height, colour, filtered, 15, false)), 0);
            ASSERT_EQ(LoadPng(byLibpng, HandMadePng(width, height, colour, filtered, 15, true)), 0);
            ASSERT_EQ(plain.m_nBitCount, colour ? 24 : 8);
            ASSERT_EQ(plain.m_nHeight, height);
            // Equal row sizes let the memcmp below cover the padding as well as the samples, and
            // keep it within both rows.
            ASSERT_EQ(plain.m_nRowBytes, byLibpng.m_nRowBytes);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(std::memcmp(plain.m_ppRows[y], byLibpng.m_ppRows[y], plain.m_nRowBytes), 0)
                    << colour << " width " << width << " row " << y << " filters " << int(types[y]);
        }
    }
}

TEST(DibPng, StreamHeldToTheWindowItDeclares) {
    // Rows that repeat 600 bytes back, deflated with a 32 KiB window, then the stream's header
    // changed to declare a 512-byte window (its check bits mended): the repeats reach further
    // back than the declared window, which libpng refuses; the same rows deflated within a
    // 512-byte window load.
    const int width = 599, height = 12;
    Bytes filtered;
    for (int y = 0; y < height; ++y) {
        // The filter byte makes a row 600 bytes long in the stream. All rows are the same, so the
        // nearest copy of a row lies 600 bytes back: outside a window of 512 and well inside one
        // of 32768.
        filtered.push_back(0);
        for (int x = 0; x < width; ++x) filtered.push_back(static_cast<unsigned char>((x * 7 + x * x) >> 3));
    }
    CDib within;
    ASSERT_EQ(LoadPng(within, HandMadePng(width, height, false, filtered, 9, false)), 0);
    // filtered[0] is the filter byte, so filtered[width] is the last sample of the first row, and
    // the last row has to end in the same value.
    EXPECT_EQ(within.m_ppRows[height - 1][width - 1], filtered[width]);

    Bytes png = HandMadePng(width, height, false, filtered, 15, false);
    const size_t data = ChunkAt(png, "IDAT") + 8;
    // 0x78 stands for deflate with a 32 KiB window. The check makes sure that the two bytes about
    // to be changed really are the stream's header.
    ASSERT_EQ(png[data], 0x78);
    // The upper four bits hold the window's exponent less 8, so 1 means 2 to the 9th, 512 bytes.
    png[data] = 0x18;  // a 512-byte window, deflate
    // Keeps the level and dictionary bits and clears the five check bits, which are worked out
    // anew below.
    png[data + 1] = static_cast<unsigned char>(png[data + 1] & 0xE0);
    // The two header bytes, read as one big-endian number, must be a multiple of 31. With 0xC0
    // left, 0x18C0 is 6336 and leaves 12, so 19 is added to make 0xD3, and 6355 is 31 * 205. The
    // outer remainder adds nothing when the number already divides.
    png[data + 1] = static_cast<unsigned char>(png[data + 1] + (31 - (png[data] * 256 + png[data + 1]) % 31) % 31);
    // With a stale chunk checksum the file would be refused for that reason, and the test would
    // say nothing about the window.
    MendChecksum(png, ChunkAt(png, "IDAT"));
    CDib beyond;
    EXPECT_EQ(LoadPng(beyond, png), 1);
    EXPECT_TRUE(beyond.IsEmpty());
}
