/*
 * Turns the recognised characters of a nation field into one of the built-in names or a default.
 * CheckNation hands the front unit to MatchNation, which has InitData cut the name list on first
 * use, puts candidate codes in place one at a time and lets FindMaxMatchNation score each trial
 * text against the whole list. Where characters are rewritten only their first candidate code is
 * replaced. The name list is kept in the object, so later calls on the same object reuse it.
 */
#include "kernel/dictionaries/Nation.h"

#include <algorithm>

#include "kernel/dictionaries/CandidateRefine.h"

namespace libRURuzuKernal {

namespace {

using Chars = std::vector<_OCR_RESULT>;

constexpr wchar_t kZu = 0x65CF;   // 族
constexpr wchar_t kHan = 0x6C49;  // 汉
constexpr wchar_t kShe = 0x7572;  // 畲

// The names, in list order (the order decides ties): one length per name, the characters one
// after another.
constexpr int kLengths[CNation::kNameCount] = {5, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2,
                                               2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// InitData cuts this text by kLengths alone, so the lengths must add up to the text's length; one
// wrong length shifts every later name. The first cut takes 5 characters, 新疆维吾尔, the second 4,
// 乌孜别克.
constexpr const wchar_t* kNames =
    L"新疆维吾尔乌孜别克柯尔克孜达斡尔哈萨克维吾尔俄罗斯塔吉克塔塔尔鄂伦春鄂温克穿青人"
    L"蒙古普米哈尼傈僳阿昌独龙布依仫佬门巴德昂朝鲜锡伯高山拉祜纳西景颇布朗赫哲保安裕固基诺土家仡佬撒拉东乡毛南珞巴"
    L"汉苗瑶满佤畲水羌回藏白土傣黎怒彝壮侗京";

bool IsZu(const _OCR_RESULT& r) {
    return r.wCandidate[0] == kZu || r.wCandidate[1] == kZu || r.wCandidate[2] == kZu;
}

// 合 and 舍 are read as 畲.
wchar_t MapShe(wchar_t code) { return code == L'合' || code == L'舍' ? kShe : code; }

void WriteDefault(Chars& chars) {
    if (chars.empty()) {
        _OCR_RESULT han{};
        han.wCandidate[0] = kHan;
        chars.push_back(han);
    } else if (chars.size() == 1) {
        chars[0].wCandidate[0] = kHan;
    } else {
        chars.resize(2);
        chars[0].wCandidate[0] = kHan;
        chars[1].wCandidate[0] = kZu;
    }
}

}  // namespace

void CNation::InitData() {
    if (m_bInitData) return;
    m_vecNation.clear();
    const wchar_t* at = kNames;
    for (int length : kLengths) {
        m_vecNation.emplace_back(at, at + length);
        at += length;
    }
    m_bInitData = true;
}

// A failed front unit is erased only while another follows, so the last one remains to receive the
// default. WriteDefault counts the characters MatchNation has left, after any inner 族 was removed.
int CNation::CheckNation(CStdStr<wchar_t> path, COutPutResult& field) {
    m_strNationFile = path;
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    while (!units.empty()) {
        if (MatchNation(units.front().recogInfo.vecResult)) {
            units.resize(1);
            return 0;
        }
        if (units.size() == 1) break;
        units.erase(units.begin());
    }
    if (units.empty()) return 1;
    WriteDefault(units.front().recogInfo.vecResult);
    return 1;
}

bool CNation::MatchNation(Chars& chars) {
    InitData();
    // 族 inside the text is removed; at its end it is set aside.
    bool trailingZu = false;
    for (size_t i = 0; i < chars.size();) {
        if (!IsZu(chars[i])) {
            ++i;
        } else if (i + 1 < chars.size()) {
            chars.erase(chars.begin() + static_cast<long>(i));
            i = 0;
        } else {
            trailingZu = true;
            break;
        }
    }
    // For 回族 n is 1 and only 回 is matched; for a lone 族 n is 0, no trial runs and the match fails.
    const size_t n = chars.size() - (trailingZu ? 1 : 0);
    CWideChars codes = candidaterefine::Codes(chars);
    codes.resize(n);

    std::vector<CWideChars> best;
    int bestScore = 0;
    for (size_t j = 0; j < n && best.empty(); ++j) {
        candidaterefine::TryCandidates(
            chars[j], codes, j, 0, 4,
            [&](const CWideChars& trial) {
                std::vector<CWideChars> candidates;
                std::vector<std::vector<CMatch>> matches;
                const int score = FindMaxMatchNation(trial, m_vecNation, candidates, matches);
                // A tie between names, or no name at all, rejects this trial.
                if (candidates.size() != 1) return false;
                best = candidates;
                bestScore = score;
                return true;
            },
            &MapShe);
    }
    if (best.empty()) return false;

    const CWideChars& name = best.front();
    const size_t length = name.size();
    // A two-character name needs a score of 100. Below the limit the result is still true, but the
    // characters stay as they are.
    if (bestScore < 50 * static_cast<int>(length)) return true;
    if (n < length) {
        const _OCR_RESULT copy = chars.back();  // the last work character, or the 族 set aside
        // For 维吾 matched to 维吾尔 one copy is added. With 族 set aside the size becomes length + 1,
        // which the write to chars[length] below relies on.
        chars.insert(chars.end(), length - n, copy);
    } else if (n > length) {
        chars.resize(length + (trailingZu ? 1 : 0));
    }
    for (size_t p = 0; p < length; ++p) chars[p].wCandidate[0] = static_cast<uint16_t>(name[p]);
    if (trailingZu) chars[length].wCandidate[0] = kZu;
    return true;
}

int CNation::FindMaxMatchNation(CWideChars codes, std::vector<CWideChars> names, std::vector<CWideChars>& candidates,
                                std::vector<std::vector<CMatch>>& matches) {
    candidates.clear();
    matches.clear();
    int bestRaw = 0, bestPerChar = 0;
    for (const CWideChars& name : names) {
        std::vector<CMatch> match;
        const int raw = MatchChars(codes, name, match);
        if (raw == 0 || raw < bestRaw) continue;
        // At an equal raw score the shorter name wins: 200 gives 100 per character for two
        // characters but 50 for four. Names equal in both values are all kept, which MatchNation
        // sees as a tie.
        const int perChar = raw / std::max<int>(1, static_cast<int>(name.size()));
        if (raw > bestRaw || perChar > bestPerChar) {
            candidates.clear();
            matches.clear();
            bestPerChar = perChar;
        } else if (perChar < bestPerChar) {
            continue;
        }
        candidates.push_back(name);
        matches.push_back(std::move(match));
        bestRaw = raw;
    }
    return bestRaw;
}

}  // namespace libRURuzuKernal
