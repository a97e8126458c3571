// The interface of the outside line-reader library "liblinereader.so" that the line-reader
// adapter (Tesseract400.h) loads at run time: its answer record and its three C entry points.
// The project's own line reader (outside/linereader/) and the tests' stand-in serve the same
// interface, so this header is plain C-compatible C++ with no other includes of the system.
//
//   InitRecog      (RecogINFO** record, int subType, const char* dataDirectory) -> bool
//                  readies the sub type; the low bit of the answer says it is ready.  The
//                  library may replace *record (the adapter frees whatever it finds there).
//   TextLineRecog  (unsigned char* grey, int width, int height, RecogINFO** record, int subType)
//                  reads one line image (one byte a pixel, rows packed, 0 black .. 255 white)
//                  and fills the record with its characters.
//   ReleaseRecog   (RecogINFO* record, int subType)
//                  releases what the library keeps for the record; the record itself stays.
#pragma once

#include <cstdint>

// The record through which the library answers.  The adapter allocates it zeroed with calloc
// and frees it with free; the five arrays belong to the library and stay valid until the next
// TextLineRecog or ReleaseRecog on the same record.  Edges are in line-image pixels, right and
// bottom exclusive.
struct RecogINFO {
    uint16_t* pCodes;   // character codes (UTF-16 units), one per character
    uint16_t* pLeft;    // left edge of each character
    uint16_t* pTop;     // top edge of each character
    uint16_t* pRight;   // right edge of each character
    uint16_t* pBottom;  // bottom edge of each character
    int16_t nCount;     // number of characters
};
static_assert(sizeof(RecogINFO) == 48 || sizeof(void*) != 8, "RecogINFO is shared with the line reader");

// The library answers a C++ bool; only its low bit counts, so the adapter reads the byte.
using LineReaderInitRecog = unsigned char (*)(RecogINFO**, int, const char*);
using LineReaderTextLineRecog = void (*)(unsigned char*, int, int, RecogINFO**, int);
using LineReaderReleaseRecog = void (*)(RecogINFO*, int);
