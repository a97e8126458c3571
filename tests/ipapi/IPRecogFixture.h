// Fixtures of the image-processing reading suites: a kernel double that logs and scripts the
// bridge's calls, a grey-recogniser dictionary written by the dictionary writer, and rendered
// card-like images with known character boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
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

// The sub type whose dictionary WriteCardDictionary writes ("pntQXPENPDA.lib"); the same
// dictionary also serves the business-card sub type 12.
constexpr int kCardSubType = 7;

// Writes once per run a dictionary of digits, capitals and small letters (DejaVu Sans and
// OCR-B) and the Chinese characters of the cards (Noto Sans CJK) into a folder of the build tree
// and returns the folder (ending in "/"); empty when the fonts are not installed.  Every class
// answers filter type 257.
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

// A card-like grey image (640 x 400) with a title, a name, a line of small letters, a number
// line, a Chinese line and a machine-readable line, the texts picked by the variant.  Empty when
// the fonts are not installed.
RenderedText RenderCard(unsigned variant);

// The image turned by option 1 (a quarter turn clockwise), 2 (a half turn) or 3 (anticlockwise);
// 0 leaves it.
CRawImage Turned(const CRawImage& image, int option);

}  // namespace iprecogtest
