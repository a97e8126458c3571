/* The main command's reading road (read_card without a kind), shared by the example program and
 * the real-document benchmark: every sample kind is requested with its credibility check and the
 * image is read by the library's whole flow (RecogRURuzuID), which finds the document, classifies
 * it, reads it as its kind and, where the kind's reading leaves the machine-readable zone with a
 * check digit failing, reads the zone by itself and answers the better of the two. */
#ifndef CARDIVEX_EXAMPLES_READ_ROAD_H
#define CARDIVEX_EXAMPLES_READ_ROAD_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Answers of the roads besides a reading's own (a main identifier when something was read). */
enum { kRoadNoImage = -1000, kRoadNoKinds = -1001 };

/* The kinds of the sample data directory: passport (TD3), identity cards (TD1, TD2), visas
 * (MRV-A, MRV-B) and the identity card without a zone. */
extern int kRoadKinds[6];

/* Loads the image and reads it as the given kind with the kind's credibility check
 * (SetRURuzuRejectType): the reading's answer (-6 a reading the check refuses), or kRoadNoImage. */
int ReadAsKind(const wchar_t* image, int mainID);

/* Reads the image by the main road: the whole flow of ReadWholeFlow with no page finder. */
int ReadMainRoad(const wchar_t* image);

/* Reads the image by the whole flow (RecogRURuzuID): every sample kind requested with its
 * credibility check, and the automatic processing of pageKind's template (its corner finder,
 * read_card --photo) asked for, or none with 0.  The reading's answer (positive: read; the
 * results are then those of that reading), kRoadNoImage or kRoadNoKinds, or another answer <= 0
 * when nothing was read. */
int ReadWholeFlow(const wchar_t* image, int pageKind);

/* Reads the image by the main road and copies the zone it leaves in the results as
 * CurrentZone does: the number of zone lines, 0 when nothing was read or the zone does not fit. */
int ReadZoneOf(const wchar_t* image, wchar_t* zone, int capacity);

/* The zone of the current results: the fields "Machine-readable line N" joined, at most
 * capacity - 1 characters; the number of lines, -1 when they do not fit. */
int CurrentZone(wchar_t* zone, int capacity, int* lines);

#ifdef __cplusplus
}
#endif

#endif /* CARDIVEX_EXAMPLES_READ_ROAD_H */
