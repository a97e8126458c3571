// PDF pages as image files: the real renderer (poppler behind the renderer interface) on
// cairo-made documents, and the scripted stand-in for failures the real one cannot be made to
// show.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "OutsideLibraries.h"
#include "PdfFixtures.h"
#include "TestSupport.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "ipapi/PdfParse.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::wstring>;

std::wstring W(const std::string& s) { return CCommanfuncRURuzu::s2ws(s); }
std::string N(const std::wstring& s) { return CCommanfuncRURuzu::ws2s(s); }

// The renderer wrapper m_EnginePdf2Img and the directory held by CPdfParse are shared by the whole
// process, so a library bound in one test would still be bound in the next. Reset therefore runs
// on both sides of each test.
class PdfParseTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        m_EnginePdf2Img.FreeLibrary();
        // WriteBmp adds to this list when a test calls it directly, so leftover paths would spoil
        // the size checks of a later test.
        m_EnginePdf2Img.m_vecImagePath.clear();
        CPdfParse::SetEngineDirectory(nullptr);
    }
    // Loads the scripted renderer and gives it the next document's pages.
    static void Script(int pages, int failPage, double width, double height) {
        // The directory has to be set before ParseInit, which loads from it, and the library has
        // to be bound before dlsym can look up the stub's own functions.
        CPdfParse::SetEngineDirectory(W(testsupport::StubFolder("pdfium")).c_str());
        // A failed ASSERT returns only from this helper, and the calling test carries on. Several
        // tests call Script repeatedly, so ParseInit must answer 0 on those later calls too.
        ASSERT_EQ(CPdfParse().ParseInit(), 0);
        // dlsym gives an untyped pointer, so the compiler cannot check this signature against the
        // stub's. The two must be changed together.
        auto script = reinterpret_cast<void (*)(int, int, double, double)>(
            dlsym(m_EnginePdf2Img.m_hLibrary, "PdfStubScript"));
        ASSERT_NE(script, nullptr);
        // failPage counts from 0 and -1 lets every page load. Script(3, 1, 10, 5) is a document of
        // three pages, 10 x 5 points each, whose second page fails.
        script(pages, failPage, width, height);
    }
    // Reads the stub's call log, one name per line. It needs the library bound, so call it after
    // Script.
    static std::string Calls() {
        auto calls = reinterpret_cast<const char* (*)()>(dlsym(m_EnginePdf2Img.m_hLibrary, "PdfStubCalls"));
        return calls ? calls() : "";
    }
};

