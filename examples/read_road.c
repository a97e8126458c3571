/* The main command's reading road; see read_road.h. */
#include "read_road.h"

#include <string.h>

#include <cardivex/cardivex.h>

int kRoadKinds[6] = {13, 2001, 2002, 2003, 2004, 2005};

enum { kKindCount = 6, kZoneCapacity = 128, kNameCapacity = 128 };

int CurrentZone(wchar_t* zone, int capacity, int* lines) {
    static const wchar_t kLine[] = L"Machine-readable line ";
    zone[0] = L'\0';
    *lines = 0;
    for (int i = 0;; ++i) {
        wchar_t name[kNameCapacity], value[kZoneCapacity];
        int nameCapacity = kNameCapacity, valueCapacity = kZoneCapacity;
        if (GetFieldName(i, name, &nameCapacity) == 3) break;
        if (wcsncmp(name, kLine, wcslen(kLine)) != 0) continue;
        if (GetRecogResult(i, value, &valueCapacity) != 0) continue;
        if (wcslen(zone) + wcslen(value) >= (size_t)capacity) return -1;
        wcscat(zone, value);
        ++*lines;
    }
    return *lines;
}

/* Runs one reading on a fresh load of the image: 0 for one with no image. */
static int Reload(const wchar_t* image) { return LoadImageToMemory(image, 1) == 0; }

int ReadAsKind(const wchar_t* image, int mainID) {
    /* A reading that the kind's credibility check refuses (a document of another kind read as
     * this one) answers -6 instead of the kind's invented fields. */
    SetRURuzuRejectType(mainID, true);
    if (!Reload(image)) return kRoadNoImage;
    return RecogRURuzuEX(mainID, 0);
}

int ReadWholeFlow(const wchar_t* image, int pageKind) {
    if (SetRURuzuRecogID(kRoadKinds, kKindCount) != 0) return kRoadNoKinds;
    /* A reading that the credibility check of its kind refuses (a document of none of the
     * requested kinds read as one of them) is not answered as that kind: the library answers the
     * zone it reads instead, or -6. */
    for (int i = 0; i < kKindCount; ++i) SetRURuzuRejectType(kRoadKinds[i], true);
    if (!Reload(image)) return kRoadNoImage;
    /* The automatic-processing request is made for every image: a whole-flow reading uses it up,
     * and one without a corner finder leaves the first requested kind's behind. */
    SetParameter(pageKind > 0 ? 1 : -1, pageKind);
    return RecogRURuzuID();
}

int ReadMainRoad(const wchar_t* image) { return ReadWholeFlow(image, 0); }

int ReadZoneOf(const wchar_t* image, wchar_t* zone, int capacity) {
    int lines = 0;
    zone[0] = L'\0';
    if (ReadMainRoad(image) <= 0) return 0;
    return CurrentZone(zone, capacity, &lines) < 0 ? 0 : lines;
}
