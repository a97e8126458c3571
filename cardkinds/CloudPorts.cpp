#include "cardkinds/CloudPorts.h"

#include <utility>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorPorts.h"
#include "ipapi/CornerServices.h"

namespace cardkinds {

// Every road and helper built here answers with the engine's own member; the dispatcher reaches
// them through Roads() and Helpers() so that tests can script them.
int RoadPort::ProcessRURuzuFast(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.RunRURuzuFast(out, image, kind, height, width);
}
int RoadPort::ProcessTemporaryRURuzuFast(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height,
                                         int width) {
    return e.ProcessTemporaryRURuzuFast(out, image, kind, height, width);
}
int RoadPort::ProcessDLCardFast(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.RunDLCardFast(out, image, kind, height, width);
}
int RoadPort::ProcessVLCardFast(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.RunVLCardFast(out, image, kind, height, width);
}
int RoadPort::ProcessPassportEx(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessPassportEx(out, image, kind, height, width);
}
int RoadPort::ProcessJPDLTY(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessJPDLTY(out, image, kind, height, width);
}
int RoadPort::ProcessTY(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessTY(out, image, kind, height, width);
}
int RoadPort::GetTemporaryRURuzuDstRcFast(CCloudGeneral& e, Images& out, CRawImage& grey, std::vector<tagRECT> rects,
                                          int kind) {
    return e.GetTemporaryRURuzuDstRcFast(out, grey, std::move(rects), kind);
}
int RoadPort::ReCheckImg(CCloudGeneral& e, Images& out) { return e.ReCheckImg(out); }
int RoadPort::ReCheckImgTY(CCloudGeneral& e, Images& out, int kind) { return e.ReCheckImgTY(out, kind); }

void HelperPort::GetValidHorTextLine(CCloudGeneral& e, CRawImage& image, std::vector<tagRECT>& chars,
                                     std::vector<std::vector<tagRECT>>& lines, bool& flag) {
    e.GetValidHorTextLine(image, chars, lines, flag);
}
bool HelperPort::CalDVCardAngle(CCloudGeneral& e, std::vector<std::vector<tagRECT>>& lines, bool horizontal,
                                float& angle) {
    // The licence estimator needs a line; without one it answers false as not estimated.
    return !lines.empty() && e.CalDVCardAngle(lines, horizontal, angle);
}
void HelperPort::GetProximateRect(CCloudGeneral& e, tagRECT& region, std::vector<tagRECT>& textRects,
                                  std::vector<tagRECT>& upright, std::vector<tagRECT>& turned) {
    e.GetProximateRect(region, textRects, upright, turned);
}
bool HelperPort::CheckIsCropedRect(CCloudGeneral& e, tagRECT region, std::vector<tagRECT>& textRects, int mode) {
    return e.CheckIsCropedRect(region, textRects, mode);
}
bool HelperPort::DetectSideLine(CCloudGeneral& e, CRawImage& grey, Lines& vertical, Lines& horizontal,
                                float scale) {
    return e.DetectSideLine(grey, vertical, horizontal, scale);
}
void HelperPort::SelectLineProcess(CCloudGeneral& e, tagRECT region, std::vector<tagRECT>& textRects,
                                   Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& candidates) {
    e.SelectLineProcess(region, textRects, vertical, horizontal, candidates);
}
void HelperPort::PointGetBCAngleVV(CCloudGeneral& e, CRawImage& grey, CRawImage& binary, FOUR_POINTS& corners,
                                   bool& flag, float& angle) {
    e.PointGetBCAngleVV(grey, binary, corners, flag, angle);
}
int HelperPort::PointGetDirectPoints(CCloudGeneral& e, FOUR_POINTS& out, float scale, FOUR_POINTS& in) {
    return e.PointGetDirectPoints(out, scale, in);
}
void HelperPort::FilterKeyWords(CCloudGeneral& e, KeyTable& table, int count) { e.FilterKeyWords(table, count); }
bool HelperPort::SelectLineDVCard(CCloudGeneral& e, tagRECT rc, Lines& left, Lines& right, Lines& top,
                                  Lines& bottom, Images& out, bool keyed) {
    return e.SelectLineDVCard(rc, left, right, top, bottom, out, keyed);
}
bool HelperPort::GetAngle(CCloudGeneral& e, CRawImage& grey, CRawImage& binary) { return e.GetAngle(grey, binary); }
void HelperPort::ResetLinePoint(CCloudGeneral& e, Lines& vertical, Lines& horizontal) {
    e.ResetLinePoint(vertical, horizontal);
}
bool HelperPort::SelectLinesNew(CCloudGeneral& e, Lines& vertical, Lines& horizontal,
                                std::vector<FOUR_POINTS>& corners, std::vector<tagRECT> boxes, bool span,
                                int coverage, int textShare) {
    return e.SelectLinesNew(vertical, horizontal, corners, std::move(boxes), span, coverage, textShare);
}
void HelperPort::SelectByParallelLinesEx(CCloudGeneral& e, Lines& vertical, Lines& horizontal,
                                         std::vector<FOUR_LIINES>& candidates) {
    e.SelectByParallelLinesEx(vertical, horizontal, candidates);
}
bool HelperPort::Check4LinesValidNew(CCloudGeneral& e, FOUR_LIINES& candidate, std::vector<tagPOINT>& centres,
                                     bool span, int coverage, int textShare) {
    return e.Check4LinesValidNew(candidate, centres, span, coverage, textShare);
}
bool HelperPort::Check4LinesValidNewForDV(CCloudGeneral& e, FOUR_LIINES& candidate, bool span, int coverage,
                                          float ratio) {
    return e.Check4LinesValidNewForDV(candidate, span, coverage, ratio);
}
int HelperPort::recogOneTextLine(CCloudGeneral& e, CRawImage& grey, libIPLayout::TextLineInfo& line,
                                 std::wstring& text) {
    return e.recogOneTextLine(grey, line, text);
}
// The orientation judge's grouping lives above this folder; without it no line is grouped.
int HelperPort::GenerateTextLinesNew(CRawImage&, std::vector<tagRECT>&, std::vector<std::vector<tagRECT>>&) {
    return 0;
}

int VideoCornerPort::RTFindFourConers(CRawImage&, int, int, int*) { return 0; }
int CardTurnPort::JudgeDirect(CRawImage&, int) { return 0; }

int DLCropLocator::AutoCrop(unsigned char**, int, int, int, int*) { return -3; }
int EightCornerLocator::ProcessEightCornersLocate(CRawImage&, int, int, int*) { return 2; }
int FourCornerLocator::ProcessFourCornersLocate(CRawImage&, int, int, int*) { return 2; }
int ObjectLocator::LocateProcess(CRawImage&, int, int*) { return -3; }

namespace {
RoadPort g_defaultRoads;
RoadPort* g_roads = nullptr;
HelperPort* g_helpers = nullptr;
VideoCornerPort* g_video = nullptr;
CardTurnPort* g_turns = nullptr;
}  // namespace

RoadPort& Roads() { return g_roads ? *g_roads : g_defaultRoads; }
HelperPort& Helpers() { return g_helpers ? *g_helpers : ipapi::TextLineService(); }
VideoCornerPort& VideoCorners() { return g_video ? *g_video : ipapi::VideoCornerService(); }
void SetRoadPort(RoadPort* port) { g_roads = port; }
void SetHelperPort(HelperPort* port) { g_helpers = port; }
void SetVideoCornerPort(VideoCornerPort* port) { g_video = port; }
CardTurnPort& CardTurns() { return g_turns ? *g_turns : ipapi::CardTurnService(); }
void SetCardTurnPort(CardTurnPort* port) { g_turns = port; }
void ResetCloudPorts() {
    g_roads = nullptr;
    g_helpers = nullptr;
    g_video = nullptr;
    g_turns = nullptr;
}

}  // namespace cardkinds
