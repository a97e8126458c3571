/*
 * Builds 3 by 3 matrices, held row by row, that take a pixel of a derived image back to the image
 * before, and applies them to points, rectangles and whole readings. Each builder undoes one step,
 * and After chains them with the latest step innermost. Map does the division by w, MapRectBy
 * moves rectangles by their corners, and MapTemplateGeometry rewrites a template's positions in
 * place, so a second call moves them again.
 */
#include "frontend/zone/ZoneFrame.h"

#include <algorithm>
#include <cmath>

#include "imagelib/geometry/ProjectiveTransform.h"
#include "kernel/template/RURuzuTemplate.h"

namespace frontend {

ZoneFrame ZoneFrame::Shift(double dx, double dy) {
    ZoneFrame f;
    f.m_[2] = dx;
    f.m_[5] = dy;
    return f;
}

ZoneFrame ZoneFrame::Enlarged(double factor) {
    ZoneFrame f;
    // Written as a negated test so that NaN fails it too and gives the identity.
    if (!(factor > 0) || !std::isfinite(factor)) return f;
    // Pixel centres: (x + 0.5) / factor - 0.5.
    f.m_[0] = f.m_[4] = 1 / factor;
    // With a factor of 2 the offset is -0.25: pixels 0 and 1 go to -0.25 and 0.25, evenly about
    // the centre of pixel 0.
    f.m_[2] = f.m_[5] = 0.5 / factor - 0.5;
    return f;
}

// Width and height are those before the turn. Option 1 with height 10 took (2, 3) to (6, 2); its
// rows give back x = 2 and y = -6 + 9 = 3.
ZoneFrame ZoneFrame::Turned(int option, int width, int height) {
    ZoneFrame f;
    switch (option) {
    case 1:  // (x, y) went to (height - 1 - y, x)
        f.m_[0] = 0, f.m_[1] = 1, f.m_[2] = 0;
        f.m_[3] = -1, f.m_[4] = 0, f.m_[5] = height - 1;
        break;
    case 2:  // (x, y) went to (width - 1 - x, height - 1 - y)
        f.m_[0] = -1, f.m_[1] = 0, f.m_[2] = width - 1;
        f.m_[3] = 0, f.m_[4] = -1, f.m_[5] = height - 1;
        break;
    case 3:  // (x, y) went to (y, width - 1 - x)
        f.m_[0] = 0, f.m_[1] = -1, f.m_[2] = width - 1;
        f.m_[3] = 1, f.m_[4] = 0, f.m_[5] = 0;
        break;
    default: break;
    }
    return f;
}

ZoneFrame ZoneFrame::TurnedByAngle(double angle, int width, int height) {
    ZoneFrame f;
    if (!std::isfinite(angle)) return f;
    // The turn samples the source at
    //   X =  c (j - (W - 1) / 2) + s (i - (H - 1) / 2) + floor((W - 1) / 2) + 0.5
    //   Y = -s (j - (W - 1) / 2) + c (i - (H - 1) / 2) + floor((H - 1) / 2) + 0.5
    // for its pixel (j, i), and reads the source pixel at the truncated position: the centre of
    // that pixel lies half a pixel before the position.
    const double c = std::cos(angle), s = std::sin(angle);
    const double hx = (width - 1) / 2.0, hy = (height - 1) / 2.0;
    const double ox = std::floor(hx), oy = std::floor(hy);
    // The offsets make (hx, hy) land on (ox, oy) whatever the angle: for a width of 4, 1.5 goes to
    // 1; for 5, 2 goes to 2.
    f.m_[0] = c, f.m_[1] = s, f.m_[2] = -c * hx - s * hy + ox;
    f.m_[3] = -s, f.m_[4] = c, f.m_[5] = s * hx - c * hy + oy;
    return f;
}

ZoneFrame ZoneFrame::CutFrom(const double corners[4][2], int width, int height) {
    ZoneFrame f;
    if (width < 2 || height < 2) return f;
    // The cut's corner pixels to the quadrilateral's corners (the perspective transform's own
    // solver, which gives the zero matrix for three corners on a line).
    auto c = [&](int i, int k) { return static_cast<float>(corners[i][k]); };
    const float w = static_cast<float>(width - 1), h = static_cast<float>(height - 1);
    // The solver takes the corners in order round the shape, while the array lists them row by
    // row, hence 0, 1, 3, 2.
    const PerspectiveTransform t = PerspectiveTransform::quadrilateralToQuadrilateral(
        0, 0, w, 0, w, h, 0, h, c(0, 0), c(0, 1), c(1, 0), c(1, 1), c(3, 0), c(3, 1), c(2, 0), c(2, 1));
    if (!t.IsInvertible()) return f;
    const double m[9] = {t.a11, t.a21, t.a31, t.a12, t.a22, t.a32, t.a13, t.a23, t.a33};
    std::copy(m, m + 9, f.m_);
    return f;
}

ZoneFrame ZoneFrame::After(const ZoneFrame& inner) const {
    ZoneFrame out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            // This matrix times inner's applies inner first, and the order matters: Shift(10,
            // 0).After(Enlarged(2)) sends x to x / 2 - 0.25 + 10, while the reverse would halve
            // the 10 too.
            for (int k = 0; k < 3; ++k) sum += m_[3 * r + k] * inner.m_[3 * k + c];
            out.m_[3 * r + c] = sum;
        }
    return out;
}

