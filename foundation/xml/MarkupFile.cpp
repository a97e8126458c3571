// Files: Load and Save, reading a whole file into the document's wide text (byte-order mark,
// declared encoding, UTF-8 test, NULs dropped, UTF-16BE swapped), writing it back in the
// encoding it was read in, the declared encoding of a text, and the file-error entries.
//
// A path only names a file: it is opened as it stands (no shell, no formatting), and anything
// but a regular file (a directory, a FIFO, a device) is refused with a file error, so a path
// can neither block the reader nor make it read endlessly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

namespace {

// Moves whole documents between files and wide text. For a read, FileOpen checks the file, looks
// at its first bytes for a byte-order mark or a declaration, and leaves the position just past the
// mark; FileReadText then fetches the bytes through FileRead and converts them. A write runs the
// other way: FileOpen puts out the mark, FileWriteText converts, and FileWrite stores the units.
// The steps share one FilePos, whose flags, encoding and unit size must be settled by FileOpen and
// FileSpecifyEncoding before text is converted. The byte-order-mark flags travel back to the
// caller, so a later save can repeat the mark.
const unsigned char kBomUtf8[] = {0xEF, 0xBB, 0xBF};
const unsigned char kBomUtf16Le[] = {0xFF, 0xFE};
const unsigned char kBomUtf16Be[] = {0xFE, 0xFF};

// Larger files are refused: every count of the conversions is an int.
constexpr long long kMaxFileBytes = 0x3FFFFFFF;
// FileOpen looks for a declaration in at most this many leading bytes, so one that lies further
// into the file does not count.
constexpr int kDeclarationBytes = 1024;

// The text is a slice of a longer string with no terminator of its own, so the lengths are
// compared before any character. Only A to Z are folded, by adding 32: 'T' (84) becomes 't' (116),
// and other letters must match exactly.
bool EqualsIgnoringCase(const wchar_t* text, int length, const wchar_t* word) {
    const int n = static_cast<int>(std::wcslen(word));
    if (length != n) return false;
    for (int i = 0; i < n; ++i) {
        wchar_t a = text[i];
        wchar_t b = word[i];
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
        if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

// FileOpen takes a mark length of 2 to mean two-byte units, so a new entry of that length would
// also switch the unit size. No mark is the beginning of another, so at most one entry fits a
// file.
const BomTableEntry kBomTable[3] = {
    {kBomUtf8, 3, L"UTF-8", MDF_UTF8PREAMBLE},
    {kBomUtf16Le, 2, L"UTF-16LE", MDF_UTF16LEFILE},
    {kBomUtf16Be, 2, L"UTF-16BE", MDF_UTF16BEFILE},
};

// ---------------------------------------------------------------------------------------------
// Declared encoding

CStdStr<wchar_t> CMarkup::GetDeclaredEncoding(MCD_CSTR szDoc) {
    // Stays empty when nothing is declared; FileOpen and WriteTextFile both test for that and
    // choose a fallback.
    CStdStr<wchar_t> encoding;
    const wchar_t* text = szDoc.pcsz;
    if (!text) return encoding;
    TokenPos token(text, MDF_IGNORECASE);
    NodePos node;
    bool startTagSeen = false;
    for (;;) {
        // The same node is used for every turn, so entries logged for the previous node are
        // emptied first.
        if (!node.strMeta.empty()) node.strMeta.clear();
        const int type = token.ParseNode(node);
        // A syntax error or the end of the text ends the search. This is normal for FileOpen,
        // whose text may be cut in the middle of a tag.
        if (type < 0) break;
        // An XML declaration counts only at offset 0. It settles the matter even without an
        // encoding attribute, in which case the result is empty.
        if (type == MNT_PROCESSING_INSTRUCTION && node.nStart == 0 && token.Match(L"xml")) {
            TokenPos attrib(text, MDF_IGNORECASE);
            // Steps over the two characters "<?" so that the attribute scan starts at the name
            // "xml".
            attrib.m_nNext = 2;
            if (attrib.FindAttrib(L"encoding")) encoding.assign(text + attrib.m_nL, static_cast<size_t>(attrib.Length()));
            break;
        }
        if (type == MNT_ELEMENT) {
            if (!startTagSeen) {
                startTagSeen = true;
                // Only an html root can carry its encoding in a meta tag, so any other first
                // element ends the search at once and the rest of the document is not scanned.
                if (!token.Match(L"html")) break;
            } else if (token.Match(L"meta")) {
                TokenPos attrib(text, MDF_IGNORECASE);
                attrib.m_nNext = node.nStart + 1;
                if (!attrib.FindAttrib(L"http-equiv") ||
                    !EqualsIgnoringCase(text + attrib.m_nL, attrib.Length(), L"Content-Type")) {
                    // Some other meta tag, such as one for keywords: go on to the next node.
                    continue;
                }
                // The search for http-equiv has moved the scan position, and content may stand
                // before it in the tag, so the scan starts again from the tag's name.
                attrib.m_nNext = node.nStart + 1;
                if (attrib.FindAttrib(L"content")) {
                    // "text/html; charset=UTF-8": the token after "charset" and "=".
                    const CStdStr<wchar_t> content(text + attrib.m_nL, static_cast<unsigned long>(attrib.Length()));
                    TokenPos words(content.c_str(), MDF_IGNORECASE);
                    // State 0 waits for "charset", 1 for "=", and 2 takes the next token. With
                    // "charset=UTF-8" the state goes 0, 1, 2 and then "UTF-8" is stored; any token
                    // out of turn sets it back to 0.
                    int state = 0;
                    while (words.FindName()) {
                        if (state == 2) {
                            encoding.assign(content.c_str() + words.m_nL, static_cast<size_t>(words.Length()));
                            break;
                        }
                        if (state == 0 && words.Match(L"charset")) {
                            state = 1;
                        } else if (state == 1 && words.Length() == 1 && content[words.m_nL] == L'=') {
                            state = 2;
                        } else {
                            state = 0;
                        }
                    }
                }
                // The first Content-Type tag is final, whether or not it named a charset.
                break;
            }
        } else if (type == 0 && token.Match(L"head")) {
            break;
        }
    }
    return encoding;
}

// ---------------------------------------------------------------------------------------------
// File object

FilePos::~FilePos() {
    // Covers the early returns after a successful fdopen: they leave the stream open and rely on
    // this to close it.
    if (m_fp) std::fclose(m_fp);
}

// Turns errno into a "file_error" entry holding the message and the number. It returns 0 so that a
// failing step can return the call itself, and errno must therefore still hold the cause when this
// is called.
int FilePos::FileErrorAddResult() {
    // Taken first, because the library calls below may change errno.
    const int err = errno;
    const char* message = std::strerror(err);
    const int length = static_cast<int>(std::min<size_t>(std::strlen(message), 100));
    // The message is in the platform's default character set (an empty encoding name).
    TextEncoding conversion(L"", message, length);
    conversion.m_strToEncoding = L"UTF-32";
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1, L'\0');
    // No byte yields more than one wide character, so the byte count is enough room; the extra
    // element stays zero.
    conversion.m_nToCount = length;
    const int n = conversion.PerformConversion(wide.data());
    CStdStr<wchar_t> text(wide.data(), static_cast<unsigned long>(n));
    const size_t lineEnd = text.find_first_of(L"\r\n");
    if (lineEnd != std::wstring::npos) text.erase(lineEnd);
    CMarkup::x_AddResult(m_strIOResult, L"file_error", text.c_str(), MRC_MSG | MRC_NUMBER, err);
    return 0;
}

int FilePos::FileOpen(const char* szFileName) {
    m_strIOResult.clear();
    const bool write = (m_nOpFileFlags & kWrite) != 0;
    const bool append = (m_nOpFileFlags & kAppend) != 0;
    if (!szFileName || !*szFileName) {
        errno = ENOENT;
        return FileErrorAddResult();
    }
    // O_NONBLOCK keeps open from waiting on a FIFO that has no partner. It is needed only until
    // the file type is known and is removed again below.
    const int openFlags = O_CLOEXEC | O_NONBLOCK | (write ? (O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC)) : O_RDONLY);
    const int fd = ::open(szFileName, openFlags, 0666);
    if (fd < 0) return FileErrorAddResult();
    struct stat info {};
    // The check is made on the open descriptor, not on the path, so it concerns the very file that
    // will be read or written. If fstat fails, the mode is still zero and the error becomes
    // EINVAL.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int err = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return FileErrorAddResult();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor. Only when fdopen fails must the descriptor be
    // closed by hand, with errno saved around the close.
    m_fp = ::fdopen(fd, write ? (append ? "ab" : "wb") : "rb");
    if (!m_fp) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return FileErrorAddResult();
    }
    m_nFileCharUnitSize = 1;
    int bomLength = 0;

