// Seams of CCloudGeneral where its roads call up into the image-processing interface: the text-line
// grouping of the orientation judge, the card turn of the photographed ID-card road and the
// video-frame corner search that ToBigAngle drives (ipapi/CornerServices.h, reached on first use).
// The engine's own members (the roads, their line selections, skew measures and checks) are
// called directly.  The base classes' own members answer the service's failure (nothing grouped,
// no card, no turn).  Set* installs a grouping or a corner search (not owned, null restores the
// default) and ResetCloudPorts restores both, for tests; the card turn is always the
// interface's judge.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

class CCloudGeneral;

namespace cardkinds {

using Images = std::vector<CRawImage>;
using Lines = std::vector<LIINE_INFO>;
using TextLines = std::vector<libIPLayout::TextLineInfo>;
using KeyTable = std::vector<std::pair<OCR_RESULT, int>>;

// The orientation judge's grouping of characters into one line per band (CIPRotateImage's, in
// the image-processing interface above this folder), as the general and point roads ask it for
// their text region.  The default groups none.
class TextLinePort {
public:
    virtual ~TextLinePort() = default;
    virtual int GenerateTextLinesNew(CRawImage& image, std::vector<tagRECT>& chars,
                                     std::vector<std::vector<tagRECT>>& lines);
};

// The video-frame corner search of a fresh image-processing object (general-card kind 7, the
// caller's card ratio, sharpness threshold 20): corners TL, TR, BL, BR as eight ints; an answer
// above 0 is success.  The default answers 0 (no card).
class VideoCornerPort {
public:
    virtual ~VideoCornerPort() = default;
    virtual int RTFindFourConers(CRawImage& source, int width, int height, int corners[8]);
};

// The orientation judge of the image-processing interface as the photographed ID-card road asks
// it (CIPRotateImage::JudgeDirect on the card region, with the judge's type): the card's turn
// 0..3.  The default answers 0 (as the judge does for an image without pixels).
class CardTurnPort {
public:
    virtual ~CardTurnPort() = default;
    virtual int JudgeDirect(CRawImage& image, int type);
};

TextLinePort& LineGrouping();
VideoCornerPort& VideoCorners();
CardTurnPort& CardTurns();
void SetTextLinePort(TextLinePort* port);
void SetVideoCornerPort(VideoCornerPort* port);
void ResetCloudPorts();

}  // namespace cardkinds
