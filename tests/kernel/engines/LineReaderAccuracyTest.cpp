// Reading rendered Latin lines through the recognition kernel, the line-reader adapter and the
// project's own line reader (outside/linereader, over libtesseract): character accuracy, the
// characters' boxes in image coordinates, 1-bit regions, and models the reader cannot find.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GrayLibFixture.h"
#include "OutsideLibraries.h"
#include "TestSupport.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/engines/Tesseract400.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::RegionOf;

constexpr int kLatin = 1;   // the reader's sub type for Latin script
constexpr int kArabic = 2;  // ... for Arabic script

// Keep these lines plain ASCII: Utf16 widens them byte by byte and the scores take line.size() as
// the number of characters, so an accented letter in UTF-8 would count twice.
const std::vector<std::string> kLines = {
    "JOHN MICHAEL SMITH",
    "Date of birth 12.03.1985",
    "Passport No. P4366918",
    "123 Main Street, Springfield",
    "Valid until 2031-07-15",
    "Nationality: United Kingdom",
    "Place of issue London",
    "Sex M Height 1.82 m",
    "Expiry 09 SEP 2029",
    "The quick brown fox jumps over the lazy dog",
    "Licence class B, C1, D1",
    "Address: 45 Rue de la Paix, Paris",
};

// Edits (insertions, deletions, substitutions) that turn a into b.
size_t EditDistance(const std::u16string& a, const std::u16string& b) {
    // A single row is enough: after round i, row[j] is the distance from the first i characters of
    // a to the first j of b. It starts with the cost of building b from nothing, j insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            // The three choices are dropping a[i - 1], inserting b[j - 1], or pairing the two,
            // which is free when they match. diagonal keeps the previous round's row[j - 1],
            // already overwritten here. For "AB" and "B" the row goes 0,1 then 1,1 then 2,1, so
            // the distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class LineReaderAccuracy : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        library = testsupport::OutsideFolder() + CTesseract400::kLibraryName;
        // A skip or a failed ASSERT leaves SetUp at once. GoogleTest then passes over the test
        // body but still runs TearDown, so TearDown has to work with no engine installed and no
        // font open.
        if (!Exists(library)) GTEST_SKIP() << "the line reader was not built (tesseract missing)";
        if (render::DejaVuSansPath().empty()) GTEST_SKIP() << "DejaVu Sans not installed";
        font = render::Font::Open(render::DejaVuSansPath());
        ASSERT_TRUE(font);
        dir = graylibtest::DataDir();
        SetKernalEngine(KERNAL_LINEREADER, std::make_unique<CTesseract400>(library));
    }
    void TearDown() override { ResetKernal(); }

    // The line drawn on a larger page at (kOffsetX, kOffsetY); the region is the drawn line.
    struct Page {
        CRawImage image;
        tagRECT line;
        std::vector<render::InkBox> boxes;  // in page coordinates
    };
    // Both offsets are non-zero and they differ, so boxes returned in line coordinates, or shifted
    // by the wrong axis's offset, end up away from the ink.
    static constexpr int kOffsetX = 37, kOffsetY = 23;
    Page Draw(const std::string& text, int pixelSize) {
        render::LineOptions options;
        options.pixelSize = pixelSize;
        render::RenderedLine rendered;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a Page. Read has the same limit.
        EXPECT_TRUE(render::RenderLine(*font, render::FromUtf8(text), options, rendered));
        const CRawImage& l = rendered.image;
        Page page;
        // Maps a page pixel back to the line: page (40, 25) takes line pixel (3, 2), and whatever
        // falls outside the drawn line becomes white margin.
        const auto paper = [&](int x, int y, int) {
            const int lx = x - kOffsetX, ly = y - kOffsetY;
            return (lx >= 0 && ly >= 0 && lx < l.m_nWidth && ly < l.m_nHeight) ? l.m_ppRows[ly][lx] : 255;
        };
        page.image = testsupport::MakeImage(l.m_nWidth + 2 * kOffsetX, l.m_nHeight + 2 * kOffsetY, 8, paper);
        page.line = tagRECT{kOffsetX, kOffsetY, kOffsetX + l.m_nWidth, kOffsetY + l.m_nHeight};
        // Empty boxes are shifted and kept as well, so that box i still belongs to character i of
        // the text.
        for (render::InkBox box : rendered.boxes) {
            box.left += kOffsetX, box.right += kOffsetX, box.top += kOffsetY, box.bottom += kOffsetY;
            page.boxes.push_back(box);
        }
        return page;
    }

    std::vector<_OCR_RESULT> Read(const OCR_REGION& region) {
        EXPECT_EQ(KernalRecogRegion(&region), 0);
        int count = 0;
        // With a null buffer the kernel reports only the count; the second call copies the
        // records. It is left out for a count of 0, where data() may be null and would look like
        // another count query.
        KernalGetRegionResult(nullptr, &count);
        std::vector<_OCR_RESULT> results(static_cast<size_t>(count));
        if (count > 0) KernalGetRegionResult(results.data(), &count);
        return results;
    }
    static std::u16string Text(const std::vector<_OCR_RESULT>& results) {
        std::u16string text;
        for (const _OCR_RESULT& r : results) text += char16_t(r.wCandidate[0]);
        return text;
    }

    std::string library;
    std::unique_ptr<render::Font> font;
    std::string dir;
};

