// Fixtures of the image-processing reading suites: a kernel double that logs and scripts the
// bridge's calls, the cards' grey-recogniser dictionary written once per run, and rendered text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "CardDictionary.h"
#include "ipapi/IPRecog.h"

namespace iprecogtest {

// Logs "init main sub dir" and "set main sub filter filling"; reads answer by the script (or
// `answer` with distances 100/1000 when there is none).
class LoggingKernal : public CIPKernalPort {
public:
    int Init(int mainType, int subType, char* directory) override;
    int SetParameter(int mainType, int subType, int filterType, int fillingMethod) override;
    int RecogChar(const OCR_REGION& region, OCR_RESULT& result) override;

    std::vector<std::string> log;
    int refuseSubType = -1000;  // KernalInit of this sub type fails
    bool refuseSet = false;     // every KernalSetParameter fails
    int reads = 0;
    unsigned short answer = 'A';
    OCR_REGION lastRegion;
    // When set, answers every reading.
    std::function<void(const OCR_REGION&, OCR_RESULT&)> script;
};

// A result with the best code, the two best distances and the rest far away.
OCR_RESULT Result(unsigned short code, unsigned short d0, unsigned short d1);

// Writes once per run the cards' dictionary (CardDictionary.h) into a folder of the build tree
// and returns the folder (ending in "/"); empty when the fonts are not installed.
std::string WriteCardDictionary();

struct Box {
    char32_t code = 0;
    tagRECT rect;
};

struct RenderedText {
    CRawImage image;  // 8-bit grey
    std::vector<Box> boxes;
};

// One line of DejaVu Sans at 30 pixels on white; boxes of the inked characters.
RenderedText RenderText(const std::u32string& text, int extraSpacing);

}  // namespace iprecogtest
