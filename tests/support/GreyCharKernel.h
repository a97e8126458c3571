// A character kernel of the built-in grey recognisers (main type 1) reading the grey work image
// one character at a time, with one character ratio, for the locating suites and benchmarks.
#pragma once

#include "kernel/template/LocateInfo.h"

namespace testsupport {

inline libRURuzuKernal::CKernalInfo GreyCharKernel(int subType, int filter, int charType, int ratio) {
    libRURuzuKernal::CKernalInfo kernel;
    kernel.kernalMainType = 1;
    kernel.nKernalSubType = subType;
    kernel.nFilterType = filter;
    kernel.nFillingMethod = 1;
    kernel.nRecogType = 1;
    kernel.nRecogImgeType = 0;
    kernel.vecCharRatio.resize(1);
    kernel.vecCharRatio[0].charType = charType;
    kernel.vecCharRatio[0].nWHRatio = ratio;
    return kernel;
}

}  // namespace testsupport
