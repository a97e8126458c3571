// Fixtures of the image-processing reading suites (see IPRecogFixture.h).
#include "IPRecogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "kernel/engines/KernalEngine.h"
#include "RenderedCard.h"
#include "TestSupport.h"
#include "tools/render/GlyphRender.h"

namespace iprecogtest {

// Joins four kernel globals, read at the moment of the call, into one line, so that comparing two
// such lines shows whether one of these settings changed in between.
std::string KernelSettings() {
    const libRURuzuKernal::KernalGlobals& g = libRURuzuKernal::Kernal().globals;
    std::ostringstream line;
    line << g.m_kernalMainType << " " << g.m_nKernalSubType << " " << g.m_nFilterType << " " << g.m_nFillingMethod;
    return line.str();
}

// Makes a recognition result with one candidate. The other candidate codes stay 0, and distances
// from the third on get 60000, which still fits an unsigned short; Result(c, 100, 200) has
// distances 100, 200 and then eight times 60000.
OCR_RESULT Result(unsigned short code, unsigned short d0, unsigned short d1) {
    OCR_RESULT result{};
    result.wCandidate[0] = code;
    result.wDistance[0] = d0;
    result.wDistance[1] = d1;
    for (int i = 2; i < 10; ++i) result.wDistance[i] = 60000;
    return result;
}

// The static runs the writing once per process, and later calls return the same answer, a failure
// (the empty string) included.
std::string WriteCardDictionary() {
    static const std::string dir = [] {
        // Suites running side by side share the folder: each writes the files beside it first and
        // moves them in whole.
        const std::string folder = std::string(CARDIVEX_BINARY_DIR) + "/test-tmp/ipapi-dictionary/";
        // The closing slash is dropped before the process number is added, which gives a folder
        // beside the shared one rather than inside it. Staying under the same parent lets the
        // files be moved by a plain rename.
        const std::string own = folder.substr(0, folder.size() - 1) + "-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(own);
        bool written = WriteCardDictionaryTo(own);
        for (const char* file : {"pntQXPENPDA.lib", "pntQXPENPDABC.lib"}) {
            std::error_code error;
            // A rename replaces a file another process has already put there. After a failure the
            // remaining files are not moved.
            if (written) std::filesystem::rename(own + file, folder + file, error);
            written = written && !error;
        }
        std::error_code ignored;
        std::filesystem::remove_all(own, ignored);
        return written ? folder : std::string();
    }();
    return dir;
}

// Renders one line of text with the box of each inked character. The result is empty when the font
// does not open or the line cannot be rendered.
RenderedText RenderText(const std::u32string& text, int extraSpacing, int pixelSize, bool chinese) {
    RenderedText out;
    auto font = chinese ? render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace)
                        : render::Font::Open(render::DejaVuSansPath());
    if (!font) return out;
    render::LineOptions options;
    options.pixelSize = pixelSize;
    options.extraSpacing = extraSpacing;
    render::RenderedLine line;
    if (!render::RenderLine(*font, text, options, line)) return out;
    out.image = line.image;
    for (const render::InkBox& box : line.boxes) {
        // Characters without ink, such as spaces, get no box, so there may be fewer boxes than
        // characters in the text.
        if (!box.Empty()) out.boxes.push_back(Box{box.code, tagRECT{box.left, box.top, box.right, box.bottom}});
    }
    return out;
}

// Stacks the lines from top to bottom on one page: the first loop renders them and moves their
// boxes to page positions, then the page is painted row by row. One line without ink makes the
// whole page empty.
TextPage MakeTextPage(const std::vector<PageLine>& lines) {
    TextPage page;
    std::vector<CRawImage> images;
    std::vector<int> lineOf;  // the line of each page row
    int width = 0, height = 0;
    for (const PageLine& line : lines) {
        RenderedText rendered = RenderText(line.text, 0, line.pixelSize, line.chinese);
        if (rendered.boxes.empty()) return TextPage();
        const int W = rendered.image.m_nWidth, H = rendered.image.m_nHeight;
        for (const Box& box : rendered.boxes) {
            tagRECT r = box.rect;
            if (line.turned) r = tagRECT{W - r.right, H - r.bottom, W - r.left, H - r.top};
            // Here height is still the sum of the lines above, as this line's own is added at the
            // end of the loop.
            page.chars.push_back(tagRECT{r.left, r.top + height, r.right, r.bottom + height});
        }
        images.push_back(line.turned ? testsupport::TurnedCard(rendered.image, 2) : rendered.image);
        lineOf.insert(lineOf.end(), H, int(images.size() - 1));
        width = std::max(width, W);
        height += H;
    }
    const CRawImage source = testsupport::MakeImage(width, height, 8, [&](int x, int y, int) {
        int top = y;
        for (int k = 0; k < lineOf[y]; ++k) top -= images[k].m_nHeight;
        const CRawImage& line = images[lineOf[y]];
        // Lines narrower than the page are filled up with white on the right.
        return x < line.m_nWidth ? line.m_ppRows[top][x] : 255;
    });
    // The page keeps the images InitImage makes from the source, the same step the judge's callers
    // use, and not the source itself.
    CIPRotateImage().InitImage(source, page.grey, page.greyTurned, page.binary);
    return page;
}

TextPage MakeTextPage(const std::u32string& text, bool turned, int pixelSize, bool chinese) {
    return MakeTextPage({PageLine{text, turned, pixelSize, chinese}});
}

}  // namespace iprecogtest
