// The width and height of a PNG or JPEG file, read from its header without decoding it (the
// benchmarks class their images by frame size and time the decoding as part of a reading).
//   PNG: the IHDR chunk that follows the signature holds the width and height as big-endian
//        32-bit numbers at bytes 16 and 20 of the file.
//   JPEG: the first start-of-frame segment (markers C0-CF but C4 DHT, C8 JPG and CC DAC) holds
//        the height and the width as big-endian 16-bit numbers after its length and precision;
//        the segments before it (APPn with an Exif thumbnail, tables, comments) are skipped by
//        their lengths.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace benchsupport {

// True with the size written when the file is a PNG or JPEG whose header gives it.
inline bool ReadImageFileSize(const std::string& path, int& width, int& height) {
    width = height = 0;
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
    const auto big = [](const unsigned char* p, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
        return value;
    };
    if (head[0] == 0x89 && head[1] == 'P') {
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (!in.read(reinterpret_cast<char*>(head) + 2, 22)) return false;
        for (int i = 0; i < 8; ++i)
            if (head[i] != kSignature[i]) return false;
        if (std::string(reinterpret_cast<const char*>(head) + 12, 4) != "IHDR") return false;
        const uint32_t w = big(head + 16, 4), h = big(head + 20, 4);
        if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (head[0] != 0xFF || head[1] != 0xD8) return false;
    for (;;) {
        int byte = in.get();
        if (byte != 0xFF) return false;  // a marker must follow a segment
        while (byte == 0xFF) byte = in.get();  // fill bytes
        if (byte == EOF) return false;
        const unsigned marker = static_cast<unsigned>(byte);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // the image ends or its data begins
        unsigned char segment[7];
        if (!in.read(reinterpret_cast<char*>(segment), 2)) return false;
        const uint32_t length = big(segment, 2);
        if (length < 2) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8 || !in.read(reinterpret_cast<char*>(segment) + 2, 5)) return false;
            height = static_cast<int>(big(segment + 3, 2));
            width = static_cast<int>(big(segment + 5, 2));
            return width > 0 && height > 0;
        }
        if (!in.seekg(static_cast<std::streamoff>(length) - 2, std::ios::cur)) return false;
    }
}

}  // namespace benchsupport