TEST_F(PdfParseTest, TwoA4PagesBecomeTwoJpegFilesAtFourPixelsPerPoint) {
    const std::string dir = testsupport::TempDir();
    // The name has two dots: only the last extension is dropped, and "scan.old" stays in the page
    // names.
    const std::string pdf = dir + "/scan.old.pdf";
    // Page 1 has a box 100 points in from the left and top, page 2 none.
    ASSERT_TRUE(testsupport::WritePdf(pdf, 595.28, 841.89, {{{100, 100, 50, 25}}, {}}));
    const std::string unrelated = dir + "/keep.txt";
    std::ofstream(unrelated) << "not a page";

    CPdfParse::SetEngineDirectory(W(testsupport::OutsideFolder()).c_str());
    CPdfParse parse;
    Paths paths;
    ASSERT_EQ(parse.Pdf2ImagePath(W(pdf).c_str(), W(dir).c_str(), paths), 0);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(N(paths[0]), dir + "/scan.old_1.jpg");
    EXPECT_EQ(N(paths[1]), dir + "/scan.old_2.jpg");

    for (int page = 0; page < 2; ++page) {
        CRawImage image;
        ASSERT_EQ(image.Load(N(paths[page]).c_str()), 0);
        // The size is cut to whole points before scaling: 595 * 4 = 2380 and 841 * 4 = 3364.
        // Scaling 595.28 x 841.89 first would give 2381 x 3367.
        EXPECT_EQ(image.m_nWidth, 2380);
        EXPECT_EQ(image.m_nHeight, 3364);
        EXPECT_EQ(image.m_nBitCount, 24);
        // Inside the box (400..600 x 400..500 pixels) ink on page 1 only; paper elsewhere.
        const unsigned char* inside = image.m_ppRows[450] + 3 * 500;
        const unsigned char* outside = image.m_ppRows[1000] + 3 * 1000;
        if (page == 0) {
            // The three channels are summed, so the bound is an average of 40 per channel rather
            // than pure black, which leaves room for JPEG loss.
            EXPECT_LT(inside[0] + inside[1] + inside[2], 3 * 40);
        } else {
            // The same spot must be paper on page 2, which shows that the first page's drawing
            // does not carry over into the second.
            EXPECT_GT(inside[0] + inside[1] + inside[2], 3 * 215);
        }
        EXPECT_GT(outside[0] + outside[1] + outside[2], 3 * 215);
    }

    // Deleting removes exactly the page files.
    EXPECT_EQ(parse.DeletePdfImage(paths), 0);
    EXPECT_FALSE(fs::exists(N(paths[0])));
    EXPECT_FALSE(fs::exists(N(paths[1])));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(PdfParseTest, WithoutAnOutputFolderPagesGoToAPrivateFolderThatDeletingRemoves) {
    const std::string dir = testsupport::TempDir();
    const std::string pdf = dir + "/a.pdf";
    ASSERT_TRUE(testsupport::WritePdf(pdf, 100, 50, {{}}));
    CPdfParse::SetEngineDirectory(W(testsupport::OutsideFolder()).c_str());
    CPdfParse parse;
    Paths paths;
    ASSERT_EQ(parse.Pdf2ImagePath(W(pdf).c_str(), nullptr, paths), 0);
    ASSERT_EQ(paths.size(), 1u);
    const fs::path folder = fs::path(N(paths[0])).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path("/tmp"));
    EXPECT_EQ(fs::path(N(paths[0])).filename(), "a_1.jpg");
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask 077 picks the group and other bits: mode 0700 gives 0, while 0755 would give 055
    // and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the folder is private to its owner";
    parse.DeletePdfImage(paths);
    EXPECT_FALSE(fs::exists(folder));
}

// The private folder is made for the first page written, not before the document is opened
// (which may take long, or be stopped half way), and it is gone again whenever no page is kept.
TEST_F(PdfParseTest, ThePrivateFolderIsMadeOnlyForAPageWritten) {
    Script(1, -1, 10, 5);
    Paths paths;
    ASSERT_EQ(CPdfParse().Pdf2ImagePath(L"/in/doc.pdf", nullptr, paths), 0);
    ASSERT_EQ(paths.size(), 1u);
    const fs::path folder = fs::path(N(paths[0])).parent_path();
    const auto atOpen = reinterpret_cast<const char* (*)()>(dlsym(m_EnginePdf2Img.m_hLibrary, "PdfStubFoldersAtOpen"));
    ASSERT_NE(atOpen, nullptr);
    // The stub noted the folders present when the document was opened. The page's folder must not
    // be among them, or it was made too early.
    EXPECT_EQ(std::string(atOpen()).find(folder.filename().string()), std::string::npos) << atOpen();
    CPdfParse().DeletePdfImage(paths);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(m_EnginePdf2Img.m_strError.empty());

    // Documents that give no page file say why.
    const struct {
        // The first case has the same script as the successful conversion above, so its failure to
        // open hangs on the path alone. The message counts pages from 1, hence failPage 0 gives
        // "page 1".
        int pages, failPage;
        double width;
        std::wstring pdf;
        std::string why;
    } cases[] = {
        {1, -1, 10, L"/in/missing.pdf", "the PDF renderer could not open the document (error 6)"},
        {0, -1, 10, L"/in/empty.pdf", "the PDF document has no page"},
        {2, 0, 10, L"/in/broken.pdf", "page 1 of the PDF document could not be loaded"},
        {1, -1, 1e9, L"/in/huge.pdf", "page 1 has no size that can be rendered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Script(c.pages, c.failPage, c.width, 5);
        // The stale entry shows that the call empties the list itself instead of leaving old paths
        // that look like results.
        paths = {L"stale"};
        // The answer is 0 even though no page came out. A caller has to look at the empty list,
        // and at m_strError for the reason.
        ASSERT_EQ(CPdfParse().Pdf2ImagePath(c.pdf.c_str(), nullptr, paths), 0);
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(m_EnginePdf2Img.m_strError, c.why);
    }
}

TEST_F(PdfParseTest, MissingRendererOrEntryPointAnswersOneAndLeavesThePathsAlone) {
    const std::string dir = testsupport::TempDir();
    const Paths before = {L"untouched"};
    const std::string folders[] = {dir + "/", testsupport::StubFolder("pdfium-nobuffer"), ""};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        CPdfParse::SetEngineDirectory(W(folder).c_str());
        // Refilled for each folder, because here the list must survive: answer 1 means that no
        // conversion was started, unlike a document that fails, which empties it.
        Paths paths = before;
        EXPECT_EQ(CPdfParse().Pdf2ImagePath(L"/any.pdf", W(dir).c_str(), paths), 1);
        EXPECT_EQ(paths, before);
        EXPECT_EQ(CPdfParse().ParseInit(), 1);
        // The second folder's library lacks an entry point, so a partial binding must not count as
        // loaded either.
        EXPECT_FALSE(m_EnginePdf2Img.m_bLoaded);
    }
    // A directory that is later completed loads on the next attempt.
    CPdfParse::SetEngineDirectory(W(testsupport::StubFolder("pdfium")).c_str());
    EXPECT_EQ(CPdfParse().ParseInit(), 0);
    EXPECT_EQ(m_EnginePdf2Img.LoadLibrary(L"/elsewhere/"), 1) << "once bound it stays bound";
}

