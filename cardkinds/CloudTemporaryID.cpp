#include "cardkinds/CloudGeneral.h"
int CCloudGeneral::ProcessTemporaryRURuzuFast(Images&, CRawImage&, int, int, int) { return -1; }
