/*
 * Repairs the recognised characters of Chinese name fields in place and turns names printed as
 * letter or digit codes into text. For a field, CheckName settles on one unit, lets ModifyName
 * prune or split it, repairs misread characters, resolves close candidates by frequency and
 * filters the result last. These steps share a unit's character results and its boxes, two lists
 * matched by index, so code that erases from one has to consider the other. For codes,
 * ProcessNameInfo picks a converter, and both converters cut the text into groups of four and
 * append one character per group. AjustNameFreq, EraseNoise and CmpStr stand outside both paths.
 */
#include "kernel/postprocess/NameCH.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Gb2unicode.h"
#include "kernel/dictionaries/CharFrequency.h"
#include "kernel/postprocess/CharClass.h"

namespace libRURuzuKernal {

// One flat string searched character by character. Compound surnames are entered as their single
// characters, so each of those characters also passes as a surname on its own.
const wchar_t* const CNameCH::kSurnames =
    L"玉馬許赵宝付趙钱孙仝孫李周吴郑王冯馮陈陳褚卫蒋沈韩杨朱秦尤许何吕施张張孔曹严华金魏陶姜戚谢邹喻柏水窦章云苏潘葛奚范彭郎鲁韦昌马苗凤花方俞任袁柳酆鲍史唐费廉岑薛雷贺倪汤滕殷罗毕郝邬安常乐于时傅皮卞齐康伍余元卜顾孟平黄和穆萧尹姚邵湛汪祁毛禹狄米贝明臧计伏成戴谈宋茅庞熊纪舒屈项祝董梁杜阮蓝闵席季麻强贾路娄危江童颜郭梅盛林刁钟徐邱骆高夏蔡田樊胡凌霍虞万支柯昝管卢莫房裘缪干解应宗丁宣贲邓郁单杭洪包诸左石崔吉钮龚程嵇邢滑裴陆荣翁荀羊於惠甄诎家封芮羿储靳汲邴糜松井段富巫乌焦巴弓牧隗山谷车侯宓蓬全郗班仰秋仲伊宫宁仇栾暴甘钭厉戎祖武符刘劉景詹束龙叶幸司韶郜黎蓟薄印宿白怀蒲邰从鄂索咸籍赖卓蔺屠蒙池乔阴鬱胥能苍双闻莘党翟谭贡劳逄姬申扶堵冉宰芦旷肖茆果鄒郦雍舄璩桑桂濮牛寿通边扈燕冀郏浦尚农温别庄晏柴翟阎充慕连茹习宦艾鱼容向古易延慎戈廖庾终暨居仉督衡步都耿满弘匡国文寇广禄阙东殴晋楚阎归海法汝岳帅缑鄢涂钦殳沃亢况后有琴利商墨哈谯笪年爱阳佟牟佘佴伯赏蔚越夔隆师巩厍聂晁勾敖融冷訾辛阚那简饶空曾毋沙养鞠须丰巢关蒯相查後荆红游竺权逯盖益桓公言福万俟司马上官欧阳夏侯诸葛闻人东方赫连皇甫尉迟公羊澹台公冶宗政濮阳淳于单于太叔申屠孙仲孙轩辕令狐钟离宇文长孙慕容鲜于闾丘司徒司空亓官司寇子车颛孙端木巫马公西漆雕乐正壤驷公良拓拔夹谷宰父谷粱段干百里东郭南门呼延微生羊舌梁丘左丘东门西门南宫斯琴陸龔闽英孝及回腾户邸候庚母壮员千效藏渠玄首阿刚黃望代占衣闫朴瞿兰贯郄苟栗麦邝来留冼布区招列丛问覃隋敬达铁豆息曲由大永承战同见浮闰节赤谌类未仵静但才闭治郇卯运菅冠本颉苑义贵奉宾辜伞宛移鄭盧拱外昂种洛尘凡直可多智补赛改随塔发奎火潜吁角库句竹盘远茶庆杲靖粟逢黑肇彦普七孛启凃呙完秘寸亚弋鹿买剂甯自小扎妥散";
const wchar_t* const CNameCH::kNeverInNames = L"屎粪矮疖痔痴傻呆戮娼婢肾鳖";

namespace {

// The frequency rank of a name's character i (smaller is more common): the first among surname
// characters, the others among given-name characters.
int Rank(size_t i, uint16_t code) {
    const CCharFrequency frequency;
    return i == 0 ? frequency.GetSurnameFreqDist(code) : frequency.GetNameFreqDist(code);
}

uint16_t& Code(_OCR_RESULT& r) { return r.wCandidate[0]; }
uint16_t Code(const _OCR_RESULT& r) { return r.wCandidate[0]; }
bool Valid(uint16_t code) { return code != 0 && code != 0xFFFF; }
// wcschr also finds the terminator of the list, so without the zero test an empty code would count
// as listed.
bool Listed(const wchar_t* list, uint16_t code) { return code != 0 && std::wcschr(list, static_cast<wchar_t>(code)); }

long long Width(const tagRECT& r) { return r.right - r.left; }
long long Height(const tagRECT& r) { return r.bottom - r.top; }

// Applies one code-form conversion to the leading run of code characters of text.
template <typename IsCodeChar, typename Convert>
int ConvertCodeRun(const CStdStr<wchar_t>& text, CStdStr<wchar_t>& out, IsCodeChar isCodeChar, Convert convert) {
    // An empty text returns before out is cleared, so out keeps its earlier content; every other
    // path starts from an empty out.
    if (text.empty()) return 0;
    out.clear();
    size_t run = 0;
    while (run < text.size() && isCodeChar(text[run])) ++run;
    // Only the leading run counts and whatever follows it is ignored: for the digit converter
    // "16011602-7" has a run of 8 and gives two groups. A run of 10 fails with out already empty,
    // and a run of 0 succeeds with nothing appended.
    if (run % 4 != 0) return 0;
    // The result of convert is not looked at, so a group without a character just disappears from
    // the name and the return value is still 1.
    for (size_t i = 0; i < run; i += 4) convert(text.Mid(static_cast<int>(i), 4));
    return 1;
}

template <typename T>
void EraseRange(std::vector<T>& list, size_t first, size_t last) {
    // Both ends are clamped to the list, and the range is half-open. A start at or past the end
    // erases nothing, so callers may pass positions beyond a shorter list.
    first = std::min(first, list.size());
    last = std::min(last, list.size());
    if (first < last) list.erase(list.begin() + static_cast<long>(first), list.begin() + static_cast<long>(last));
}

}  // namespace

// ---- code-form names ------------------------------------------------------------------------

char HK_MAC_TWAIN_CODE_TO_GBK::getMap16(wchar_t letter) const {
    static const char kHex[] = "0123456789ABCDEF";
    return letter >= L'A' && letter <= L'P' ? kHex[letter - L'A'] : ' ';
}

// Each letter adds one hexadecimal digit, the first being the highest: "LAKB" gives 11, 0, 10, 1,
// which is 0xB0A1 or 45217. The space returned by getMap16 marks a character outside the range,
// and one such character fails the whole code.
int HK_MAC_TWAIN_CODE_TO_GBK::transToGbk(const CStdStr<wchar_t>& code) const {
    if (code.size() != 4) return -1;
    int value = 0;
    for (const wchar_t c : code) {
        if (getMap16(c) == ' ') return -1;
        value = value * 16 + (c - L'A');
    }
    return value;
}

int CNameCH::Power16(int n) const {
    int value = 1;
    // The cap means that any n above 7 gives the same value as 7, 268435456.
    for (int i = 0; i < n && i < 7; ++i) value *= 16;  // 16^8 does not fit an int
    return value;
}

int CNameCH::str16ToNum10(const char* text) const {
    if (!text) return 0;
    const size_t length = std::strlen(text);
    // Unsigned arithmetic keeps the overflow of long texts defined. After eight characters the
    // weight has wrapped to 0, so only the last eight contribute.
    unsigned int value = 0, weight = 1;
    // Starts at 0, so a last character that is no digit counts as 0: "1g" gives 16, while "g1"
    // repeats the 1 and gives 17. Upper-case letters fall under the same rule.
    int digit = 0;
    for (size_t i = length; i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }  // any other character repeats the digit read before it
        value += static_cast<unsigned int>(digit) * weight;
        weight *= 16;
    }
    return static_cast<int>(value);
}

