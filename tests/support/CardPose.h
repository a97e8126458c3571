// Where a card lies in a phone photo: a pinhole camera (focal length in pixels, principal point at
// the frame's centre, no lens distortion) looks at the card as a flat rectangle of its true
// aspect, turned in its plane and tilted about an axis lying in its plane, at the distance that
// gives it the wanted width in the frame.  The four image corners feed the card warpers
// (WarpCardPhoto).  Header only (the benchmarks build without the test framework).
//
// Conventions: image x to the right, y down; a positive turn is anticlockwise on the photo; the
// tilt axis runs through the card's centre at tiltAxisDegrees from the card's own x axis, and the
// card turns about it by tiltDegrees (0: the card faces the camera).
#pragma once

#include <cmath>

namespace testsupport {

struct CardPose {
    double frameWidth = 1280, frameHeight = 960;
    double focal = 1280;                    // pixels
    double aspect = 85.0 / 55.0;            // the card's width over its height
    double width = 600;                     // pixels the card spans facing the camera at its distance
    double centreX = 640, centreY = 480;    // where the card's centre lands in the frame
    double turnDegrees = 0;
    double tiltDegrees = 0;
    double tiltAxisDegrees = 0;
};

// Corners top-left, top-right, bottom-left, bottom-right of the card (its own corners, whatever
// the turn) in the frame.  Card units are pixels at the card's distance: the card spans width x
// width / aspect; its centre sits at depth focal on the ray through (centreX, centreY).
inline void PoseCorners(const CardPose& pose, double (&corners)[4][2]) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const double w = pose.width, h = pose.width / pose.aspect;
    const double px = pose.frameWidth / 2, py = pose.frameHeight / 2, f = pose.focal;
    // The card's centre in camera space (x right, y down, z away from the camera).
    const double cx = pose.centreX - px, cy = pose.centreY - py, cz = f;
    const double turn = pose.turnDegrees * kDegree, ct = std::cos(turn), st = std::sin(turn);
    // Tilt axis in the card's plane, after the turn.
    const double axis = pose.tiltAxisDegrees * kDegree - turn;
    const double ax = std::cos(axis), ay = std::sin(axis);
    const double tilt = pose.tiltDegrees * kDegree, c = std::cos(tilt), s = std::sin(tilt);
    const double local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
    for (int i = 0; i < 4; ++i) {
        // Turned in the plane (anticlockwise on the photo, whose y runs down).
        const double x = ct * local[i][0] + st * local[i][1], y = -st * local[i][0] + ct * local[i][1];
        // Rodrigues' turn of (x, y, 0) about the unit axis (ax, ay, 0).
        const double along = ax * x + ay * y;
        const double rx = x * c + ax * along * (1 - c), ry = y * c + ay * along * (1 - c);
        const double rz = s * (ax * y - ay * x);
        const double z = cz + rz;
        corners[i][0] = px + f * (cx + rx) / z;
        corners[i][1] = py + f * (cy + ry) / z;
    }
}

// A phone's camera and tilt drawn at random: focal length 0.9-1.2 x the frame's width, tilt up to
// maxTilt degrees about an axis in any direction; the caller sets the frame, aspect, width, centre
// and turn.  uniform(lo, hi) draws a number from [lo, hi).
template <class Draw>
void DrawCameraAndTilt(const Draw& uniform, double maxTilt, CardPose& pose) {
    pose.focal = uniform(0.9, 1.2) * pose.frameWidth;
    pose.tiltDegrees = uniform(0, maxTilt);
    pose.tiltAxisDegrees = uniform(0, 360);
}

}  // namespace testsupport
