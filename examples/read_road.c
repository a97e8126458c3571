/* The main command's reading road; see read_road.h. */
#include "read_road.h"

#include <string.h>

#include <cardivex/cardivex.h>

int kRoadKinds[6] = {13, 2001, 2002, 2003, 2004, 2005};

enum { kKindCount = 6, kZoneCapacity = 128, kNameCapacity = 128 };

static int Value(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
    return 0;
}

/* Whether the character at `at` is the check digit of the positions of the spans (first, last
 * pairs, `count` of them) of the joined zone. */
static int Agrees(const wchar_t* zone, const int* spans, int count, int at) {
    static const int weights[3] = {7, 3, 1};
    int sum = 0, k = 0;
    for (int s = 0; s < count; ++s)
        for (int p = spans[2 * s]; p <= spans[2 * s + 1]; ++p, ++k) sum += Value(zone[p]) * weights[k % 3];
    /* A filler stands for 0 (an empty optional field may print its check digit so). */
    return zone[at] == (wchar_t)(L'0' + sum % 10) || (zone[at] == L'<' && sum % 10 == 0);
}

int AgreeingChecks(const wchar_t* zone, int lines, int* checks) {
    const int length = lines > 0 ? (int)wcslen(zone) / lines : 0;
    if (lines <= 0 || length * lines != (int)wcslen(zone)) return -1;
    if (lines == 3 && length == 30) {
        static const int doc[] = {5, 13}, birth[] = {30, 35}, expiry[] = {38, 43};
        static const int composite[] = {5, 29, 30, 36, 38, 44, 48, 58};
        *checks = 4;
        return Agrees(zone, doc, 1, 14) + Agrees(zone, birth, 1, 36) + Agrees(zone, expiry, 1, 44) +
               Agrees(zone, composite, 4, 59);
    }
    if (lines != 2 || (length != 44 && length != 36)) return -1;
    const int b = length; /* the second line's first position */
    const int doc[] = {b, b + 8}, birth[] = {b + 13, b + 18}, expiry[] = {b + 21, b + 26};
    int count = Agrees(zone, doc, 1, b + 9) + Agrees(zone, birth, 1, b + 19) + Agrees(zone, expiry, 1, b + 27);
    *checks = 3;
    if (zone[0] == L'V') return count;
    if (length == 44) {
        const int personal[] = {b + 28, b + 41}, composite[] = {b, b + 9, b + 13, b + 19, b + 21, b + 42};
        *checks = 5;
        return count + Agrees(zone, personal, 1, b + 42) + Agrees(zone, composite, 3, b + 43);
    }
    const int composite[] = {b, b + 9, b + 13, b + 19, b + 21, b + 34};
    *checks = 4;
    return count + Agrees(zone, composite, 3, b + 35);
}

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

enum { kNoZone = -2000, kNoLayout = -1000 };

/* How well the current results' zone agrees: kNoZone without zone lines, kNoLayout plus the
 * characters read for lines of no zone layout (the longer reading is the better one), else the
 * agreeing check digits; *complete is set when every check digit agrees. */
static int ZoneScore(int* complete) {
    wchar_t zone[4 * kZoneCapacity];
    int lines = 0, checks = 0;
    *complete = 0;
    if (CurrentZone(zone, 4 * kZoneCapacity, &lines) <= 0) return kNoZone;
    const int agreeing = AgreeingChecks(zone, lines, &checks);
    if (agreeing < 0) return kNoLayout + (int)wcslen(zone);
    *complete = agreeing == checks;
    return agreeing;
}

typedef int (*ZoneEntry)(void);

/* Runs one reading on a fresh load of the image: 0 for one with no image. */
static int Reload(const wchar_t* image) { return LoadImageToMemory(image, 1) == 0; }

int ReadAsKind(const wchar_t* image, int mainID) {
    /* A reading that the kind's credibility check refuses (a document of another kind read as
     * this one) answers -6 instead of the kind's invented fields. */
    SetRURuzuRejectType(mainID, true);
    if (!Reload(image)) return kRoadNoImage;
    return RecogRURuzuEX(mainID, 0);
}

int ReadMainRoad(const wchar_t* image, int* classified) {
    /* Every sample kind is requested (reading asks for one kind only, so again per image); the
     * classifier names the one the image shows. */
    int mainID = 0, subID = 0, orientation = 0;
    *classified = -1;
    if (SetRURuzuRecogID(kRoadKinds, kKindCount) != 0) return kRoadNoKinds;
    /* A card reading that its kind's credibility check refuses (a document of another kind, or
     * nothing, read as the kind the classifier named) answers -6 instead of invented fields; the
     * zone entries still read the zone. */
    for (int i = 0; i < kKindCount; ++i) SetRURuzuRejectType(kRoadKinds[i], true);
    if (!Reload(image)) return kRoadNoImage;
    /* The card classifier's road: the image classifier names the layout (the zone classifier,
     * which reads the zone first, is the whole flow's; this road reads the zone itself below). */
    *classified = ClassifyRURuzu(2, &mainID, &subID, &orientation);
    const int cardAnswer = *classified == 0 ? ReadAsKind(image, mainID) : 0;
    int complete = 0, cardScore = kNoZone;
    if (cardAnswer == kRoadNoImage) return kRoadNoImage;
    if (cardAnswer > 0) {
        cardScore = ZoneScore(&complete);
        if (complete) return cardAnswer;
    }

    /* The zone entries: two lines of 36 only where no zone of 44 was found (a zone of 44 read by
     * the entry of 36 loses its lines' ends). */
    static const ZoneEntry entries[] = {RecogThreeLinesMRZ, RecogMRZEx, RecogTwoLines36MRZ};
    int best = -1, bestScore = kNoZone, last = -1, answers[3] = {0, 0, 0};
    for (int e = 0; e < 3; ++e) {
        if (e == 2 && answers[1] > 0) break;
        if (!Reload(image)) return kRoadNoImage;
        answers[e] = entries[e]();
        last = e;
        if (answers[e] <= 0) continue;
        const int score = ZoneScore(&complete);
        if (score > bestScore) {
            best = e;
            bestScore = score;
        }
        if (complete) break;
    }
    if (best >= 0 && bestScore >= cardScore) {
        if (best == last) return answers[best];
        if (!Reload(image)) return kRoadNoImage;
        return entries[best]();
    }
    if (cardAnswer > 0) return ReadAsKind(image, mainID);
    return cardAnswer;
}

int ReadWholeFlow(const wchar_t* image, int pageKind) {
    if (SetRURuzuRecogID(kRoadKinds, kKindCount) != 0) return kRoadNoKinds;
    /* A reading that the credibility check of its kind refuses (a document of none of the
     * requested kinds read as one of them) is not answered as that kind. */
    for (int i = 0; i < kKindCount; ++i) SetRURuzuRejectType(kRoadKinds[i], true);
    if (!Reload(image)) return kRoadNoImage;
    /* The automatic-processing request is made for every image: a whole-flow reading uses it up,
     * and one without a corner finder leaves the first requested kind's behind. */
    SetParameter(pageKind > 0 ? 1 : -1, pageKind);
    return RecogRURuzuID();
}

int ReadZoneOf(const wchar_t* image, wchar_t* zone, int capacity) {
    int classified = 0, lines = 0;
    zone[0] = L'\0';
    if (ReadMainRoad(image, &classified) <= 0) return 0;
    return CurrentZone(zone, capacity, &lines) < 0 ? 0 : lines;
}
