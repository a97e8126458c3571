/*
 * Gives the 1-bit pixel masks: pixel 10 uses Bit[2], 32.
 */
#include "imagelib/components/BitTable.h"

const unsigned char Bit[8] = {128, 64, 32, 16, 8, 4, 2, 1};