TEST_F(PdfParseTest, DocumentThatCannotBeOpenedGivesNoPaths) {
    const std::string dir = testsupport::TempDir();
    const std::string garbage = dir + "/garbage.pdf";
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the renderer opens it.
    std::ofstream(garbage) << "%PDF-1.4 this is not a document";
    CPdfParse::SetEngineDirectory(W(testsupport::OutsideFolder()).c_str());
    Paths paths = {L"stale"};
    EXPECT_EQ(CPdfParse().Pdf2ImagePath(W(garbage).c_str(), W(dir).c_str(), paths), 0);
    EXPECT_TRUE(paths.empty());
    int pages = -1;
    // The engine answers 1 for a null or absent document, whereas Pdf2ImagePath answered 0 for one
    // that could not be opened. The two levels report failure differently.
    EXPECT_EQ(m_EnginePdf2Img.TransPDF2Img(nullptr, pages, W(dir).c_str(), 0), 1);
    EXPECT_EQ(m_EnginePdf2Img.TransPDF2Img(W(dir + "/none.pdf").c_str(), pages, W(dir).c_str(), 0), 1);
    EXPECT_EQ(pages, 0);
    // The one entry left is garbage.pdf itself, so the failed calls left no page file or folder
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PdfParseTest, PageThatCannotBeLoadedStopsTheConversion) {
    const std::string dir = testsupport::TempDir();
    Script(3, 1, 10, 5);
    Paths paths;
    ASSERT_EQ(CPdfParse().Pdf2ImagePath(L"/in/doc.pdf", W(dir).c_str(), paths), 0);
    // The page written before the failure is kept, and the third is never tried: the call log
    // holds two LoadPage entries, the second without a ClosePage because there was no page to
    // close.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(N(paths[0]), dir + "/doc_1.jpg");
    // The document and the renderer are released on the failure path as well.
    EXPECT_EQ(Calls(),
              "InitLibrary\nLoadDocument\nLoadPage\nBitmapCreate\nClosePage\nLoadPage\n"
              "CloseDocument\nDestroyLibrary\n");
    int pages = -1;
    // The first run's doc_1.jpg is still in the folder, and existing files are not overwritten, so
    // page 1 cannot be written again in this run.
    Script(3, 1, 10, 5);
    EXPECT_EQ(m_EnginePdf2Img.TransPDF2Img(L"/in/doc.pdf", pages, W(dir).c_str(), 0), 1);
    EXPECT_EQ(pages, 0);

    // The image form: the page images in memory, 3 for the page that cannot be loaded.
    std::vector<CRawImage> images;
    Script(2, -1, 10, 5);
    ASSERT_EQ(m_EnginePdf2Img.TransPDF2Img(L"/in/doc.pdf", pages, images, 0), 0);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(images.size(), 2u);
    // Four pixels per point again: 10 x 5 points become 40 x 20 pixels.
    EXPECT_EQ(images[1].m_nWidth, 40);
    EXPECT_EQ(images[1].m_nHeight, 20);
    EXPECT_EQ(images[1].m_ppRows[3][3 * 7], 20);  // blue of page 2
    // Pixels are stored blue, green, red, so offset 2 within pixel 7 of row 3 is its red.
    EXPECT_EQ(images[1].m_ppRows[3][3 * 7 + 2], 30);
    EXPECT_TRUE(m_EnginePdf2Img.m_vecImagePath.empty());
    // Emptied first, so that the check after the failing call shows that it added nothing.
    images.clear();
    Script(2, 0, 10, 5);
    EXPECT_EQ(m_EnginePdf2Img.TransPDF2Img(L"/in/doc.pdf", pages, images, 0), 3);
    EXPECT_TRUE(images.empty());
}

