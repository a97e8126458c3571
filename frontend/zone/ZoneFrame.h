// Where the pixels of an image cut out of another one came from.  The zone entries read the zone
// from a crop of the image they were handed (turned by a quarter, cut to a half, enlarged,
// straightened, turned half round, or cut out of a photograph by a perspective transform); the
// reading's positions are in that crop's pixels.  A ZoneFrame maps a point of the crop back to the
// image the crop was cut from, and MapTemplateGeometry moves every position of a reading there, so
// that the zone's fields stand where every other field of the image stands.
#pragma once

#include <functional>

#include "foundation/image/Geometry.h"

namespace libRURuzuKernal {
class CRURuzuTemplate;
}

namespace frontend {

// A projective map of the plane: (x, y) goes to ((a x + b y + c) / w, (d x + e y + f) / w) with
// w = g x + h y + i.  The default maps every point to itself.
class ZoneFrame {
public:
    ZoneFrame() = default;

    // A point moved by (dx, dy).
    static ZoneFrame Shift(double dx, double dy);
    // A point of an image enlarged `factor` times to the point of the image before.
    static ZoneFrame Enlarged(double factor);
    // A point of an image turned by the quarter-turn option (1 a quarter clockwise, 2 half a turn,
    // 3 a quarter anticlockwise) of a width x height image to the point of the image before.
    static ZoneFrame Turned(int option, int width, int height);
    // A point of a width x height image turned by angle radians (clockwise as displayed) about
    // its centre, the size kept, to the point of the image before (the turn's own sampling rule).
    static ZoneFrame TurnedByAngle(double angle, int width, int height);
    // A point of a width x height image cut out of a quadrilateral (its top-left, top-right,
    // bottom-left and bottom-right) to the point of the image it was cut from; the default map
    // when the quadrilateral has three corners on a line.
    static ZoneFrame CutFrom(const double corners[4][2], int width, int height);

    // This map after `inner`: a point of the image `inner` maps from goes through both.
    ZoneFrame After(const ZoneFrame& inner) const;
    bool IsIdentity() const;

    // The point's image; false (the point left) where the map sends it to infinity.
    bool Map(double& x, double& y) const;
    // The smallest rectangle holding the images of the rectangle's corners; an empty rectangle
    // (0 x 0 at the origin: nothing located) is left as it is.
    tagRECT MapRect(const tagRECT& rect) const;

private:
    double m_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A map of points: moves the point, false (the point left) where it cannot.
using PointMap = std::function<bool(double& x, double& y)>;

// The smallest rectangle holding the images of the rectangle's corners under `map`; an empty
// rectangle (0 x 0 at the origin: nothing located), or one a corner of which the map cannot
// move, is left as it is.
tagRECT MapRectBy(const tagRECT& rect, const PointMap& map);

// Moves every position a reading of `tmpl` holds (regions, lines, located lines, recognition
// units and their characters, output fields) through `frame`, or through `map`.
void MapTemplateGeometry(libRURuzuKernal::CRURuzuTemplate& tmpl, const ZoneFrame& frame);
void MapTemplateGeometry(libRURuzuKernal::CRURuzuTemplate& tmpl, const PointMap& map);

}  // namespace frontend
