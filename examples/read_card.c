/* Reads identity documents through the recognition interface and prints, per image, the document
 * kind and every field with its name, value and confidence.
 *
 *   read_card DATADIR [--kind MAINID] IMAGE...
 *
 * DATADIR is a data directory as scripts/make-data.sh writes it.  Without --kind the image is read
 * as every kind of the sample data directory and the reading that fits its kind best is printed:
 * a zone kind whose zone lines have its length and whose document code is its own, with the most
 * characters read; the card without a zone when no zone kind fits.  The exit status is 0 when every image was read, 1 when some was not,
 * 2 on wrong arguments or a data directory that does not load. */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <cardivex/cardivex.h>

enum { kTextCapacity = 512 };

/* The sample kinds: passport (TD3), identity cards (TD1, TD2), visas (MRV-A, MRV-B), each with
 * its zone's line length and the document codes its zone may start with, and the identity card
 * without a zone. */
static const struct {
    int mainID;
    size_t zoneLength;
    const char* codes;
} kKinds[] = {{13, 44, "P"}, {2001, 30, "IAC"}, {2002, 36, "IAC"}, {2003, 44, "V"}, {2004, 36, "V"}, {2005, 0, ""}};

static int ToWide(const char* text, wchar_t* out, size_t capacity) {
    size_t n = mbstowcs(out, text, capacity);
    if (n == (size_t)-1 || n >= capacity) return 0;
    return 1;
}

/* How well the last recognition fits kind k: -1 when it does not (a zone line of another length,
 * a document code the kind does not have, nothing read); otherwise the characters read, then the
 * confidences, so that the fullest and surest reading wins. */
static long Score(size_t k) {
    long characters = 0, confidence = 0;
    for (int i = 0;; ++i) {
        wchar_t name[kTextCapacity], text[kTextCapacity];
        int nameCapacity = kTextCapacity, capacity = kTextCapacity;
        if (GetFieldName(i, name, &nameCapacity) == 3) break;
        if (GetRecogResult(i, text, &capacity) != 0) continue;
        const size_t length = wcslen(text);
        if (wcsncmp(name, L"Machine-readable line", 21) == 0) {
            if (length != kKinds[k].zoneLength) return -1;
            if (name[wcslen(name) - 1] == L'1' && (text[0] > 127 || !strchr(kKinds[k].codes, (char)text[0]))) return -1;
        }
        characters += (long)length;
        confidence += GetFieldConf(i);
    }
    return characters == 0 ? -1 : characters * 1000 + confidence;
}

/* Loads the image and recognises it as the given kind: the recognition's answer, or -1000 when
 * the image does not load. */
static int ReadAs(const wchar_t* image, int mainID) {
    if (LoadImageToMemory(image, 1) != 0) return -1000;
    return RecogRURuzuEX(mainID, 0);
}

static void PrintFields(void) {
    for (int i = 0;; ++i) {
        wchar_t name[kTextCapacity], value[kTextCapacity];
        int nameCapacity = kTextCapacity, valueCapacity = kTextCapacity;
        if (GetFieldName(i, name, &nameCapacity) == 3) break;
        if (GetRecogResult(i, value, &valueCapacity) != 0) value[0] = L'\0';
        printf("  %ls: %ls (confidence %d)\n", name, value, GetFieldConf(i));
    }
}

static int ReadOne(const char* path, int kind) {
    wchar_t image[4096];
    printf("%s\n", path);
    if (!ToWide(path, image, sizeof image / sizeof image[0])) {
        printf("  the path is not valid text in this locale\n");
        return 0;
    }
    int best = kind, answer = 0;
    if (kind == 0) {
        /* A zone kind that fits wins over the card without a zone. */
        long bestScore = -1;
        best = kKinds[sizeof kKinds / sizeof kKinds[0] - 1].mainID;
        for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k) {
            answer = ReadAs(image, kKinds[k].mainID);
            if (answer == -1000) break;
            const long score = answer > 0 ? Score(k) : -1;
            if (score > bestScore && (kKinds[k].zoneLength > 0 || bestScore < 0)) {
                bestScore = score;
                best = kKinds[k].mainID;
            }
        }
        if (answer != -1000 && bestScore < 0) {
            printf("  no field read as any kind\n");
            return 0;
        }
    }
    answer = ReadAs(image, best);
    if (answer == -1000) {
        printf("  the image does not load\n");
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
    PrintFields();
    return 1;
}

int main(int argc, char** argv) {
    setlocale(LC_ALL, "");
    if (setlocale(LC_CTYPE, NULL) && strcmp(setlocale(LC_CTYPE, NULL), "C") == 0) setlocale(LC_CTYPE, "C.UTF-8");
    int kind = 0, first = 2;
    if (argc >= 4 && strcmp(argv[2], "--kind") == 0) {
        kind = atoi(argv[3]);
        first = 4;
    }
    if (argc <= first || kind < 0) {
        fprintf(stderr, "usage: %s DATADIR [--kind MAINID] IMAGE...\n", argv[0]);
        return 2;
    }
    const int init = InitRURuzuANSI("", 1, argv[1]);
    if (init != 0) {
        fprintf(stderr, "the data directory %s did not load (answer %d); run scripts/make-data.sh\n", argv[1], init);
        return 2;
    }
    int failures = 0;
    for (int i = first; i < argc; ++i) failures += !ReadOne(argv[i], kind);
    FreeRURuzu();
    return failures == 0 ? 0 : 1;
}
