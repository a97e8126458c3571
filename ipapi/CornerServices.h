// The image-processing interface's services to the layers below it: the orientation judge
// (CIPRotateImage) and the character reader (CIPRecog) behind the corner checks' seams, and the
// direction judge of the card-border road, the text-line grouping of the card-kind roads and the
// video-frame corner search the card-kind locator runs on large angles; and the object's
// automatic crop, text-direction judge and card-kind roads behind the pre-processing steps'
// cropper and card locators.
//
// Each seam's accessor answers these when nothing else is installed, so every entry point (the
// front end, the image-processing interface, or a road called directly from the static library)
// gets the real services on first use.  Each object lives from its first use to the end of the
// process.
#pragma once

namespace corners {
class OrientationPort;
class RecogPort;
}  // namespace corners
namespace border {
class BorderJudge;
}
namespace cardkinds {
class TextLinePort;
class CardTurnPort;
class VideoCornerPort;
}  // namespace cardkinds
namespace libRURuzuKernal {
class IAutoCropService;
class ICardLocatorService;
}  // namespace libRURuzuKernal

namespace ipapi {

corners::OrientationPort& OrientationService();
corners::RecogPort& RecogService();
border::BorderJudge& BorderJudgeService();
cardkinds::TextLinePort& TextLineService();
cardkinds::CardTurnPort& CardTurnService();
cardkinds::VideoCornerPort& VideoCornerService();
libRURuzuKernal::IAutoCropService& AutoCropService();
libRURuzuKernal::ICardLocatorService& CardLocatorService();

}  // namespace ipapi
