// Image intake: files and encoded buffers of every format read, the pixel-row and camera-frame
// loaders, the image set they leave, and their answers for unusable input.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "OutsideLibraries.h"
#include "PdfFixtures.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/PdfParse.h"
#include "ImageFixtures.h"

using fetest::FrontEnd;
using fixtures::Bytes;

namespace {

int Colour(int x, int y, int c) { return (x * 7 + y * 13 + c * 70) & 0xFF; }

// The B, G, R bytes of pixel (x, y) of a 24-bit image.
std::vector<int> Bgr(const CDib& image, int x, int y) {
    const unsigned char* p = image.m_ppRows[y] + 3 * x;
    return {p[0], p[1], p[2]};
}

// An independent full-range BT.601 (JFIF) conversion, rounded.
void JfifBgr(int y, int u, int v, int out[3]) {
    const double r = y + 1.402 * (v - 128);
    const double g = y - 0.344136 * (u - 128) - 0.714136 * (v - 128);
    const double b = y + 1.772 * (u - 128);
    const double bgr[3] = {b, g, r};
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(std::lround(std::clamp(bgr[i], 0.0, 255.0)));
}

// An NV21 frame of exactly its size: luma(x, y), and V, U per 2 x 2 block.
std::vector<unsigned char> MakeFrame(int w, int h, int (*luma)(int, int), int (*v)(int, int), int (*u)(int, int)) {
    std::vector<unsigned char> f(static_cast<size_t>(w) * h * 3 / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) f[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(luma(x, y));
    }
    for (int by = 0; by < h / 2; ++by) {
        for (int bx = 0; bx < w / 2; ++bx) {
            const size_t at = static_cast<size_t>(w) * (h + by) + 2 * bx;
            f[at] = static_cast<unsigned char>(v(bx, by));
            f[at + 1] = static_cast<unsigned char>(u(bx, by));
        }
    }
    return f;
}
int SweepLuma(int x, int y) { return 1 + (x * 37 + y * 11) % 254; }
int SweepV(int bx, int by) { return (bx * 29 + by * 83) & 0xFF; }
int SweepU(int bx, int by) { return (bx * 61 + by * 17 + 5) & 0xFF; }

class Intake : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        Init(1);
    }
    std::string WriteBytes(const std::string& name, const Bytes& bytes) {
        const std::string path = dir + "/" + name;
        fixtures::WriteFile(path, bytes);
        return path;
    }
    int LoadFile(const std::string& path, int lightType = 1) {
        return process->LoadImageToMemory(testsupport::Wide(path).c_str(), lightType);
    }
    const CRawImage& Loaded(size_t i = 0) { return process->m_vecImage.at(i).m_ColorImage; }
};

}  // namespace

TEST_F(Intake, FailedLoadsSayWhy) {
    fixtures::JpegSpec shape;
    shape.width = 64;
    shape.height = 48;
    const Bytes jpeg = fixtures::MakeJpeg(shape, Colour);
    shape.width = 12;
    shape.height = 9;
    std::filesystem::create_directories(dir + "/folder.jpg");
    const struct {
        std::string path;
        int answer;
        std::string reason;
    } cases[] = {
        {dir + "/missing.jpg", 3, "cannot open the file (No such file or directory)"},
        {dir + "/folder.jpg", 3, "cannot read the file (Is a directory)"},
        {WriteBytes("empty.jpg", {}), 3, "empty file"},
        {WriteBytes("notes.txt", Bytes{'a', 'b', '\n'}), 3, "unsupported extension \".txt\" (the content is text)"},
        {WriteBytes("cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3))), 3,
         "JPEG not decoded: libjpeg: Premature end of JPEG file"},
        {WriteBytes("small.jpg", fixtures::MakeJpeg(shape, Colour)), 5,
         "the image is 12 x 9 pixels, under 20 in width or height"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadFile(c.path), c.answer) << c.path;
        wchar_t text[256];
        int capacity = 256;
        ASSERT_EQ(process->GetLoadImageError(text, capacity), 0) << c.path;
        EXPECT_EQ(std::wstring(text), testsupport::Wide(c.reason)) << c.path;
        EXPECT_EQ(capacity, static_cast<int>(c.reason.size()));
        capacity = static_cast<int>(c.reason.size());  // no room for the terminator
        EXPECT_EQ(process->GetLoadImageError(text, capacity), 1);
    }
    // A load that works forgets the reason, for files and byte streams alike.
    ASSERT_EQ(LoadFile(WriteBytes("good.jpg", jpeg)), 0);
    int capacity = 0;
    EXPECT_EQ(process->GetLoadImageError(nullptr, capacity), 3);
    EXPECT_EQ(process->LoadByteStream(jpeg.data(), 2, 1), 3);
    EXPECT_EQ(process->GetLoadImageError(nullptr, capacity), 1);
    EXPECT_GT(capacity, 0);
    EXPECT_EQ(process->LoadByteStream(jpeg.data(), static_cast<int>(jpeg.size()), 1), 0);
    EXPECT_EQ(process->GetLoadImageError(nullptr, capacity), 3);
}

TEST_F(Intake, FilesOfEveryFormatLoad) {
    fixtures::PngSpec png;
    png.width = 23;
    png.height = 21;
    png.colourType = 2;
    fixtures::JpegSpec jpeg;
    jpeg.width = 24;
    jpeg.height = 22;
    const auto flat = [](int, int, int c) { return 40 + 60 * c; };  // red 40, green 100, blue 160
    struct Case {
        std::string name;
        Bytes bytes;
        int width, height, tolerance;
        bool flatColour;
    };
    const std::vector<Case> cases = {
        {"card.bmp", fixtures::MakeBmp(21, 22, 24, [](int x, int y, int c) { return Colour(x, y, 2 - c); }), 21, 22, 0,
         false},
        {"card.png", fixtures::MakePng(png, Colour), 23, 21, 0, false},
        {"card.webp", fixtures::MakeWebp(25, 20, Colour), 25, 20, 0, false},
        {"card.jpg", fixtures::MakeJpeg(jpeg, flat), 24, 22, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadFile(WriteBytes(c.name, c.bytes), 2), 0);
        ASSERT_EQ(process->m_vecImage.size(), 1u);
        const CRawImage& image = Loaded();
        ASSERT_EQ(image.m_nWidth, c.width);
        ASSERT_EQ(image.m_nHeight, c.height);
        EXPECT_EQ(process->m_vecImage[0].m_nLightType, 2);
        EXPECT_EQ(image.m_nLightType, 2);
        EXPECT_TRUE(process->m_vecImage[0].m_WorkImage.IsEmpty());
        EXPECT_TRUE(process->m_bImageLoaded);
        const CRawImage* asLoaded = process->LoadedPicture();
        ASSERT_NE(asLoaded, nullptr);
        EXPECT_TRUE(testsupport::SamePixels(*asLoaded, image));
        EXPECT_EQ(asLoaded->m_nLightType, 2);
        for (int y = 0; y < c.height; y += 3) {
            for (int x = 0; x < c.width; x += 2) {
                for (int ch = 0; ch < 3; ++ch) {
                    const int expected = c.flatColour ? flat(x, y, 2 - ch) : Colour(x, y, 2 - ch);
                    ASSERT_NEAR(Bgr(image, x, y)[ch], expected, c.tolerance) << x << "," << y;
                }
            }
        }
        // The same file through the light-set loader.
        const CRawImage first = image;
        ASSERT_EQ(process->LoadImagePath(testsupport::Wide(dir + "/" + c.name).c_str(), 4), 0);
        ASSERT_EQ(process->m_vecImage.size(), 2u);
        EXPECT_TRUE(testsupport::SamePixels(process->m_vecImage[1].m_ColorImage, first));
        EXPECT_EQ(process->m_vecImage[1].m_nImageFlag, 1);
    }
}

TEST_F(Intake, FileLightTypesAndFailures) {
    const std::string path = WriteBytes("a.png", [] {
        fixtures::PngSpec desc;
        desc.width = desc.height = 20;
        return fixtures::MakePng(desc, [](int, int, int) { return 90; });
    }());
    for (const auto& [given, kept] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {4, 4}, {3, 0}, {-1, 0}}) {
        ASSERT_EQ(LoadFile(path, given), 0);
        EXPECT_EQ(process->m_vecImage.at(0).m_nLightType, kept);
        EXPECT_EQ(Loaded().m_nLightType, kept);
    }
    fixtures::JpegSpec thin;
    thin.width = 19;
    thin.height = 400;
    EXPECT_EQ(LoadFile(WriteBytes("thin.jpg", fixtures::MakeJpeg(thin, Colour))), 5);
    EXPECT_TRUE(process->m_vecImage.empty());
    EXPECT_FALSE(process->m_bImageLoaded);
    std::swap(thin.width, thin.height);
    EXPECT_EQ(LoadFile(WriteBytes("flat.jpg", fixtures::MakeJpeg(thin, Colour))), 5);
    EXPECT_EQ(LoadFile(dir + "/missing.jpg"), 3);
    EXPECT_EQ(LoadFile(WriteBytes("junk.jpg", Bytes{0xFF, 0xD8, 0xFF, 0x00})), 3);
    EXPECT_NE(LogText().find("load image error"), std::string::npos);
    EXPECT_EQ(process->LoadImageToMemory(nullptr, 1), 3);
}