int CNameCH::CharsToGbk(const CStdStr<wchar_t>& code, CStdStr<wchar_t>& out) const {
    const int gbk = HK_MAC_TWAIN_CODE_TO_GBK().transToGbk(code);
    // A malformed code and a code without a character both become 0 here, so the caller cannot
    // tell them apart and out is untouched in either case.
    const int unicode = gbk < 0 ? 0 : CGb2unicode::gbk2unicode(gbk);
    if (unicode == 0) return 0;
    out += static_cast<wchar_t>(unicode);
    return 1;
}

int CNameCH::Gb2312ToGbk(const wchar_t* code, CStdStr<wchar_t>& out) const {
    if (!code || std::wcslen(code) != 4) return 0;
    const std::wstring zone(code, 2), position(code + 2, 2);
    char hex[32];
    // Adding 160 (0xA0) to zone and position gives the two bytes of the code. For "1601" they are
    // 176 and 161, printed as "b0a1" and read back as 45217. The format has to stay lower-case,
    // because str16ToNum10 does not recognise upper-case digits.
    std::snprintf(hex, sizeof hex, "%x%x", CCommanfuncRURuzu::Wtoi(zone.c_str()) + 160,
                  CCommanfuncRURuzu::Wtoi(position.c_str()) + 160);
    const int unicode = CGb2unicode::gbk2unicode(str16ToNum10(hex));
    if (unicode != 0) out += static_cast<wchar_t>(unicode);  // a code without a character adds nothing
    return 1;
}