    if (!write) {
        m_nFileByteLen = static_cast<long long>(info.st_size);
        if (m_nFileByteLen > kMaxFileBytes) {
            errno = EFBIG;
            return FileErrorAddResult();
        }
        unsigned char head[kDeclarationBytes];
        const size_t want = static_cast<size_t>(std::min<long long>(m_nFileByteLen, kDeclarationBytes));
        const size_t got = std::fread(head, 1, want, m_fp);
        if (got != want) {
            // A short read without a stream error, for instance when the file shrank after fstat,
            // sets no errno, so one is supplied.
            if (!std::ferror(m_fp)) errno = EIO;
            return FileErrorAddResult();
        }
        if (got > 0) {
            // The file's own mark replaces the flags the caller passed in, which may come from an
            // earlier document. An empty file has nothing to judge by and keeps them.
            m_nOpFileFlags &= ~kBomFlags;
            for (const BomTableEntry& bom : kBomTable) {
                if (got >= static_cast<size_t>(bom.nBomLen) && std::memcmp(head, bom.pBom, static_cast<size_t>(bom.nBomLen)) == 0) {
                    m_nOpFileFlags |= bom.nBomFlag;
                    if (bom.nBomLen == 2) m_nFileCharUnitSize = 2;
                    m_strEncoding = bom.pszBomEnc;
                    bomLength = bom.nBomLen;
                    break;
                }
            }
        }
        // The look at the head consumed up to 1024 bytes, so the position goes back to the first
        // byte of text: 3 after a UTF-8 mark, 0 without a mark.
        if (::fseeko(m_fp, bomLength, SEEK_SET) != 0) return FileErrorAddResult();
        if (!bomLength) {
            // The declaration, or a file starting with '<', decides; else the UTF-8 test will.
            TextEncoding conversion(L"UTF-8", head, static_cast<int>(got));
            conversion.m_strToEncoding = L"UTF-32";
            std::vector<wchar_t> wide(got + 1, L'\0');
            conversion.m_nToCount = static_cast<int>(got);
            conversion.PerformConversion(wide.data());
            m_strEncoding = CMarkup::GetDeclaredEncoding(wide.data());
            // If the encoding is still empty after this, FileReadText tests the bytes for UTF-8.
            if (m_strEncoding.empty() && got > 0 && head[0] == '<') m_strEncoding = L"UTF-8";
        }
        m_nFileByteOffset = bomLength;
    } else {
        m_nFileByteLen = append ? static_cast<long long>(info.st_size) : 0;
        for (const BomTableEntry& bom : kBomTable) {
            if (!(m_nOpFileFlags & bom.nBomFlag)) continue;
            m_strEncoding = bom.pszBomEnc;
            if (bom.nBomLen == 2) m_nFileCharUnitSize = 2;
            // A mark belongs only at the very start, so appending to a file that already has
            // content writes none. The encoding and unit size still follow the flag.
            if (m_nFileByteLen == 0) {
                if (std::fwrite(bom.pBom, 1, static_cast<size_t>(bom.nBomLen), m_fp) != static_cast<size_t>(bom.nBomLen)) {
                    return FileErrorAddResult();
                }
                m_nFileByteLen = bom.nBomLen;
            }
            CMarkup::x_AddResult(m_strIOResult, L"bom");
            bomLength = bom.nBomLen;
            break;
        }
        // With a UTF-8 mark a new file starts at offset 3; appending to a file of 500 bytes starts
        // at 500.
        m_nFileByteOffset = append ? m_nFileByteLen : bomLength;
        return 1;
    }
    if (bomLength) CMarkup::x_AddResult(m_strIOResult, L"bom");
    return 1;
}

