// Fixtures of the image-processing reading suites (see IPRecogFixture.h).
#include "IPRecogFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "kernel/engines/KernalEngine.h"
#include "tools/render/GlyphRender.h"

namespace iprecogtest {

void ScriptedReader::Install() {
    CIPRecog::SetCharReaderForTests([this](const OCR_REGION& region, OCR_RESULT& result) {
        ++reads;
        lastRegion = region;
        if (script) {
            script(region, result);
        } else {
            result = Result(answer, 100, 1000);
        }
        return code ? code(reads) : 0;
    });
}

std::string KernelSettings() {
    const libRURuzuKernal::KernalGlobals& g = libRURuzuKernal::Kernal().globals;
    std::ostringstream line;
    line << g.m_kernalMainType << " " << g.m_nKernalSubType << " " << g.m_nFilterType << " " << g.m_nFillingMethod;
    return line.str();
}

OCR_RESULT Result(unsigned short code, unsigned short d0, unsigned short d1) {
    OCR_RESULT result{};
    result.wCandidate[0] = code;
    result.wDistance[0] = d0;
    result.wDistance[1] = d1;
    for (int i = 2; i < 10; ++i) result.wDistance[i] = 60000;
    return result;
}

std::string WriteCardDictionary() {
    static const std::string dir = [] {
        // Suites running side by side share the folder: each writes the files beside it first and
        // moves them in whole.
        const std::string folder = std::string(CARDIVEX_BINARY_DIR) + "/test-tmp/ipapi-dictionary/";
        const std::string own = folder.substr(0, folder.size() - 1) + "-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(own);
        bool written = WriteCardDictionaryTo(own);
        for (const char* file : {"pntQXPENPDA.lib", "pntQXPENPDABC.lib"}) {
            std::error_code error;
            if (written) std::filesystem::rename(own + file, folder + file, error);
            written = written && !error;
        }
        std::error_code ignored;
        std::filesystem::remove_all(own, ignored);
        return written ? folder : std::string();
    }();
    return dir;
}

RenderedText RenderText(const std::u32string& text, int extraSpacing) {
    RenderedText out;
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return out;
    render::LineOptions options;
    options.pixelSize = 30;
    options.extraSpacing = extraSpacing;
    render::RenderedLine line;
    if (!render::RenderLine(*font, text, options, line)) return out;
    out.image = line.image;
    for (const render::InkBox& box : line.boxes) {
        if (!box.Empty()) out.boxes.push_back(Box{box.code, tagRECT{box.left, box.top, box.right, box.bottom}});
    }
    return out;
}

}  // namespace iprecogtest