TEST_F(Intake, PdfFilesTakeTheRendererRoad) {
    // The scripted renderer, in the data directory where the front end takes it from.
    const std::string renderer = testsupport::StubFolder("pdfium") + "libpdfium.so";
    ASSERT_EQ(symlink(renderer.c_str(), data->File("libpdfium.so").c_str()), 0);
    CPdfParse::SetEngineDirectory(data->WidePath().c_str());
    ASSERT_EQ(CPdfParse().ParseInit(), 0);
    const auto script = reinterpret_cast<void (*)(int, int, double, double)>(
        dlsym(m_EnginePdf2Img.m_hLibrary, "PdfStubScript"));
    const auto calls = reinterpret_cast<const char* (*)()>(dlsym(m_EnginePdf2Img.m_hLibrary, "PdfStubCalls"));
    ASSERT_TRUE(script && calls);
    const auto pagesLoaded = [&] {
        const std::string log = calls();
        int count = 0;
        for (size_t at = log.find("LoadPage"); at != std::string::npos; at = log.find("LoadPage", at + 1)) ++count;
        return count;
    };

    // The scripted renderer reads no file, but only regular files reach it.
    for (const char* name : {"scan.PDF", "scan.Pdf", "scan.pdf"}) WriteBytes(name, Bytes{'%', 'P', 'D', 'F'});

    // Without pages the file gives 3; the renderer is asked only for ".pdf" and ".PDF".
    script(0, -1, 30, 20);
    EXPECT_EQ(LoadFile(dir + "/scan.PDF"), 3);
    EXPECT_NE(std::string(calls()).find("LoadDocument"), std::string::npos);
    script(1, -1, 30, 20);
    EXPECT_EQ(LoadFile(dir + "/scan.Pdf"), 3);
    EXPECT_EQ(std::string(calls()), "");

    // Of two pages only the first is rendered; it is loaded with the light type asked for, and
    // its file and private folder are removed.
    const auto removed = [] {
        if (m_EnginePdf2Img.m_vecImagePath.size() != 1) return false;
        const std::filesystem::path page(m_EnginePdf2Img.m_vecImagePath.front());
        return !std::filesystem::exists(page) && !std::filesystem::exists(page.parent_path());
    };
    script(2, -1, 30, 20);
    EXPECT_EQ(LoadFile(dir + "/scan.pdf", 4), 0);
    EXPECT_EQ(Loaded().m_nWidth, 120);  // four pixels a point
    EXPECT_EQ(process->m_vecImage[0].m_nLightType, 4);
    EXPECT_EQ(pagesLoaded(), 1);
    EXPECT_TRUE(removed());
    // A page too small to read: 5, and it is removed as well.
    script(1, -1, 4, 4);
    EXPECT_EQ(LoadFile(dir + "/scan.pdf"), 5);
    EXPECT_TRUE(removed());

    // What is no regular file never reaches the renderer (a FIFO would hold it); the reason
    // says what failed.
    ASSERT_EQ(mkfifo((dir + "/fifo.pdf").c_str(), 0600), 0);
    std::filesystem::create_directories(dir + "/folder.pdf");
    const struct {
        std::string path, reason;
    } refused[] = {
        {dir + "/fifo.pdf", "cannot read the file (No such device or address)"},
        {dir + "/folder.pdf", "cannot read the file (Is a directory)"},
        {dir + "/none.pdf", "cannot open the file (No such file or directory)"},
    };
    for (const auto& r : refused) {
        script(1, -1, 30, 20);
        EXPECT_EQ(LoadFile(r.path), 3) << r.path;
        EXPECT_EQ(std::string(calls()), "") << r.path;
        EXPECT_EQ(process->m_strLoadError, r.reason);
    }
    // A document without pages says so.
    script(0, -1, 30, 20);
    EXPECT_EQ(LoadFile(dir + "/scan.pdf"), 3);
    EXPECT_EQ(process->m_strLoadError, "the PDF document has no page");
    m_EnginePdf2Img.FreeLibrary();
    CPdfParse::SetEngineDirectory(nullptr);
}