// Works both ways. A non-empty name from the caller wins for files of one-byte units, even over a
// UTF-8 mark; with two-byte units, or an empty name, the caller's string receives the file's
// encoding instead.
void FilePos::FileSpecifyEncoding(CStdStr<wchar_t>* pstrEncoding) {
    if (!pstrEncoding || *pstrEncoding == m_strEncoding) return;
    if (m_nFileCharUnitSize == 1 && !pstrEncoding->empty()) {
        m_strEncoding = *pstrEncoding;  // the caller forces the encoding
    } else {
        *pstrEncoding = m_strEncoding;  // the caller learns it
    }
}

// Reads m_nOpFileByteLen bytes, which the caller must have set and made room for. On a short read
// both lengths are lowered to what arrived and 0 is returned, before zeros are dropped or units
// swapped.
int FilePos::FileRead(void* pBuffer) {
    const size_t want = static_cast<size_t>(m_nOpFileByteLen);
    const size_t got = std::fread(pBuffer, 1, want, m_fp);
    if (got != want) {
        if (!std::ferror(m_fp)) errno = EIO;
        FileErrorAddResult();
        m_nOpFileByteLen = static_cast<int>(got);
        m_nOpFileTextLen = static_cast<int>(got) / m_nFileCharUnitSize;
        return 0;
    }
    m_nFileByteOffset += static_cast<long long>(got);
    m_nOpFileTextLen = m_nOpFileByteLen / m_nFileCharUnitSize;
    CMarkup::x_AddResult(m_strIOResult, L"read", m_strEncoding.c_str(), MRC_ENCODING | MRC_LENGTH, m_nOpFileTextLen);

    // Zero characters are dropped and the rest closed up.
    int kept = 0;
    // Closing up in place works because kept never passes i. The bytes 41 00 42 become 41 42, the
    // length falls from 3 to 2, and one removal is logged.
    if (m_nFileCharUnitSize == 2) {
        unsigned short* units = static_cast<unsigned short*>(pBuffer);
        for (int i = 0; i < m_nOpFileTextLen; ++i) {
            if (units[i]) units[kept++] = units[i];
        }
    } else {
        char* bytes = static_cast<char*>(pBuffer);
        for (int i = 0; i < m_nOpFileTextLen; ++i) {
            if (bytes[i]) bytes[kept++] = bytes[i];
        }
    }
    if (kept != m_nOpFileTextLen) {
        CMarkup::x_AddResult(m_strIOResult, L"nulls_removed", nullptr, MRC_COUNT, m_nOpFileTextLen - kept);
        m_nOpFileTextLen = kept;
    }
    // Swapping after the removal is fine, since a zero unit is zero in either byte order, and
    // fewer units need swapping.
    if (m_nFileCharUnitSize == 2 && (m_nOpFileFlags & MDF_UTF16BEFILE)) {
        CMarkup::x_EndianSwapUTF16(static_cast<unsigned short*>(pBuffer), m_nOpFileTextLen);
        CMarkup::x_AddResult(m_strIOResult, L"endian_swap");
    }
    return 1;
}

