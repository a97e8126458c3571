// The card and region information records of the data directory: per document kind its names,
// issuing country or region, size class and whether automatic classification knows it
// (CCardDescripInfo, "CardInfo" elements), and the names of each country or region code
// (CCountryRegionInfo, "RegionInfo" elements).  CRURuzuTemplate::ReadCardInfo and ReadRegionInfo
// read them.
#pragma once

#include "foundation/text/StdStr.h"

struct CCardDescripInfo {
    CStdStr<wchar_t> chnName;  // name in the local language
    CStdStr<wchar_t> engName;  // name in English
    int mainId = 0;            // main identifier of the document kind
    bool autoClass = false;    // recognised by automatic classification ("1" exactly)
    int regionCode = 0;        // code of the issuing country or region
    int sizeType = 0;          // size class of the document
};

struct CCountryRegionInfo {
    CStdStr<wchar_t> engName;  // name in English
    CStdStr<wchar_t> chnName;  // name in the local language
    int code = 0;              // the country or region code
};
