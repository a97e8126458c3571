/* Example: the C interface of libCardivex.  Converts an image file into another format (chosen
 * by the last three characters of each name: bmp, jpg, jp2, jpc, pnm, ras, pgx), then, when
 * the result is JPEG 2000, decodes it again from memory into a BMP.
 *   convert_image <source> <destination>        e.g. convert_image card.bmp card.jp2
 * Build against an installed copy:
 *   cc -std=c99 convert_image.c $(pkg-config --cflags --libs cardivex) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cardivex/cardivex.h>

static const char* Reason(int code) {
    switch (code) {
    case 0: return "done";
    case -2: return "source not opened";
    case -3: return "source extension unknown";
    case -4: return "source not decoded";
    case -5: return "destination not created";
    case -6: return "destination extension unknown";
    case -7: return "not encoded";
    default: return "unexpected result";
    }
}

/* Reads a whole file into a new buffer; NULL when it cannot. */
static char* ReadFile(const char* path, long* length) {
    FILE* file = fopen(path, "rb");
    char* data = NULL;
    if (file && fseek(file, 0, SEEK_END) == 0 && (*length = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
        data = (char*)malloc((size_t)*length);
        if (data && fread(data, 1, (size_t)*length, file) != (size_t)*length) {
            free(data);
            data = NULL;
        }
    }
    if (file) fclose(file);
    return data;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <source> <destination>\n", argv[0]);
        return 2;
    }
    int code = ConvertImageFormat(argv[1], argv[2]);
    printf("%s -> %s: %d (%s)\n", argv[1], argv[2], code, Reason(code));
    if (code != 0) return 1;

    size_t n = strlen(argv[2]);
    if (n < 3 || (strcmp(argv[2] + n - 3, "jp2") != 0 && strcmp(argv[2] + n - 3, "jpc") != 0)) return 0;

    /* Mode 1: JPEG 2000 in, BMP out; *length is the output capacity in, the bytes written out. */
    long inputLength = 0;
    char* input = ReadFile(argv[2], &inputLength);
    long long length = 16 * 1024 * 1024;
    char* output = (char*)malloc((size_t)length);
    code = (input && output && inputLength <= 0x7FFFFFFF)
               ? ConverImageBuffer(input, (int)inputLength, output, &length, 1)
               : -2;
    if (code == 0) {
        printf("%s decoded from memory: %lld bytes of BMP\n", argv[2], length);
    } else {
        printf("%s decoded from memory: %d (%s)\n", argv[2], code, Reason(code));
    }
    free(input);
    free(output);
    return code == 0 ? 0 : 1;
}
