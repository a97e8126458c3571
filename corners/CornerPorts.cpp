/*
 * Holds the replaceable access points to the orientation judge and the character reader.
 * Orientation and Recog return the installed port or, without one, the service from ipapi, looked
 * up again on each call. The base members only report failure, so a port can override just the
 * calls it needs.
 */
#include "corners/CornerPorts.h"
#include "corners/ConfirmRURuzuCorners.h"

#include "ipapi/CornerServices.h"

namespace corners {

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
    // Emptied so that rectangles from an earlier judgement are not taken for this one's.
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
// Neither pointer is owned: an installed port must outlive its use, and be reset before it is
// destroyed.
OrientationPort* g_orientation = nullptr;
RecogPort* g_recog = nullptr;
}  // namespace

OrientationPort& Orientation() { return g_orientation ? *g_orientation : ipapi::OrientationService(); }
RecogPort& Recog() { return g_recog ? *g_recog : ipapi::RecogService(); }
void SetOrientationPort(OrientationPort* port) { g_orientation = port; }
void SetRecogPort(RecogPort* port) { g_recog = port; }
void ResetCornerPorts() {
    g_orientation = nullptr;
    g_recog = nullptr;
}

}  // namespace corners
