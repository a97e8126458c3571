// PNG for the image container, through libpng.
#pragma once

#include <cstdio>

class CDib;

// Reads a PNG from an open file into image and closes the file.  Palettes are expanded to
// colour; grey rows become 8-bit (16-bit samples keep their high byte, alpha is dropped) or
// 1-bit rows with black samples as set bits; colour rows become 24-bit blue, green, red.  The
// resolution comes from the pHYs chunk (300 x 300 without one).  0 loaded, 1 failed.
int read_png_file(CDib* image, FILE* file);
// The same reader opening a UTF-8 path itself, without palette expansion: palette indices are
// read as grey levels.  0 loaded, 1 failed, 3 the file did not open.
int read_png_file2(CDib* image, const char* path);
// Writes an 8-bit (grey) or 24-bit (colour) image to an open file with a background colour and
// the resolution in pixels per metre.  0 written and the file closed; 2 failed, the file left
// open for the caller.
int save_pnt_file(CDib* image, FILE* file);