int CNameCH::ProcessNameInfoCCCC(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>&, CStdStr<wchar_t>& out,
                                 RECOGTYPE) const {
    return ConvertCodeRun(
        text, out, [](wchar_t c) { return c >= L'A' && c <= L'P'; },
        [&](const CStdStr<wchar_t>& group) { CharsToGbk(group, out); });
}

int CNameCH::ProcessNameInfoDDDD(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>&, CStdStr<wchar_t>& out,
                                 RECOGTYPE) const {
    return ConvertCodeRun(
        text, out, [](wchar_t c) { return charclass::IsDigit(static_cast<unsigned long>(c)); },
        [&](const CStdStr<wchar_t>& group) { Gb2312ToGbk(group.c_str(), out); });
}

int CNameCH::ProcessNameInfo(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text,
                             const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) const {
    // The output format and the type are handed on, but neither converter uses them.
    if (inFormat == L"CCCC") return ProcessNameInfoCCCC(text, outFormat, out, type);
    return ProcessNameInfoDDDD(text, outFormat, out, type);
}

// ---- name checks ----------------------------------------------------------------------------

int CNameCH::cacuRecogConf(const std::vector<_OCR_RESULT>& results) const {
    int sum = 0, count = 0;
    for (const _OCR_RESULT& r : results) {
        // Characters without a lead over the second candidate are left out rather than counted as
        // 0, so they do not lower the mean. Distances of 30 and 40 contribute 25.
        if (r.wDistance[1] <= r.wDistance[0]) continue;
        sum += static_cast<int>((1.0 - static_cast<double>(r.wDistance[0]) / r.wDistance[1]) * 100.0);
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

int CNameCH::ConfirmConfidence(const std::vector<_OCR_RESULT>& results, int first, int last,
                               int& meanDistance) const {
    const int size = static_cast<int>(results.size());
    // A bad range gives -1 and leaves meanDistance unchanged.
    if (first < 0 || first >= size || last >= size || last < first) return -1;
    int sum = 0, firstDistances = 0;
    for (int i = first; i <= last; ++i) {
        const _OCR_RESULT& r = results[static_cast<size_t>(i)];
        int d = 0;
        for (int k = 0; k < 5; ++k) {
            if (Valid(r.wCandidate[k])) d += r.wDistance[k];
        }
        // A character whose valid candidates have no distance at all cannot be rated and would
        // make the divisor zero, so the whole range gets confidence 0.
        if (d == 0) {
            meanDistance = firstDistances;
            return 0;
        }
        // The confidence is the share of the distance that does not belong to the first candidate:
        // with five valid candidates at 10, 20, 30, 20 and 20 the sum is 100 and the result 90.
        sum += (d - r.wDistance[0]) * 100 / d;
        firstDistances += r.wDistance[0];
    }
    const int count = last - first + 1;
    meanDistance = firstDistances / count;
    return sum / count;
}

// Pairs for which the first candidate is kept even when the second is almost as close. The order
// matters: the same two characters the other way round are not exempt.
bool CNameCH::IsPass(const _OCR_RESULT& r) const {
    return (r.wCandidate[0] == u'品' && r.wCandidate[1] == u'晶') || (r.wCandidate[0] == u'玉' && r.wCandidate[1] == u'王');
}

void CNameCH::CheckNameByFrequency(std::vector<_OCR_RESULT>& results) const {
    if (results.empty() || results.size() > 4) return;
    for (size_t i = 0; i < results.size(); ++i) {
        _OCR_RESULT& r = results[i];
        const long d0 = r.wDistance[0], d1 = r.wDistance[1];
        // Only near ties are reconsidered, where the second distance exceeds the first by at most
        // a tenth: 100 and 108 qualify, 100 and 115 do not. The zero test protects the division.
        if (d0 == 0 || d1 < d0 || static_cast<float>(d1 - d0) / static_cast<float>(d0) > 0.1f || IsPass(r)) continue;
        if (!Valid(Code(r))) return;
        auto rank = [&](uint16_t code) { return Rank(i, code); };
        int count = 1;
        while (count < 3 && Valid(r.wCandidate[count])) ++count;
        unsigned long long sumD = 0, sumF = 0;
        unsigned long long ranks[3] = {};
        for (int k = 0; k < count; ++k) {
            // A negative rank is raised to 0 because the unsigned conversion would turn it into a
            // huge number and distort the sum.
            ranks[k] = static_cast<unsigned long long>(std::max(rank(r.wCandidate[k]), 0));
            sumD += r.wDistance[k];
            sumF += ranks[k];
        }
        if (sumD == 0) return;
        int best = 0;
        long long bestScore = 0;
        for (int k = 0; k < count; ++k) {
            const long dk = r.wDistance[k];
            // Each alternative has to be within a tenth of the first distance itself, so a distant
            // third candidate adds to the sums but cannot win.
            if (k > 0 && (dk < d0 || (dk - d0) * 10 > d0)) continue;
            // Each score is the share of the total not owed to the candidate, weighted 85 to 15
            // for distance against rank. Distances 100 and 105 with ranks 900 and 100 give 4502
            // and 5496, so the second candidate wins on its better rank.
            const unsigned long long a = (sumD - static_cast<unsigned long long>(dk)) * 10000 / sumD;
            const unsigned long long b = (sumF - ranks[k]) * 10000 / std::max<unsigned long long>(sumF, 1);
            const long long score = static_cast<long long>(a * 8500 + b * 1500) / 10000;
            // The first candidate sets the mark and the comparison is strict, so a tie keeps the
            // earlier candidate.
            if (k == 0 || score > bestScore) {
                best = k;
                bestScore = score;
            }
        }
        // Only the code is replaced. The distances stay as they were, and the former first code is
        // no longer among the candidates.
        Code(r) = r.wCandidate[best];
    }
}

int CNameCH::EmbellishName(CRecogInfo& info) const {
    std::vector<_OCR_RESULT>& results = info.vecResult;
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [](const _OCR_RESULT& r) { return Listed(CNameCH::kNeverInNames, Code(r)); }),
                  results.end());
    // One character is no name, so a single survivor is dropped as well. The boxes are not touched
    // here, and the return value is always 0.
    if (results.size() < 2) results.clear();
    return 0;
}

