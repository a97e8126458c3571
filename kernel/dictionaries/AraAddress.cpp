// CAraAddress::CheckAraAddress: digit runs by the SVM recogniser, other runs by the line reader.
#include "kernel/dictionaries/AraAddress.h"

#include <algorithm>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/engines/OcrRegionImage.h"
#include "kernel/engines/RecogKernal.h"

namespace libRURuzuKernal {

namespace {

constexpr uint16_t kFirstIndicDigit = 0x0660;
constexpr uint16_t kLastIndicDigit = 0x0669;
constexpr uint16_t kIndicShift = 1584;  // '0' + 1584 = U+0660
constexpr int kDirectoryBytes = 1024;

using Chars = std::vector<_OCR_RESULT>;

bool IsIndicDigit(uint16_t c) { return c >= kFirstIndicDigit && c <= kLastIndicDigit; }

struct LineImage {
    const CRawImage* image = nullptr;
    tagPOINT offset;
};

// The whole-line image of the last line that holds a unit of the field.
LineImage FindLineImage(const CRURuzuTemplate& tpl, int fieldIndex) {
    // Each later line that holds the field and has an image overwrites found; a holding line
    // without one keeps the earlier find. The pointer refers into tpl, so it is valid only while
    // those lines stay unchanged.
    LineImage found;
    for (const CRegion& region : tpl.vecRegion) {
        for (const CLine& line : region.vecLine) {
            bool holds = false;
            for (const CRecogUnit& unit : line.vecRecogUnit) holds = holds || unit.nIndex == fieldIndex;
            if (!holds) continue;
            for (const CRegionRecogInfo& item : line.vecRegionRecogInfo) {
                if (item.imgWork.IsEmpty()) continue;
                found.image = &item.imgWork;
                found.offset = tagPOINT{ClampCoordinate(item.rcItem.left), ClampCoordinate(item.rcItem.top)};
                break;
            }
        }
    }
    return found;
}

// With the line placed at x = 100, a character at 130 in the card is moved by -100 to 30 in the
// line image, and a result at 30 is moved by +100 back to 130.
tagRECT Moved(const tagRECT& r, int64_t dx, int64_t dy) {
    const tagRECT c = ClampedRect(r);
    return tagRECT{c.left + dx, c.top + dy, c.right + dx, c.bottom + dy};
}

// The part of rect inside the image; empty (all 0) when none is.
tagRECT Inside(const tagRECT& rect, const CRawImage& image) {
    // A box from -3 to 20 in an image 15 wide is cut to 0 to 15. One wholly outside comes out
    // inverted or without width, which the last test turns into the empty rectangle.
    const tagRECT r{std::max<int64_t>(rect.left, 0), std::max<int64_t>(rect.top, 0),
                    std::min<int64_t>(rect.right, image.m_nWidth), std::min<int64_t>(rect.bottom, image.m_nHeight)};
    return (r.left < r.right && r.top < r.bottom) ? r : tagRECT{};
}

}  // namespace

CAraAddress::~CAraAddress() { KernalFreeALL(); }

void CAraAddress::CheckAraAddress(CRURuzuTemplate& tpl, COutPutResult& field, CStdStr<wchar_t> dataDirectory) {
    // 1. The two engines.
    char directory[kDirectoryBytes] = {};
    CCommanfuncRURuzu::WCharToUTF8Char(directory, dataDirectory.c_str(), kDirectoryBytes);
    // When the line reader fails, the SVM engine is not tried. Every early return leaves field
    // unchanged, because it is written only at the end.
    if (KernalInit(KERNAL_LINEREADER, 2, directory) != 0 || KernalInit(KERNAL_SVM, 1, directory) != 0) return;
    // 2. The line image.
    const LineImage line = FindLineImage(tpl, field.nIndex);
    if (!line.image || field.vecFieldUnit.empty()) return;
    CRawImage work(*line.image);
    const int64_t dx = line.offset.x, dy = line.offset.y;
    // 3. Runs of digits and of other characters.
    const CRecogUnit& unit = field.vecFieldUnit.front();
    const Chars& chars = unit.recogInfo.vecResult;
    // Results collect in a separate list because chars refers to the unit's own vector, which is
    // read until the last run is done.
    Chars read;
    for (size_t begin = 0; begin < chars.size();) {
        // The first character sets the type of the run, and end stops at the first of the other
        // type: three letters, two digits and four letters give [0,3), [3,5) and [5,9).
        const bool digits = IsIndicDigit(chars[begin].wCandidate[0]);
        size_t end = begin + 1;
        while (end < chars.size() && IsIndicDigit(chars[end].wCandidate[0]) == digits) ++end;
        // A digit run leaves in reverse order: records 3, 4, 5 are pushed as 5, 4, 3.
        if (digits) {
            // 4a. Digit by digit, from the run's last (leftmost) digit to its first.
            for (size_t i = end; i-- > begin;) {
                const _OCR_RESULT& old = chars[i];
                KernalSetParameter(KERNAL_SVM, 1, 0, 0);
                OCR_REGION region = OcrRegionOf(work, Inside(Moved(old.rcChar, -dx, -dy), work));
                _OCR_RESULT result{};
                if (KernalRecogChar(&region, &result) != 0) {
                    read.push_back(old);  // nothing read: the recognised digit stays
                    continue;
                }
                // The old box is already in card coordinates, so unlike the line reader's results
                // it needs no moving back.
                result.rcChar = old.rcChar;
                // For ASCII 7, which is 55, the sum 55 + 1584 = 1639 is U+0667.
                result.wCandidate[0] = static_cast<uint16_t>(result.wCandidate[0] + kIndicShift);
                read.push_back(result);
            }
        } else {
            // 4b. The stretch as one line.
            const tagRECT span{chars[end - 1].rcChar.left, unit.rcUnit.top, chars[begin].rcChar.right, unit.rcUnit.bottom};
            const tagRECT cut = Inside(Moved(span, -dx, -dy), work);
            // Leaves the whole method, not just this run, so whatever earlier runs gave is
            // dropped.
            if (cut.right <= cut.left || cut.bottom <= cut.top) return;
            DLKernalSetParameter(KERNAL_LINEREADER, 2, 0, 0, 0, 0, 0, 0, 0);
            OCR_REGION region = OcrRegionOf(work, cut);
            if (KernalRecogRegion(&region) == 0) {
                int count = 0;
                KernalGetRegionResult(nullptr, &count);
                if (count > 0) {
                    Chars results(static_cast<size_t>(count));
                    KernalGetRegionResult(results.data(), &count);
                    // The second call may set count anew; the clamp keeps it between 0 and the
                    // slots allotted, so with 12 slots 15 becomes 12 and -1 becomes 0.
                    results.resize(static_cast<size_t>(std::max(0, std::min(count, static_cast<int>(results.size())))));
                    for (_OCR_RESULT& r : results) {
                        r.rcChar = Moved(r.rcChar, dx, dy);
                        read.push_back(r);
                    }
                }
            }
        }
        begin = end;
    }
    // 5. The characters read replace the unit's.
    if (!read.empty()) field.vecFieldUnit.front().recogInfo.vecResult = std::move(read);
}

}  // namespace libRURuzuKernal
