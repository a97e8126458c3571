// The per-card records that the whole-flow recognition keeps for each card it recognised in a
// photograph: the result texts and field names, the recognition units, and the output fields
// with the image set and head image for the cloud queries.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/preprocess/RawImagePlus.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogUnit.h"

struct RECOGRESULT {
    int nMainID = 0;
    std::vector<CStdStr<wchar_t>> vecResult;     // every output field's text, in output order
    std::vector<CStdStr<wchar_t>> vecFieldName;  // every output field's name (cellName), same order
};

struct RECOGUNIT {
    int nMainID = 0;
    std::vector<libRURuzuKernal::CRecogUnit> vecUnit;  // the working template's recognition units
};

struct REGIONPOS {
    int nMainID = 0;
    std::vector<libRURuzuKernal::COutPutResult> vecOutPut;   // the working template's output fields
    // The image set as recognised.  The last card of a whole flow leaves its set loaded, and its
    // record names that set by its serial (loadedSerial, not 0) rather than keeping a copy of it:
    // the record takes the set over when the front end lets it go or before it changes it
    // (CProcess::HandRegionSet), keeps naming it while a road reads a copy in its place, and
    // CProcess::RegionSet reads a record's set either way.
    std::vector<libRURuzuKernal::CRawImagePlus> vecImage;
    uint64_t loadedSerial = 0;
    CRawImage imgHead;                                       // the head image, empty when none
};