TEST_F(Intake, PdfFilesAreRenderedByTheLibraryInTheDataDirectory) {
    // The real image side: the renderer library is taken from the data directory.
    const std::string renderer = testsupport::OutsideFolder() + "libpdfium.so";
    ASSERT_EQ(symlink(renderer.c_str(), data->File("libpdfium.so").c_str()), 0);
    const std::string pdf = dir + "/letter.pdf";
    ASSERT_TRUE(testsupport::WritePdf(pdf, 100, 50, {{{10, 10, 20, 10}}, {}}));
    EXPECT_EQ(LoadFile(pdf), 0);
    EXPECT_EQ(Loaded().m_nWidth, 400);
    EXPECT_EQ(Loaded().m_nHeight, 200);
    EXPECT_LT(Loaded().m_ppRows[60][3 * 80], 60);  // the box on the first page

    // A path relative to the working folder loads as well.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const int relative = LoadFile("letter.pdf");
    const std::string relativeError = process->m_strLoadError;
    std::filesystem::current_path(working);
    EXPECT_EQ(relative, 0) << relativeError;
    EXPECT_EQ(Loaded().m_nWidth, 400);

    // A file the renderer cannot read says so.
    WriteBytes("garbage.pdf", Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', ' ', 'x'});
    EXPECT_EQ(LoadFile(dir + "/garbage.pdf"), 3);
    EXPECT_EQ(process->m_strLoadError, "the file is not a PDF document the renderer can read");

    // Without the renderer a PDF does not load.
    ASSERT_EQ(unlink(data->File("libpdfium.so").c_str()), 0);
    m_EnginePdf2Img.FreeLibrary();
    EXPECT_EQ(LoadFile(pdf), 3);
    EXPECT_EQ(process->m_strLoadError, "the PDF renderer " + data->Path() + "libpdfium.so could not be loaded");
}

TEST_F(Intake, FileTypeNeedsTwoBytes) {
    const unsigned char bm[] = {'B', 'M'};
    const unsigned char jpeg[] = {0xFF, 0xD8};
    const unsigned char tiff[] = {'I', 'I', 42, 0};
    EXPECT_EQ(CProcess::GetImageFileType(bm, 2), 1);
    EXPECT_EQ(CProcess::GetImageFileType(jpeg, 2), 0);
    EXPECT_EQ(CProcess::GetImageFileType(tiff, 4), -1);
    EXPECT_EQ(CProcess::GetImageFileType(bm, 1), -1);
    EXPECT_EQ(CProcess::GetImageFileType(jpeg, 0), -1);
    EXPECT_EQ(CProcess::GetImageFileType(nullptr, 2), -1);
    // A one-byte buffer on the heap: reading a second byte would be caught by the sanitizer.
    std::vector<unsigned char> one(1, 'B');
    EXPECT_EQ(CProcess::GetImageFileType(one.data(), 1), -1);
}

TEST_F(Intake, ByteStreamsOfJpegAndBmp) {
    fixtures::JpegSpec desc;
    desc.width = 32;
    desc.height = 24;
    const Bytes jpeg = fixtures::MakeJpeg(desc, [](int, int, int c) { return 50 + 50 * c; });
    ASSERT_EQ(process->LoadByteStream(jpeg.data(), static_cast<int>(jpeg.size()), 7), 0);
    EXPECT_EQ(process->m_vecImage.at(0).m_nLightType, 7);  // unchanged, whatever it is
    EXPECT_EQ(Loaded().m_nWidth, 32);
    EXPECT_NEAR(Bgr(Loaded(), 5, 5)[0], 150, 3);

    const Bytes bmp = fixtures::MakeBmp(20, 20, 8, [](int x, int, int) { return x * 10; });
    ASSERT_EQ(process->LoadByteStream(bmp.data(), static_cast<int>(bmp.size()), 1), 0);
    EXPECT_EQ(Loaded().m_nBitCount, 8);
    EXPECT_EQ(Loaded().m_ppRows[3][7], 70);

    fixtures::PngSpec png;
    const Bytes pngBytes = fixtures::MakePng(png, Colour);
    EXPECT_EQ(process->LoadByteStream(pngBytes.data(), static_cast<int>(pngBytes.size()), 1), 6);
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    EXPECT_EQ(process->LoadByteStream(tiff, sizeof tiff, 1), 6);
    EXPECT_EQ(process->LoadByteStream(bmp.data(), 1, 1), 6);
    EXPECT_TRUE(process->m_vecImage.empty());

    const Bytes small = fixtures::MakeBmp(19, 400, 24, Colour);
    EXPECT_EQ(process->LoadByteStream(small.data(), static_cast<int>(small.size()), 1), 5);
    EXPECT_TRUE(process->m_vecImage.empty());
}

TEST_F(Intake, TruncatedByteStreamsFail) {
    fixtures::JpegSpec desc;
    desc.width = desc.height = 24;
    const Bytes jpeg = fixtures::MakeJpeg(desc, Colour);
    const Bytes bmp = fixtures::MakeBmp(24, 24, 24, Colour);
    for (const Bytes* full : {&jpeg, &bmp}) {
        for (size_t length = 0; length + 1 < full->size(); length += 7) {
            // Each prefix on the heap at exactly its length.
            const Bytes cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(length));
            const int code = process->LoadByteStream(cut.data(), static_cast<int>(cut.size()), 1);
            ASSERT_TRUE(code == 3 || code == 6 || (code == 0 && full == &jpeg)) << length << " " << code;
            if (code != 0) {
                ASSERT_TRUE(process->m_vecImage.empty());
            }
        }
    }
}

