// The interface of the outside Arabic line-recogniser library "libarabicline.so" (in the data
// directory) that the Arabic adapter (GrayAra.h) loads at run time: the records it is handed and
// the callbacks through which it reports.  The tests' stand-in serves the same interface.
//
//   RecogStart        (ARA_START_INFO*) -> int      0: the sub type is ready
//   RecogEnd          ()                            ends the library's work
//   RecogOneRegion    (ARA_REGION_INFO*) -> int     0: read; reports through the callbacks
//   RecogOneRegionEx  (ARA_REGION_INFO*, int, int) -> int
//
// During a read the library calls the record's callbacks: pfnOutputChar once per character,
// pfnOutputLine at the end of every text line, pfnOutputSpace between words and the other two
// for progress and rejects.  Each callback answers 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image/Geometry.h"

// One alternative code with its distance: low 16 bits the code, high 16 bits the distance.
using RESULT_CHAR = uint32_t;

// The library's alternative codes for a character; the adapter reads the first five.
struct SIMILARWORD {
    uint16_t wCode[5];
};

// The library's reject report; the adapter does not read it.
struct REJECTINFO;

// Handed to RecogStart: which sub type the library readies.
struct ARA_START_INFO {
    int nReserved0 = 0;
    int nSubType = 0;
    int nReserved1 = 0;
};
static_assert(sizeof(ARA_START_INFO) == 12, "ARA_START_INFO is shared with the Arabic recogniser");

using AraWaitBar = int (*)(unsigned int, long, void*);
using AraOutputLine = int (*)(int, int, int, int, void*);
using AraOutputSpace = int (*)(int, void*);
using AraOutputChar = int (*)(unsigned short code, tagRECT box, SIMILARWORD* similar, unsigned char*,
                              unsigned char confidence, unsigned char, void*, unsigned long);
using AraOutputRejectInfo = int (*)(REJECTINFO*, int, void*);

// Handed to RecogOneRegion: the image (1-bit rows, most significant bit first, 1 = black), the
// area to read and the callbacks.
struct ARA_REGION_INFO {
    int nImageWidth = 0;
    int nImageHeight = 0;
    unsigned char** ppImageRows = nullptr;
    tagRECT rcArea;
    unsigned char bFlag = 0;
    unsigned char bPadding[7] = {};
    int nOption = 1;
    int nReserved = 0;
    void* pUserData = nullptr;
    AraWaitBar pfnWaitBar = nullptr;
    AraOutputLine pfnOutputLine = nullptr;
    AraOutputSpace pfnOutputSpace = nullptr;
    AraOutputChar pfnOutputChar = nullptr;
    AraOutputRejectInfo pfnOutputRejectInfo = nullptr;
};
static_assert(sizeof(void*) != 8 || (sizeof(ARA_REGION_INFO) == 112 && offsetof(ARA_REGION_INFO, rcArea) == 16 &&
                                     offsetof(ARA_REGION_INFO, nOption) == 56 &&
                                     offsetof(ARA_REGION_INFO, pfnOutputRejectInfo) == 104),
              "ARA_REGION_INFO is shared with the Arabic recogniser");

using AraStartFn = int (*)(ARA_START_INFO*);
using AraEndFn = void (*)();
using AraRegionFn = int (*)(ARA_REGION_INFO*);
using AraRegionExFn = int (*)(ARA_REGION_INFO*, int, int);
