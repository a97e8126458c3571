#include "kernel/preprocess/CardLocatorService.h"

namespace libRURuzuKernal {

namespace {

int Unavailable(std::vector<CRawImage>& cards, const CRawImage* image, int width, int height) {
    cards.clear();
    if (width < 1 || height < 1 || !image || image->IsEmpty()) return -101;
    return -100;
}

ICardLocatorService g_noLocator;
ICardLocatorService* g_locator = nullptr;
std::wstring g_directory;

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

ICardLocatorService& CardLocatorService() { return g_locator ? *g_locator : g_noLocator; }

void SetCardLocatorService(ICardLocatorService* service) { g_locator = service; }

void SetLocatorDirectory(const std::wstring& directory) { g_directory = directory; }

const std::wstring& LocatorDirectory() { return g_directory; }

}  // namespace libRURuzuKernal