// A reading road loads its image again before each entry: a file loaded again unchanged comes
// back as it was first decoded, whatever the entries did to the loaded image; other bytes under
// the same name, or another loader in between, give what the file holds now.
TEST_F(Intake, AFileLoadedAgainComesBackAsItsBytesDecode) {
    const auto ramp = [](int x, int y, int c) { return Colour(x, y, c); };
    const auto other = [](int x, int y, int c) { return Colour(y, x, c) ^ 0x55; };
    // BMP files of one size: the rewrite below changes the bytes, not the length.
    const std::string path = WriteBytes("page.bmp", fixtures::MakeBmp(30, 24, 24, ramp, 11811, 11811));
    const auto decoded = [&] {
        CRawImage image;
        EXPECT_EQ(image.Load(testsupport::Wide(path).c_str()), 0);
        return image;
    };
    const CRawImage first = decoded();
    ASSERT_EQ(LoadFile(path, 2), 0);
    ASSERT_TRUE(testsupport::SamePixels(Loaded(), first));
    // The first load keeps the file's bytes, not a copy of its picture: the picture as loaded is
    // decoded from them when asked for, whatever an entry did to the loaded image.
    EXPECT_TRUE(process->m_imgLoaded.IsEmpty());
    process->m_vecImage.at(0).m_ColorImage.m_ppRows[0][0] ^= 0xFF;
    ASSERT_NE(process->LoadedPicture(), nullptr);
    EXPECT_TRUE(testsupport::SamePixels(*process->LoadedPicture(), first));
    EXPECT_EQ(process->LoadedPicture()->m_nLightType, 2);
    process->m_imgLoaded.Unload();
    process->m_vecImage.at(0).m_ColorImage.m_ppRows[0][0] ^= 0xFF;
    const int xDpi = Loaded().m_nXDpi, yDpi = Loaded().m_nYDpi, fromFile = Loaded().m_bResolutionFromFile;
    for (int lightType : {4, 1}) {
        // An entry turns and marks the loaded image.
        process->m_vecImage.at(0).m_ColorImage.Rotate(nullptr, 1, 0);
        process->m_vecImage.at(0).m_ColorImage.m_ppRows[0][0] ^= 0xFF;
        ASSERT_EQ(LoadFile(path, lightType), 0);
        EXPECT_TRUE(testsupport::SamePixels(Loaded(), first));
        EXPECT_TRUE(testsupport::SamePixels(process->m_imgLoaded, first));
        EXPECT_EQ(Loaded().m_nLightType, lightType);
        EXPECT_EQ(process->m_vecImage.at(0).m_nLightType, lightType);
        EXPECT_EQ(Loaded().m_nXDpi, xDpi);
        EXPECT_EQ(Loaded().m_nYDpi, yDpi);
        EXPECT_EQ(Loaded().m_bResolutionFromFile, fromFile);
    }
    fixtures::WriteFile(path, fixtures::MakeBmp(30, 24, 24, other, 11811, 11811));
    const CRawImage second = decoded();
    ASSERT_FALSE(testsupport::SamePixels(second, first));
    ASSERT_EQ(LoadFile(path), 0);
    EXPECT_TRUE(testsupport::SamePixels(Loaded(), second));
    // Pixels of another loader take the kept image's place; the file is then decoded again.
    std::vector<unsigned char> rgba(30 * 24 * 4, 7);
    ASSERT_EQ(process->LoadBufferImageAndroidEx(rgba.data(), 30, 24, 30 * 4), 0);
    ASSERT_EQ(LoadFile(path), 0);
    EXPECT_TRUE(testsupport::SamePixels(Loaded(), second));
    ASSERT_NE(process->LoadedPicture(), nullptr);
    EXPECT_TRUE(testsupport::SamePixels(*process->LoadedPicture(), second));
    // A file of the same bytes under another name is its own; a failed load in between leaves
    // the kept decoding as it was.
    const std::string copy = WriteBytes("copy.bmp", fixtures::MakeBmp(30, 24, 24, ramp, 11811, 11811));
    ASSERT_EQ(LoadFile(copy), 0);
    EXPECT_TRUE(testsupport::SamePixels(Loaded(), first));
    EXPECT_EQ(LoadFile(dir + "/missing.bmp"), 3);
    ASSERT_EQ(LoadFile(copy), 0);
    EXPECT_TRUE(testsupport::SamePixels(Loaded(), first));
}

// The decoded-file cache keeps the bytes it read and the picture of exactly those bytes: a file
// replaced (renamed over) right after its bytes were read, before any decoding, loads as the bytes
// read, in every format; and those bytes loaded again later give back their own picture, never the
// picture of the file that replaced them.
TEST_F(Intake, AFileReplacedWhileLoadingLoadsAsTheBytesRead) {
    const auto ramp = [](int x, int y, int c) { return Colour(x, y, c); };
    const auto other = [](int x, int y, int c) { return Colour(y, x, c) ^ 0x55; };
    fixtures::PngSpec png;
    png.width = 30;
    png.height = 24;
    png.colourType = 2;
    fixtures::JpegSpec jpeg;
    jpeg.width = 30;
    jpeg.height = 24;
    const struct {
        const char* name;
        Bytes first, second;
    } cases[] = {
        {"page.bmp", fixtures::MakeBmp(30, 24, 24, ramp), fixtures::MakeBmp(30, 24, 24, other)},
        {"page.png", fixtures::MakePng(png, ramp), fixtures::MakePng(png, other)},
        {"page.webp", fixtures::MakeWebp(30, 24, ramp), fixtures::MakeWebp(30, 24, other)},
        {"page.jpg", fixtures::MakeJpeg(jpeg, ramp), fixtures::MakeJpeg(jpeg, other)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteBytes(c.name, c.first);
        const std::string replacement = WriteBytes(std::string("next-") + c.name, c.second);
        CRawImage first, second;
        ASSERT_EQ(first.Load(testsupport::Wide(path).c_str()), 0);
        ASSERT_EQ(second.Load(testsupport::Wide(replacement).c_str()), 0);
        ASSERT_FALSE(testsupport::SamePixels(first, second));

        // Another program renames the second picture over the file once its bytes were read.
        process->m_afterFileRead = [&] { ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0); };
        ASSERT_EQ(LoadFile(path), 0);
        process->m_afterFileRead = nullptr;
        EXPECT_TRUE(testsupport::SamePixels(Loaded(), first));
        ASSERT_NE(process->LoadedPicture(), nullptr);
        EXPECT_TRUE(testsupport::SamePixels(*process->LoadedPicture(), first));
        // The first picture's bytes again, from the cache; then the second picture's.
        fixtures::WriteFile(path, c.first);
        ASSERT_EQ(LoadFile(path), 0);
        EXPECT_TRUE(testsupport::SamePixels(Loaded(), first));
        fixtures::WriteFile(path, c.second);
        ASSERT_EQ(LoadFile(path), 0);
        EXPECT_TRUE(testsupport::SamePixels(Loaded(), second));
    }
}

