// Seams of CCloudGeneral: the text-line and line-selection helpers of the general road, the
// licences' key-word filter and title-anchored side selection, and the video-frame corner search
// of the image-processing object that ToBigAngle drives.  (The roads of the card kinds are the
// engine's own members and are called directly.)
//
// Each seam is an abstract class.  The helpers are CCloudGeneral's own, and their defaults run
// the engine's members; the text-line grouping, the card turn and the video-frame corner search
// are the image-processing interface's (ipapi/CornerServices.h), reached on first use.  The base
// classes' own members answer the service's failure (a helper finds nothing, a check answers
// false) for tests that override part of a seam.  Set* installs one (not owned, null restores
// the default) and ResetCloudPorts restores all defaults, for tests.  The identity card's text
// lines and skew, the line filter, the later four-line selections and the slant selection are
// called directly.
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

// Helpers of the general road and of the licence roads; the defaults are the engine's members of
// the same names.
class HelperPort {
public:
    virtual ~HelperPort() = default;
    // The text region from the direction judge's characters.
    virtual void GetProximateRect(CCloudGeneral& engine, tagRECT& region, std::vector<tagRECT>& textRects,
                                  std::vector<tagRECT>& upright, std::vector<tagRECT>& turned);
    // True when the text region shows the picture is already the card.
    virtual bool CheckIsCropedRect(CCloudGeneral& engine, tagRECT region, std::vector<tagRECT>& textRects, int mode);
    // Frame lines of the whole image.
    virtual bool DetectSideLine(CCloudGeneral& engine, CRawImage& grey, Lines& vertical, Lines& horizontal,
                                float scale);
    // Candidate corner sets, best first.
    virtual void SelectLineProcess(CCloudGeneral& engine, tagRECT region, std::vector<tagRECT>& textRects,
                                   Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& candidates);
    // The business card's orientation flag and angle.
    virtual void PointGetBCAngleVV(CCloudGeneral& engine, CRawImage& grey, CRawImage& binary, FOUR_POINTS& corners,
                                   bool& flag, float& angle);
    // Corners of the turned, pre-scaled work image in the caller's image.
    virtual int PointGetDirectPoints(CCloudGeneral& engine, FOUR_POINTS& out, float scale, FOUR_POINTS& in);

    // ---- line selection, text-line angle and one-line reading used by the general, passport and
    // Japanese-licence roads ----
    // The orientation judge's grouping of characters into one line per band (installed by the
    // image-processing interface); the default groups none.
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

HelperPort& Helpers();
VideoCornerPort& VideoCorners();
CardTurnPort& CardTurns();
void SetCardTurnPort(CardTurnPort* port);
void SetHelperPort(HelperPort* port);
void SetVideoCornerPort(VideoCornerPort* port);
void ResetCloudPorts();

}  // namespace cardkinds
