/* Cardivex: the recognition kernel, through which characters and text lines are read.
 *
 * A caller selects an engine and its parameters with KernalSetParameter (or DLKernalSetParameter
 * for the deep-learning recogniser), initialises it with KernalInit (DLKernalInit) and a data
 * directory holding its dictionaries, then reads one character with KernalRecogChar, or a line
 * with KernalRecogRegion followed by KernalGetRegionResult (called twice: a null buffer asks for
 * the count).  Engines by main type: 1 the built-in grey recognisers, 4 the line reader, 5 the
 * deep-learning line recogniser, 9 the Arabic line recogniser, 10 the SVM character recogniser.
 * Every function answers an int status (0 success) and keeps its state process-wide: use it from
 * one thread.
 */
#ifndef CARDIVEX_RECOG_KERNEL_H
#define CARDIVEX_RECOG_KERNEL_H

#include <stdint.h>
#include <wchar.h>

#include "cardivex/export.h"

#ifdef CARDIVEX_INTERNAL_TYPES
/* Building the library: its own definitions, of the same layout. */
#include "kernel/engines/OcrRegion.h"
#else
/* A rectangle in pixels: left and top inclusive, right and bottom exclusive. */
typedef struct tagRECT {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
} tagRECT;

/* One recognised character: its rectangle, ten candidate codes (UTF-16, best first) and their
 * distances (smaller is better).  72 bytes. */
typedef struct _OCR_RESULT {
    tagRECT rcChar;
    uint16_t wCandidate[10];
    uint16_t wDistance[10];
} _OCR_RESULT;

/* The image region to read; the pixels stay owned by the caller.  64 bytes on 64-bit machines. */
typedef struct OCR_REGION {
    tagRECT rcRegion;         /* the rectangle to read */
    unsigned char** ppRows;   /* one pointer per row of the whole image, top row first */
    int nBitCount;            /* 1 (most significant bit first, 1 = black), 8 or 24 (B, G, R) */
    int nWidth;               /* image width in pixels */
    int nHeight;              /* image height in pixels */
    int nWidthBytes;          /* bytes per row */
    unsigned char* pBits;     /* the pixel block */
} OCR_REGION;
#endif

CARDIVEX_API int KernalInit(int mainType, int subType, char* dataDirectory);
CARDIVEX_API int DLKernalInit(int mainType, int subType, int nID, int nIndex, int nTYType, int nParam1, int nParam2,
                              char* dataDirectory, const char* modelName);
CARDIVEX_API int KernalFree(int mainType, int subType);
CARDIVEX_API int KernalFreeALL(void);
CARDIVEX_API int KernalSetParameter(int mainType, int subType, int filterType, int fillingMethod);
CARDIVEX_API int DLKernalSetParameter(int mainType, int subType, int nID, int nIndex, int nTYType, int nParam1,
                                      int nParam2, int filterType, int gpuID);
CARDIVEX_API int KernalSetFilterPlus(const wchar_t* filterText);
CARDIVEX_API int KernalRecogChar(const OCR_REGION* region, _OCR_RESULT* result);
CARDIVEX_API int KernalRecogRegion(const OCR_REGION* region);
/* With buffer null: *count receives the number of characters of the last line.  Otherwise copies
 * at most *count records into buffer. */
CARDIVEX_API int KernalGetRegionResult(_OCR_RESULT* buffer, int* count);
CARDIVEX_API int SavePntFile(int subType, char* path, unsigned char* pixels, short code, int height, int width);

#endif /* CARDIVEX_RECOG_KERNEL_H */
