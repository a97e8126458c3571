// Fixtures of the image-processing reading suites: the cards' grey-recogniser dictionary written
// once per run, rendered text, and the judge's work images of it.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "CardDictionary.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"

namespace iprecogtest {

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

// One line of DejaVu Sans (Noto Sans CJK for chinese; 30 pixels unless told) on white; boxes of
// the inked characters.
RenderedText RenderText(const std::u32string& text, int extraSpacing, int pixelSize = 30, bool chinese = false);

// The orientation judge's work images (CIPRotateImage::InitImage) of rendered lines stacked top
// to bottom on one white page, and the rectangles of their characters (line by line); a turned
// line is rendered, then turned by a half turn, each rectangle following its character.  No
// rectangles without the fonts.
struct TextPage {
    CRawImage grey, greyTurned, binary;
    CIPRotateImage::RectList chars;
};
struct PageLine {
    std::u32string text;
    bool turned = false;
    int pixelSize = 30;
    bool chinese = false;
};
TextPage MakeTextPage(const std::vector<PageLine>& lines);
TextPage MakeTextPage(const std::u32string& text, bool turned = false, int pixelSize = 30, bool chinese = false);

}  // namespace iprecogtest