bool ZoneFrame::IsIdentity() const {
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Compared exactly: a multiple of the identity, or one off by rounding, counts as different
    // and is mapped in full.
    return std::equal(m_, m_ + 9, kIdentity);
}

bool ZoneFrame::Map(double& x, double& y) const {
    const double w = m_[6] * x + m_[7] * y + m_[8];
    if (!std::isfinite(w) || std::fabs(w) < 1e-12) return false;
    const double nx = (m_[0] * x + m_[1] * y + m_[2]) / w, ny = (m_[3] * x + m_[4] * y + m_[5]) / w;
    // Positions far outside any image are not positions.
    if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e9 || std::fabs(ny) > 1e9) return false;
    // Stored only now, since both results need the old x and y and a failure above must leave the
    // caller's point untouched.
    x = nx;
    y = ny;
    return true;
}

tagRECT ZoneFrame::MapRect(const tagRECT& rect) const {
    return MapRectBy(rect, [this](double& x, double& y) { return Map(x, y); });
}

tagRECT MapRectBy(const tagRECT& rect, const PointMap& map) {
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return rect;
    const double xs[2] = {static_cast<double>(rect.left), static_cast<double>(rect.right)};
    const double ys[2] = {static_cast<double>(rect.top), static_cast<double>(rect.bottom)};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    // A turn or a perspective can make any corner the outermost, so all four are mapped. Half a
    // turn of an image 100 wide sends left 10 and right 20 to 89 and 79; the minimum and maximum
    // restore the order.
    for (double x : xs)
        for (double y : ys) {
            double mx = x, my = y;
            if (!map(mx, my)) return rect;
            x0 = first ? mx : std::min(x0, mx);
            x1 = first ? mx : std::max(x1, mx);
            y0 = first ? my : std::min(y0, my);
            y1 = first ? my : std::max(y1, my);
            first = false;
        }
    tagRECT out;
    out.left = std::llround(x0);
    out.top = std::llround(y0);
    out.right = std::llround(x1);
    out.bottom = std::llround(y1);
    return out;
}

namespace {

void MapPoints(std::vector<tagPOINT>& points, const PointMap& map) {
    for (tagPOINT& p : points) {
        double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
        // Points fail one by one, so the others still move; a point at the origin is moved too,
        // unlike an all-zero rectangle.
        if (!map(x, y)) continue;
        p.x = std::llround(x);
        p.y = std::llround(y);
    }
}

void MapCharacters(libRURuzuKernal::CRecogBase& item, const PointMap& map) {
    for (_OCR_RESULT& r : item.vecResult) r.rcChar = MapRectBy(r.rcChar, map);
    for (_OCR_RESULT& r : item.vecRawResult) r.rcChar = MapRectBy(r.rcChar, map);
}

void MapRecogInfo(libRURuzuKernal::CRecogInfo& info, const PointMap& map) {
    info.rcItem = MapRectBy(info.rcItem, map);
    MapCharacters(info, map);
}

void MapUnit(libRURuzuKernal::CRecogUnit& unit, const PointMap& map) {
    unit.rcUnit = MapRectBy(unit.rcUnit, map);
    MapCharacters(unit, map);
    MapRecogInfo(unit.recogInfo, map);
    for (libRURuzuKernal::CRegionRecogInfo& item : unit.vecRegionRecogInfo) {
        item.rcItem = MapRectBy(item.rcItem, map);
        MapCharacters(item, map);
        MapPoints(item.vecLinePoints, map);
    }
    MapPoints(unit.vecLinePoints, map);
}

}  // namespace

void MapTemplateGeometry(libRURuzuKernal::CRURuzuTemplate& tmpl, const ZoneFrame& frame) {
    if (frame.IsIdentity()) return;
    MapTemplateGeometry(tmpl, [&frame](double& x, double& y) { return frame.Map(x, y); });
}

void MapTemplateGeometry(libRURuzuKernal::CRURuzuTemplate& tmpl, const PointMap& map) {
    for (libRURuzuKernal::CRegion& region : tmpl.vecRegion) {
        region.rcRegion = MapRectBy(region.rcRegion, map);
        for (tagRECT& r : region.locateLine.locateInfo.vecRect) r = MapRectBy(r, map);
        for (libRURuzuKernal::CLine& line : region.vecLine) {
            line.rcLine = MapRectBy(line.rcLine, map);
            MapRecogInfo(line.recogInfo, map);
            MapPoints(line.vecLinePoints, map);
            for (libRURuzuKernal::CRecogUnit& unit : line.vecRecogUnit) MapUnit(unit, map);
        }
    }
    for (libRURuzuKernal::COutPutResult& field : tmpl.vecOutPutResult) {
        field.rcField = MapRectBy(field.rcField, map);
        for (libRURuzuKernal::CRecogUnit& unit : field.vecFieldUnit) MapUnit(unit, map);
    }
    // This list is walked as well as the units under lines and fields, since each holds positions
    // of its own; one left out would stay in the crop's pixels.
    for (libRURuzuKernal::CRecogUnit& unit : tmpl.m_vecAllRecogUnit) MapUnit(unit, map);
}

}  // namespace frontend
