/*
 * Goes through pre-processing steps in list order and changes them in place, clearing what each
 * kept before new process-type values are set.
 */
#include "frontend/ProcessSteps.h"

namespace frontend {

void RemoveTemporaryData(std::vector<libRURuzuKernal::CProcessImage>& steps) {
    for (libRURuzuKernal::CProcessImage& step : steps) step.RemoveTemporaryData();
}

void PrepareAutoProcessSteps(libRURuzuKernal::CAutoProcess::AutoProcessMode& group, int first, int second) {
    for (libRURuzuKernal::CAutoProcess& step : group.m_vecProcess) {
        step.RemoveTemporaryData();
        step.SetProcessType(first, second);
    }
}

}  // namespace frontend