int FilePos::FileCheckRaggedEnd(void* pBuffer) {
    TextEncoding encoding(m_strEncoding.c_str(), pBuffer, m_nOpFileTextLen * m_nFileCharUnitSize);
    int ragged = 0;
    const int found = encoding.FindRaggedEnd(ragged);
    // With 100 one-byte units read and 2 ragged bytes, the file goes back by 2 and both lengths
    // become 98. The existing "read" entry is updated rather than repeated.
    if (ragged > 0 && ragged <= m_nOpFileByteLen) {
        // The next read starts with the bytes of the incomplete last character.
        ::fseeko(m_fp, -static_cast<off_t>(ragged), SEEK_CUR);
        m_nFileByteOffset -= ragged;
        m_nOpFileByteLen -= ragged;
        m_nOpFileTextLen -= ragged / m_nFileCharUnitSize;
        CMarkup::x_AddResult(m_strIOResult, L"read", nullptr, MRC_LENGTH | MRC_MODIFY, m_nOpFileTextLen);
    }
    if (!found) {
        CMarkup::x_AddResult(m_strIOResult, L"truncation_error", m_strEncoding.empty() ? L"ANSI" : m_strEncoding.c_str(),
                             MRC_ENCODING);
    }
    return 1;
}

int FilePos::FileReadText(CStdStr<wchar_t>& strDoc) {
    // The log starts afresh here, so a caller who wants the entries made by FileOpen must copy
    // them first, as ReadTextFile does.
    m_strIOResult.clear();
    if (m_nOpFileByteLen == 0) {
        CMarkup::x_AddResult(m_strIOResult, L"read", m_strEncoding.c_str(), MRC_ENCODING | MRC_LENGTH, 0);
        return 1;
    }
    const long long left = m_nFileByteLen - m_nFileByteOffset;
    // Must be worked out before the length is clamped below, since afterwards it could no longer
    // tell a partial read from a full one.
    const bool partial = m_nOpFileByteLen < left;
    if (m_nOpFileByteLen > left) m_nOpFileByteLen = static_cast<int>(std::max(0LL, left));
    // Kept apart because FileRead and FileCheckRaggedEnd may lower the member, while the buffers
    // are sized by the amount asked for.
    const int bytes = m_nOpFileByteLen;

    if (IsUtf16()) {
        std::vector<unsigned short> units(static_cast<size_t>(bytes / 2 + 1), 0);
        if (!FileRead(units.data())) return 0;
        if (partial) FileCheckRaggedEnd(units.data());
        TextEncoding conversion(L"UTF-16", units.data(), m_nOpFileTextLen);
        // A UTF-16 unit gives at most one UTF-32 character, so half the bytes is enough; the rest
        // is a margin. For 1000 bytes this is 500 + 5 = 505.
        conversion.m_nToCount = bytes / 2 + bytes / 200;
        std::vector<wchar_t> wide(static_cast<size_t>(conversion.m_nToCount) + 1);
        const int n = conversion.PerformConversion(wide.data(), L"UTF-32");
        strDoc.assign(wide.data(), static_cast<size_t>(n));
        CMarkup::x_AddResult(m_strIOResult, L"converted_to", L"UTF-32", MRC_ENCODING | MRC_LENGTH, n);
        return 1;
    }

    std::vector<char> buffer(static_cast<size_t>(bytes) + 4, '\0');
    // A failed read does not return here: the bytes that did arrive are still converted into
    // strDoc, and the 0 is returned at the end.
    const int result = FileRead(buffer.data());
    if (m_strEncoding.empty()) {
        bool errorAtEnd = false;
        // In a partial read, an error at the very end may only be a character cut in two, so it
        // does not rule out UTF-8. If the test fails, the encoding name stays empty.
        const bool valid =
            CMarkup::DetectUTF8(buffer.data(), m_nOpFileTextLen, nullptr, &errorAtEnd) || (partial && errorAtEnd);
        if (valid) {
            m_strEncoding = L"UTF-8";
            CMarkup::x_AddResult(m_strIOResult, L"read", L"UTF-8", MRC_ENCODING | MRC_MODIFY);
        }
        CMarkup::x_AddResult(m_strIOResult, L"utf8_detection");
    }
    if (result && partial) FileCheckRaggedEnd(buffer.data());

    // A byte file declared in UTF-16 or in the internal UTF-32 holds units of 2 or 4 bytes:
    // counted as such (an incomplete last unit dropped) and read from an aligned copy.
    const int cp = CMarkup::x_GetEncodingCodePage(m_strEncoding.c_str());
    const int unit = cp == 1200 ? 2 : cp == 65005 ? 4 : 1;
    // For example, 4097 bytes declared as UTF-16 give 2048 units, and the odd byte is left out.
    const int sourceUnits = m_nOpFileTextLen / unit;
    std::vector<wchar_t> aligned;
    const void* source = buffer.data();
    if (unit > 1) {
        aligned.resize(static_cast<size_t>(sourceUnits) + 1);
        std::memcpy(aligned.data(), buffer.data(), static_cast<size_t>(sourceUnits) * static_cast<size_t>(unit));
        source = aligned.data();
    }
    TextEncoding conversion(m_strEncoding.c_str(), source, sourceUnits);
    // The first pass only counts, and the second fills a buffer of that size plus a margin: a
    // count of 1000 gives 1011 elements.
    const int count = conversion.PerformConversion(nullptr, L"UTF-32");
    std::vector<wchar_t> wide(static_cast<size_t>(count) + static_cast<size_t>(count) / 100 + 1);
    conversion.m_nToCount = static_cast<int>(wide.size());
    const int n = conversion.PerformConversion(wide.data());
    strDoc.assign(wide.data(), static_cast<size_t>(n));
    CMarkup::x_AddResult(m_strIOResult, L"converted_to", L"UTF-32", MRC_ENCODING | MRC_LENGTH, n);
    return result;
}

