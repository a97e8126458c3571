// The key-character table and character boxes of the key-word readers, and the key-word line
// filters: the title finders read single characters and mark the key-character
// table entries they found; characters of the key words may turn up on several text lines, so
// the matches are reduced to the key-word line (and, for the driving licence, a second title
// line) before the title geometry is computed.
//
// Entries are labelled in table order: an unlabelled matched entry opens a label, and later
// matched entries join it by their distance to the entry that opened it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/KeyCharacters.h"
#include "corners/CornerImages.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// Integer mean width and height of the matched entries whose box is no wider than maxWH times
// its height nor taller than 1.5 times its width; false when none is.
bool MeanSize(const CCloudGeneral::KeyTable& table, int n, double maxWH, int& avgW, int& avgH) {
    int64_t sumW = 0, sumH = 0;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const auto& e = table[size_t(k)];
        if (e.second != 1) continue;
        const int w = Width(e.first.rcChar), h = Height(e.first.rcChar);
        if (double(w) / h > maxWH || double(h) / w > 1.5) continue;
        sumW += w;
        sumH += h;
        ++count;
    }
    avgW = count ? int(sumW / count) : 0;
    avgH = count ? int(sumH / count) : 0;
    return count > 0;
}

// Labels of the matched entries (0 none); `joins(k, m)` says whether entry m joins the label
// entry k opened.  Answers the number of labels.
template <typename Joins>
int Label(const CCloudGeneral::KeyTable& table, int n, std::vector<int>& labels, Joins joins) {
    labels.assign(size_t(n), 0);
    int next = 0;
    for (int k = 0; k < n; ++k) {
        if (table[size_t(k)].second != 1 || labels[size_t(k)] != 0) continue;
        labels[size_t(k)] = ++next;
        for (int m = k + 1; m < n; ++m)
            if (table[size_t(m)].second == 1 && labels[size_t(m)] == 0 && joins(k, m)) labels[size_t(m)] = next;
    }
    return next;
}

}  // namespace

namespace cardkinds {

CCloudGeneral::KeyTable KeyCharacterTable(std::initializer_list<uint16_t> characters) {
    CCloudGeneral::KeyTable table;
    for (uint16_t code : characters) {
        OCR_RESULT entry{};
        entry.wCandidate[0] = code;
        table.emplace_back(entry, 0);
    }
    return table;
}

std::vector<tagRECT> CharacterBoxes(CRawImage& binaryCrop, double maxRatio) {
    std::vector<tagRECT> boxes;
    for (const tagRECT& r : corners::ConnectedRects(binaryCrop)) {
        const int w = Width(r), h = Height(r);
        if (w < 9 || w > 99 || h < 9 || h > 99) continue;
        const double wh = double(w) / h, hw = double(h) / w;
        if (wh > 0.7 && wh < maxRatio && hw > 0.7 && hw < maxRatio) boxes.push_back(r);
    }
    return boxes;
}

KeyRow ReadRow(const CCloudGeneral::KeyTable& table, int state, double maxWH) {
    KeyRow row;
    int64_t sumH = 0, sumBottom = 0;
    for (size_t k = 0; k < table.size(); ++k) {
        const auto& e = table[k];
        if (e.second != state) continue;
        const int w = Width(e.first.rcChar), h = Height(e.first.rcChar);
        if (maxWH > 0.0 && (!(double(h) / w <= 1.5) || !(double(w) / h <= maxWH))) continue;
        const int position = int(k <= 12 ? k : k - 13);
        if (row.n == 0) {
            row.first = e.first.rcChar;
            row.pf = position;
        }
        row.last = e.first.rcChar;
        row.pl = position;
        ++row.n;
        sumH += h;
        sumBottom += e.first.rcChar.bottom;
    }
    if (row.n) {
        row.avgH = int(sumH / row.n);
        row.avgBottom = int(sumBottom / row.n);
    }
    return row;
}

}  // namespace cardkinds

