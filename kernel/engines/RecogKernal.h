// The recognition kernel: the exported C interface through which every character and text line
// is read, and its dispatcher.  A caller selects an engine and its parameters with
// KernalSetParameter or DLKernalSetParameter, initialises it with KernalInit or DLKernalInit,
// then reads characters with KernalRecogChar or a line with KernalRecogRegion followed by
// KernalGetRegionResult (twice: a null buffer asks for the count).  Every function answers an
// int status and never throws.
//
// Engines by main type: 1 the built-in grey recognisers (characters; GeneralRecog.h), 4 the line
// reader, 5 the deep-learning line recogniser, 9 the Arabic line recogniser (lines), 10 the SVM
// character recogniser.  Any other main type answers 1.  Engines 4, 5, 9 and 10 are reached
// through CKernalEngine slots (KernalEngine.h); slot 10 holds the built-in SVM recogniser
// (SVMRecog.h), and an unconnected slot answers as an engine that was never initialised.
#pragma once

#include "foundation/Export.h"
#include "kernel/engines/OcrRegion.h"

enum KERNALMAINTYPE {
    KERNAL_GRAY = 1,
    KERNAL_LINEREADER = 4,
    KERNAL_DEEPLEARNING = 5,
    KERNAL_ARABIC = 9,
    KERNAL_SVM = 10,
};

// The exported functions, declared once in the public header.
#include "cardivex/recog_kernel.h"
