// CFrameLine: the frame-line detector of a 1-bit image region.
//
// It drives two directional detectors (m_HorDetector for horizontal lines, m_VerDetector for
// vertical ones), repairs lines found in pieces, estimates the form's skew from them, cuts the
// lines into segments at their crossings and erases lines from the image.  After DetectFrame a
// caller reads the lines from the two detectors (m_nLineCount, m_pLines) or copies them out with
// GetLines / GetFormLine (horizontal lines first).
//
// ExHorLine / ExVerLine count the black pixels along a nearly horizontal / vertical line
// (steeper than 1 in 5 across the line, outside the image or within two pixels of its edge
// across the line: -1).  Mode 1 counts the line's own pixels; any other mode also counts a
// position whose neighbour across the line is black.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/preprocess/lines/DirLine.h"
#include "kernel/preprocess/lines/LineRecords.h"

namespace libRURuzuKernal {

// One stretch of a line between two of its nodes (crossings or ends).  Segments are stored in
// pairs: the forward record, then the reverse one (end to start, the angle turned by pi).
struct FrameSegStruct {
    int nLine = 0;  // index in the combined list: horizontal lines first, then vertical ones
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double dAngle = 0;
};

class CFrameLine {
public:
    CFrameLine();
    virtual ~CFrameLine();
    CFrameLine(const CFrameLine&) = delete;
    CFrameLine& operator=(const CFrameLine&) = delete;

    // Detects the lines of region (inclusive bounds) in a 1-bit image, which the object keeps
    // using (not owned) for later erasing.  0, or -1 for an image without pixels or a failing
    // detector.
    int DetectFrame(CRawImage* image, tagRECT region);
    // Detects again with the stored image, region and parameters; -1 before an image was set.
    int DetectFrame();
    int SetImageInfo(int& width, int& height);
    void GetParamsFromINIFile();
    void SetEraseLineParams(float fillRate, int minLength);

    // Mode 0 nothing, 1 complete erasure, 2 the detectors' erasure, 3 erasure around characters
    // (-1 on a second mode-3 call); other modes -1.
    int EraseLine(int mode);
    int EraseLineWithCharBlock();
    int GetLineSegs(int tolerance);
    int FreeLineSegs();
    int MergeFrameLine(int tolerance);

    double GetAverSkewAngle();
    double GetImageSkewAngle();
    // 0; -1 parallel (within 10 degrees); -2 crossing off the lines (p still holds it).
    int GetCrossPoint(const FormLineStruct& a, const FormLineStruct& b, tagPOINT& p, int tolerance);
    // The crossing of the line through p1 and p2 with the line through p3 and p4, rounded;
    // (-1, -1) for parallel lines (the detectors' cross-point routine).
    static tagPOINT GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4);

    // A malloc'ed copy of all lines (free() it), horizontal first; the count, or -1 when none.
    int GetFormLine(FormLineStruct*& out);
    // -1 before a detection.  With out null, n := the number of lines; otherwise n is the room in
    // out on entry and the number copied (horizontal first) on return.
    int GetLines(FormLineStruct* out, int& n);
    static int GetDistance(const tagPOINT& p, const tagPOINT& q);
    static double GetDistance(double x1, double y1, double x2, double y2);

    static int ExHorLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode);
    static int ExVerLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode);
    static void BlackPixelsInByte();

    static uint8_t lut[256];       // set bits of each byte value, filled on first use
    static const uint8_t lz[8];    // the bits from a position to the byte's end
    static const uint8_t rz[8];    // the bits before a position

    CRawImage* m_pImage = nullptr;
    tagRECT m_rcDetect{};
    CDirLine m_HorDetector;
    CDirLine m_VerDetector;
    ParameterStruct m_Params;
    int m_nSegCount = 0;
    std::vector<FrameSegStruct> m_pSegs;
    std::vector<int> m_pSegFlags;
    float m_fEraseFillRate = 0.94f;
    int m_nEraseMinLength = 80;
    int m_bImageSet = 0;
    int m_bDetected = 0;
    int m_bErased = 0;
    int m_bSkewValid = 0;
    double m_dSkewAngle = 0;

    // The detection parameters DetectFrame hands to both detectors.
    static ParameterStruct FrameParams();

private:
    double SkewFromLines(bool imageLines);
    void MergePass(bool horizontal, int tolerance);
};

}  // namespace libRURuzuKernal