// Data in pBuffer may be swapped in place, so it must be the caller's to lose; data in
// pConstBuffer is left unchanged. m_nOpFileTextLen must hold the number of units, not bytes.
int FilePos::FileWrite(const void* pBuffer, const void* pConstBuffer) {
    const void* data = pConstBuffer ? pConstBuffer : pBuffer;
    const size_t bytes = static_cast<size_t>(m_nOpFileTextLen) * static_cast<size_t>(m_nFileCharUnitSize);
    std::vector<unsigned short> swapped;
    if (m_nFileCharUnitSize == 2 && (m_nOpFileFlags & MDF_UTF16BEFILE)) {
        // Big-endian units, on a copy when the data is the caller's.
        unsigned short* units = static_cast<unsigned short*>(const_cast<void*>(pBuffer));
        if (pConstBuffer || !pBuffer) {
            swapped.resize(static_cast<size_t>(m_nOpFileTextLen));
            std::memcpy(swapped.data(), data, bytes);
            units = swapped.data();
        }
        CMarkup::x_EndianSwapUTF16(units, m_nOpFileTextLen);
        data = units;
        CMarkup::x_AddResult(m_strIOResult, L"endian_swap");
    }
    if (bytes && std::fwrite(data, 1, bytes, m_fp) != bytes) return FileErrorAddResult();
    m_nFileByteOffset += static_cast<long long>(bytes);
    CMarkup::x_AddResult(m_strIOResult, L"write", m_strEncoding.c_str(), MRC_ENCODING | MRC_LENGTH, m_nOpFileTextLen);
    return 1;
}