// A file that does not load says why as the image container's own file load says it, in every
// format: the bytes read are decoded as the file would be.
TEST_F(Intake, FilesThatDoNotLoadSayWhyAsTheFileLoadDoes) {
    fixtures::PngSpec pngShape;
    pngShape.width = 40;
    pngShape.height = 30;
    pngShape.colourType = 2;
    fixtures::JpegSpec jpegShape;
    jpegShape.width = 40;
    jpegShape.height = 30;
    const Bytes png = fixtures::MakePng(pngShape, Colour);
    const Bytes jpeg = fixtures::MakeJpeg(jpegShape, Colour);
    const Bytes bmp = fixtures::MakeBmp(40, 30, 24, Colour);
    const Bytes webp = fixtures::MakeWebp(40, 30, Colour);
    const auto cut = [](const Bytes& bytes, size_t keep) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)); };
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"cut.png", cut(png, png.size() / 2)},
        {"head.png", cut(png, 12)},
        {"cut.jpg", cut(jpeg, jpeg.size() / 2)},
        {"cut.bmp", cut(bmp, bmp.size() / 2)},
        {"head.bmp", cut(bmp, 20)},
        {"cut.webp", cut(webp, webp.size() / 2)},
        {"png-named.jpg", png},
        {"jpeg-named.png", jpeg},
        {"bmp-named.webp", bmp},
        {"webp-named.bmp", webp},
        {"text.jpg", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"noise.png", Bytes{0x01, 0x02, 0x03, 0x04, 0x05}},
        {"scan", png},
        {"scan.tif", Bytes{'I', 'I', '*', 0, 8, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = WriteBytes(name, bytes);
        CRawImage image;
        ASSERT_NE(image.Load(testsupport::Wide(path).c_str()), 0) << name;
        const std::string reason = image.GetLoadError();
        EXPECT_EQ(LoadFile(path), 3) << name;
        EXPECT_EQ(process->m_strLoadError, reason) << name;
    }
}

// The set's serial names each load and each change of the set, never given twice, so that what
// is kept of a set (its zones, its fitted copy) is never handed to another.  The same file's
// unchanged bytes loaded again under the same light type give that load's set again, pixel for
// pixel: it takes that load's serial back, and what was kept of it holds.
TEST_F(Intake, TheSetSerialNamesEachLoadAndChange) {
    const std::string path = WriteBytes("page.bmp", fixtures::MakeBmp(40, 30, 24, Colour));
    const std::string other = WriteBytes("other.bmp", fixtures::MakeBmp(40, 30, 24, [](int x, int y, int c) {
        return Colour(y, x, c);
    }));
    std::vector<uint64_t> given;
    const auto fresh = [&](const char* what) {
        EXPECT_EQ(std::count(given.begin(), given.end(), process->m_nImageSerial), 0) << what;
        given.push_back(process->m_nImageSerial);
    };
    ASSERT_EQ(LoadFile(path), 0);
    fresh("a file");
    const uint64_t loaded = process->m_nImageSerial;
    // A reading's change of the set; then the file again.
    process->m_rcCard = {2, 2, 30, 20};
    ASSERT_EQ(process->CropBySideLine(), 0);
    fresh("a crop");
    ASSERT_EQ(LoadFile(path), 0);
    EXPECT_EQ(process->m_nImageSerial, loaded);
    ASSERT_EQ(LoadFile(path, 2), 0);
    fresh("the file under another light type");
    ASSERT_EQ(LoadFile(path), 0);
    EXPECT_EQ(process->m_nImageSerial, loaded);
    // Other loaders, and the file's bytes changed under its name.
    const CRawImage rows = testsupport::MakeImage(40, 30, 8, [](int x, int y, int) { return x * y; });
    ASSERT_EQ(process->LoadImageData(rows.m_pBits, 40, 30, 8, 2, 300, 300, 0), 0);
    fresh("pixel rows added");
    ASSERT_EQ(process->LoadImagePath(testsupport::Wide(other).c_str(), 4), 0);
    fresh("a file added");
    ASSERT_EQ(LoadFile(path), 0);
    EXPECT_EQ(process->m_nImageSerial, loaded);
    std::vector<unsigned char> packed(40 * 30 * 3, 9);
    ASSERT_EQ(process->LoadBufferImageMRZIOS(packed.data(), 40, 30, 24), 0);
    fresh("packed rows");
    ASSERT_EQ(process->SpecialAutoCropImageEx(), 1);
    fresh("a brightness-edge crop");
    ASSERT_TRUE(process->AutoRotateImage(0));
    fresh("a turn");
    ASSERT_EQ(process->SaveGrayImage(testsupport::Wide(dir + "/grey.bmp").c_str()), 0);
    fresh("the grey images saved and kept");
    process->ResetImageData(0);
    fresh("a reset");
    fixtures::WriteFile(path, fixtures::MakeBmp(40, 30, 24, [](int x, int y, int c) { return Colour(x, y, c) ^ 1; }));
    ASSERT_EQ(LoadFile(path), 0);
    fresh("the file with other bytes");
}

TEST_F(Intake, AndroidBuffersAreReorderedToBgr) {
    std::vector<unsigned char> rgba(5 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 3);
    ASSERT_EQ(process->LoadBufferImageAndroidEx(rgba.data(), 5, 3, 20), 0);
    const CRawImage& image = Loaded();
    ASSERT_EQ(image.m_nBitCount, 24);
    const unsigned char* px = &rgba[(2 * 5 + 4) * 4];
    EXPECT_EQ(Bgr(image, 4, 2), (std::vector<int>{px[2], px[1], px[0]}));
    EXPECT_TRUE(testsupport::SamePixels(process->m_imgLoaded, image));
    EXPECT_EQ(process->LoadBufferImageAndroidEx(rgba.data(), 5, 3, 15), -2);
    EXPECT_TRUE(process->m_vecImage.empty());
    EXPECT_EQ(process->LoadBufferImageAndroidEx(nullptr, 5, 3, 20), -2);
    EXPECT_EQ(process->LoadBufferImageAndroidEx(rgba.data(), 0, 3, 0), -2);
}

