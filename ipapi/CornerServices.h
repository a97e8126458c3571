// The image-processing interface's services to the layers below it: the orientation judge
// (CIPRotateImage) and the character reader (CIPRecog) behind the corner checks' seams, and the
// direction judge of the card-border road, the text-line grouping of the card-kind roads and the
// video-frame corner search the card-kind locator runs on large angles; and the object's
// automatic crop, text-direction judge and card-kind roads behind the pre-processing steps'
// cropper and card locators.
// ConnectCornerServices installs them process-wide; the front end does so when it starts.
#pragma once

namespace ipapi {

void ConnectCornerServices();

}  // namespace ipapi
