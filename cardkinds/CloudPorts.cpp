#include "cardkinds/CloudPorts.h"

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorPorts.h"

namespace cardkinds {

int RoadPort::ProcessTemporaryRURuzuFast(CCloudGeneral&, Images&, CRawImage&, int, int, int) { return -1; }
int RoadPort::ProcessPassportEx(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessPassportEx(out, image, kind, height, width);
}
int RoadPort::ProcessJPDLTY(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessJPDLTY(out, image, kind, height, width);
}
int RoadPort::ProcessTY(CCloudGeneral& e, Images& out, CRawImage& image, int kind, int height, int width) {
    return e.ProcessTY(out, image, kind, height, width);
}
int RoadPort::ReCheckImg(CCloudGeneral& e, Images& out) { return e.ReCheckImg(out); }
int RoadPort::ReCheckImgTY(CCloudGeneral& e, Images& out, int kind) { return e.ReCheckImgTY(out, kind); }

void HelperPort::GetTextLines(CCloudGeneral&, CRawImage&, TextLines&) {}
bool HelperPort::GetAngleRURuzuProcess(CCloudGeneral&, TextLines&) { return false; }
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
int HelperPort::PointGetDirectPoints(CCloudGeneral&, FOUR_POINTS&, float, FOUR_POINTS&) { return 0; }

bool HelperPort::GetAngle(CCloudGeneral&, CRawImage&, CRawImage&) { return false; }
void HelperPort::ResetLinePoint(CCloudGeneral&, Lines&, Lines&) {}
void HelperPort::FilterLines(CCloudGeneral&, tagRECT, Lines&, Lines&) {}
bool HelperPort::SelectLinesNew(CCloudGeneral&, Lines&, Lines&, std::vector<FOUR_POINTS>&, std::vector<tagRECT>,
                                bool, int, int) {
    return false;
}
bool HelperPort::SelectLines(CCloudGeneral&, tagRECT, Lines&, Lines&, std::vector<FOUR_POINTS>&,
                             std::vector<tagRECT>) {
    return false;
}
bool HelperPort::SelectLinesEx(CCloudGeneral&, tagRECT, Lines&, Lines&, std::vector<FOUR_POINTS>&) { return false; }
bool HelperPort::SlantSelectLines(CCloudGeneral&, Lines&, Lines&, std::vector<FOUR_POINTS>&) { return false; }
void HelperPort::SelectByParallelLinesEx(CCloudGeneral&, Lines&, Lines&, std::vector<FOUR_LIINES>&) {}
bool HelperPort::Check4LinesValidNew(CCloudGeneral&, FOUR_LIINES&, std::vector<tagPOINT>&, bool, int, int) {
    return false;
}
int HelperPort::recogOneTextLine(CCloudGeneral&, CRawImage&, libIPLayout::TextLineInfo&, std::wstring&) { return 0; }
int HelperPort::GenerateTextLinesNew(CRawImage&, std::vector<tagRECT>&, std::vector<std::vector<tagRECT>>&) {
    return 0;
}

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