TEST_F(Intake, PackedRowsGainRowPadding) {
    // 5 pixels of 3 bytes: 15 bytes a row in, 16 in the image.
    std::vector<unsigned char> rows(5 * 3 * 4);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i);
    ASSERT_EQ(process->LoadBufferImageMRZIOS(rows.data(), 5, 4, 24), 0);
    EXPECT_EQ(Loaded().m_nRowBytes, 16);
    EXPECT_EQ(Bgr(Loaded(), 0, 3), (std::vector<int>{45, 46, 47}));
    EXPECT_EQ(process->m_vecImage[0].m_nLightType, 0);
    EXPECT_EQ(process->LoadBufferImageMRZIOS(rows.data(), 5, 4, 16), -1);
    EXPECT_EQ(process->LoadBufferImageMRZIOS(nullptr, 5, 4, 8), -1);
    EXPECT_TRUE(process->m_vecImage.empty());
    EXPECT_FALSE(process->m_bImageLoaded);

    // Packed rows cropped to the card rectangle.
    process->m_rcCard = {1, 1, 4, 3};
    ASSERT_EQ(process->LoadBufferImage(rows.data(), 5, 4, 24, 1), 0);
    EXPECT_EQ(Loaded().m_nWidth, 3);
    EXPECT_EQ(Loaded().m_nHeight, 2);
    EXPECT_EQ(Bgr(Loaded(), 0, 0), (std::vector<int>{18, 19, 20}));
    process->m_rcCard = {};
    EXPECT_EQ(process->LoadBufferImage(rows.data(), 5, 4, 24, 1), -2);  // nothing left after cropping
    EXPECT_EQ(process->LoadBufferImage(rows.data(), 5, 4, 24, 2), -2);
    EXPECT_EQ(process->LoadBufferImage(nullptr, 5, 4, 24, 1), -2);
}

TEST_F(Intake, Nv21SampleConversion) {
    unsigned char r, g, b;
    EXPECT_EQ(CProcess::ConvertYUVtoRGB(100, 0, 0, r, g, b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({100, 100, 100}));
    CProcess::ConvertYUVtoRGB(0, 100, -100, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0}));
    CProcess::ConvertYUVtoRGB(255, -100, 100, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
    // Truncation toward zero: 10000 x 50 + 14020 x 1 = 514020 -> 51; 17720 x -1 -> 48.
    CProcess::ConvertYUVtoRGB(50, -1, 1, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({51, 49, 48}));
    unsigned char one = 9;
    for (int channel : {0, 1, 2, 3, -1}) {
        CProcess::ConvertYUVtoRGBEx(50, -1, 1, one, channel);
        const int expected[] = {51, 49, 48};
        EXPECT_EQ(one, channel >= 0 && channel <= 2 ? expected[channel] : 0);
    }
    // Against an independent full-range conversion over the whole chroma plane.
    for (int y = 1; y < 255; y += 3) {
        for (int u = 0; u < 256; u += 5) {
            for (int v = 0; v < 256; v += 5) {
                CProcess::ConvertYUVtoRGB(y, u - 128, v - 128, r, g, b);
                int ref[3];
                JfifBgr(y, u, v, ref);
                ASSERT_NEAR(b, ref[0], 1) << y << " " << u << " " << v;
                ASSERT_NEAR(g, ref[1], 1) << y << " " << u << " " << v;
                ASSERT_NEAR(r, ref[2], 1) << y << " " << u << " " << v;
            }
        }
    }
}

TEST_F(Intake, CameraFrameCardRectangle) {
    const int w = 16, h = 12;
    const std::vector<unsigned char> frame = MakeFrame(w, h, SweepLuma, SweepV, SweepU);
    EXPECT_EQ(process->LoadBufferImage(frame.data(), w, h, 8, 0), -2);  // no card rectangle yet

    process->m_rcCard = {3, 2, 11, 9};
    ASSERT_EQ(process->LoadBufferImage(frame.data(), w, h, 8, 0), 0);
    EXPECT_EQ(Loaded().m_nWidth, 8);
    EXPECT_EQ(Loaded().m_nHeight, 7);
    EXPECT_EQ(Loaded().m_ppRows[4][5], SweepLuma(8, 6));

    ASSERT_EQ(process->LoadBufferImage(frame.data(), w, h, 24, 0), 0);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int fx = 3 + x, fy = 2 + y;
            int ref[3];
            JfifBgr(SweepLuma(fx, fy), SweepU(fx / 2, fy / 2), SweepV(fx / 2, fy / 2), ref);
            const std::vector<int> got = Bgr(Loaded(), x, y);
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[c], ref[c], 1) << x << "," << y;
        }
    }
    // A rectangle reaching past the frame is cut to it.
    process->m_rcCard = {-5, 8, 40, 30};
    ASSERT_EQ(process->LoadBufferImage(frame.data(), w, h, 24, 0), 0);
    EXPECT_EQ(Loaded().m_nWidth, w);
    EXPECT_EQ(Loaded().m_nHeight, 4);
    process->m_rcCard = {20, 20, 40, 30};
    EXPECT_EQ(process->LoadBufferImage(frame.data(), w, h, 24, 0), -2);
    process->m_rcCard = {0, 0, w, h};
    EXPECT_EQ(process->LoadBufferImage(frame.data(), w, h, 16, 0), -2);  // depth it cannot make
    // An odd-sized frame of exactly its size is read inside its bytes.
    const std::vector<unsigned char> odd(static_cast<size_t>(5) * 3 * 3 / 2, 120);
    process->m_rcCard = {0, 0, 5, 3};
    EXPECT_EQ(process->LoadBufferImage(odd.data(), 5, 3, 24, 0), 0);
    const std::vector<unsigned char> tiny(1, 120);
    process->m_rcCard = {0, 0, 1, 1};
    EXPECT_EQ(process->LoadBufferImage(tiny.data(), 1, 1, 24, 0), 0);
    EXPECT_EQ(Bgr(Loaded(), 0, 0), (std::vector<int>{120, 120, 120}));
}

TEST_F(Intake, CameraFrameTurnsAndDeskews) {
    const int w = 16, h = 12;
    const std::vector<unsigned char> frame = MakeFrame(w, h, SweepLuma, SweepV, SweepU);
    process->m_rcCard = {0, 0, w, h};
    m_gImageProcess.m_bRotateConfirmRegion = true;
    ASSERT_EQ(process->LoadBufferImage(frame.data(), w, h, 8, 0), 0);
    EXPECT_EQ(Loaded().m_ppRows[0][0], SweepLuma(w - 1, h - 1));
    m_gImageProcess.m_bRotateConfirmRegion = false;
    process->m_fSkewAngle = 0.03f;
    ASSERT_EQ(process->LoadBufferImage(frame.data(), w, h, 8, 0), 0);
    EXPECT_EQ(Loaded().m_nWidth, w);  // turned by the small angle, keeping its size
    EXPECT_NE(LogText().find("CProcess::RotateEx"), std::string::npos);
    EXPECT_NE(LogText().find("CProcess::Rotate:"), std::string::npos);
}

