// The header size reader that the benchmarks class their images by (bench/ImageFileSize.h).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "bench/ImageFileSize.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageFileSize, ReadsPngAndJpegHeaders) {
    const std::string dir = testsupport::TempDir();
    // Sizes whose bytes tell width from height and high bytes from low ones.
    const CRawImage image =
        testsupport::MakeImage(300, 70, 24, [](int x, int y, int c) { return (x + 3 * y + c) % 256; });
    CRawImage copy = image;
    ASSERT_EQ(copy.Save((dir + "/page.png").c_str(), 2), 1);
    ASSERT_EQ(copy.Save((dir + "/page.jpg").c_str(), 0), 1);
    const std::string jpeg = ReadBytes(dir + "/page.jpg");
    ASSERT_GT(jpeg.size(), 4u);
    // An Exif segment holding a start-of-frame marker of a thumbnail, and fill bytes before the
    // next marker: the reader skips segments by their lengths.
    const std::string exif = std::string("\xFF\xE1\x00\x12" "Exif\0\0", 10) +
                             std::string("\xFF\xC0\x00\x11\x08\x00\x10\x00\x20\x00", 10);
    WriteBytes(dir + "/exif.jpg", jpeg.substr(0, 2) + exif + "\xFF\xFF" + jpeg.substr(2));
    WriteBytes(dir + "/cut.png", ReadBytes(dir + "/page.png").substr(0, 20));
    WriteBytes(dir + "/notes.jpg", "shopping list\n");
    WriteBytes(dir + "/empty.png", "");

    struct Case {
        const char* name;
        bool read;
    };
    for (const Case& c : {Case{"page.png", true}, Case{"page.jpg", true}, Case{"exif.jpg", true},
                          Case{"cut.png", false}, Case{"notes.jpg", false}, Case{"empty.png", false},
                          Case{"missing.png", false}}) {
        SCOPED_TRACE(c.name);
        int width = -1, height = -1;
        EXPECT_EQ(benchsupport::ReadImageFileSize(dir + "/" + c.name, width, height), c.read);
        EXPECT_EQ(width, c.read ? 300 : 0);
        EXPECT_EQ(height, c.read ? 70 : 0);
    }
}

}  // namespace
