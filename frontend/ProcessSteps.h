// What the front end asks of the pre-processing steps that templates and the template list hold.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImage.h"

namespace frontend {

// Drops the state every step of the list kept between runs.
void RemoveTemporaryData(std::vector<libRURuzuKernal::CProcessImage>& steps);
// Prepares the steps of one automatic-processing group for a run with the two process-type
// values: each step drops its kept state, then takes the values.
void PrepareAutoProcessSteps(libRURuzuKernal::CAutoProcess::AutoProcessMode& group, int first, int second);

}  // namespace frontend
