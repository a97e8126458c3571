// A sheet of ordinary print (a newspaper) for a page to lie on in a photograph
// (PagePhotoOptions::deskPrint): blocks of columns of running text in DejaVu Sans, lower-case
// words of ordinary lengths parted by spaces, each block turned by its own angle.  Self-contained
// (no test framework); the same blocks and seed give the same sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace testsupport {

// One block of columns, turned by angleDegrees (anticlockwise on the sheet) about its centre at
// (centreX, centreY), shares of the sheet's width and height.
struct TextColumns {
    double centreX = 0.5, centreY = 0.5;
    double angleDegrees = 0;
    int columns = 2;
    int lines = 20;
    int characters = 33;  // a column's line holds words up to this many characters and spaces
    int pixelSize = 30;   // the face's em, pixels
};

// An 8-bit sheet width x height of paper grey `paper`, the blocks printed on it in ink of grey
// `ink` (the darker wins where they cross); empty when the DejaVu Sans face is missing.
CRawImage PrintedPaper(int width, int height, const std::vector<TextColumns>& blocks, uint32_t seed, int paper = 200,
                       int ink = 45);

}  // namespace testsupport
