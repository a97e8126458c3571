#include "cardkinds/CloudPorts.h"

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorPorts.h"

namespace cardkinds {

int RoadPort::ProcessRURuzuFast(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessTemporaryRURuzuFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                         int width) {
    return engine.ProcessTemporaryRURuzuFast(out, image, kind, height, width);
}
int RoadPort::GetTemporaryRURuzuDstRcFast(CCloudGeneral&, Images&, CRawImage&, std::vector<tagRECT>, int) {
    return -5;
}
int RoadPort::ProcessDLCardFast(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessVLCardFast(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessPassportEx(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessJPDLTY(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessTY(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ReCheckImg(CCloudGeneral&, Images&) { return 0; }
int RoadPort::ReCheckImgTY(CCloudGeneral&, Images&, int) { return 0; }

void HelperPort::GetTextLines(CCloudGeneral& engine, CRawImage& binary, TextLines& lines) {
    engine.GetTextLines(binary, lines);
}
bool HelperPort::GetAngleRURuzuProcess(CCloudGeneral& engine, TextLines& lines) {
    return engine.GetAngleRURuzuProcess(lines);
}
void HelperPort::GetValidHorTextLine(CCloudGeneral&, CRawImage&, std::vector<tagRECT>&,
                                     std::vector<std::vector<tagRECT>>&, bool&) {}
bool HelperPort::CalDVCardAngle(CCloudGeneral&, std::vector<std::vector<tagRECT>>&, bool, float&) { return false; }
void HelperPort::GetProximateRect(CCloudGeneral&, tagRECT&, std::vector<tagRECT>&, std::vector<tagRECT>&,
                                  std::vector<tagRECT>&) {}
bool HelperPort::CheckIsCropedRect(CCloudGeneral&, tagRECT, std::vector<tagRECT>&, int) { return false; }
bool HelperPort::DetectSideLine(CCloudGeneral&, CRawImage&, Lines&, Lines&, float) { return false; }
void HelperPort::SelectLineProcess(CCloudGeneral&, tagRECT, std::vector<tagRECT>&, Lines&, Lines&,
                                   std::vector<FOUR_POINTS>&) {}
void HelperPort::PointGetBCAngleVV(CCloudGeneral&, CRawImage&, CRawImage&, FOUR_POINTS&, bool&, float&) {}
int HelperPort::PointGetDirectPoints(CCloudGeneral& engine, FOUR_POINTS& out, float scale, FOUR_POINTS& in) {
    return engine.PointGetDirectPoints(out, scale, in);
}
void HelperPort::FilterKeyWords(CCloudGeneral&, KeyTable& table, int) {
    for (auto& entry : table) entry.second = 0;
}
bool HelperPort::SelectLineDVCard(CCloudGeneral&, tagRECT, Lines&, Lines&, Lines&, Lines&, Images&, bool) {
    return false;
}

int VideoCornerPort::RTFindFourConers(CRawImage&, int, int, int*) { return 0; }
int CardTurnPort::JudgeDirect(CRawImage&, int) { return 0; }

int DLCropLocator::AutoCrop(unsigned char**, int, int, int, int*) { return -3; }
int EightCornerLocator::ProcessEightCornersLocate(CRawImage&, int, int, int*) { return 2; }
int FourCornerLocator::ProcessFourCornersLocate(CRawImage&, int, int, int*) { return 2; }
int ObjectLocator::LocateProcess(CRawImage&, int, int*) { return -3; }

namespace {
RoadPort g_defaultRoads;
HelperPort g_defaultHelpers;
VideoCornerPort g_defaultVideo;
RoadPort* g_roads = nullptr;
HelperPort* g_helpers = nullptr;
VideoCornerPort* g_video = nullptr;
CardTurnPort g_defaultTurns;
CardTurnPort* g_turns = nullptr;
}  // namespace

RoadPort& Roads() { return g_roads ? *g_roads : g_defaultRoads; }
HelperPort& Helpers() { return g_helpers ? *g_helpers : g_defaultHelpers; }
VideoCornerPort& VideoCorners() { return g_video ? *g_video : g_defaultVideo; }
void SetRoadPort(RoadPort* port) { g_roads = port; }
void SetHelperPort(HelperPort* port) { g_helpers = port; }
void SetVideoCornerPort(VideoCornerPort* port) { g_video = port; }
CardTurnPort& CardTurns() { return g_turns ? *g_turns : g_defaultTurns; }
void SetCardTurnPort(CardTurnPort* port) { g_turns = port; }
void ResetCloudPorts() {
    g_roads = nullptr;
    g_helpers = nullptr;
    g_video = nullptr;
    g_turns = nullptr;
}

}  // namespace cardkinds