int FilePos::FileWriteText(const CStdStr<wchar_t>& strDoc, int nWriteStrLen) {
    // A negative length means the whole text, and a larger one is cut to it: for a text of 3
    // characters, both -1 and 5 give 3.
    const int length = nWriteStrLen < 0 ? static_cast<int>(strDoc.size()) : std::min(nWriteStrLen, static_cast<int>(strDoc.size()));
    if (length == 0) {
        CMarkup::x_AddResult(m_strIOResult, L"write", m_strEncoding.c_str(), MRC_ENCODING | MRC_LENGTH, 0);
        return 1;
    }
    TextEncoding conversion(L"UTF-32", strDoc.c_str(), length);
    if (IsUtf16()) {
        const int units = conversion.PerformConversion(nullptr, L"UTF-16");
        std::vector<unsigned short> buffer(static_cast<size_t>(units) + 1);
        // The counting pass set the size of the buffer, and this limits the second pass to it.
        conversion.m_nToCount = units;
        // Units, not characters: one character beyond U+FFFF becomes 2 units, which FileWrite
        // turns into 4 bytes. The "converted_from" entry records the source length instead.
        m_nOpFileTextLen = conversion.PerformConversion(buffer.data());
        CMarkup::x_AddResult(m_strIOResult, L"converted_from", L"UTF-32", MRC_ENCODING | MRC_LENGTH, length);
        return FileWrite(buffer.data());
    }
    const int bytes = conversion.PerformConversion(nullptr, m_strEncoding.c_str());
    std::vector<char> buffer(static_cast<size_t>(bytes) + 1);
    conversion.m_nToCount = bytes;
    m_nOpFileTextLen = conversion.PerformConversion(buffer.data());
    // Characters the target encoding could not take are reported in the log, and the converted
    // text is still written.
    if (conversion.m_nFailedChars) CMarkup::x_AddResult(m_strIOResult, L"conversion_loss");
    CMarkup::x_AddResult(m_strIOResult, L"converted_from", L"UTF-32", MRC_ENCODING | MRC_LENGTH, length);
    return FileWrite(buffer.data());
}

