/*
 * Passes side-line detection and image checks to the detector classes through one replaceable port
 * object. Callers fetch the current port with SideChecks and call its virtual methods; the base
 * versions here pick a detector form or build a checker for the one call, set its options and turn
 * its answer into the port's return value. The current port is a process-wide pointer without a
 * lock, so swap it only while no check is running.
 */
#include "ipapi/SideCheckPorts.h"

#include "corners/ConfirmSideByID.h"
#include "corners/DetectLightspot.h"
#include "corners/DetectRegionValid.h"
#include "corners/EvaluateBinary.h"
#include "corners/SkewCalculate.h"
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

int SideCheckPort::ConfirmSide(CRawImage& grey, tagRECT roi, int marginDivisor, tagRECT& rect, float& value,
                               bool& rotated, bool force, bool halfTurn) {
    CConfirmSideByID checker;
    // ConfirmSide takes no half-turn argument, so the flag must be set on the checker before the
    // call.
    checker.m_bDetect180 = halfTurn;
    return checker.ConfirmSide(grey, roi, marginDivisor, rect, value, rotated, force);
}

int SideCheckPort::ConfirmSideCorners(CRawImage& grey, tagRECT roi, int (*corners)[2], int marginDivisor,
                                      float& value) {
    return CConfirmSideByID().ConfirmSide(grey, roi, corners, marginDivisor, value) ? 1 : 0;
}

int SideCheckPort::DetectValid(CRawImage& grey, tagRECT rect, int method, float& value, bool& rotated,
                               bool halfTurn) {
    // Cleared first, so the methods that skip the check still give a defined value; they answer 1
    // and leave rotated as the caller set it.
    value = 0.0f;
    if (method != 0 && method != 2) return 1;
    CDetectRegionValid check;
    check.m_bDetect180 = halfTurn;
    return check.DetectValid(grey, rect, method, value, rotated) ? 1 : 0;
}

int SideCheckPort::DetectLightspot(CRawImage& image, tagRECT search, tagRECT& spot) {
    return CDetectLightspot().DetectLightspot(image, search, spot) ? 1 : 0;
}

int SideCheckPort::Evaluelate(CRawImage& image, int parameter) { return CEvaluateBinary().Evaluelate(image, parameter); }

int SideCheckPort::CalculateSkew(CRawImage& binary, double& angle) {
    angle = 0.0;
    return CSkewCalculate().CalculateSkew(binary, angle);
}

namespace {
SideCheckPort g_default;
SideCheckPort* g_port = &g_default;
}  // namespace

SideCheckPort& SideChecks() { return *g_port; }
// Null maps back to the default here, so g_port is never null and SideChecks can dereference it
// without a test.
void SetSideCheckPort(SideCheckPort* port) { g_port = port != nullptr ? port : &g_default; }
void ResetSideCheckPort() { g_port = &g_default; }

}  // namespace ipapi
