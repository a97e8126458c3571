// Why a load failed: the image's load error names the fault, and no codec prints anything.
#include "foundation/image/Dib.h"

#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "TestSupport.h"

namespace {

fixtures::Bytes Text(const std::string& text) { return fixtures::Bytes(text.begin(), text.end()); }

// Takes its bytes by value, so the resize shortens a copy and the caller's full file stays usable
// for later cases.
fixtures::Bytes Cut(fixtures::Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// The mask keeps each sample within a byte: at x 39, y 29 the sum 273 + 377 = 650 becomes 138. The
// ignored third argument makes the value depend on position alone.
int Grey(int x, int y, int) { return (x * 7 + y * 13) & 255; }

}  // namespace

TEST(LoadError, SaysWhatIsWrongWithEachFileAndPrintsNothing) {
    const std::string dir = testsupport::TempDir();
    fixtures::PngSpec pngSpec;
    pngSpec.width = 40;
    pngSpec.height = 30;
    const fixtures::Bytes png = fixtures::MakePng(pngSpec, Grey);
    fixtures::JpegSpec jpegSpec;
    jpegSpec.width = 64;
    jpegSpec.height = 64;
    const fixtures::Bytes jpeg = fixtures::MakeJpeg(jpegSpec, Grey);
    fixtures::Bytes noise(600);
    // Repeatable noise: the cast keeps bits 13 to 20 of the product, so index 1 gives 187 on every
    // run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    // The formula yields 0 at index 0; this byte is the one the noise.jpg reason quotes.
    noise[0] = 0x12;
    const fixtures::Bytes webp = fixtures::MakeWebp(16, 16, Grey);

    struct Case {
        const char* name;
        fixtures::Bytes bytes;
        const char* reason;  // the whole text, or its start when it ends in "..."
    };
    // The same bytes recur under different names, so name and content are told apart: the PNG
    // bytes give one reason as photo.Png and another as renamed.jpg. The cut files keep their
    // opening bytes, so they are recognised and fail inside the decoder.
    const Case cases[] = {
        {"notes.txt", Text("shopping list\n"), "unsupported extension \".txt\" (the content is text)"},
        {"readme.jpg", Text("just some words\n"), "text content in a file named as JPEG"},
        {"noise.jpg", noise, "not a JPEG file: libjpeg: Not a JPEG file: starts with 0x12 ..."},
        {"noise", noise, "no extension"},
        {"empty.png", {}, "empty file"},
        {"scan.tif", {'I', 'I', '*', 0, 8, 0, 0, 0}, "unsupported extension \".tif\" (the content is TIFF)"},
        {"photo.Png", png, "unsupported extension \".Png\" (the content is PNG)"},
        {"renamed.jpg", png, "PNG content in a file named as JPEG"},
        {"renamed.png", jpeg, "JPEG content in a file named as PNG"},
        {"cut.png", Cut(png, 60), "PNG not decoded: libpng: ..."},
        {"cut.jpg", Cut(jpeg, jpeg.size() / 2), "JPEG not decoded: libjpeg: ..."},
        {"cut.webp", Cut(webp, webp.size() - 6), "WebP not decoded..."},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(fixtures::WriteFile(path, c.bytes));
        // A fresh image per case, so no reason can be left over from the case before.
        CDib image;
        EXPECT_EQ(image.Load(path.c_str()), 1) << c.name;
        const std::string expected = c.reason;
        const std::string got = image.GetLoadError();
        // The length check keeps the subtraction from wrapping below zero for a very short reason.
        if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
            const std::string head = expected.substr(0, expected.size() - 3);
            EXPECT_EQ(got.compare(0, head.size(), head), 0) << c.name << ": " << got;
            // Strictly longer, so a bare "PNG not decoded: libpng: " with no detail after it
            // fails.
            EXPECT_GT(got.size(), head.size()) << c.name;
        } else {
            EXPECT_EQ(got, expected) << c.name;
        }
    }
    CDib missing;
    EXPECT_EQ(missing.Load((dir + "/missing.jpg").c_str()), 1);
    EXPECT_STREQ(missing.GetLoadError(), "cannot open the file (No such file or directory)");
    // Ends the capture, which spans the loop and the missing file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LoadError, ClearedBySuccessAndSetForBuffers) {
    const std::string dir = testsupport::TempDir();
    fixtures::JpegSpec desc;
    const fixtures::Bytes jpeg = fixtures::MakeJpeg(desc, Grey);
    // A file whose name chooses no format still loads when its content is JPEG.
    ASSERT_TRUE(fixtures::WriteFile(dir + "/scan.jpeg", jpeg));
    ASSERT_TRUE(fixtures::WriteFile(dir + "/bad.jpg", Text("words")));

    testing::internal::CaptureStderr();
    // One image serves every load below, so each must replace or clear the reason left by the
    // last.
    CDib image;
    EXPECT_EQ(image.Load((dir + "/bad.jpg").c_str()), 1);
    EXPECT_STRNE(image.GetLoadError(), "");
    EXPECT_EQ(image.Load((dir + "/scan.jpeg").c_str()), 0);
    EXPECT_STREQ(image.GetLoadError(), "");

    const fixtures::Bytes cut = Cut(jpeg, 40);
    EXPECT_EQ(image.Load(cut.data(), static_cast<int>(cut.size()), 0), 1);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(image.GetLoadError()).rfind("JPEG data not decoded: libjpeg: ", 0), 0u)
        << image.GetLoadError();
    const fixtures::Bytes j2k = Cut(fixtures::MakeJpeg2000(16, 16, 1, 8, Grey, false), 50);
    EXPECT_EQ(image.Load(j2k.data(), static_cast<int>(j2k.size()), 2), 1);
    EXPECT_STREQ(image.GetLoadError(), "JPEG 2000 data not decoded");
    // These complete bytes loaded from scan.jpeg above, so the failure comes from the format
    // number.
    EXPECT_EQ(image.Load(jpeg.data(), static_cast<int>(jpeg.size()), 7), 1);
    EXPECT_STREQ(image.GetLoadError(), "unknown buffer format number 7");
    // The length is non-zero, so the null pointer itself has to be noticed.
    EXPECT_EQ(image.Load(nullptr, 10, 0), 1);
    EXPECT_STREQ(image.GetLoadError(), "no data");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
