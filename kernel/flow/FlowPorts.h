// The recognition flow's one link upwards: the O/0 decision of a recognition unit belongs to the
// zone dictionaries, which sit above the flow, so the flow asks through a small abstract class
// with only the call it makes:
//
//   Oand0Decider    the O/0 decision: the default (CMrzOand0Decider) runs the zone's O/0 model
//                   (CMRZ_O_0_Processor, loaded from the data directory on first use); the base
//                   class answers 0 (no model) and changes no character.
//
// The link is process-wide: SetFlowPorts installs it (a null member keeps the default) and
// ResetFlowPorts puts the default back.  Everything else the flow calls (reading, locating, the
// template's steps) it calls directly.
#pragma once

#include <memory>

#include "foundation/text/StdStr.h"
#include "kernel/template/RecogInfo.h"

namespace libRURuzuKernal {

class CMRZ_O_0_Processor;

class Oand0Decider {
public:
    virtual ~Oand0Decider() = default;
    // Re-decides between the letter O and the digit 0 at the positions the text names.
    virtual int Predict(const CStdStr<wchar_t>&, CRecogInfo&, const CStdStr<wchar_t>&) { return 0; }
};

// The Oand0Decider link's default: the O/0 model of the zone dictionaries, one per link, loaded
// from the directory of the first call that finds it.
class CMrzOand0Decider : public Oand0Decider {
public:
    CMrzOand0Decider();
    ~CMrzOand0Decider() override;
    int Predict(const CStdStr<wchar_t>& positions, CRecogInfo& item, const CStdStr<wchar_t>& directory) override;

private:
    std::unique_ptr<CMRZ_O_0_Processor> m_processor;
};

struct FlowPorts {
    std::shared_ptr<Oand0Decider> oand0;
};

// The link in force (never null).
const FlowPorts& CurrentFlowPorts();
void SetFlowPorts(FlowPorts ports);
void ResetFlowPorts();

}  // namespace libRURuzuKernal
