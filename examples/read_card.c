/* Reads identity documents through the recognition interface and prints, per image, the document
 * kind and every field with its name, value and confidence.
 *
 *   read_card DATADIR [--kind MAINID | --whole | --photo MAINID] IMAGE...
 *
 * DATADIR is a data directory as scripts/make-data.sh writes it.  Without --kind every kind of the
 * sample data directory is requested with its credibility check and each image is read by the
 * whole flow (RecogRURuzuID, read_road.c): the document is found, classified (a document with a
 * zone by its zone) and read as its kind, and where that reading leaves the machine-readable zone
 * with a check digit failing, or its kind's check refuses it, the library reads the zone by itself
 * and answers the better reading (the zone-alone template's kind and the fields cut from the zone);
 * a reading refused with no zone read is printed as not credible.  --whole is the same road;
 * --photo MAINID does the same after the corner finder of that kind's template (the sample
 * passport's, 13) has found and straightened the document in the photograph.
 * --kind MAINID reads every image as that kind with its credibility check: a reading the check
 * refuses (a document of another kind read as this one) is printed as not credible.
 * Options may stand anywhere after the program's name, before or among the other arguments
 * ("--" ends them); --help prints the usage line.  An unknown option, a main identifier that is
 * not a whole number above 0, two roads at once or no image are wrong arguments.
 * The exit status is 0 when every
 * image was read, 1 when some was not (it did not load, its kind was not found, the reading was
 * not credible or read no field), 2 on wrong arguments or a data directory that does not load. */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <cardivex/cardivex.h>

#include "read_road.h"

enum { kTextCapacity = 512, kWholeFlow = -1 };

static int ToWide(const char* text, wchar_t* out, size_t capacity) {
    size_t n = mbstowcs(out, text, capacity);
    if (n == (size_t)-1 || n >= capacity) return 0;
    return 1;
}

/* Says why the last image load failed, in the library's words. */
static void PrintLoadError(void) {
    wchar_t reason[kTextCapacity];
    int capacity = kTextCapacity;
    if (GetLoadImageError(reason, &capacity) == 0) {
        printf("  the image does not load: %ls\n", reason);
    } else {
        printf("  the image does not load\n");
    }
}

/* Prints every field; answers how many hold a value. */
static int PrintFields(void) {
    int read = 0;
    for (int i = 0;; ++i) {
        wchar_t name[kTextCapacity], value[kTextCapacity];
        int nameCapacity = kTextCapacity, valueCapacity = kTextCapacity;
        if (GetFieldName(i, name, &nameCapacity) == 3) break;
        if (GetRecogResult(i, value, &valueCapacity) != 0) value[0] = L'\0';
        printf("  %ls: %ls (confidence %d)\n", name, value, GetFieldConf(i));
        if (value[0] != L'\0') ++read;
    }
    return read;
}

/* The main identifier whose template's automatic processing (mode 1) finds the document in a
 * photograph before a whole-flow reading; 0 reads the image as it stands. */
static int gPageKind = 0;

static int ReadOne(const char* path, int kind) {
    wchar_t image[4096];
    printf("%s\n", path);
    if (!ToWide(path, image, sizeof image / sizeof image[0])) {
        printf("  the path is not valid text in this locale\n");
        return 0;
    }
    int answer = 0;
    if (kind == kWholeFlow) {
        answer = ReadWholeFlow(image, gPageKind);
    } else if (kind == 0) {
        answer = ReadMainRoad(image);
    } else {
        answer = ReadAsKind(image, kind);
    }
    if (answer == kRoadNoKinds) {
        printf("  the sample kinds are not all in the data directory\n");
        return 0;
    }
    if (answer == kRoadNoImage) {
        PrintLoadError();
        return 0;
    }
    if (answer == -6) {
        wchar_t name[kTextCapacity];
        int capacity = kTextCapacity;
        if (GetRURuzuName(name, &capacity) != 0) name[0] = L'\0';
        printf("  the reading is not credible%s%ls: a main field is empty, read below its confidence threshold or"
               " fails its kind's checks (answer -6)\n",
               name[0] != L'\0' ? " as " : "", name);
        return 0;
    }
    if (answer <= 0) {
        printf("  not recognised (answer %d)\n", answer);
        return 0;
    }
    wchar_t name[kTextCapacity];
    int capacity = kTextCapacity;
    if (GetRURuzuName(name, &capacity) != 0) name[0] = L'\0';
    printf("  kind: %ls (main identifier %d)\n", name, answer);
    if (PrintFields() == 0) {
        printf("  no field was read\n");
        return 0;
    }
    return 1;
}

/* A main identifier argument: a whole number above 0 that an int holds, or 0. */
static int MainIdentifier(const char* text) {
    long value = 0;
    if (text == NULL || *text == '\0') return 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
        if (value > 999999999L) return 0;
    }
    return (int)value;
}

static const char kUsage[] = "DATADIR [--kind MAINID | --whole | --photo MAINID] IMAGE...";

/* Wrong arguments: the reason and the usage line on standard error; the exit status 2. */
static int Wrong(const char* program, const char* reason, const char* argument) {
    fprintf(stderr, "%s: %s%s%s\n", program, reason, argument ? " " : "", argument ? argument : "");
    fprintf(stderr, "usage: %s %s\n", program, kUsage);
    return 2;
}

int main(int argc, char** argv) {
    setlocale(LC_ALL, "");
    if (setlocale(LC_CTYPE, NULL) && strcmp(setlocale(LC_CTYPE, NULL), "C") == 0) setlocale(LC_CTYPE, "C.UTF-8");
    /* The options in any order, the data directory and the images in theirs (kept in argv). */
    const char* program = argv[0];
    const char* dataDir = NULL;
    int kind = 0, roads = 0, images = 0, options = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!options || arg[0] != '-' || arg[1] == '\0') {
            if (dataDir == NULL) {
                dataDir = arg;
            } else {
                argv[1 + images++] = argv[i];
            }
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            options = 0;
        } else if (strcmp(arg, "--help") == 0) {
            printf("usage: %s %s\n", program, kUsage);
            return 0;
        } else if (strcmp(arg, "--whole") == 0 || strcmp(arg, "--kind") == 0 || strcmp(arg, "--photo") == 0) {
            if (roads++ > 0) return Wrong(program, "only one of --kind, --whole and --photo:", arg);
            if (strcmp(arg, "--whole") == 0) {
                kind = kWholeFlow;
                continue;
            }
            const int id = i + 1 < argc ? MainIdentifier(argv[i + 1]) : 0;
            if (id == 0) return Wrong(program, "the main identifier is not a whole number above 0 after", arg);
            ++i;
            if (strcmp(arg, "--kind") == 0) {
                kind = id;
            } else {
                kind = kWholeFlow;
                gPageKind = id;
            }
        } else {
            return Wrong(program, "unknown option", arg);
        }
    }
    if (dataDir == NULL || images == 0) return Wrong(program, "a data directory and an image are needed", NULL);
    const int init = InitRURuzuANSI("", 1, dataDir);
    if (init != 0) {
        fprintf(stderr, "the data directory %s did not load (answer %d); run scripts/make-data.sh\n", dataDir, init);
        return 2;
    }

    int failures = 0;
    for (int i = 1; i <= images; ++i) failures += !ReadOne(argv[i], kind);
    FreeRURuzu();
    return failures == 0 ? 0 : 1;
}
