// Seams through which CCloudGeneral reaches what is connected later: the roads of the other card
// kinds (identity card, temporary identity card, driving and vehicle licences, passport, the
// general and Japanese-licence roads), the text-line and line-selection helpers of the general
// road, the licences' key-word filter and title-anchored side selection, and the video-frame
// corner search of the image-processing object that ToBigAngle drives.
//
// Each seam is an abstract class whose defaults answer the service's failure: a road answers -1
// (unsupported) and produces nothing, a helper finds nothing, a check answers false.  The process
// holds one instance of each; Set* installs one (not owned, null restores the default) and
// ResetCloudPorts restores all defaults, for tests.
#pragma once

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

// The card-kind roads of other kinds; each works on the engine's members.
class RoadPort {
public:
    virtual ~RoadPort() = default;
    virtual int ProcessRURuzuFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                  int width);
    virtual int ProcessTemporaryRURuzuFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind,
                                           int height, int width);
    virtual int ProcessDLCardFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                  int width);
    virtual int ProcessVLCardFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                  int width);
    virtual int ProcessPassportEx(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                  int width);
    virtual int ProcessJPDLTY(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                              int width);
    virtual int ProcessTY(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height, int width);
    // The temporary card's crops from its card rectangles in the grey work image: the kind, or -5
    // when nothing was produced.  The default produces nothing (-5).
    virtual int GetTemporaryRURuzuDstRcFast(CCloudGeneral& engine, Images& out, CRawImage& grey,
                                            std::vector<tagRECT> rects, int kind);
    // Re-checks of the crops in place; the defaults leave them.
    virtual int ReCheckImg(CCloudGeneral& engine, Images& out);
    virtual int ReCheckImgTY(CCloudGeneral& engine, Images& out, int kind);
};

// Helpers of the general road and of the licence roads.
class HelperPort {
public:
    virtual ~HelperPort() = default;
    // Text lines of a binary image (default: the engine's GetTextLines).
    virtual void GetTextLines(CCloudGeneral& engine, CRawImage& binary, TextLines& lines);
    // The identity card's skew from its lines (writes m_fAngle, m_bBigAngle); default: the
    // engine's GetAngleRURuzuProcess.
    virtual bool GetAngleRURuzuProcess(CCloudGeneral& engine, TextLines& lines);
    // Horizontal text lines of character rectangles; the default groups none.
    virtual void GetValidHorTextLine(CCloudGeneral& engine, CRawImage& image, std::vector<tagRECT>& chars,
                                     std::vector<std::vector<tagRECT>>& lines, bool& flag);
    // The licence's skew in radians from its lines; the default answers false.
    virtual bool CalDVCardAngle(CCloudGeneral& engine, std::vector<std::vector<tagRECT>>& lines, bool flag,
                                float& angle);
    // The text region from the direction judge's characters; the default finds none.
    virtual void GetProximateRect(CCloudGeneral& engine, tagRECT& region, std::vector<tagRECT>& textRects,
                                  std::vector<tagRECT>& upright, std::vector<tagRECT>& turned);
    // True when the text region shows the picture is already the card; the default answers false.
    virtual bool CheckIsCropedRect(CCloudGeneral& engine, tagRECT region, std::vector<tagRECT>& textRects, int mode);
    // Frame lines of the whole image; the default finds none (false).
    virtual bool DetectSideLine(CCloudGeneral& engine, CRawImage& grey, Lines& vertical, Lines& horizontal,
                                float scale);
    // Candidate corner sets, best first; the default gives none.
    virtual void SelectLineProcess(CCloudGeneral& engine, tagRECT region, std::vector<tagRECT>& textRects,
                                   Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& candidates);
    // The business card's orientation flag and angle; the default leaves both.
    virtual void PointGetBCAngleVV(CCloudGeneral& engine, CRawImage& grey, CRawImage& binary, FOUR_POINTS& corners,
                                   bool& flag, float& angle);
    // Corners of the turned, pre-scaled work image in the caller's image (default: the engine's
    // PointGetDirectPoints).
    virtual int PointGetDirectPoints(CCloudGeneral& engine, FOUR_POINTS& out, float scale, FOUR_POINTS& in);
    // Keeps the key-character entries of one text line; the default keeps none (every state 0).
    virtual void FilterKeyWords(CCloudGeneral& engine, KeyTable& table, int count);
    // The licences' title-anchored choice of four sides and crop (an upright crop when fewer than
    // four sides are found, appended only when it has pixels); true when an image was appended.
    // The default appends nothing (false).
    virtual bool SelectLineDVCard(CCloudGeneral& engine, tagRECT rc, Lines& left, Lines& right, Lines& top,
                                  Lines& bottom, Images& out, bool keyed);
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

RoadPort& Roads();
HelperPort& Helpers();
VideoCornerPort& VideoCorners();
CardTurnPort& CardTurns();
void SetCardTurnPort(CardTurnPort* port);
void SetRoadPort(RoadPort* port);
void SetHelperPort(HelperPort* port);
void SetVideoCornerPort(VideoCornerPort* port);
void ResetCloudPorts();

}  // namespace cardkinds