TEST_F(PdfParseTest, PagesTooLargeOrWithoutASizeAreSkippedBeforeAnyBitmap) {
    const std::string dir = testsupport::TempDir();
    // 3300 x 3300 points would be a 13200 x 13200 bitmap (700 MB) from a file of a few hundred bytes.
    const double sizes[][2] = {{1e9, 10}, {20000, 20000}, {3300, 3300}, {1500, 1500}, {NAN, 10}, {-5, 10}, {0, 0}};
    // The limit lies somewhere between A4, rendered at 2380 x 3364 or about 8 million pixels, and
    // 1500 x 1500 points, refused at 6000 x 6000 or 36 million. NAN needs its own case because
    // every ordered comparison with it is false, so a plain "width <= 0" test lets it through.
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        Script(1, -1, size[0], size[1]);
        Paths paths;
        ASSERT_EQ(CPdfParse().Pdf2ImagePath(L"/in/big.pdf", W(dir).c_str(), paths), 0);
        EXPECT_TRUE(paths.empty());
        // The page may be loaded to learn its size, but it must be refused before memory is taken
        // for it.
        EXPECT_EQ(Calls().find("BitmapCreate"), std::string::npos);
    }
}

// A caller that reads one page has only that page rendered, however many the document holds.
TEST_F(PdfParseTest, OnlyThePagesAskedForAreRendered) {
    const std::string dir = testsupport::TempDir();
    const auto loads = [] {
        const std::string calls = Calls();
        size_t count = 0;
        for (size_t at = calls.find("LoadPage"); at != std::string::npos; at = calls.find("LoadPage", at + 1)) ++count;
        return count;
    };
    Script(200, -1, 100, 50);
    Paths paths;
    // The last argument limits the number of pages. Counting LoadPage calls, not just paths, shows
    // that the other 199 pages were not loaded and then dropped.
    ASSERT_EQ(CPdfParse().Pdf2ImagePath(L"/in/many.pdf", W(dir).c_str(), paths, 1), 0);
    EXPECT_EQ(paths.size(), 1u);
    EXPECT_EQ(loads(), 1u);
    CPdfParse().DeletePdfImage(paths);
    // Without a limit every page is rendered.
    Script(3, -1, 100, 50);
    ASSERT_EQ(CPdfParse().Pdf2ImagePath(L"/in/three.pdf", W(dir).c_str(), paths), 0);
    EXPECT_EQ(paths.size(), 3u);
    CPdfParse().DeletePdfImage(paths);
}

TEST_F(PdfParseTest, PageFileNames) {
    const std::string dir = testsupport::TempDir();
    // A 2 x 2 bitmap at 4 bytes a pixel, which makes the stride passed below 2 * 4 = 8.
    const unsigned char pixels[4 * 2 * 2] = {};
    struct Case {
        std::wstring pdf;
        std::string out;
        int format;
        std::string expected;
    } cases[] = {
        {L"/data/in/scan.old.pdf", dir + "/", 0, dir + "/scan.old_1.jpg"},
        {L"C:\\in\\a.pdf", dir + "/", 0, dir + "/a_1.jpg"},
        {L"/data/dir.d/file", dir + "/", 0, dir + "/file_1.jpg"},
        {L"b.pdf", dir, 0, dir + "/b_1.jpg"},  // joined with "/"
        {L"c.pdf", dir + "/", 5, dir + "/c_1.jpg"},
        {L"d.pdf", dir + "/", 1, dir + "/d_1.bmp"},
        {L"/x/.hidden", dir + "/", 0, dir + "/.hidden_1.jpg"},
    };
    // Both "/" and "\\" end the folder part, a dot in a folder name is no extension, and a leading
    // dot belongs to the name. Format 1 gives ".bmp", while 0 and 5 give ".jpg".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        m_EnginePdf2Img.m_vecImagePath.clear();
        m_EnginePdf2Img.WriteBmp(c.pdf, W(c.out).c_str(), 1, pixels, 8, 2, 2, c.format);
        ASSERT_EQ(m_EnginePdf2Img.m_vecImagePath.size(), 1u);
        EXPECT_EQ(N(m_EnginePdf2Img.m_vecImagePath[0]), c.expected);
        CRawImage image;
        EXPECT_EQ(image.Load(c.expected.c_str()), c.format == 1 ? 1 : 0)
            << "JPEG content whatever the extension";
    }
}

