/*
 * Answers how common character codes are, for single codes and for whole results. Three strings
 * hold the surname, given-name and address characters, and a position in one of them selects a
 * slot in the shared table m_nFreqDist, where the three sections follow each other. The strings'
 * order and the section sizes must therefore agree with the table.
 */
#include "kernel/dictionaries/CharFrequency.h"

namespace libRURuzuKernal {

namespace {

// Position of the first occurrence of code in text, or -1.
int FindChar(const std::wstring& text, uint16_t code) {
    const size_t pos = text.find(static_cast<wchar_t>(code));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

int CCharFrequency::GetSurnameFreqDist(uint16_t code) const {
    const int pos = FindChar(m_strSurnameChar, code);
    return pos < 0 ? kSurnameNotListed : m_nFreqDist[pos];
}

int CCharFrequency::GetNameFreqDist(uint16_t code) const {
    const int pos = FindChar(m_strGivenNameChar, code);
    return pos < 0 ? kGivenNameNotListed : m_nFreqDist[kSurnameCount + pos];
}

int CCharFrequency::GetAddrFreqDist(uint16_t code) const {
    const int pos = FindChar(m_strAddressChar, code);
    // The address section starts behind the other two, hence both counts in the offset.
    return pos < 0 ? -1 : m_nFreqDist[kSurnameCount + kGivenNameCount + pos];
}

// An unlisted code counts as 0, which lowers the average and falls below any positive threshold.
int CCharFrequency::SampleCount(uint16_t code) {
    for (int i = 0; i < kSampleCount; ++i) {
        if (m_nUnicode[i] == code) return m_nCharCount[i];
    }
    return 0;
}

int CCharFrequency::AverageCharFrequency(const std::vector<_OCR_RESULT>& results) const {
    if (results.empty()) return -1;
    long long sum = 0;
    for (const _OCR_RESULT& r : results) sum += SampleCount(r.wCandidate[0]);
    // The division truncates: counts 10, 0 and 4 average 4.
    return static_cast<int>(sum / static_cast<long long>(results.size()));
}

int CCharFrequency::CalculateCharFrequency(const std::vector<_OCR_RESULT>& results, int threshold) const {
    if (results.empty()) return -1;
    int below = 0;
    for (const _OCR_RESULT& r : results) {
        if (SampleCount(r.wCandidate[0]) < threshold) ++below;
    }
    return below;
}

int CCharFrequency::GetFreqency(wchar_t, int) const { return 0; }

}  // namespace libRURuzuKernal
