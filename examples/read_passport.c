/* Reads the machine-readable zone of a passport page (two lines of 44 characters) from an image
 * file and prints each field with its name, value and confidence; the README's example, word for
 * word after this comment:
 *   read_passport DATADIR IMAGE
 *   cc -std=c99 read_passport.c $(pkg-config --cflags --libs cardivex) -o read_passport
 * Exit status: 0 the zone was read, 1 it was not, 2 wrong arguments or a data directory that does
 * not load. */
#include <locale.h>
#include <stdio.h>
#include <cardivex/cardivex.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;                 /* read_passport DATADIR IMAGE */
    setlocale(LC_ALL, "C.UTF-8");            /* %ls prints wide text only under a UTF-8 locale */
    /* 0 ready; 3 a classifier (or libVarisort.so) failed, or type not 1-8; 4 a template failed */
    if (InitRURuzuANSI("", 1, argv[1]) != 0) return 2;
    wchar_t path[4096], reason[512];
    int capacity = 512;
    if (UTF8CharToWChar(path, argv[2], 4096) != 0) return 2;   /* else the capacity needed */
    /* light type 1, the white-light image: 0 loaded, 3 not readable, 5 under 20 pixels */
    int answer = LoadImageToMemory(path, 1);
    if (answer != 0) {
        if (GetLoadImageError(reason, &capacity) != 0) reason[0] = L'\0';  /* 1 too small */
        printf("the image did not load (%d): %ls\n", answer, reason);
        return 1;
    }
    /* 1034 read (two lines of 44); -1 no image, -10 no zone, -6 not credible */
    answer = RecogMRZEx();
    if (answer <= 0) return printf("no zone read (%d)\n", answer), 1;
    for (int i = 0;; ++i) {
        wchar_t name[256], value[256];
        int nameCapacity = 256, valueCapacity = 256;
        if (GetFieldName(i, name, &nameCapacity) == 3) break;           /* 3: no field i */
        if (GetRecogResult(i, value, &valueCapacity) != 0) value[0] = L'\0';  /* 1 too small */
        printf("%ls: %ls (confidence %d)\n", name, value, GetFieldConf(i));
    }
    FreeRURuzu();
    return 0;
}
