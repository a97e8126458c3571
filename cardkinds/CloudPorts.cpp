#include "cardkinds/CloudPorts.h"

#include <utility>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorPorts.h"
#include "ipapi/CornerServices.h"

namespace cardkinds {

// Every helper built here answers with the engine's own member; the roads reach them through
// Helpers() so that tests can script them.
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
HelperPort* g_helpers = nullptr;
VideoCornerPort* g_video = nullptr;
CardTurnPort* g_turns = nullptr;
}  // namespace

HelperPort& Helpers() { return g_helpers ? *g_helpers : ipapi::TextLineService(); }
VideoCornerPort& VideoCorners() { return g_video ? *g_video : ipapi::VideoCornerService(); }
void SetHelperPort(HelperPort* port) { g_helpers = port; }
void SetVideoCornerPort(VideoCornerPort* port) { g_video = port; }
CardTurnPort& CardTurns() { return g_turns ? *g_turns : ipapi::CardTurnService(); }
void SetCardTurnPort(CardTurnPort* port) { g_turns = port; }
void ResetCloudPorts() {
    g_helpers = nullptr;
    g_video = nullptr;
    g_turns = nullptr;
}

}  // namespace cardkinds