int FilePos::FileClose() {
    if (!m_fp) return 0;
    // Buffered output is flushed here, so a full disk may show up only now. WriteTextFile
    // therefore collects the log after this call.
    if (std::fclose(m_fp) != 0) FileErrorAddResult();
    // Keeps the destructor from closing the stream a second time.
    m_fp = nullptr;
    m_nOpFileFlags &= ~(kRead | kWrite | kAppend);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Whole files

int CMarkup::ReadTextFile(MCD_CSTR_FILENAME szFileName, CStdStr<wchar_t>& strDoc, CStdStr<wchar_t>* pstrResult,
                          int* pnDocFlags, CStdStr<wchar_t>* pstrEncoding) {
    FilePos file;
    file.m_nOpFileFlags = (pnDocFlags ? *pnDocFlags : 0) | FilePos::kRead;
    const int opened = file.FileOpen(szFileName.pcsz);
    // Copied now because FileReadText clears the log; its own entries are added after the close.
    // On a failed open this copy is the whole report.
    if (pstrResult) *pstrResult = file.m_strIOResult;
    strDoc.clear();
    if (!opened) return 0;
    file.FileSpecifyEncoding(pstrEncoding);
    // Asks for everything after the mark. The cast cannot overflow, as FileOpen refused anything
    // above kMaxFileBytes.
    file.m_nOpFileByteLen = static_cast<int>(file.m_nFileByteLen - file.m_nFileByteOffset);
    const int result = file.FileReadText(strDoc);
    file.FileClose();
    if (pstrResult) *pstrResult += file.m_strIOResult;
    // The open-mode bits are private to FilePos, so only the document's flags go back, including
    // the mark just found.
    if (pnDocFlags) *pnDocFlags = file.m_nOpFileFlags & ~(FilePos::kRead | FilePos::kWrite | FilePos::kAppend);
    return result;
}

int CMarkup::WriteTextFile(MCD_CSTR_FILENAME szFileName, const CStdStr<wchar_t>& strDoc, CStdStr<wchar_t>* pstrResult,
                           int* pnDocFlags, CStdStr<wchar_t>* pstrEncoding) {
    FilePos file;
    file.m_nOpFileFlags = (pnDocFlags ? *pnDocFlags : 0) | FilePos::kWrite;
    int result = file.FileOpen(szFileName.pcsz);
    if (result) {
        // With a mark flag, FileOpen has already set the encoding. Otherwise the document's own
        // declaration decides, so the bytes agree with what the text says about itself, and UTF-8
        // is used when it says nothing.
        if (!(file.m_nOpFileFlags & FilePos::kBomFlags) && !strDoc.empty()) {
            file.m_strEncoding = GetDeclaredEncoding(strDoc.c_str());
            if (file.m_strEncoding.empty()) file.m_strEncoding = L"UTF-8";
        }
        file.FileSpecifyEncoding(pstrEncoding);
        result = file.FileWriteText(strDoc);
        file.FileClose();
    }
    if (pstrResult) *pstrResult += file.m_strIOResult;
    if (pnDocFlags) *pnDocFlags = file.m_nOpFileFlags & ~(FilePos::kRead | FilePos::kWrite | FilePos::kAppend);
    return result;
}

int CMarkup::Load(MCD_CSTR_FILENAME szFileName) {
    if (!ReadTextFile(szFileName, m_strDoc, &m_strResult, &m_nDocFlags)) {
        m_strDoc.clear();  // an unreadable file leaves an empty document
        // Parsing the emptied text replaces what was parsed from the previous document, so no old
        // positions refer to text that is gone.
        x_ParseDoc();
        return 0;
    }
    return x_ParseDoc();
}

// m_nDocFlags still carries the mark found by Load, so the same mark is written again; without
// one, the encoding comes from the text.
int CMarkup::Save(MCD_CSTR_FILENAME szFileName) {
    return WriteTextFile(szFileName, m_strDoc, &m_strResult, &m_nDocFlags);
}

}  // namespace libRURuzuKernal
