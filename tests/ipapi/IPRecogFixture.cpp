// Fixtures of the image-processing reading suites (see IPRecogFixture.h).
#include "IPRecogFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "tools/render/GlyphRender.h"

namespace iprecogtest {

int LoggingKernal::Init(int mainType, int subType, char* directory) {
    log.push_back("init " + std::to_string(mainType) + " " + std::to_string(subType) + " " + directory);
    return subType == refuseSubType ? -1 : 0;
}

int LoggingKernal::SetParameter(int mainType, int subType, int filterType, int fillingMethod) {
    std::ostringstream line;
    line << "set " << mainType << " " << subType << " " << filterType << " " << fillingMethod;
    log.push_back(line.str());
    return refuseSet ? 1 : 0;
}

int LoggingKernal::RecogChar(const OCR_REGION& region, OCR_RESULT& result) {
    ++reads;
    lastRegion = region;
    if (script) {
        script(region, result);
    } else {
        result = Result(answer, 100, 1000);
    }
    return 0;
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
        const std::string folder = std::string(CARDIVEX_BINARY_DIR) + "/test-tmp/ipapi-dictionary/";
        std::filesystem::create_directories(folder);
        return WriteCardDictionaryTo(folder) ? folder : std::string();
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
