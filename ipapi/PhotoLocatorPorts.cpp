/*
 * Lets callers reach two image locators through replaceable port objects: an accessor hands out
 * the installed port, or the static default while the pointer is null. An installed port must stay
 * alive until it is replaced or reset.
 */
#include "ipapi/PhotoLocatorPorts.h"

#include "cardkinds/CloudPTRURuzu.h"
#include "cardkinds/CloudVAT.h"

namespace ipapi {
namespace {
PhotoCardFinderPort g_defaultFinder;
InvoiceLocatorPort g_defaultInvoice;
PhotoCardFinderPort* g_finder = nullptr;
InvoiceLocatorPort* g_invoice = nullptr;
}  // namespace

int PhotoCardFinderPort::FindCards(int kind, CRawImage& photo, int height, int width, std::vector<CRawImage>& out) {
    CloudPTRURuzu finder;
    // Any answer but 1 ends here with out untouched; GetPTResult must be asked of the same finder
    // that ran Process.
    if (finder.Process(kind, &photo, height, width) != 1) return 0;
    return finder.GetPTResult(out);
}

int InvoiceLocatorPort::Process(CRawImage& image, int kind, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3,
                                int& x4, int& y4) {
    return CloudVAT().Process(image, kind, x1, y1, x2, y2, x3, y3, x4, y4);
}

PhotoCardFinderPort& PhotoCardFinder() { return g_finder ? *g_finder : g_defaultFinder; }
InvoiceLocatorPort& InvoiceLocator() { return g_invoice ? *g_invoice : g_defaultInvoice; }
void SetPhotoCardFinderPort(PhotoCardFinderPort* port) { g_finder = port; }
void SetInvoiceLocatorPort(InvoiceLocatorPort* port) { g_invoice = port; }
void ResetPhotoLocatorPorts() {
    g_finder = nullptr;
    g_invoice = nullptr;
}

}  // namespace ipapi
