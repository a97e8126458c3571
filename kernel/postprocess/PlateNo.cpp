/*
 * Repairs the recognised characters of a licence plate field. CheckPlateNumber first tries the
 * form with a special last character (IsPlateGua) and otherwise runs CheckPlateNo, which restores
 * the province character in front, splits boxes that hold two characters, reads wide characters
 * again and asks IsHavePlate in between whether a plate has emerged. IsPlateGua and IsHavePlate
 * are not pure tests: when they answer true they may have cut the character list down to the
 * plate. Characters, kernels and boxes of a unit are parallel lists, so a step that goes on using
 * them has to change them together.
 */
#include "kernel/postprocess/PlateNo.h"

#include <algorithm>
#include <cwchar>

#include "kernel/dictionaries/Address.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/flow/LocateChar.h"
#include "kernel/postprocess/CharClass.h"

namespace libRURuzuKernal {

// 桂 stands in this list and is also one of the special finals below, so its meaning depends on
// where it is found.
const wchar_t* const CPlateNo::kProvinces = L"京浙津皖沪闽渝赣港鲁澳豫蒙鄂新湘宁粤藏琼桂川冀贵晋云辽陕吉甘黑青苏台使";
const wchar_t* const CPlateNo::kLettersDigits = L"0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";

namespace {

// A box the projections can measure: a non-empty 1-bit image holding the whole box.
bool Measurable(const CRawImage& image, const tagRECT& box) {
    // Right and bottom are exclusive and may equal the image size. A box without width or height
    // passes here, so Columns and Rows test that themselves.
    return image.m_nBitCount == 1 && !image.IsEmpty() && box.left >= 0 && box.top >= 0 && box.left <= box.right &&
           box.top <= box.bottom && box.right <= image.m_nWidth && box.bottom <= image.m_nHeight;
}

// One column (or row) of a projection: black pixels, first and last black row (column).
struct Projection {
    int nCount = 0;
    int nStart = 0;
    int nEnd = 0;
};

void Copy(const std::vector<ZQ_PROJINFO>& from, std::vector<Projection>& to) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) to[i] = {from[i].nCount, from[i].nStart, from[i].nEnd};
}

// Column projection of box in a 1-bit image, one entry per column from box.left (the image
// tool's); false when nothing can be measured.
bool Columns(const CRawImage& image, const tagRECT& box, std::vector<Projection>& columns) {
    if (!Measurable(image, box) || box.right == box.left) return false;
    // The image tool gets a bare pointer without a size, so the buffer must already have one entry
    // for each column of the box.
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(box.right - box.left));
    CImageTool().VGetProjInfo(image.m_ppRows, image.m_nWidth, image.m_nHeight, proj.data(), &box);
    Copy(proj, columns);
    return true;
}

// Row projection, one entry per row from box.top; false when nothing can be measured.
bool Rows(const CRawImage& image, const tagRECT& box, std::vector<Projection>& rows) {
    if (!Measurable(image, box) || box.bottom == box.top) return false;
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(box.bottom - box.top));
    CImageTool().HGetProjInfo(image, proj.data(), &box);
    Copy(proj, rows);
    return true;
}

// Reads character index of the item with its kernels (the flow's character locator).
void ReadChar(CRecogInfo& info, int index, KERNALINDEX& kernel, _OCR_RESULT& result) {
    CLocateChar().GetCharKernal(info, index, kernel, result);
}

constexpr uint16_t kGua = 0x6302;    // 挂
constexpr uint16_t kGui = 0x6842;    // 桂
constexpr uint16_t kJing = 0x8B66;   // 警
constexpr uint16_t kXue = 0x5B66;    // 学

// Returns a reference, so assigning to Code(r) replaces the first candidate and leaves the other
// candidates, the box and the rest of the result as they were.
uint16_t& Code(_OCR_RESULT& r) { return r.wCandidate[0]; }

