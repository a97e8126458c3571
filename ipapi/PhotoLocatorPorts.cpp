#include "ipapi/PhotoLocatorPorts.h"

namespace ipapi {
namespace {
PhotoCardFinderPort g_defaultFinder;
InvoiceLocatorPort g_defaultInvoice;
PhotoCardFinderPort* g_finder = nullptr;
InvoiceLocatorPort* g_invoice = nullptr;
}  // namespace

int PhotoCardFinderPort::FindCards(int, CRawImage&, int, int, std::vector<CRawImage>&) { return 0; }

int InvoiceLocatorPort::Process(CRawImage&, int, int&, int&, int&, int&, int&, int&, int&, int&) { return -1; }

PhotoCardFinderPort& PhotoCardFinder() { return g_finder ? *g_finder : g_defaultFinder; }
InvoiceLocatorPort& InvoiceLocator() { return g_invoice ? *g_invoice : g_defaultInvoice; }
void SetPhotoCardFinderPort(PhotoCardFinderPort* port) { g_finder = port; }
void SetInvoiceLocatorPort(InvoiceLocatorPort* port) { g_invoice = port; }
void ResetPhotoLocatorPorts() {
    g_finder = nullptr;
    g_invoice = nullptr;
}

}  // namespace ipapi