TEST_F(LineReaderAccuracy, RenderedLatinLinesAreReadAlmostWithoutError) {
    ASSERT_EQ(KernalInit(KERNAL_LINEREADER, kLatin, dir.data()), 0);
    // KernalRecogRegion is given no engine or sub type; it uses the pair selected here. That pair
    // must also have been readied by KernalInit, otherwise the read is refused.
    KernalSetParameter(KERNAL_LINEREADER, kLatin, -1, -1);
    size_t characters = 0, errors = 0, boxes = 0, placed = 0;
    int minInk = 1 << 30, maxInk = 0;
    for (int pixelSize : {16, 18, 20, 24, 28, 32, 36, 40, 44}) {
        size_t sizeCharacters = 0, sizeErrors = 0;
        for (const std::string& line : kLines) {
            const Page page = Draw(line, pixelSize);
            int inkTop = 1 << 30, inkBottom = 0;
            for (const render::InkBox& b : page.boxes)
                if (!b.Empty()) inkTop = std::min<int>(inkTop, b.top), inkBottom = std::max<int>(inkBottom, b.bottom);
            minInk = std::min(minInk, inkBottom - inkTop);
            maxInk = std::max(maxInk, inkBottom - inkTop);

            const std::vector<_OCR_RESULT> results = Read(RegionOf(page.image, page.line));
            const std::u16string read = Text(results);
            const size_t e = EditDistance(Utf16(line), read);
            sizeCharacters += line.size();
            sizeErrors += e;
            // Boxes are compared only for lines read without error. One lost or added character
            // would shift the later records against page.boxes and measure the wrong pairs.
            if (e != 0) {
                std::printf("  %d px: \"%s\" read with %zu error(s)\n", pixelSize, line.c_str(), e);
                continue;
            }
            // Read exactly: the characters' boxes, in page coordinates, against their ink.
            for (size_t i = 0; i < results.size(); ++i) {
                const render::InkBox& ink = page.boxes[i];
                // The adapter numbers the ten distances of a record 50, 100 and so on, so the last
                // is 500. Spaces are checked too, as this comes before the empty-ink skip.
                EXPECT_EQ(results[i].wDistance[9], 500);
                if (ink.Empty()) continue;
                const tagRECT& r = results[i].rcChar;
                const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
                ++boxes;
                // Only the centre has to fall on the ink, with one pixel of slack, so a looser box
                // still counts: for ink from 50 to 60, a centre from 49 to 61 passes. The
                // comparison adds 1 or 0.
                placed += cx >= ink.left - 1 && cx <= ink.right + 1 && cy >= ink.top - 1 && cy <= ink.bottom + 1;
            }
        }
        const size_t right = sizeCharacters - sizeErrors;
        std::printf("line reader, DejaVu Sans %d px: %zu of %zu characters right (%.2f%%)\n", pixelSize, right,
                    sizeCharacters, 100.0 * double(right) / double(sizeCharacters));
        characters += sizeCharacters;
        errors += sizeErrors;
    }
    const double accuracy = 1.0 - double(errors) / double(characters);
    std::printf("line reader, DejaVu Sans, lines %d-%d px of ink: %zu characters, %zu errors, accuracy %.2f%%\n",
                minInk, maxInk, characters, errors, 100.0 * accuracy);
    std::printf("line reader: %zu of %zu character boxes centred on their ink (%.2f%%)\n", placed, boxes,
                100.0 * double(placed) / double(boxes));
    RecordProperty("accuracy_percent", std::to_string(100.0 * accuracy));
    // Errors are pooled over all sizes: 297 characters in the twelve lines times nine sizes is
    // 2673, so up to 53 errors pass.
    EXPECT_GE(accuracy, 0.98);
    EXPECT_GE(double(placed), 0.95 * double(boxes));
}

