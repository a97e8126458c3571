/* Cardivex: the library's public C interface.  Include this one header; it compiles as C (C99
 * and later) and as C++, and declares exactly the functions libCardivex.so exports.  Link with
 * the flags of `pkg-config --cflags --libs cardivex`.
 *
 * The interface grows one header per family under cardivex/, each included here:
 *   cardivex/export.h        how the entry points are declared (CARDIVEX_API)
 *   cardivex/image_format.h  ConvertImageFormat, ConverImageBuffer
 *   cardivex/recog_kernel.h  the recognition kernel: KernalInit ... KernalGetRegionResult
 *   cardivex/mrz.h           MrzVerify, CheckMRZ
 *   cardivex/recognition.h   the recognition interface: InitRURuzu ... FreeRURuzu
 *   cardivex/image_process.h the image-processing interface: IPLoadImageData ... IPBCCloud
 */
#ifndef CARDIVEX_H
#define CARDIVEX_H

#include "cardivex/export.h"
#include "cardivex/image_format.h"
#include "cardivex/image_process.h"
#include "cardivex/mrz.h"
#include "cardivex/recog_kernel.h"
#include "cardivex/recognition.h"

#endif /* CARDIVEX_H */
