// The card's skew from the slope of its printed text.
//
// The text lines of a binary image are found by the layout analyser; the character boxes of each
// line with at least 5 boxes are chained into runs of neighbouring boxes (the automatic cropper's
// rule, CAutoCrop::CalTextAngle), and the slope of a line's longest run, when that run has at
// least 5 boxes, is the line's angle.  The mean of the line angles, in radians and positive for
// text rising to the right, goes to m_fAngle.  GetAngle accepts any mean within 20 degrees;
// GetAngleRURuzuProcess asks for a turn only between 2 and 20 degrees and flags m_bBigAngle when
// no angle could be measured or the mean lies beyond 20 degrees.
#include "cardkinds/CloudGeneral.h"
#include "crop/AutoCrop.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The mean angle over the lines with a run of at least 5 boxes; false when there is none.
bool MeanLineAngle(CCloudGeneral& engine, const CCloudGeneral::TextLines& lines, float& mean) {
    float sum = 0.0f;
    int count = 0;
    for (const libIPLayout::TextLineInfo& line : lines) {
        if (line.vecCharRect.size() < 5) continue;
        std::vector<tagRECT> boxes = line.vecCharRect;
        float angle = 0.0f;
        if (engine.CalTextAngle(boxes, true, angle) < 5) continue;
        sum += angle;
        ++count;
    }
    if (count == 0) return false;
    mean = sum / float(count);
    return true;
}

float Degrees(float radians) { return radians * 180.0f / kPi; }

}  // namespace

bool CCloudGeneral::GetAngle(CRawImage& grey, CRawImage& binary) {
    m_fAngle = 0.0f;
    if (grey.IsEmpty() || binary.IsEmpty()) return false;
    CRawImage copy(binary);
    TextLines lines;
    GetTextLines(copy, lines);
    return GetAngleProcess(lines);
}

bool CCloudGeneral::GetTextLines(CRawImage& binary, TextLines& lines) {
    lines.clear();
    if (binary.IsEmpty() || binary.m_nWidth < 2 || binary.m_nHeight < 2) return false;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, tagRECT{0, 0, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines)
        if (line.vecCharRect.size() >= 2) lines.push_back(line);
    return true;
}

bool CCloudGeneral::GetAngleProcess(TextLines lines) {
    float mean = 0.0f;
    if (lines.empty() || !MeanLineAngle(*this, lines, mean)) return false;
    m_fAngle = mean;
    const float degrees = Degrees(mean);
    return degrees >= -20.0f && degrees <= 20.0f;
}

bool CCloudGeneral::GetAngleRURuzuProcess(TextLines& lines) {
    float mean = 0.0f;
    if (lines.empty() || !MeanLineAngle(*this, lines, mean)) {
        m_bBigAngle = true;
        return false;
    }
    m_fAngle = mean;
    const float degrees = Degrees(mean);
    if (degrees > 20.0f || degrees < -20.0f) {
        m_bBigAngle = true;
        return false;
    }
    return degrees >= 2.0f || degrees <= -2.0f;
}

int CCloudGeneral::CalTextAngle(std::vector<tagRECT>& boxes, bool horizontal, float& angle) {
    float measured = 0.0f;
    const int run = CAutoCrop().CalTextAngle(boxes, horizontal, measured);
    if (run > 4) angle = measured;
    return run;
}

float CCloudGeneral::CalAngle(std::vector<int>& counts, std::vector<float>& angles) {
    if (angles.empty()) return 0.0f;
    if (counts.empty()) return 2147483648.0f;
    float sum = 0.0f;
    for (float a : angles) sum += a;
    return sum / float(angles.size());
}

bool CCloudGeneral::IsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal) {
    return CAutoCrop().IsValidNNC(a, b, horizontal);
}
