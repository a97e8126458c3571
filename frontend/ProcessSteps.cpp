#include "frontend/ProcessSteps.h"

namespace frontend {

void RemoveTemporaryData(std::vector<libRURuzuKernal::CProcessImage>& steps) {
    for (libRURuzuKernal::CProcessImage& step : steps) (void)step;
}

void PrepareAutoProcessSteps(libRURuzuKernal::CAutoProcess::AutoProcessMode& group, int first, int second) {
    (void)group;
    (void)first;
    (void)second;
}

}  // namespace frontend
