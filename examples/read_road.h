/* The main command's reading road (read_card without a kind), shared by the example program and
 * the real-document benchmark: the card classifier names the kind and the card is read; when
 * that does not give a machine-readable zone whose check digits all agree, the zone entries
 * (two lines of 44, three of 30, two of 36) look for the zone themselves and the reading whose
 * zone agrees best is the one left in the results. */
#ifndef CARDIVEX_EXAMPLES_READ_ROAD_H
#define CARDIVEX_EXAMPLES_READ_ROAD_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Answers of ReadMainRoad besides a reading's own (a main identifier when something was read). */
enum { kRoadNoImage = -1000, kRoadNoKinds = -1001 };

/* The kinds of the sample data directory: passport (TD3), identity cards (TD1, TD2), visas
 * (MRV-A, MRV-B) and the identity card without a zone. */
extern int kRoadKinds[6];

/* Loads the image and reads it as the given kind with the kind's credibility check
 * (SetRURuzuRejectType): the reading's answer (-6 a reading the check refuses), or kRoadNoImage. */
int ReadAsKind(const wchar_t* image, int mainID);

/* Reads the image by the main road.  Answers the kept reading's answer (positive: read; the
 * results are then those of that reading), kRoadNoImage, kRoadNoKinds, or another answer <= 0
 * when nothing was read; *classified receives the card classifier's answer (0: classified). */
int ReadMainRoad(const wchar_t* image, int* classified);

/* Reads the image by the whole flow (RecogRURuzuID) as read_card --whole does: every sample kind
 * requested with its credibility check, and the automatic processing of pageKind's template
 * (its corner finder, read_card --photo) asked for, or none with 0.  The reading's answer,
 * kRoadNoImage or kRoadNoKinds. */
int ReadWholeFlow(const wchar_t* image, int pageKind);

/* Reads the image by the main road and copies the zone it leaves in the results as
 * CurrentZone does: the number of zone lines, 0 when nothing was read or the zone does not fit. */
int ReadZoneOf(const wchar_t* image, wchar_t* zone, int capacity);

/* The zone of the current results (the fields "Machine-readable line N" joined, at most
 * capacity - 1 characters) and how many of its check digits agree: -1 when the lines are not
 * of one zone layout (three of 30, two of 44 or two of 36). */
int CurrentZone(wchar_t* zone, int capacity, int* lines);
int AgreeingChecks(const wchar_t* zone, int lines, int* checks);

#ifdef __cplusplus
}
#endif

#endif /* CARDIVEX_EXAMPLES_READ_ROAD_H */
