#include "ipapi/SideCheckPorts.h"

#include "detect/QXLineDetector.h"

namespace ipapi {

bool SideCheckPort::DetectFrameLine(CQXLineDetector& detector, int method, unsigned char** rows, int width,
                                    int height, tagRECT roi, double scale, int marginDivisor, int* status,
                                    LIINE_INFO* lines, int (*corners)[2]) {
    if (method == 1 || method == 2)
        return detector.qxdetectFrameLineDrivingLicense(rows, width, height, roi, scale, marginDivisor, status, lines,
                                                        corners);
    if (method == 3)
        return detector.qxdetectFrameLineBusinessCard(rows, width, height, roi, scale, marginDivisor, status, lines,
                                                      corners);
    return detector.qxdetectFrameLine3(rows, width, height, roi, scale, marginDivisor, status, lines, corners);
}

int SideCheckPort::ConfirmSide(CRawImage&, tagRECT, int, tagRECT&, float&, bool&, bool, bool) { return 0; }

int SideCheckPort::ConfirmSideCorners(CRawImage&, tagRECT, int (*)[2], int, float&) { return 0; }

int SideCheckPort::DetectValid(CRawImage&, tagRECT, int method, float& value, bool&, bool) {
    value = 0.0f;
    return method != 0 && method != 2 ? 1 : 0;
}

int SideCheckPort::DetectCode(CRawImage&, tagRECT, tagRECT&, float&) { return 0; }

int SideCheckPort::DetectLightspot(CRawImage&, tagRECT, tagRECT&) { return 0; }

int SideCheckPort::Evaluelate(CRawImage&, int) { return 0; }

int SideCheckPort::CalculateSkew(CRawImage&, double& angle) {
    angle = 0.0;
    return 0;
}

namespace {
SideCheckPort g_default;
SideCheckPort* g_port = &g_default;
}  // namespace

SideCheckPort& SideChecks() { return *g_port; }
void SetSideCheckPort(SideCheckPort* port) { g_port = port != nullptr ? port : &g_default; }
void ResetSideCheckPort() { g_port = &g_default; }

}  // namespace ipapi