// The test for 0 is needed because wcschr also finds the terminating null, which would make an
// empty code a member of each list.
bool InList(const wchar_t* list, uint16_t code) { return code != 0 && std::wcschr(list, static_cast<wchar_t>(code)); }
bool IsProvince(uint16_t code) { return InList(CPlateNo::kProvinces, code); }
bool IsLetterOrDigit(uint16_t code) { return InList(CPlateNo::kLettersDigits, code); }
// The list holds only digits and capital letters, and the digits lie below 'A', so the comparison
// is enough to leave the letters.
bool IsLetter(uint16_t code) { return code >= 'A' && IsLetterOrDigit(code); }
bool IsDigit(uint16_t code) { return charclass::IsDigit(code); }
bool IsSpecialFinal(uint16_t code) { return code == kGua || code == kGui || code == kJing || code == kXue; }
bool IsChinese(uint16_t code) { return charclass::IsChinese(code); }

long long Height(const tagRECT& r) { return r.bottom - r.top; }
long long Width(const tagRECT& r) { return r.right - r.left; }
// Width as a whole percentage of the height, rounded down: a box 31 wide and 40 high gives 77. The
// limits 75, 76, 80 and 129 used below are on this scale.
long long Ratio(const tagRECT& r) { return 100 * Width(r) / Height(r); }  // callers ensure a height

// The three parallel lists of a unit, changed together (a shorter list loses what it has).
struct UnitLists {
    std::vector<_OCR_RESULT>& chars;
    std::vector<KERNALINDEX>& kernels;
    std::vector<tagRECT>& boxes;

    explicit UnitLists(CRecogInfo& info)
        : chars(info.vecResult), kernels(info.vecKernalIndex), boxes(info.locateInfo.vecRect) {}
    template <typename T>
    static void EraseFront(std::vector<T>& list, size_t count) {
        // The count is clamped to the list, so a list shorter than its neighbours is emptied and
        // not overrun.
        list.erase(list.begin(), list.begin() + static_cast<long>(std::min(count, list.size())));
    }
    template <typename T>
    static void EraseAt(std::vector<T>& list, size_t at) {
        if (at < list.size()) list.erase(list.begin() + static_cast<long>(at));
    }
    void DropFront(size_t count) {
        EraseFront(chars, count);
        EraseFront(kernels, count);
        EraseFront(boxes, count);
    }
    void DropAt(size_t at) {
        EraseAt(chars, at);
        EraseAt(kernels, at);
        EraseAt(boxes, at);
    }
    void Truncate(size_t count) {
        if (chars.size() > count) chars.resize(count);
        if (kernels.size() > count) kernels.resize(count);
        if (boxes.size() > count) boxes.resize(count);
    }
};

// The union the start search forms of two neighbouring boxes: the smaller left and top, the
// larger right and the smaller bottom.
tagRECT StartUnion(const tagRECT& a, const tagRECT& b) {
    return tagRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}
// Tells whether two boxes can be the halves of one character: the union is at most 1.29 times as
// wide as high, and the gap is smaller than the wider box. For x 10 to 20 and 22 to 40 with a
// union 39 high, the ratio is 100 * 30 / 39 = 76 and the gap 2 is below 18, so they join. The
// height test has to stay first, since Ratio divides by it.
bool Joinable(const tagRECT& a, const tagRECT& b, const tagRECT& u) {
    return Height(u) >= 1 && Ratio(u) <= 129 &&
           std::max(a.left, b.left) - std::min(a.right, b.right) < std::max(Width(a), Width(b));
}

KERNALINDEX EveryKernel() { return KERNALINDEX{}; }

}  // namespace

