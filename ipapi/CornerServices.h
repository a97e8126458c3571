// The image-processing interface's services to corner confirmation: the orientation judge
// (CIPRotateImage) and the character reader (CIPRecog) behind the corner checks' seams.
// ConnectCornerServices installs them process-wide; the front end does so when it starts.
#pragma once

namespace ipapi {

void ConnectCornerServices();

}  // namespace ipapi
