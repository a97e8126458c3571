/*
 * Puts into words why a load failed, by comparing what the data looks like with the format that
 * was tried. The file form reads at most 512 bytes and passes them to the bytes form, so both
 * judge content by the same rules. Kinds and format names are compared as text, so the spellings
 * "JPEG", "BMP", "PNG" and "WebP" must match those the loader passes in.
 */
#include "foundation/image/LoadFailure.h"

#include <cerrno>
#include <cstring>

#include "foundation/file/RegularFile.h"
#include "foundation/image/codecs/SampleImage.h"

namespace cardivex::codecs {

namespace {

// Bytes looked at to tell text from binary data.
constexpr size_t kHeadBytes = 512;

// The length is passed in because some signatures contain zero bytes, which would end a C string
// early. The size test comes first: "WEBP" at offset 8 needs 12 bytes.
bool StartsWith(ByteView in, const char* magic, size_t length, size_t at = 0) {
    return in.size >= at + length && std::memcmp(in.data + at, magic, length) == 0;
}

// Printable ASCII, white space and UTF-8 sequences only.
bool LooksLikeText(ByteView in) {
    for (size_t i = 0; i < in.size; ++i) {
        const unsigned char c = in.data[i];
        // Bytes from 0x80 up pass without a check of their sequence, so a character cut in two at
        // the end of the head does not make text look binary.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
        if (c == 0x7F) return false;
    }
    return in.size > 0;
}

// The extension of a path's file name (from its last dot), or empty.
std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/scan" has its dot at 2 and its slash
    // at 4, and gives an empty extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string WithMessages(std::string reason, const std::string& codecMessages) {
    if (!codecMessages.empty()) reason += ": " + codecMessages;
    return reason;
}

}  // namespace

const char* ContentKind(ByteView head) {
    // Signatures are tried before the text test because some, such as "GIF8", are printable and
    // could pass as text.
    if (DetectJpg(head)) return "JPEG";
    if (StartsWith(head, "\x89PNG\r\n\x1A\n", 8)) return "PNG";
    if (DetectBmp(head)) return "BMP";
    if (StartsWith(head, "RIFF", 4) && StartsWith(head, "WEBP", 4, 8)) return "WebP";
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4)) return "TIFF";
    if (StartsWith(head, "GIF8", 4)) return "GIF";
    if (DetectJp2(head) || DetectJpc(head)) return "JPEG 2000";
    if (LooksLikeText(ByteView{head.data, head.size < kHeadBytes ? head.size : kHeadBytes})) return "text";
    return nullptr;
}

std::string ExplainFileLoadFailure(const std::string& path8, const char* formatName, bool byName,
                                   const std::string& codecMessages) {
    const FilePtr file = OpenFile(path8.c_str(), "rb");
    if (!file) {
        // A folder or a FIFO opens but is no file to read: said as a read failure.
        return foundation::OpenFailureReason(errno);
    }
    unsigned char head[kHeadBytes];
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    // Zero bytes without a stream error means an empty file, which the bytes form reports.
    if (got == 0 && std::ferror(file.get())) return std::string("cannot read the file (") + std::strerror(errno) + ")";
    return ExplainFileBytesLoadFailure(ByteView{head, got}, path8, formatName, byName, codecMessages);
}

std::string ExplainFileBytesLoadFailure(ByteView bytes, const std::string& path8, const char* formatName,
                                        bool byName, const std::string& codecMessages) {
    // Tested first, since empty data has no kind and would otherwise be described as a wrong
    // format.
    if (bytes.size == 0) return "empty file";
    const char* kind = ContentKind(ByteView{bytes.data, bytes.size < kHeadBytes ? bytes.size : kHeadBytes});
    const bool asChosen = kind && std::strcmp(kind, formatName) == 0;
    // A file "scan" holding PNG data but tried as JPEG gives "no extension (the content is PNG)".
    // If it holds JPEG data the hint was right, and the decoder's failure is reported below
    // instead.
    if (!byName && !asChosen) {
        const std::string extension = ExtensionOf(path8);
        const std::string reason = extension.empty() ? "no extension" : "unsupported extension \"" + extension + "\"";
        return kind ? reason + " (the content is " + kind + ")" : reason;
    }
    // Past the branch above, an unknown or different kind is possible only when the name chose the
    // format, which is why the next message can say "named as".
    if (!kind) return WithMessages(std::string("not a ") + formatName + " file", codecMessages);
    if (!asChosen) return std::string(kind) + " content in a file named as " + formatName;
    return WithMessages(std::string(formatName) + " not decoded", codecMessages);
}

}  // namespace cardivex::codecs