TEST_F(Intake, CameraBufferKeepsTheFrame) {
    const int w = 16, h = 12;
    const std::vector<unsigned char> frame = MakeFrame(w, h, SweepLuma, SweepV, SweepU);
    // The library's own image side takes the frame.
    EXPECT_EQ(process->LoadBufferImageEx(frame.data(), w, h, 8, 0), 0);
    EXPECT_EQ(process->m_vecImage.size(), 1u);

    ASSERT_EQ(process->LoadBufferImageEx(frame.data(), w, h, 24, 0), 0);
    EXPECT_TRUE(process->m_bIPImageLoaded);
    EXPECT_TRUE(process->m_bNV21Kept);
    EXPECT_EQ(process->m_nBufferMode, 0);
    EXPECT_EQ(process->m_nNV21Bits, 24);
    ASSERT_TRUE(process->m_pNV21);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), process->m_pNV21.get()));
    EXPECT_EQ(Loaded().m_nBitCount, 8);  // no identifier asks for colour
    EXPECT_EQ(Loaded().m_ppRows[7][9], SweepLuma(9, 7));
    EXPECT_TRUE(testsupport::SamePixels(m_gImageProcess.m_imgInput, Loaded()));
    EXPECT_TRUE(testsupport::SamePixels(process->m_imgLoaded, Loaded()));

    // Identifier lists that ask for the colour image.
    struct Row {
        std::vector<int> ids;
        int bits;
    };
    for (const Row& row : std::vector<Row>{{{2010}, 24}, {{2, 1015}, 24}, {{1015}, 8}, {{2010, 3}, 8}, {{2}, 24}}) {
        process->m_vecCID.clear();
        for (int id : row.ids) process->m_vecCID.push_back({id, {}});
        ASSERT_EQ(process->LoadBufferImageEx(frame.data(), w, h, 24, 0), 0);
        ASSERT_EQ(process->m_vecImage.size(), 1u);
        EXPECT_EQ(Loaded().m_nBitCount, row.bits) << row.ids[0];
        EXPECT_EQ(process->m_imgLoaded.m_nBitCount, 8);
    }
    // The colour frame equals the independent conversion.
    process->m_vecCID = {{2010, {}}};
    ASSERT_EQ(process->LoadBufferImageEx(frame.data(), w, h, 24, 0), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int ref[3];
            JfifBgr(SweepLuma(x, y), SweepU(x / 2, y / 2), SweepV(x / 2, y / 2), ref);
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(Bgr(Loaded(), x, y)[c], ref[c], 1);
        }
    }
    EXPECT_TRUE(testsupport::SamePixels(m_gImageProcess.m_imgInput, Loaded()));
    // An odd frame of exactly its size converts inside its bytes.
    const std::vector<unsigned char> odd(static_cast<size_t>(7) * 5 * 3 / 2, 90);
    EXPECT_EQ(process->LoadBufferImageEx(odd.data(), 7, 5, 24, 0), 0);
    const std::vector<unsigned char> tiny(1, 90);
    EXPECT_EQ(process->LoadBufferImageEx(tiny.data(), 1, 1, 24, 0), 0);
}

TEST_F(Intake, CameraBufferModesAndRotation) {
    const std::vector<unsigned char> frame(static_cast<size_t>(16) * 12 * 3 / 2, 77);
    EXPECT_EQ(process->LoadBufferImageEx(frame.data(), 0, 12, 8, 0), -2);
    EXPECT_EQ(process->LoadBufferImageEx(frame.data(), 16, -1, 8, 0), -2);
    EXPECT_EQ(process->LoadBufferImageEx(nullptr, 16, 12, 8, 0), -2);
    process->SetRotateType(1);
    ASSERT_EQ(process->LoadBufferImageEx(frame.data(), 16, 12, 8, 0), 0);
    EXPECT_EQ(Loaded().m_nWidth, 12);
    EXPECT_EQ(Loaded().m_nHeight, 16);
    process->SetRotateType(4);  // not a rotation code
    std::vector<unsigned char> rows(10 * 6 * 3, 33);
    ASSERT_EQ(process->LoadBufferImageEx(rows.data(), 10, 6, 24, 1), 0);
    EXPECT_EQ(process->m_nBufferMode, 1);
    EXPECT_EQ(Loaded().m_nWidth, 10);
    EXPECT_EQ(Loaded().m_nBitCount, 24);
    EXPECT_FALSE(process->m_bNV21Kept);  // cleared by the reset of every load
    EXPECT_EQ(process->LoadBufferImageEx(rows.data(), 10, 6, 24, 5), -3);  // no image to hand over
}