// The median of three. For 3, 9, 5 the inner minimum of 9 and 5 is 5, and the maximum of 3 and 5
// gives 5.
int CPlateNo::mid(int a, int b, int c) const { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Smooths top and bottom in place, from left to right, so each box is compared with a left
// neighbour that is already smoothed. Tops 10, 30, 12, 11 become 10, 12, 12, 11. The first and
// last box keep their values, as do lists of fewer than three.
int CPlateNo::FilterMedian(CLocateInfo& info) const {
    std::vector<tagRECT>& boxes = info.vecRect;
    for (size_t k = 1; boxes.size() > 2 && k + 1 < boxes.size(); ++k) {
        boxes[k].top = mid(static_cast<int>(boxes[k - 1].top), static_cast<int>(boxes[k].top),
                           static_cast<int>(boxes[k + 1].top));
        boxes[k].bottom = mid(static_cast<int>(boxes[k - 1].bottom), static_cast<int>(boxes[k].bottom),
                              static_cast<int>(boxes[k + 1].bottom));
    }
    return 0;
}

// Looks through the first five candidates and moves the earliest province character to the front
// by overwriting candidate 0. Answers 0 on success and -1 with the result unchanged otherwise, so
// callers compare with 0.
int CPlateNo::CheckFirstChar(_OCR_RESULT& result) const {
    for (int k = 0; k < 5; ++k) {
        if (IsProvince(result.wCandidate[k])) {
            Code(result) = result.wCandidate[k];
            return 0;
        }
    }
    return -1;
}

// Searches for six characters, the last five of them letters or digits, followed by a tail that
// reaches 挂, 桂, 警 or 学. In 京A1234挂 the first six are 京A1234 and the final closes the form. The
// leading character itself is not checked. The list is replaced only when the answer is true.
bool CPlateNo::IsPlateGua(std::vector<_OCR_RESULT>& chars) const {
    const size_t n = chars.size();
    if (n < 7) return false;
    for (size_t i = 0; i < n; ++i) {
        // A province character with fewer than seven characters from it to the end cannot start a
        // plate, and the search is given up there altogether.
        if (IsProvince(Code(chars[i])) && n - i < 7) return false;
        if (i + 5 >= n) continue;
        bool six = true;
        for (size_t k = i + 1; k <= i + 5; ++k) six = six && IsLetterOrDigit(Code(chars[k]));
        if (!six) continue;
        std::vector<_OCR_RESULT> form(chars.begin() + static_cast<long>(i), chars.begin() + static_cast<long>(i + 6));
        bool ended = false;
        for (size_t j = i + 6; j < n && !ended; ++j) {
            const uint16_t code = Code(chars[j]);
            if (IsSpecialFinal(code)) {
                form.push_back(chars[j]);
                ended = true;
            } else if (IsLetterOrDigit(code)) {
                form.push_back(chars[j]);
                // If the whole list ends in a special final, one more letter or digit is enough:
                // 京A12345X挂 becomes 京A12345挂, without the X.
                if (IsSpecialFinal(Code(chars[n - 1]))) {
                    form.push_back(chars[n - 1]);  // the characters in between are dropped
                    ended = true;
                }
            } else {
                break;
            }
        }
        if (!ended) continue;
        // A closing 桂 is stored as 挂, so 京A1234桂 comes out as 京A1234挂. This changes the copy
        // before it is swapped in.
        if (Code(form.back()) == kGui) Code(form.back()) = kGua;
        chars.swap(form);
        return true;
    }
    return false;
}

// Searches for any character followed by a letter and at least five more letters or digits, and
// cuts the list to that run. Only the characters are cut, not the boxes and kernels, so after a
// true answer the lists may no longer run in step; CheckPlateNo therefore returns at once.
bool CPlateNo::IsHavePlate(std::vector<_OCR_RESULT>& chars) const {
    const size_t n = chars.size();
    if (n < 7) return false;
    for (size_t i = 0; i < n; ++i) {
        if (IsProvince(Code(chars[i])) && n - i < 7) return false;
        if (i + 1 >= n || !IsLetter(Code(chars[i + 1]))) continue;
        // The run starts with the character at i and the letter behind it, and the limit of eight
        // stops it at the longest form handled here.
        size_t end = i + 2;
        while (end < n && end - i < 8 && IsLetterOrDigit(Code(chars[end]))) ++end;
        const size_t count = end - i;
        if (count < 7) continue;
        auto digits = [&](size_t first, size_t last) {
            for (size_t k = first; k <= last; ++k) {
                if (!IsDigit(Code(chars[i + k]))) return false;
            }
            return true;
        };
        auto newEnergy = [](uint16_t code) { return code == 'D' || code == 'F'; };
        size_t keep = count;
        if (count == 8) {
            // Offsets count from the start of the plate. 京AD12345 has D at offset 2 and digits at
            // 4 to 7, so all eight stay; offset 3 may also be a letter. With D or F at offset 7,
            // offsets 2 to 6 must be digits. If the digits fail, the eighth character is dropped
            // and seven remain.
            if (newEnergy(Code(chars[i + 2]))) {
                keep = digits(4, 7) ? 8 : 7;
            } else if (newEnergy(Code(chars[i + 7]))) {
                keep = digits(2, 6) ? 8 : 7;
            } else {
                return true;  // eight without D or F: left as it was
            }
        }
        std::vector<_OCR_RESULT> plate(chars.begin() + static_cast<long>(i),
                                       chars.begin() + static_cast<long>(i + keep));
        chars.swap(plate);
        return true;
    }
    return false;
}

// Looks at the first unit of the field only, and a true answer means that its characters have
// already been rewritten to the plate form.
bool CPlateNo::IsHaveGuaOrJing(std::vector<COutPutResult>& fields, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= fields.size() || fields[static_cast<size_t>(index)].vecFieldUnit.empty())
        return false;
    return IsPlateGua(fields[static_cast<size_t>(index)].vecFieldUnit.front().recogInfo.vecResult);
}

