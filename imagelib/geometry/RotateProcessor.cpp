/*
 * Turns an image by whole quarters or by a free angle, leaving the pixel work to the geometry
 * helpers. ProcessTo tries the option code first and falls through to a turn by m_dAngle, where
 * the source depth picks an entry point and all three meet in RotateByAngle. That method checks
 * its input, sizes and prepares dst, then samples into it. RotateSmallAngle stands apart, taking
 * its angle and size choice as arguments and sharing only the source and background colour.
 */
#include "imagelib/geometry/RotateProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "imagelib/geometry/AngleTurn.h"
#include "imagelib/geometry/QuarterTurn.h"
#include "imagelib/geometry/StripShear.h"

namespace {

// Capped because converting a double beyond int range is undefined; a NaN also fails the
// comparison and gives INT_MAX.
int RoundedSize(double spread) {
    const double size = spread + 0.5;
    return size < static_cast<double>(INT_MAX) ? static_cast<int>(size) : INT_MAX;
}

}  // namespace

int CRotateProcessor::ProcessTo(CRawImage* dst) {
    const int done = geometry::TurnByOption(m_pSource, dst, m_nOption, m_dAngle);
    // Only -1 goes on, and TurnByOption returns it only for a non-empty source, so m_pSource can
    // be dereferenced below.
    if (done >= 0) return done;
    switch (m_pSource->m_nBitCount) {
    case 8: return RotateGrayImage(dst);
    case 1: return RotateBinImage(dst);
    // Any depth but 1 and 8 lands here; RotateByAngle returns 0 unless it is 24.
    default: return RotateColorImage(dst);
    }
}

// Turned in place from a copy: writing the turn over the image's own allocation costs less than
// a new one where images are turned one after another.  Nothing to turn: no copy at all.
int CRotateProcessor::Process() {
    if (geometry::NothingToTurn(m_nOption, m_dAngle)) return 1;
    return RunInPlace(*this);
}

int CRotateProcessor::RotateClockWise(CRawImage* dst) {
    return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 1) : 0;
}

int CRotateProcessor::Rotate180(CRawImage* dst) { return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 2) : 0; }

int CRotateProcessor::RotateAntiClockWise(CRawImage* dst) {
    return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 3) : 0;
}

int CRotateProcessor::RotateBinImage(CRawImage* dst) { return RotateByAngle(dst, 1); }
int CRotateProcessor::RotateGrayImage(CRawImage* dst) { return RotateByAngle(dst, 8); }
int CRotateProcessor::RotateColorImage(CRawImage* dst) { return RotateByAngle(dst, 24); }

int CRotateProcessor::CalculateNewImgSize(int& width, int& height) {
    const int w = m_pSource ? m_pSource->m_nWidth : 0;
    const int h = m_pSource ? m_pSource->m_nHeight : 0;
    if (m_nKeepOriginalSize || !std::isfinite(m_dAngle)) {
        width = w;
        height = h;
        return 1;
    }
    const double c = std::cos(m_dAngle), s = std::sin(m_dAngle);
    // Corner centres lie w - 1 and h - 1 apart. The sums and differences are the extents of the
    // two turned diagonals, and the larger one sets each side: 101 x 51 at 30 degrees gives 86.6 +
    // 25 = 111.6, so width 112, and 50 + 43.3 = 93.3, so height 93.
    const double wc = (w - 1) * c, ws = (w - 1) * s, hc = (h - 1) * c, hs = (h - 1) * s;
    width = RoundedSize(std::fmax(std::fabs(wc + hs), std::fabs(wc - hs)));
    height = RoundedSize(std::fmax(std::fabs(ws + hc), std::fabs(ws - hc)));
    return 1;
}

int CRotateProcessor::BackgroundByte(int bitCount) const {
    const bool white = m_nBackGroundColor != 0;
    // A set bit is black at 1 bit, so the byte values are the reverse of the grey and colour ones.
    if (bitCount == 1) return white ? 0 : 255;
    return white ? 255 : 0;
}

int CRotateProcessor::RotateByAngle(CRawImage* dst, int bitCount) {
    if (!m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount != bitCount) return 0;
    if (!dst || dst == m_pSource || !std::isfinite(m_dAngle)) return 0;
    int width = 0, height = 0;
    CalculateNewImgSize(width, height);
    const int longest = std::max({width, height, m_pSource->m_nWidth, m_pSource->m_nHeight});
    // Tested before dst is initialised, so an oversized turn leaves it untouched.
    if (longest >= geometry::kMaxTurnSide) return 0;
    const int fill = BackgroundByte(bitCount);
    // The grey and colour turns write every byte themselves; a binary one is filled first.
    if (bitCount == 1) {
        if (!dst->Init(width, height, bitCount, 300)) return 0;
        geometry::FillCanvas(*dst, fill);
    } else if (!dst->InitForOverwrite(width, height, bitCount, 300)) {
        return 0;
    }
    geometry::TurnByAngle(*m_pSource, *dst, m_dAngle, m_nInterpolationMethod != 0, fill);
    return 1;
}

int CRotateProcessor::RotateSmallAngle(CRawImage* dst, float angle, bool keepSize) {
    if (!m_pSource || !dst) return 0;
    const int step = geometry::ShearStep(angle);
    const int fill = BackgroundByte(m_pSource->m_nBitCount);
    // The sign of the angle travels separately from the step, as the shear direction.
    return geometry::ShearByStrips(*m_pSource, *dst, step, angle > 0, keepSize, fill) ? 1 : 0;
}