TEST_F(Intake, ImageDataBuildsTheLightSet) {
    const CRawImage grey = testsupport::MakeImage(30, 20, 8, [](int x, int y, int) { return x + y; });
    for (int lightType : {2, 4, 1, 1}) {
        ASSERT_EQ(process->LoadImageData(grey.m_pBits, 30, 20, 8, lightType, 600, 500, 0), 0);
    }
    std::vector<int> types;
    for (const auto& entry : process->m_vecImage) types.push_back(entry.m_nLightType);
    EXPECT_EQ(types, (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(process->m_vecImage[1].m_ColorImage.m_nLightType, 4);
    EXPECT_EQ(process->m_vecImage[2].m_nXResolution, 600);
    EXPECT_EQ(process->m_vecImage[2].m_nYResolution, 500);
    EXPECT_EQ(process->m_vecImage[2].m_ColorImage.m_nXDpi, 600);
    EXPECT_TRUE(testsupport::SamePixels(process->m_vecImage[2].m_ColorImage, grey));

    // Failures leave the set as it was.
    EXPECT_EQ(process->LoadImageData(nullptr, 30, 20, 8, 1, 300, 300, 0), 3);
    EXPECT_EQ(process->LoadImageData(grey.m_pBits, 0, 20, 8, 1, 300, 300, 0), 3);
    EXPECT_EQ(process->LoadImageData(grey.m_pBits, 30, 20, 12, 1, 300, 300, 0), 3);
    EXPECT_EQ(process->m_vecImage.size(), 3u);
}

TEST_F(Intake, WideImageOnATallerCanvas) {
    const CRawImage wide = testsupport::MakeImage(2000, 10, 8, [](int x, int, int) { return 1 + x % 200; });
    ASSERT_EQ(process->LoadImageData(wide.m_pBits, 2000, 10, 8, 1, 300, 300, 0), 0);
    EXPECT_EQ(Loaded().m_nHeight, 10);
    EXPECT_EQ(process->m_nOffsetY, 0);
    process->m_bBorderExpand = true;
    ASSERT_EQ(process->LoadImageData(wide.m_pBits, 2000, 10, 8, 1, 300, 300, 0), 0);
    const CRawImage& canvas = Loaded();
    ASSERT_EQ(canvas.m_nHeight, 1400);
    EXPECT_EQ(process->m_nOffsetY, 1390);
    EXPECT_EQ(canvas.m_ppRows[1389][5], 0);
    EXPECT_EQ(canvas.m_ppRows[1390][5], 6);
    EXPECT_EQ(canvas.m_ppRows[1399][1999], 200);
}

TEST_F(Intake, ImagePathAddsAFlaggedEntry) {
    const std::string path = dir + "/ir.bmp";
    fixtures::WriteFile(path, fixtures::MakeBmp(24, 20, 24, Colour, 7874, 3937));
    ASSERT_EQ(process->LoadImagePath(testsupport::Wide(path).c_str(), 2), 0);
    ASSERT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_EQ(process->m_vecImage[0].m_nImageFlag, 1);
    EXPECT_EQ(process->m_vecImage[0].m_nLightType, 2);
    EXPECT_EQ(process->m_vecImage[0].m_nXResolution, 200);
    EXPECT_EQ(process->m_vecImage[0].m_nYResolution, 100);
    EXPECT_EQ(Loaded().m_nXDpi, 200);
    EXPECT_EQ(Bgr(Loaded(), 3, 4), (std::vector<int>{Colour(3, 4, 0), Colour(3, 4, 1), Colour(3, 4, 2)}));
    EXPECT_EQ(process->LoadImagePath(testsupport::Wide(dir + "/missing.bmp").c_str(), 1), 3);
    EXPECT_EQ(process->LoadImagePath(nullptr, 1), 3);
    EXPECT_EQ(process->m_vecImage.size(), 1u);
}

TEST_F(Intake, ResetClearsTheLastRecognition) {
    process->m_workTemplate.nMainDocumentID = 1015;
    process->m_workTemplate.vecRegion.resize(2);
    process->m_workTemplate.vecOutPutResult.resize(3);
    process->m_bRejectDisabled = true;
    process->m_nRotateFlag = 2;
    process->m_vecInheritedAnchor.resize(1);
    process->m_nInheritedMainID = 7;
    process->SetCurrentRegionType(-1);

    process->ResetImageData(1);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 1015);  // kept with the flag
    EXPECT_EQ(process->m_workTemplate.vecOutPutResult.size(), 3u);
    EXPECT_TRUE(process->m_workTemplate.vecRegion.empty());
    EXPECT_EQ(process->m_vecRegionType, (std::vector<int>{0, 1, 2, 3, 4, 6, 5}));
    EXPECT_FALSE(process->m_bRejectDisabled);
    EXPECT_EQ(process->m_nRotateFlag, 0);
    EXPECT_TRUE(process->m_vecInheritedAnchor.empty());
    EXPECT_EQ(process->m_nInheritedMainID, -1);
    EXPECT_EQ(process->m_nMainID, -1);

    process->ResetImageData(0);
    EXPECT_EQ(process->m_workTemplate.nMainDocumentID, -1);
    EXPECT_EQ(process->m_workTemplate.nSubID, -1);
    EXPECT_TRUE(process->m_workTemplate.vecOutPutResult.empty());

    EXPECT_EQ(process->ResetImageData2PassportDevice(0), 0);
    EXPECT_TRUE(process->m_vecRegionType.empty());
    for (int t = 0; t <= 6; ++t) EXPECT_FALSE(process->IsHitRegionType(t));
}

// The region the image-processing object measures sharpness in.
std::vector<int> GradientRegion() {
    const tagRECT& r = m_gImageProcess.m_rcGradient;
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

TEST_F(Intake, SharpnessIsMeasuredOnHalfTheCard) {
    // Stripes of that contrast left of x = 55, a flat grey from there on.
    const auto frame = [](int contrast) {
        return testsupport::MakeImage(200, 100, 8, [contrast](int x, int, int) {
            return x < 55 ? 100 + ((x / 2) % 2) * contrast : 100;
        });
    };
    process->m_rcCard = {10, 20, 110, 80};
    const CRawImage sharp = frame(150);
    EXPECT_EQ(process->CheckPicIsClear(sharp.m_pBits, 200, 100, 8), 1);
    EXPECT_EQ(GradientRegion(),
              (std::vector<int>{10, 20, 55, 80}));
    // Clear means a sharpness above 80 on that half, whatever the contrast.
    int below = 0, above = 0;
    for (int contrast = 0; contrast <= 150; contrast += 3) {
        const CRawImage stripes = frame(contrast);
        const int clear = process->CheckPicIsClear(stripes.m_pBits, 200, 100, 8);
        const int measured = m_gImageProcess.GetRegionGradient(stripes.m_pBits, 200, 100, 8, 0);
        EXPECT_EQ(clear, measured > 80 ? 1 : 0) << contrast;
        ++(measured > 80 ? above : below);
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    // A turned confirmation region measures the other half: the flat one.
    m_gImageProcess.m_bRotateConfirmRegion = true;
    EXPECT_EQ(process->CheckPicIsClear(sharp.m_pBits, 200, 100, 8), 0);
    EXPECT_EQ(GradientRegion(),
              (std::vector<int>{55, 20, 110, 80}));
    // A card in the right half of the frame is split at its own middle, never inverted.
    const std::vector<unsigned char> pixels(200 * 100, 0);
    process->m_rcCard = {120, 20, 180, 80};
    process->CheckPicIsClear(pixels.data(), 200, 100, 8);
    EXPECT_EQ(GradientRegion(),
              (std::vector<int>{150, 20, 180, 80}));
    m_gImageProcess.m_bRotateConfirmRegion = false;
    process->CheckPicIsClear(pixels.data(), 200, 100, 8);
    EXPECT_EQ(GradientRegion(),
              (std::vector<int>{120, 20, 150, 80}));
}