// The answer is 0 on each path, a bad index included, so it does not tell whether a plate was
// found; the result is in the field's characters.
int CPlateNo::CheckPlateNumber(std::vector<COutPutResult>& fields, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return 0;
    COutPutResult& field = fields[static_cast<size_t>(index)];
    if (!field.vecFieldUnit.empty() && IsPlateGua(field.vecFieldUnit.front().recogInfo.vecResult)) return 0;
    return CheckPlateNo(field);
}

// Cuts one box in two at its thinnest column and inserts the second piece behind the first. The
// box is clamped to the image and stored back before anything is measured, so it can change even
// when no cut is made; the caller sees that from the unchanged number of boxes.
void CPlateNo::SplitCcW(const CRawImage& image, std::vector<tagRECT>& boxes, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= boxes.size()) return;
    tagRECT box = boxes[static_cast<size_t>(index)];
    box.right = std::min<int64_t>(box.right, image.m_nWidth);
    box.bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    box.left = std::min(box.left, box.right);
    box.top = std::min(box.top, box.bottom);
    boxes[static_cast<size_t>(index)] = box;

    std::vector<Projection> columns;
    if (!Columns(image, box, columns)) return;
    const long long width = Width(box);
    // Only the middle of the box is searched, so that a thin stroke at the edge does not attract
    // the cut: for a width of 70 these are columns 20 to 49.
    const int from = static_cast<int>(static_cast<float>(width) * 2.0f / 7.0f);
    const int to = std::min(static_cast<int>(static_cast<float>(width) * 5.0f / 7.0f), static_cast<int>(columns.size()));
    if (from >= to) return;
    int cut = from, empty = 0;
    for (int c = from; c < to; ++c) {
        const Projection& p = columns[static_cast<size_t>(c)];
        const Projection& best = columns[static_cast<size_t>(cut)];
        const int extent = p.nEnd - p.nStart;
        if (extent == 0) ++empty;
        // The smallest distance between first and last black row wins, then the fewer black
        // pixels; a full tie keeps the column further left.
        if (extent < best.nEnd - best.nStart || (extent == best.nEnd - best.nStart && p.nCount < best.nCount)) cut = c;
    }

    tagRECT first = box, second = box;
    first.right = std::max(box.left + cut - 1, box.left);
    if (first.right + 1 < second.right) {
        // The second piece starts behind the columns counted as empty. With box.left 100, a cut at
        // 30 and blank columns 30 to 33, the first piece ends at 129 and the second begins at 129
        // + 4 + 1 = 134.
        second.left = first.right + empty + 1;
    } else {
        second.left = second.right;
        first.right = second.left - 1;
    }
    // Top and bottom follow the ink of each piece.
    for (tagRECT* piece : {&first, &second}) {
        std::vector<Projection> rows;
        if (!Rows(image, *piece, rows) || rows.empty()) continue;
        size_t top = 0;
        while (top < rows.size() && rows[top].nCount == 0) ++top;
        if (top == rows.size()) continue;  // no ink: left as it is
        // This loop needs no bound of its own, because the search from the top has already found a
        // row with ink.
        size_t bottomEmpty = 0;
        while (rows[rows.size() - 1 - bottomEmpty].nCount == 0) ++bottomEmpty;
        piece->top += static_cast<int64_t>(top);
        piece->bottom -= static_cast<int64_t>(bottomEmpty);
    }
    boxes[static_cast<size_t>(index)] = first;
    boxes.insert(boxes.begin() + index + 1, second);
}

