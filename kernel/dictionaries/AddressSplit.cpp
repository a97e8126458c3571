// CAddress::SplitAddrChn: '|' after the province, the city and the county part of an address.
//
// With the province tree loaded, the province, then one of its cities, then one of that city's
// counties are chosen by their share of paired characters (score / name length); each level's
// name is consumed from the front of the text up to its last paired character, and the
// separators go after the consumed lengths.  Without the tree the marks 省 市 县 or 省 市 区 (the
// better aligned; 县 on a tie) are found in the text and a separator follows each paired mark.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "foundation/text/SequenceMatch.h"
#include "kernel/dictionaries/Address.h"

namespace libRURuzuKernal {

namespace {

struct LevelMatch {
    int score = 0;
    std::vector<CMatch> pairs;
    int LastPaired() const {
        for (int i = static_cast<int>(pairs.size()) - 1; i >= 0; --i) {
            if (pairs[i].nMatchIndex >= 0) return i;
        }
        return -1;
    }
};

LevelMatch Match(const CWideChars& name, const CWideChars& text) {
    LevelMatch m;
    m.score = CTextMatch::MatchChars(name, 0, text, m.pairs);
    return m;
}

float Ratio(const LevelMatch& m, const CWideChars& name) {
    return static_cast<float>(m.score) / static_cast<float>(std::max<size_t>(name.size(), 1));
}

// Inserts '|' at pos, or appends it when pos lies beyond the last character.
void InsertSeparator(std::wstring& text, int pos) {
    if (pos < 0) return;
    if (static_cast<size_t>(pos) >= text.size()) {
        text.push_back(L'|');
    } else {
        text.insert(text.begin() + pos, L'|');
    }
}

// The best-ratio record of list against text (strictly higher wins, starting from 0); its
// last paired index in last, -1 when none scores.
template <class Record>
const Record* BestLevel(const std::vector<Record>& list, const CWideChars& text, int& last) {
    const Record* best = nullptr;
    float bestRatio = 0.0f;
    last = -1;
    for (const Record& r : list) {
        const LevelMatch m = Match(r.m_vecName, text);
        const float ratio = Ratio(m, r.m_vecName);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = &r;
            last = m.LastPaired();
        }
    }
    return best;
}

void Consume(CWideChars& text, int last) {
    text.erase(text.begin(), text.begin() + std::min<size_t>(static_cast<size_t>(last + 1), text.size()));
}

std::wstring SplitByTree(const std::vector<CGroupAddress>& tree, const std::wstring& input) {
    CWideChars work(input.begin(), input.end());
    const CGroupAddress* province = nullptr;
    float bestRatio = 0.0f;
    int bestMean = INT_MAX;
    int n = -1;
    for (const CGroupAddress& p : tree) {
        const LevelMatch m = Match(p.m_vecName, work);
        const float ratio = Ratio(m, p.m_vecName);
        int sum = 0;
        for (const CMatch& c : m.pairs) sum += std::max(c.nMatchIndex, 0);
        const int mean = sum / static_cast<int>(std::max<size_t>(p.m_vecName.size(), 1));
        const bool wins = std::fabs(ratio - bestRatio) < 1e-6f ? mean < bestMean : ratio > bestRatio;
        if (wins) {
            province = &p;
            bestRatio = ratio;
            bestMean = mean;
            n = m.LastPaired();
        }
    }
    int c = -1, o = -1;
    if (province) {
        Consume(work, n);
        const CSecondAddress* city = BestLevel(province->m_vecSecond, work, c);
        if (city) {
            Consume(work, c);
            BestLevel(city->m_vecThird, work, o);
        }
    }
    std::wstring out = input;
    if (n != -1) InsertSeparator(out, n + 1);
    const int s = n != -1 ? 2 : 1;
    if (c != -1) InsertSeparator(out, n + c + s + 1);
    if (o != -1) InsertSeparator(out, n + c + o + s + 3);
    return out;
}

std::wstring SplitByMarks(const std::wstring& input) {
    const CWideChars text(input.begin(), input.end());
    const CWideChars county{L'省', L'市', L'县'}, district{L'省', L'市', L'区'};
    const LevelMatch a = Match(county, text), b = Match(district, text);
    const LevelMatch& chosen = b.score > a.score ? b : a;
    std::wstring out = input;
    int inserted = 0;
    for (const CMatch& mark : chosen.pairs) {
        if (mark.nMatchIndex < 0) continue;
        InsertSeparator(out, mark.nMatchIndex + 1 + inserted);
        ++inserted;
    }
    return out;
}

}  // namespace

int CAddress::SplitAddrChn(const wchar_t* text, wchar_t* out, int capacity) const {
    if (!text || !out || capacity <= 0) return 1;
    const std::wstring input(text);
    const std::wstring marked = bLoadProvinceFile ? SplitByTree(m_vecAddressRead, input) : SplitByMarks(input);
    if (marked.size() >= static_cast<size_t>(capacity)) return 1;
    std::copy(marked.begin(), marked.end(), out);
    out[marked.size()] = L'\0';
    return 0;
}

}  // namespace libRURuzuKernal