TEST_F(PdfParseTest, ExistingFilesAndLinksAreNeitherOverwrittenNorRecorded) {
    const std::string dir = testsupport::TempDir();
    const unsigned char pixels[4 * 2 * 2] = {};
    const std::string victim = dir + "/victim.txt";
    std::ofstream(victim) << "precious";
    std::ofstream(dir + "/e_1.jpg") << "existing";
    // Page 2's name is a link to the victim. A plain open for writing would follow it and truncate
    // the file behind it.
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/e_2.jpg").c_str()), 0);
    for (int page : {1, 2}) {
        m_EnginePdf2Img.m_vecImagePath.clear();
        m_EnginePdf2Img.WriteBmp(L"e.pdf", W(dir).c_str(), page, pixels, 8, 2, 2, 0);
        // A path recorded here would later be handed to DeletePdfImage, which would then remove a
        // file the conversion never made.
        EXPECT_TRUE(m_EnginePdf2Img.m_vecImagePath.empty());
    }
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
}

TEST_F(PdfParseTest, UnusableBitmapsWriteNothing) {
    const std::string dir = testsupport::TempDir();
    const unsigned char pixels[16] = {};
    // Stride 4 is short of the 8 bytes that two pixels need. Width 0x7FFFFFFF times 4 wraps to -4
    // in 32 bits, which would pass a check against the stride. 715827883 * 3 * 1 and 357913942 * 3
    // * 2 both land just above 2147483647, so such a product kept in an int would overflow.
    struct Case { const unsigned char* buffer; int stride, width, height; } cases[] = {
        {nullptr, 8, 2, 2},        {pixels, -8, 2, 2},          {pixels, 8, -2, 2},
        {pixels, 8, 2, -2},        {pixels, 4, 2, 2},           {pixels, 8, 0x7FFFFFFF, 2},
        {pixels, 715827883, 1, 1}, {pixels, 357913942, 1, 2},
    };
    for (const Case& c : cases) {
        m_EnginePdf2Img.m_vecImagePath.clear();
        m_EnginePdf2Img.WriteBmp(L"f.pdf", W(dir).c_str(), 1, c.buffer, c.stride, c.width, c.height, 0);
        EXPECT_TRUE(m_EnginePdf2Img.m_vecImagePath.empty());
        CRawImage image;
        // The in-memory form gets the same bad bitmaps and must leave the image empty, since it
        // does not pass through WriteBmp's file handling.
        m_EnginePdf2Img.WriteToRawimage(image, 0, c.buffer, c.stride, c.width, c.height, 0);
        EXPECT_TRUE(image.IsEmpty());
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PdfParseTest, EngineDirectoryAndTemporaryFolder) {
    CPdfParse::SetEngineDirectory(L"/data/app");
    // A separator is added only when the directory does not already end in "/" or "\\", so that a
    // file name can be appended directly.
    EXPECT_EQ(CPdfParse::m_strDirectory, L"/data/app/");
    CPdfParse::SetEngineDirectory(L"/data/app/");
    EXPECT_EQ(CPdfParse::m_strDirectory, L"/data/app/");
    CPdfParse::SetEngineDirectory(L"C:\\app\\");
    EXPECT_EQ(CPdfParse::m_strDirectory, L"C:\\app\\");
    EXPECT_EQ(CPdfParse().GetSystemTempPath(), L"/tmp/");
}

}  // namespace