// Splits one located box and reads both pieces. It works destructively on info, whose boxes,
// results and kernels shrink to the pieces even when the answer is false, so callers pass a copy.
// An index outside the list selects the last box.
bool CPlateNo::NeedSplit(CRecogInfo& info, int index, std::vector<tagRECT>& boxes) const {
    std::vector<tagRECT>& located = info.locateInfo.vecRect;
    if (located.empty()) return false;
    const size_t at = index >= 0 && static_cast<size_t>(index) < located.size() ? static_cast<size_t>(index)
                                                                               : located.size() - 1;
    const size_t start = boxes.size();
    boxes.push_back(located[at]);
    SplitCcW(info.locateInfo.imgLocate, boxes, static_cast<int>(start));
    const long long narrowest = info.locateInfo.nMinWidth < 2 ? 1 : info.locateInfo.nMinWidth;
    // Pieces below the minimum width, which is at least 1, are thrown away. Losing one leaves
    // fewer than two, and the box counts as not splittable.
    boxes.erase(std::remove_if(boxes.begin() + static_cast<long>(start), boxes.end(),
                               [&](const tagRECT& piece) { return Width(piece) < narrowest; }),
                boxes.end());
    const size_t pieces = boxes.size() - start;
    // Has to happen before the reading below, since ReadChar addresses the pieces by their
    // position in info.
    located.assign(boxes.begin() + static_cast<long>(start), boxes.end());
    info.vecResult.resize(pieces);
    info.vecKernalIndex.resize(pieces);
    if (pieces < 2) return false;
    for (size_t k = 0; k < pieces; ++k) {
        _OCR_RESULT& r = info.vecResult[k];
        ReadChar(info, static_cast<int>(k), info.vecKernalIndex[k], r);
        if (Code(r) < 255) continue;
        // A piece read as a wide character takes its first narrow candidate.
        for (int c = 1; c <= 4; ++c) {
            if (r.wCandidate[c] <= 254) {
                std::swap(r.wCandidate[0], r.wCandidate[c]);
                break;
            }
        }
    }
    return true;
}

