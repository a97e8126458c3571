/*
 * Supplies base locators that refuse each request with a code, and the switch that decides which
 * locator object callers get. The base methods funnel into one check that empties the output and
 * grades the arguments, while the accessor looks up the current object on each call.
 */
#include "kernel/preprocess/CardLocatorService.h"

#include "ipapi/CornerServices.h"

namespace libRURuzuKernal {

namespace {

int Unavailable(std::vector<CRawImage>& cards, const CRawImage* image, int width, int height) {
    cards.clear();
    if (width < 1 || height < 1 || !image || image->IsEmpty()) return -101;
    return -100;
}

// A plain pointer without ownership: an installed service must stay alive until it is replaced or
// reset.
ICardLocatorService* g_locator = nullptr;

}  // namespace

int ICardLocatorService::IPPTFindFourCorners(std::vector<CRawImage>& cards, CRawImage* image, int, int width,
                                             int height) {
    return Unavailable(cards, image, width, height);
}

int ICardLocatorService::IPPTFindFourCornersDL(const wchar_t*, std::vector<CRawImage>& cards, CRawImage* image, int,
                                               int width, int height) {
    return Unavailable(cards, image, width, height);
}

int ICardLocatorService::IPPTFindFourCornersObjDet(const wchar_t*, std::vector<CRawImage>& cards, CRawImage* image,
                                                   int, int width, int height) {
    return Unavailable(cards, image, width, height);
}

int ICardLocatorService::IPPTFindEightCornersDL(const wchar_t*, std::vector<CRawImage>& cards, CRawImage* image,
                                                int, int width, int height, int, int, int, const wchar_t*) {
    const int answer = Unavailable(cards, image, width, height);
    // Only the code for an unusable locator is translated; a bad size or image still answers -101.
    return answer == -100 ? -301 : answer;
}

int ICardLocatorService::IPPTFindFourPointCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards,
                                                    CRawImage* image, int kind, int width, int height, int mainType,
                                                    int subType, int gpu, const wchar_t* model) {
    // The qualified name bypasses virtual dispatch, so a derived class that overrides only the
    // eight-corner locator still gets the base answer here.
    return ICardLocatorService::IPPTFindEightCornersDL(directory, cards, image, kind, width, height, mainType,
                                                       subType, gpu, model);
}

ICardLocatorService& CardLocatorService() { return g_locator ? *g_locator : ipapi::CardLocatorService(); }

void SetCardLocatorService(ICardLocatorService* service) { g_locator = service; }

}  // namespace libRURuzuKernal
