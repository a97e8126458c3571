#include "corners/CornerPorts.h"
#include "corners/ConfirmRURuzuCorners.h"

#include "detect/QXLineDetector.h"
#include "ipapi/CornerServices.h"

namespace corners {

bool SideLinePort::RNFALines(CQXLineDetector& detector, CRawImage& grey, tagRECT rect, Lines& left, Lines& top,
                             Lines& right, Lines& bottom, int* status) {
    return detector.qxDetectCardLineBaseRNFALines(grey, rect, left, top, right, bottom, status);
}

bool SideLinePort::EDLines(CQXLineDetector& detector, unsigned char** rows, int width, int height, tagRECT rect,
                           double scale, Lines& left, Lines& top, Lines& right, Lines& bottom, int* status) {
    return detector.qxDetectCardLineBaseED(rows, width, height, rect, scale, left, top, right, bottom, status);
}

void OrientationPort::MergeCharVertical(std::vector<tagRECT>&) {}
void OrientationPort::GenerateTextLines(CRawImage&, std::vector<tagRECT>&, std::vector<std::vector<tagRECT>>&) {}
bool OrientationPort::Evaluate180OrientationByTextLines(CRawImage&, CRawImage&, std::vector<std::vector<tagRECT>>&,
                                                        bool&) {
    return false;
}
bool OrientationPort::Evaluate180OrientationByCCN(CRawImage&, CRawImage&, std::vector<tagRECT>&, bool&) {
    return false;
}
int OrientationPort::JudgeDirectBc(CRawImage&, int) { return 0; }
bool OrientationPort::Auto180Judge(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, std::vector<tagRECT>& upright,
                                   std::vector<tagRECT>& turnedRects) {
    upright.clear();
    turnedRects.clear();
    return false;
}
bool OrientationPort::Auto180Judge2017(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, int) { return false; }
int OrientationPort::JudgeDirect(CRawImage&, int) { return -1; }
int OrientationPort::JudgeDirectExForRURuzuBack(CRawImage&, int, std::vector<tagRECT>&) { return -1; }

int RecogPort::RecogKernerInit(int, int, int, int) { return 0; }
int RecogPort::RecogChar(CRawImage&, OCR_RESULT&, tagRECT) { return -1; }

namespace {
SideLinePort g_defaultSideLines;
SideLinePort* g_sideLines = nullptr;
OrientationPort* g_orientation = nullptr;
RecogPort* g_recog = nullptr;
}  // namespace

SideLinePort& SideLines() { return g_sideLines ? *g_sideLines : g_defaultSideLines; }
OrientationPort& Orientation() { return g_orientation ? *g_orientation : ipapi::OrientationService(); }
RecogPort& Recog() { return g_recog ? *g_recog : ipapi::RecogService(); }
void SetSideLinePort(SideLinePort* port) { g_sideLines = port; }
void SetOrientationPort(OrientationPort* port) { g_orientation = port; }
void SetRecogPort(RecogPort* port) { g_recog = port; }
void ResetCornerPorts() {
    g_sideLines = nullptr;
    g_orientation = nullptr;
    g_recog = nullptr;
}

}  // namespace corners
