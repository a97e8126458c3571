/*
 * The process-wide holder of the O/0 decider: the default one forwards to a model processor it
 * owns, and the installed link can be swapped or restored.
 */
#include "kernel/flow/FlowPorts.h"

#include "kernel/dictionaries/MRZ_O_0_Processor.h"

namespace libRURuzuKernal {

CMrzOand0Decider::CMrzOand0Decider() : m_processor(std::make_unique<CMRZ_O_0_Processor>()) {}

// Defined here because destroying the unique_ptr needs the processor's complete type.
CMrzOand0Decider::~CMrzOand0Decider() = default;

int CMrzOand0Decider::Predict(const CStdStr<wchar_t>& positions, CRecogInfo& item, const CStdStr<wchar_t>& directory) {
    CStdStr<wchar_t> indices = positions;
    CStdStr<wchar_t> dataDir = directory;
    return m_processor->Predict(indices, item, dataDir);
}

namespace {

FlowPorts Defaults() {
    return {std::make_shared<CMrzOand0Decider>()};
}

FlowPorts& Ports() {
    static FlowPorts ports = Defaults();
    return ports;
}

}  // namespace

const FlowPorts& CurrentFlowPorts() { return Ports(); }

void SetFlowPorts(FlowPorts ports) {
    // Built from fresh defaults, so a null oand0 replaces an earlier installed decider with a new
    // default.
    FlowPorts merged = Defaults();
    if (ports.oand0) merged.oand0 = ports.oand0;
    Ports() = std::move(merged);
}

void ResetFlowPorts() { Ports() = Defaults(); }

}  // namespace libRURuzuKernal