void CNameCH::eraseMinorityDot(std::vector<_OCR_RESULT>& results) const {
    if (results.size() < 4) return;
    long long sumW = 0, sumH = 0;
    for (const _OCR_RESULT& r : results) {
        sumW += Width(r.rcChar);
        sumH += Height(r.rcChar);
    }
    const long long n = static_cast<long long>(results.size());
    const long long meanW = sumW / n, meanH = sumH / n;
    // The margin grows with the mean height and stops at 8, which a third of the height reaches at
    // 24.
    const long long margin = meanH >= 24 ? 8 : meanH / 3;
    for (size_t i = 1; i + 1 < results.size();) {
        const tagRECT& c = results[i].rcChar;
        const tagRECT& p = results[i - 1].rcChar;
        const tagRECT& q = results[i + 1].rcChar;
        // With three characters from 10 to 40 and one between them from 11 to 20, the mean height
        // is 24 and the margin 8. The small one starts above 12 and ends above 32, so it is an
        // upper mark.
        const bool upperMark = c.top <= std::min(p.top, q.top) + 2 && c.bottom < std::min(p.bottom, q.bottom) - margin;
        const bool lowerMark = c.bottom >= std::max(p.bottom, q.bottom) - 2 && c.top > std::max(p.top, q.top) + margin;
        const bool small = Width(c) <= meanW / 2 && Height(c) <= meanH / 2;
        if (upperMark || lowerMark || small) {
            // The index stays, so the next character is compared with the same left neighbour. The
            // first and last characters are never candidates for removal, and the means are not
            // recomputed.
            results.erase(results.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

bool CNameCH::ModifyName(CRecogInfo& info) const {
    std::vector<_OCR_RESULT>& R = info.vecResult;
    std::vector<tagRECT>& B = info.locateInfo.vecRect;
    // Results and boxes are addressed by the same index below, so lists of unequal length reject
    // the unit before anything is erased.
    if (R.size() != B.size()) return true;
    auto eraseAt = [&](size_t first, size_t last) {
        EraseRange(R, first, last);
        EraseRange(B, first, last);
    };
    // Runs backwards so that an erasure does not shift the positions still to be visited.
    for (size_t i = R.size(); i-- > 0;) {
        if (!charclass::IsChinese(Code(R[i]))) eraseAt(i, i + 1);
    }
    if (R.empty()) return true;

    // Noise before the name: the first character must look like the ones after it.
    bool firstStays = false;
    // Needs two characters to compare with. When two or fewer remain, firstStays is false and the
    // certainty checks and the split are skipped.
    while (R.size() >= 3) {
        const size_t next = std::min<size_t>(3, R.size() - 1);
        long long w = 0, h = 0, top = 0, centre = 0;
        for (size_t k = 1; k <= next; ++k) {
            w += Width(B[k]);
            h += Height(B[k]);
            top += B[k].top;
            centre += (B[k].top + B[k].bottom) / 2;
        }
        const long long n = static_cast<long long>(next);
        w /= n, h /= n, top /= n, centre /= n;
        // The first box has to reach below the lower of the mean centre and the 60 percent line.
        // Followers from 100 to 140 give 120 and 124, so a mark ending at 118 is dropped.
        const long long threshold = std::max(centre, top + h * 6 / 10);
        const tagRECT& f = B[0];
        // With mean followers of 40 by 40, the first box must be wider than 16, higher than 20,
        // exceed 28 in one direction and cover more than 533.
        firstStays = threshold < f.bottom && h / 2 < Height(f) && w * 4 / 10 < Width(f) &&
                     (w * 7 / 10 < Width(f) || h * 7 / 10 < Height(f)) && Width(f) * Height(f) > w * h / 3;
        if (firstStays) break;
        eraseAt(0, 1);
    }

    if (firstStays) {
        // A first or last character far more certain than its neighbours does not belong.
        int unused = 0;
        auto conf = [&](size_t i) { return ConfirmConfidence(R, static_cast<int>(i), static_cast<int>(i), unused); };
        const size_t n = R.size();
        bool firstRemoved = false;
        if (n == 4) {
            const int a = (conf(1) + conf(2)) / 2;
            if (conf(0) >= std::max(a + 100, a * 16 / 10)) {
                eraseAt(0, 1);
                firstRemoved = true;
            }
        }
        // n was taken before any erasure, so n - 1 is a valid index only while the first character
        // is still there.
        if ((n == 3 || n == 4) && !firstRemoved) {
            const int s = conf(n - 3) + conf(n - 2);
            if (conf(n - 1) >= std::max(s + 100, s * 16 / 10)) eraseAt(n - 1, n);
        }

        if (R.size() >= 4) SplitName(info);
    }
    return R.size() < 2;
}

void CNameCH::SplitName(CRecogInfo& info) const {
    std::vector<_OCR_RESULT>& R = info.vecResult;
    std::vector<tagRECT>& B = info.locateInfo.vecRect;
    const int n = static_cast<int>(R.size());
    // Starting at -1 leaves out overlaps, and the cap of 100 on smallest limits the inset of the
    // dot's box. Equal widest gaps keep the leftmost, and u is the first character to its right.
    long long widest = -1, smallest = 100, gapSum = 0, widthSum = 0;
    int u = -1;
    for (int k = 1; k < n; ++k) {
        const long long gap = B[static_cast<size_t>(k)].left - B[static_cast<size_t>(k - 1)].right;
        if (gap > widest) {
            widest = gap;
            u = k;
        }
        smallest = std::min(smallest, gap);
        gapSum += gap;
        widthSum += Width(B[static_cast<size_t>(k)]);
    }
    const double meanGap = static_cast<double>(gapSum) / (n - 1);
    const double meanWidth = static_cast<double>(widthSum) / (n - 1);
    // Without any gap above -1 there is no place to split (u stays -1).
    const bool examine = u >= 1 && ((widest > std::max(1.5 * meanGap, meanWidth)) || (n >= 6 && widest > 1.5 * meanGap));
    if (!examine) return;

    int unused = 0;
    const int left = ConfirmConfidence(R, 0, u - 1, unused);
    const int right = ConfirmConfidence(R, u, n - 1, unused);
    const int minimum = info.locateInfo.nMinElementNum;
    const size_t cut = static_cast<size_t>(u);
    auto dropLeft = [&] {
        EraseRange(R, 0, cut);
        EraseRange(B, 0, cut);
    };
    auto dropRight = [&] {
        EraseRange(R, cut, R.size());
        EraseRange(B, cut, B.size());
    };
    if (left < 40 && right < 40) {
        // With no results left, ModifyName reports the unit as rejected.
        R.clear();  // the boxes stay
    } else if (left < 40) {
        // A weak part is dropped only if the other part still has the minimum number of elements;
        // otherwise the name stays whole and gets no dot.
        if (n - u >= minimum) dropLeft();
    } else if (right < 40) {
        if (u >= minimum) dropRight();
    } else if (left >= std::max(right + 100, right * 16 / 10) && n - u >= minimum) {
        dropLeft();
    } else if (right < std::max(left + 100, left * 16 / 10) || u < minimum) {
        // The dot is a copy of the character after the gap with only its first candidate replaced.
        // The name now has at least five entries, so CheckName skips both the surname lookup and
        // the frequency choice.
        _OCR_RESULT dot = R[cut];
        dot.wCandidate[0] = kMiddleDot;
        // Copies, because the insertion below may move the elements.
        const tagRECT before = B[cut - 1], after = B[cut];
        R.insert(R.begin() + u, dot);
        // The box fills the gap less the smallest gap on each side: edges at 100 and 140 with a
        // smallest gap of 5 give 105 to 135. Top and bottom come from the character on the left.
        B.insert(B.begin() + u, tagRECT{before.right + smallest, before.top, after.left - smallest, before.bottom});
    } else {
        dropRight();
    }
}

void CNameCH::CheckFamilyName(_OCR_RESULT& first) const {
    if (Listed(kSurnames, Code(first))) return;
    // Alternatives are tried in candidate order, so the closest listed one wins; if none is listed
    // the character stays.
    for (int k = 1; k <= 4; ++k) {
        if (Listed(kSurnames, first.wCandidate[k])) {
            Code(first) = first.wCandidate[k];
            return;
        }
    }
}

// Gives true when there is no unit or when the last remaining unit is rejected, and false
// otherwise, including when the unit at the front has no characters.
bool CNameCH::CheckName(COutPutResult& field, bool strict) const {
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    if (strict && !units.empty()) {
        int chosen = -1, best = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            const CStdStr<wchar_t>& text = units[i].strResult;
            if (text.Find(L"民族") >= 0 || text.Find(L"族汉") >= 0) continue;
            const int confidence = cacuRecogConf(units[i].recogInfo.vecResult);
            // best starts at 0, so a unit needs a positive confidence to be chosen and the first
            // of equals wins. If none qualifies, all units stay and are tried in order.
            if (confidence > best) {
                best = confidence;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen >= 0) {
            // The copy is needed because assign replaces the very elements the chosen unit lives
            // in.
            CRecogUnit keep = units[static_cast<size_t>(chosen)];
            units.assign(1, keep);
            eraseMinorityDot(units.front().recogInfo.vecResult);
        }
    }
    if (units.empty()) return true;

    for (;;) {
        CRecogUnit& unit = units.front();
        if (unit.recogInfo.vecResult.empty()) return false;
        if (!ModifyName(unit.recogInfo)) break;
        if (units.size() == 1) {
            EmbellishName(unit.recogInfo);
            return true;
        }
        // A rejected unit makes way for the next one. The last unit is never erased, so the field
        // keeps one even on rejection.
        units.erase(units.begin());
    }
    units.resize(1);

    std::vector<_OCR_RESULT>& R = units.front().recogInfo.vecResult;
    // ModifyName accepts only units with at least two characters, so front is valid here.
    _OCR_RESULT& first = R.front();
    // Comes before CheckFamilyName, which finds 冼 in the surname list and then keeps it.
    if (Code(first) == u'洗' && first.wCandidate[1] == u'洸') Code(first) = u'冼';
    if (R.size() <= 3) CheckFamilyName(first);
    // 百 and 粱 are in the surname list as parts of compound surnames, so CheckFamilyName lets them
    // through and they are replaced here.
    switch (Code(first)) {
        case u'丑':
        case u'主': Code(first) = u'王'; break;
        case u'昊':
            if (first.wCandidate[1] == u'吴') Code(first) = u'吴';
            break;
        case u'百': Code(first) = u'白'; break;
        case u'粱': Code(first) = u'梁'; break;
        default: break;
    }
    for (size_t i = 1; i < R.size(); ++i) {
        uint16_t& code = Code(R[i]);
        switch (code) {
            case u'汊': code = u'汉'; break;
            case u'滇': code = u'淇'; break;
            case u'夭': code = u'天'; break;
            case u'桕': code = u'柏'; break;
            default: break;
        }
    }
    // The repairs changed codes but not distances, so a repaired character competes here with the
    // distance of the one it replaced. The filter follows so that it also sees characters chosen
    // by this step.
    CheckNameByFrequency(R);
    EmbellishName(units.front().recogInfo);
    return false;
}

int CNameCH::CmpStr(const CStdStr<wchar_t>& a, const CStdStr<wchar_t>& b) const {
    for (size_t k = 0; k < 2; ++k) {
        // A missing character counts as 0, so "A" sorts before "AB", while "AB" and "ABC" compare
        // equal.
        const wchar_t ca = k < a.size() ? a[k] : L'\0', cb = k < b.size() ? b[k] : L'\0';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

void CNameCH::AjustNameFreq(std::vector<_OCR_RESULT>& results) const {
    if (results.empty() || results.size() > 4) return;
    for (size_t i = 0; i < results.size(); ++i) {
        _OCR_RESULT& r = results[i];
        if (!charclass::IsChinese(Code(r))) continue;
        int best = -1;
        long bestCost = 0;
        for (int k = 0; k < 5; ++k) {
            if (!Valid(r.wCandidate[k])) continue;
            const long rank = Rank(i, r.wCandidate[k]);
            // Rank and distance weigh the same: distance 50 with rank 300 costs 350 and loses to
            // distance 80 with rank 200. Ties keep the earlier candidate.
            const long cost = rank + r.wDistance[k];
            if (best < 0 || cost < bestCost) {
                best = k;
                bestCost = cost;
            }
        }
        if (best > 0) Code(r) = r.wCandidate[best];
    }
}

void CNameCH::EraseNoise(CRecogInfo& info) const {
    std::vector<_OCR_RESULT>& R = info.vecResult;
    if (R.size() < 2) return;
    size_t bestStart = 0, bestLength = 1, start = 0;
    // Goes one step past the end, where joined stays false, so that the last run is closed and
    // measured too.
    for (size_t i = 1; i <= R.size(); ++i) {
        bool joined = false;
        if (i < R.size()) {
            const tagRECT &a = R[i - 1].rcChar, &b = R[i].rcChar;
            const long long shift = (b.top + b.bottom) / 2 - (a.top + a.bottom) / 2;
            // Compares neighbours rather than the start of the run, so a gently slanting line
            // stays together. Heights of 40 and 36 allow a shift of 10.
            joined = (shift < 0 ? -shift : shift) <= std::max(Height(a), Height(b)) / 4;
        }
        if (joined) continue;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i;
    }
    // Has to be determined before the results are trimmed, since the lengths would differ
    // afterwards.
    const bool parallel = info.locateInfo.vecRect.size() == R.size();
    // The tail goes first so that bestStart still points at the right element when the head is
    // removed.
    EraseRange(R, bestStart + bestLength, R.size());
    EraseRange(R, 0, bestStart);
    if (parallel) {
        EraseRange(info.locateInfo.vecRect, bestStart + bestLength, info.locateInfo.vecRect.size());
        EraseRange(info.locateInfo.vecRect, 0, bestStart);
    }
}

bool CNameCH::CheckNameEx(COutPutResult& field) const {
    for (const CRecogUnit& unit : field.vecFieldUnit) {
        // One overlong unit leaves the whole field unchanged and gives false, the same value as an
        // accepted name.
        if (unit.recogInfo.vecResult.size() > 4) return false;
    }
    return CheckName(field, false);
}

}  // namespace libRURuzuKernal
