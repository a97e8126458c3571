/*
 * Gives the ports fixed answers that ignore their arguments, and decides at each call which object
 * serves the roads. LineGrouping and VideoCorners look at a global pointer first and turn to the
 * ipapi service when it is null. A Set call therefore counts from the next lookup and does not
 * change references already handed out.
 */
#include "cardkinds/CloudPorts.h"

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/LocatorPorts.h"
#include "ipapi/CornerServices.h"

namespace cardkinds {

// The orientation judge's grouping lives above this folder; without it no line is grouped.
int TextLinePort::GenerateTextLinesNew(CRawImage&, std::vector<tagRECT>&, std::vector<std::vector<tagRECT>>&) {
    return 0;
}

int VideoCornerPort::RTFindFourConers(CRawImage&, int, int, int*) { return 0; }
int CardTurnPort::JudgeDirect(CRawImage&, int) { return 0; }

int DLCropLocator::AutoCrop(unsigned char**, int, int, int, int*) { return -3; }
int EightCornerLocator::ProcessEightCornersLocate(CRawImage&, int, int, int*) { return 2; }
int FourCornerLocator::ProcessFourCornersLocate(CRawImage&, int, int, int*) { return 2; }
int ObjectLocator::LocateProcess(CRawImage&, int, int*) { return -3; }

namespace {
// Nothing here deletes these, so an installed port must stay alive until it is replaced or reset.
TextLinePort* g_lines = nullptr;
VideoCornerPort* g_video = nullptr;
}  // namespace

TextLinePort& LineGrouping() { return g_lines ? *g_lines : ipapi::TextLineService(); }
VideoCornerPort& VideoCorners() { return g_video ? *g_video : ipapi::VideoCornerService(); }
void SetTextLinePort(TextLinePort* port) { g_lines = port; }
void SetVideoCornerPort(VideoCornerPort* port) { g_video = port; }
CardTurnPort& CardTurns() { return ipapi::CardTurnService(); }
void ResetCloudPorts() {
    g_lines = nullptr;
    g_video = nullptr;
}

}  // namespace cardkinds