TEST_F(LineReaderAccuracy, BinaryRegionsAreReadToo) {
    ASSERT_EQ(KernalInit(KERNAL_LINEREADER, kLatin, dir.data()), 0);
    KernalSetParameter(KERNAL_LINEREADER, kLatin, -1, -1);
    size_t characters = 0, errors = 0;
    for (const std::string& line : kLines) {
        const Page page = Draw(line, 30);
        // Cuts at mid-grey: 127 becomes ink and 128 paper, so soft edges turn hard before the
        // reader sees them.
        const auto black = [&](int x, int y, int) { return page.image.m_ppRows[y][x] < 128; };
        const CRawImage binary = testsupport::MakeImage(page.image.m_nWidth, page.image.m_nHeight, 1, black);
        const std::u16string read = Text(Read(RegionOf(binary, page.line)));
        characters += line.size();
        errors += EditDistance(Utf16(line), read);
    }
    std::printf("line reader, 1-bit DejaVu Sans 30 px: accuracy %.2f%%\n",
                100.0 * (1.0 - double(errors) / double(characters)));
    // With 297 characters at this one size the limit is 5.94, so five errors pass and six fail.
    EXPECT_LE(double(errors), 0.02 * double(characters));
}

TEST_F(LineReaderAccuracy, UnknownSubTypesAndMissingModelsAreRefused) {
    CTesseract400 reader(library);
    // This reader is separate from the one the kernel holds. Answer 2 means the library loaded but
    // refused the sub type; a library that cannot be loaded gives 1.
    EXPECT_EQ(reader.Init(dir.c_str(), 0, -1, -1), 2);
    EXPECT_EQ(reader.Init(dir.c_str(), 99, -1, -1), 2);
    const std::string packaged = "/usr/share/tesseract-ocr/5/tessdata/";
    if (!Exists(packaged + "eng.traineddata")) GTEST_SKIP() << "no packaged English model";
    // The refusal can be expected only when no Arabic model could come from the packaged folder or
    // from a folder named by TESSDATA_PREFIX.
    if (!Exists(packaged + "ara.traineddata") && !std::getenv("TESSDATA_PREFIX")) {
        // No Arabic model anywhere: the reader refuses the Arabic sub type.
        EXPECT_EQ(reader.Init(dir.c_str(), kArabic, -1, -1), 2);
    }
    // A model in the data directory's "tessdata/" folder is found there first (here the English
    // model under the Arabic name).
    std::filesystem::create_directories(dir + "tessdata");
    // symlink fails if the name already exists, so the data directory must not hold an Arabic
    // model yet. The earlier refusal does no harm, since a refused sub type is asked again.
    ASSERT_EQ(symlink((packaged + "eng.traineddata").c_str(), (dir + "tessdata/ara.traineddata").c_str()), 0);
    EXPECT_EQ(reader.Init(dir.c_str(), kArabic, -1, -1), 0);
    const Page page = Draw("Data directory", 32);
    std::vector<_OCR_RESULT> results;
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(page.image, page.line), kArabic, results), 0);
    // Latin text read correctly under the Arabic sub type shows that the linked model was used,
    // even where a packaged Arabic one exists.
    EXPECT_EQ(Text(results), u"Data directory");
}

TEST_F(LineReaderAccuracy, RepeatedLoadAndFreeCycles) {
    const Page page = Draw("Cycle 42", 28);
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_EQ(KernalInit(KERNAL_LINEREADER, kLatin, dir.data()), 0);
        KernalSetParameter(KERNAL_LINEREADER, kLatin, -1, -1);
        EXPECT_EQ(Text(Read(RegionOf(page.image, page.line))), u"Cycle 42");
        EXPECT_EQ(KernalFreeALL(), 0);
        // Freeing must unload the library while the engine object stays installed, so the next
        // KernalInit loads it anew without another SetKernalEngine.
        EXPECT_FALSE(testsupport::LibraryLoaded(library));
    }
}

TEST_F(LineReaderAccuracy, AProcessMayEndWithTheReaderLoaded) {
    // The kernel's engines release the reader from their destructors at exit, after the
    // reader's own statics are gone: nothing may crash or leak then.
    // The child starts afresh: a reader that earlier tests of this process ran leaves its thread
    // pool's state behind, which a forked child would inherit half-made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Page page = Draw("Exit 7", 28);
    // The child runs SetUp and Draw again before it gets here. std::exit, unlike _exit, runs the
    // static destructors under test, and TearDown never runs in the child, so the reader is still
    // loaded. Code 3 tells a failed read from a crash during exit.
    EXPECT_EXIT(
        {
            KernalInit(KERNAL_LINEREADER, kLatin, dir.data());
            KernalSetParameter(KERNAL_LINEREADER, kLatin, -1, -1);
            OCR_REGION region = RegionOf(page.image, page.line);
            std::exit(KernalRecogRegion(&region) == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
