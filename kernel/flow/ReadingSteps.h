// The flow's entry points into the reading, locating and O/0 work:
//
//   CRecog              character and region reading through the recognition kernel (Recog.h).
//   CLocateChar         character locating (LocateChar.h): Convert (template units to pixels of
//                       an item), LocateChar.
//   CLocateLineProcess  line locating (LocateLineProcess.h): LocateLine.
//   COand0Decision      the O/0 decision of a unit, through the Oand0Decider link, whose default
//                       runs the O/0 classifier of the zone dictionaries (CMRZ_O_0_Processor).
#pragma once

#include <vector>

#include "kernel/flow/Base.h"
#include "kernel/flow/FlowPorts.h"
#include "kernel/flow/LocateChar.h"
#include "kernel/flow/LocateLineProcess.h"
#include "kernel/flow/Recog.h"

namespace libRURuzuKernal {

class COand0Decision {
public:
    int Predict(const CStdStr<wchar_t>& positions, CRecogInfo& item, const CStdStr<wchar_t>& directory) {
        return CurrentFlowPorts().oand0->Predict(positions, item, directory);
    }
};

}  // namespace libRURuzuKernal