void CCloudGeneral::FilterKeyWords(KeyTable& table, int count) {
    const int n = std::min(count, int(table.size()));
    if (n < 1) return;
    int avgW = 0, avgH = 0;
    if (MeanSize(table, n, double(1.2f), avgW, avgH)) m_fCharHeight = float(avgH);

    std::vector<int> labels;
    const int labelCount = Label(table, n, labels, [&](int k, int m) {
        return std::llabs(table[size_t(m)].first.rcChar.top - table[size_t(k)].first.rcChar.top) < avgH;
    });
    if (labelCount == 0) return;

    // Members, mean top and mean height per label (index 1..labelCount).
    std::vector<int64_t> members(size_t(labelCount) + 1, 0), tops(members), heights(members);
    for (int k = 0; k < n; ++k) {
        const int l = labels[size_t(k)];
        if (l == 0) continue;
        const tagRECT& r = table[size_t(k)].first.rcChar;
        ++members[size_t(l)];
        tops[size_t(l)] += r.top;
        heights[size_t(l)] += std::llabs(r.bottom - r.top);
    }
    for (int l = 1; l <= labelCount; ++l) {
        tops[size_t(l)] /= members[size_t(l)];
        heights[size_t(l)] /= members[size_t(l)];
    }

    // The vehicle licence's back row (6 key words) is the lowest line of its page; titles head
    // theirs.
    const bool backRow = n == 6;
    int largest = 1, outermost = 1, tallest = 1;
    for (int l = 2; l <= labelCount; ++l) {
        if (members[size_t(l)] >= members[size_t(largest)]) largest = l;
        if (backRow ? tops[size_t(l)] > tops[size_t(outermost)] : tops[size_t(l)] < tops[size_t(outermost)])
            outermost = l;
        if (heights[size_t(l)] > heights[size_t(tallest)]) tallest = l;
    }
    auto height = [&](int l) { return heights[size_t(l)]; };
    int kept = largest;
    if (largest == outermost && largest == tallest) {
        kept = largest;
    } else if (largest == tallest) {
        kept = n == 13 && members[size_t(largest)] == members[size_t(outermost)] ? outermost : largest;
    } else if (largest == outermost) {
        kept = backRow && height(tallest) - height(largest) > 5 ? tallest : largest;
    } else if (backRow) {
        if (height(tallest) - height(outermost) <= 4)
            kept = outermost;
        else if (height(tallest) - height(largest) < 5)
            kept = largest;
        else
            kept = tallest;
    } else {
        kept = tallest;
    }
    for (int k = 0; k < n; ++k)
        if (labels[size_t(k)] != 0 && labels[size_t(k)] != kept) table[size_t(k)].second = 0;

    if (n != 13) return;
    // A title character far right of its mirror in the line was read off the title.
    std::vector<tagRECT> line;
    for (int k = 0; k < n; ++k)
        if (labels[size_t(k)] == kept) line.push_back(table[size_t(k)].first.rcChar);
    std::stable_sort(line.begin(), line.end(), sort_rcx);
    const size_t size = line.size();
    if (size < 2) return;
    for (size_t j = 0; j < size / 2; ++j) {
        const tagRECT& far = line[size - 1 - j];
        if (far.right - line[j].right <= 11 * int64_t(avgW)) continue;
        for (int k = 0; k < 13; ++k) {
            const tagRECT& r = table[size_t(k)].first.rcChar;
            if (table[size_t(k)].second == 1 && r.left == far.left && r.top == far.top && r.right == far.right &&
                r.bottom == far.bottom) {
                table[size_t(k)].second = 0;
                break;
            }
        }
    }
}

void CCloudGeneral::FilterKeyWordsForDL(KeyTable& table, int count, bool& secondLine) {
    secondLine = false;
    const int n = std::min(count, int(table.size()));
    if (n < 1) return;
    int avgW = 0, avgH = 0;
    if (MeanSize(table, n, double(1.4f), avgW, avgH)) m_fCharHeight = float(avgH);

    std::vector<int> labels;
    const int labelCount = Label(table, n, labels, [&](int k, int m) {
        const tagRECT& a = table[size_t(k)].first.rcChar;
        const tagRECT& b = table[size_t(m)].first.rcChar;
        const int gap = std::abs(int(b.left - a.right));
        return b.left >= a.left && gap >= 1 && std::llabs(b.top - a.top) < avgH &&
               int64_t(gap) < int64_t(avgW) * ((m - k) / 2 + 10);
    });
    if (labelCount == 0) return;
    std::vector<int> members(size_t(labelCount) + 1, 0);
    for (int l : labels)
        if (l) ++members[size_t(l)];

    int main = 1, second = 0;
    for (int l = 2; l <= labelCount; ++l) {
        if (members[size_t(l)] >= members[size_t(main)]) {
            second = main;
            main = l;
        } else if (second == 0 || members[size_t(l)] >= members[size_t(second)]) {
            second = l;
        }
    }
    secondLine = labelCount >= 2 && second != 0 && members[size_t(second)] > 3;
    for (int k = 0; k < n; ++k) {
        const int l = labels[size_t(k)];
        if (l == 0 || l == main) continue;
        table[size_t(k)].second = secondLine && l == second ? 2 : 0;
    }
}
