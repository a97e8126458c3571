#include "cardkinds/CloudPorts.h"

#include "cardkinds/LocatorPorts.h"
#include "cardkinds/CloudGeneral.h"

namespace cardkinds {

int RoadPort::ProcessTemporaryRURuzuFast(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessPassportEx(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessJPDLTY(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessTY(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ReCheckImg(CCloudGeneral&, Images&) { return 0; }
int RoadPort::ReCheckImgTY(CCloudGeneral&, Images&, int) { return 0; }

void HelperPort::GetTextLines(CCloudGeneral&, CRawImage&, TextLines&) {}
bool HelperPort::GetAngleRURuzuProcess(CCloudGeneral&, TextLines&) { return false; }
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
int HelperPort::PointGetDirectPoints(CCloudGeneral&, FOUR_POINTS&, float, FOUR_POINTS&) { return 0; }

int VideoCornerPort::RTFindFourConers(CRawImage&, int, int, int*) { return 0; }

int DLCropLocator::AutoCrop(unsigned char**, int, int, int, int*) { return -3; }
int EightCornerLocator::ProcessEightCornersLocate(CRawImage&, int, int, int*) { return 2; }
int FourCornerLocator::ProcessFourCornersLocate(CRawImage&, int, int, int*) { return 2; }
int ObjectLocator::LocateProcess(CRawImage&, int, int*) { return -3; }

// The identity-card and licence roads, the licences' side selection and the key-word filter;
// the four-side candidates of the licence back page are not connected yet.
int RoadPort::ProcessRURuzuFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                int width) {
    return engine.RunRURuzuFast(out, image, kind, height, width);
}
bool HelperPort::SelectLineDVCard(CCloudGeneral& engine, tagRECT rc, Lines& left, Lines& right, Lines& top,
                                  Lines& bottom, Images& out, bool keyed) {
    return engine.SelectLineDVCard(rc, left, right, top, bottom, out, keyed);
}
int RoadPort::ProcessDLCardFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                int width) {
    return engine.RunDLCardFast(out, image, kind, height, width);
}
int RoadPort::ProcessVLCardFast(CCloudGeneral& engine, Images& out, CRawImage& image, int kind, int height,
                                int width) {
    return engine.RunVLCardFast(out, image, kind, height, width);
}
void HelperPort::FilterKeyWords(CCloudGeneral& engine, KeyTable& table, int count) {
    engine.FilterKeyWords(table, count);
}
void HelperPort::SelectByParallelLinesEx(CCloudGeneral&, Lines&, Lines&, std::vector<FOUR_LIINES>&) {}
bool HelperPort::Check4LinesValidNewForDV(CCloudGeneral&, FOUR_LIINES&, bool, int, float) { return false; }

namespace {
RoadPort g_defaultRoads;
HelperPort g_defaultHelpers;
VideoCornerPort g_defaultVideo;
RoadPort* g_roads = nullptr;
HelperPort* g_helpers = nullptr;
VideoCornerPort* g_video = nullptr;
}  // namespace

RoadPort& Roads() { return g_roads ? *g_roads : g_defaultRoads; }
HelperPort& Helpers() { return g_helpers ? *g_helpers : g_defaultHelpers; }
VideoCornerPort& VideoCorners() { return g_video ? *g_video : g_defaultVideo; }
void SetRoadPort(RoadPort* port) { g_roads = port; }
void SetHelperPort(HelperPort* port) { g_helpers = port; }
void SetVideoCornerPort(VideoCornerPort* port) { g_video = port; }
void ResetCloudPorts() {
    g_roads = nullptr;
    g_helpers = nullptr;
    g_video = nullptr;
}

}  // namespace cardkinds