// Works through the units in order, each step relying on the one before it. A unit that is empty
// or yields a plate ends the whole call, so the units behind it are not visited.
int CPlateNo::CheckPlateNo(COutPutResult& field) const {
    for (CRecogUnit& unit : field.vecFieldUnit) {
        CRecogInfo& info = unit.recogInfo;
        UnitLists lists(info);
        std::vector<_OCR_RESULT>& chars = lists.chars;

        // 1. Nothing to do, or already a plate.
        if (chars.empty() || IsHavePlate(chars)) return 0;

        // 2. The plate begins with a province character.
        size_t p = 0;
        while (p < chars.size() && !IsChinese(Code(chars[p]))) ++p;
        if (p == chars.size()) p = 0;
        bool province = CheckFirstChar(chars[p]) == 0;
        size_t drop = p;
        if (!province && p + 1 < chars.size() && IsChinese(Code(chars[p + 1]))) {
            province = CheckFirstChar(chars[p + 1]) == 0;
            if (province) drop = p + 1;
        }
        // The front is dropped only if seven characters remain: with the plate starting at index
        // 2, nine characters lose two, while eight stay as they are.
        if (drop >= 1 && chars.size() >= drop + 7) lists.DropFront(drop);

        // 3. Wide characters after the first: police and learner finals, or two characters in one box.
        for (size_t i = chars.size(); i-- > 1;) {
            _OCR_RESULT& c = chars[i];
            if (Code(c) < 255) continue;
            if (std::any_of(c.wCandidate, c.wCandidate + 5, [](uint16_t k) { return k == kJing; })) {
                Code(c) = kJing;
                continue;
            }
            if (std::any_of(c.wCandidate, c.wCandidate + 5, [](uint16_t k) { return k == kXue; })) {
                Code(c) = kXue;
                continue;
            }
            if (i >= lists.boxes.size()) continue;  // a character without a box is not split
            const tagRECT& box = lists.boxes[i];
            // A box narrower than 80 percent of its height is taken as one character: 30 by 40
            // gives 75 and is skipped, 36 by 40 gives 90 and is split. The height test keeps the
            // division from a zero height.
            if (Height(box) >= 1 && Ratio(box) < 80) continue;
            CRecogInfo copy = info;
            std::vector<tagRECT> pieces;
            if (NeedSplit(copy, static_cast<int>(i), pieces)) {
                // NeedSplit answered true, so there are exactly two pieces. Boxes, characters and,
                // where present, kernels each get the second one at i + 1, which keeps the lists
                // parallel.
                lists.boxes[i] = pieces[0];
                lists.boxes.insert(lists.boxes.begin() + static_cast<long>(i) + 1, pieces[1]);
                _OCR_RESULT read[2] = {copy.vecResult[0], copy.vecResult[1]};
                for (int k = 0; k < 2; ++k) {
                    // The pieces are in coordinates of the located image; the unit's offset moves
                    // them to those of the character boxes.
                    read[k].rcChar = tagRECT{pieces[k].left + info.ptOffset.x, pieces[k].top + info.ptOffset.y,
                                             pieces[k].right + info.ptOffset.x, pieces[k].bottom + info.ptOffset.y};
                }
                chars[i] = read[0];
                chars.insert(chars.begin() + static_cast<long>(i) + 1, read[1]);
                if (i < lists.kernels.size()) {
                    lists.kernels[i] = copy.vecKernalIndex[0];
                    lists.kernels.insert(lists.kernels.begin() + static_cast<long>(i) + 1, copy.vecKernalIndex[1]);
                }
            }
            if (IsHavePlate(chars)) return 0;
        }

        // 4. Without a province character: from the address, or from the start of the plate.
        if (!province) {
            wchar_t ch = 0;
            const bool fromAddress = CAddress().CheckDriveAddress(ch) == 0 && ch != 0;
            bool found = false;
            if (fromAddress && chars.size() == 7) {
                Code(chars[0]) = static_cast<uint16_t>(ch);
            } else if (fromAddress && chars.size() > 7) {
                // Looks for the box where the plate begins while at least seven characters remain.
                // A ratio of 76 to 129 is a whole character and becomes the front. One of 75 or
                // less may be the left half of a character and is tried with its neighbour. Wider
                // boxes are passed over.
                for (size_t j = 0; chars.size() >= j + 7 && j + 1 < chars.size() && j + 1 < lists.boxes.size();) {
                    const tagRECT& b = lists.boxes[j];
                    if (Height(b) > 0 && Ratio(b) < 130 && Ratio(b) >= 76) {
                        lists.DropFront(j);
                        Code(chars[0]) = static_cast<uint16_t>(ch);
                        break;
                    }
                    if (Height(b) > 0 && Ratio(b) <= 75) {
                        // Taken by value before the front is dropped, because b refers into the
                        // list that DropFront changes.
                        const tagRECT u = StartUnion(b, lists.boxes[j + 1]);
                        if (Joinable(b, lists.boxes[j + 1], u)) {
                            lists.DropFront(j + 1);
                            if (!lists.boxes.empty()) lists.boxes[0] = u;
                            Code(chars[0]) = static_cast<uint16_t>(ch);
                            continue;  // position j of the shortened list
                        }
                    }
                    ++j;
                }
            } else if (fromAddress) {
                // A narrow first character belongs to the plate, so the first entries are doubled
                // to make room: A12345 becomes AA12345 and then, with 京 from the address, 京A12345.
                // A wide first character is simply overwritten.
                if (Code(chars[0]) <= 254) {
                    chars.insert(chars.begin(), chars[0]);
                    if (!lists.boxes.empty()) lists.boxes.insert(lists.boxes.begin(), lists.boxes[0]);
                    if (!lists.kernels.empty()) lists.kernels.insert(lists.kernels.begin(), lists.kernels[0]);
                }
                Code(chars[0]) = static_cast<uint16_t>(ch);
            } else if (chars.size() >= 7) {
                // The joined box is needed only for reading, so it is put into a copy. The copy's
                // boxes and the unit's lists are shortened by the same amount, which keeps index 0
                // the same character in both.
                CRecogInfo copy = info;
                std::vector<tagRECT>& copyBoxes = copy.locateInfo.vecRect;
                for (size_t j = 0; chars.size() >= j + 7 && j + 1 < chars.size() && j + 1 < copyBoxes.size();) {
                    const tagRECT& b = copyBoxes[j];
                    if (Height(b) > 0 && Ratio(b) >= 76 && Ratio(b) <= 129) {
                        UnitLists::EraseFront(copyBoxes, j);
                        lists.DropFront(j);
                        KERNALINDEX kernel = EveryKernel();
                        _OCR_RESULT read{};
                        ReadChar(copy, 0, kernel, read);
                        // The reading is accepted only if a province character is among its
                        // candidates. Either way the search ends after this one attempt.
                        if (CheckFirstChar(read) == 0) {
                            chars[0] = read;
                            found = true;
                        }
                        break;
                    }
                    if (Height(b) > 0 && Ratio(b) <= 75) {
                        const tagRECT u = StartUnion(b, copyBoxes[j + 1]);
                        if (Joinable(b, copyBoxes[j + 1], u)) {
                            UnitLists::EraseFront(copyBoxes, j + 1);
                            copyBoxes[0] = u;
                            lists.DropFront(j + 1);
                            continue;
                        }
                    }
                    ++j;
                }
            }
            // A wide first character that could not be confirmed as a province is marked with '*';
            // a narrow one is kept.
            if (!fromAddress && !found && !chars.empty() && Code(chars[0]) >= 255) Code(chars[0]) = '*';
        }

        // 5. A first character 0xDDDD followed by '1' is one character.
        if (chars.size() >= 8 && Code(chars[0]) == 0xDDDD && Code(chars[1]) == '1') {
            chars[0].rcChar.right = std::max(chars[0].rcChar.right, chars[1].rcChar.right);
            lists.DropAt(1);
        }

        // 6.-7. A plate now, or at most eight characters.
        if (IsHavePlate(chars)) return 0;
        // Eight is the longest plate IsHavePlate accepts, so anything behind that is cut from all
        // three lists.
        lists.Truncate(8);
        if (chars.size() < 2) continue;

        // 8.-9. Wide characters after the first are read again with the plate kernels.
        CRecogInfo copy = info;
        // Keeps main type 1 with subtype 15, or with subtype 17 and filter type 256. The filter
        // acts on the copy, so the unit keeps its full kernel list. If nothing is left the
        // characters stay as they are.
        copy.vecKernal.erase(std::remove_if(copy.vecKernal.begin(), copy.vecKernal.end(),
                                            [](const CKernalInfo& k) {
                                                return !(k.kernalMainType == 1 &&
                                                         (k.nKernalSubType == 15 ||
                                                          (k.nKernalSubType == 17 && k.nFilterType == 256)));
                                            }),
                             copy.vecKernal.end());
        if (copy.vecKernal.empty()) return 0;
        for (size_t i = 1; i < chars.size(); ++i) {
            if (Code(chars[i]) < 256) continue;
            KERNALINDEX kernel = EveryKernel();
            _OCR_RESULT read{};
            ReadChar(copy, static_cast<int>(i), kernel, read);
            // Only a non-zero code up to 255 replaces the character, together with its box and
            // candidates. Any other reading puts '*' in the first candidate, so no wide code
            // remains behind the first character.
            if (Code(read) >= 1 && Code(read) <= 255) {
                chars[i] = read;
            } else {
                Code(chars[i]) = '*';
            }
        }
    }
    return 0;
}

}  // namespace libRURuzuKernal
