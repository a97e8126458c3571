// The flow's entry points into work that lives behind the flow's links (FlowPorts.h):
//
//   CRecog              character and region reading; each call goes to the RecogReader link.
//   CLocateChar         character locating: Convert (template units to pixels of an item) here,
//                       LocateChar through the CharLocator link.
//   CLocateLineProcess  line locating (LocateLineProcess.h): LocateLine through the
//                       LineLocator link, whose default locates the lines itself.
//   COand0Decision      the O/0 decision of a unit, through the Oand0Decider link (the O/0
//                       classifier, CMRZ_O_0_Processor, lives with the zone dictionaries).
#pragma once

#include <vector>

#include "kernel/flow/Base.h"
#include "kernel/flow/FlowPorts.h"
#include "kernel/flow/LocateLineProcess.h"

namespace libRURuzuKernal {

class CRecog {
public:
    int RecogRegionWithDL(CRegionRecogInfo& item, int attribute) {
        return CurrentFlowPorts().reader->RecogRegionWithDL(item, attribute);
    }
    int RecogAllChar(CRecogInfo& item, bool chooseKernels) {
        return CurrentFlowPorts().reader->RecogAllChar(item, chooseKernels);
    }
    int ProcessRecogResult(CRecogInfo& item) { return CurrentFlowPorts().reader->ProcessRecogResult(item); }
};

class CLocateChar : public CBase {
public:
    // nMaxPointHeight and nMaxPointWidth by height and width, then the item's locate info; 1.
    static int Convert(CRecogInfo& item, int width, int height) {
        item.nMaxPointHeight = static_cast<int>(static_cast<int64_t>(height) * item.nMaxPointHeight / 10000);
        item.nMaxPointWidth = static_cast<int>(static_cast<int64_t>(width) * item.nMaxPointWidth / 10000);
        item.locateInfo.Convert(width, height);
        return 1;
    }
    int LocateChar(CRecogInfo& item, bool first, bool second) {
        return CurrentFlowPorts().charLocator->LocateChar(item, first, second, m_vecFullImage);
    }
};

class COand0Decision {
public:
    int Predict(const CStdStr<wchar_t>& positions, CRecogInfo& item, const CStdStr<wchar_t>& directory) {
        return CurrentFlowPorts().oand0->Predict(positions, item, directory);
    }
};

}  // namespace libRURuzuKernal
