// Fixtures of the image-processing reading suites: a scripted reader in the kernel's place, the
// cards' grey-recogniser dictionary written once per run, and rendered text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "CardDictionary.h"
#include "ipapi/IPRecog.h"

namespace iprecogtest {

// A reader put in the kernel's place for the readings (CIPRecog::SetCharReaderForTests): counts
// them, keeps the last region and answers by the script (or `answer` with distances 100/1000
// when there is none); the reading's code is code(reading number), 0 without one.
struct ScriptedReader {
    void Install();

    int reads = 0;
    unsigned short answer = 'A';
    OCR_REGION lastRegion;
    std::function<void(const OCR_REGION&, OCR_RESULT&)> script;
    std::function<int(int)> code;
};

// The kernel's settings for the next reading: "main sub filter filling".
std::string KernelSettings();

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
