// The per-kind drivers of CAutoCrop.  The text-layout drivers are not built yet: until they
// are, each finds no card, so the result lists stay empty and the driver answers false.
#include "crop/AutoCrop.h"

bool CAutoCrop::AutoCropRURuzu(CRawImage&) { return false; }
bool CAutoCrop::AutoCropTaiWanRURuzu(CRawImage&) { return false; }
bool CAutoCrop::AutoCropHealthCard(CRawImage&) { return false; }
bool CAutoCrop::AutoCropDrivingLicense(CRawImage&) { return false; }
bool CAutoCrop::AutoCropVehicleLicense(CRawImage&) { return false; }
bool CAutoCrop::AutoCropPassport(CRawImage&) { return false; }
bool CAutoCrop::AutoCropOrganization(CRawImage&) { return false; }
bool CAutoCrop::AutoPhotoCropBSCard(CRawImage&) { return false; }
