// Seams of the card-kind roads of the image-processing object for two locators of the card-kind
// folder: the photographed ID-card corner finder (CloudPTRURuzu) and the invoice frame locator
// (CloudVAT).  The defaults run them on a fresh object each; tests install scripted ones.
//
// The process holds one instance of each; Set* installs one (not owned, null restores the
// default), ResetPhotoLocatorPorts restores both, for tests.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace ipapi {

class PhotoCardFinderPort {
public:
    virtual ~PhotoCardFinderPort() = default;
    // A fresh finder's Process (kind, photo, height, width) and, when it made a card image, its
    // GetPTResult (out): that answer (the number of images put into out); 0 when Process failed.
    virtual int FindCards(int kind, CRawImage& photo, int height, int width, std::vector<CRawImage>& out);
};

class InvoiceLocatorPort {
public:
    virtual ~InvoiceLocatorPort() = default;
    // A fresh locator's Process: kind with the page corners TL, TR, BL, BR, or a negative code.
    virtual int Process(CRawImage& image, int kind, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4,
                        int& y4);
};

PhotoCardFinderPort& PhotoCardFinder();
InvoiceLocatorPort& InvoiceLocator();
void SetPhotoCardFinderPort(PhotoCardFinderPort* port);
void SetInvoiceLocatorPort(InvoiceLocatorPort* port);
void ResetPhotoLocatorPorts();

}  // namespace ipapi
