// CStdStr: the kernel's text type.  A standard string with a few extra operations whose edge
// behaviour the rest of the system relies on: substrings clamped to the text, -1 for "not
// found", null pointers read as empty text.  CStdStr<wchar_t> holds one UTF-32 code point per
// element; CStdStr<char> exists for its printf-style formatter Fmt only.
//
// The class adds no data and no virtual functions, so it copies, moves and converts to the
// standard string exactly like the standard string.  Positions and counts are int; -1 is
// "not found".  Case mapping and white-space tests go through a locale's ctype facet; every
// caller passes a default-constructed locale (the process's global locale, which the system
// never replaces), so in practice only ASCII white space is trimmed and only ASCII letters
// change case.
#pragma once

#include <cstdarg>
#include <functional>
#include <locale>
#include <string>

template <typename CT>
class CStdStr : public std::basic_string<CT> {
public:
    using base = std::basic_string<CT>;
    using size_type = typename base::size_type;

    using base::base;
    CStdStr() = default;
    CStdStr(const CStdStr&) = default;
    CStdStr(CStdStr&&) noexcept = default;
    CStdStr(const base& other) : base(other) {}
    CStdStr(base&& other) noexcept : base(std::move(other)) {}
    // A null pointer gives an empty string.
    CStdStr(const CT* text) { *this = text; }
    // Exactly count characters, NULs included; a null pointer gives an empty string.
    CStdStr(const CT* text, unsigned long count) {
        if (text) base::assign(text, count);
    }
    ~CStdStr() = default;

    CStdStr& operator=(const CStdStr& other) {
        if (base::data() != other.data()) base::assign(other);
        return *this;
    }
    CStdStr& operator=(CStdStr&& other) noexcept = default;
    CStdStr& operator=(const base& other) {
        if (base::data() != other.data()) base::assign(other);
        return *this;
    }
    // Null: empty.  A pointer into the string's own text (terminator included): the tail from
    // there, built in a temporary first.  Anything else: a copy of the C string.
    CStdStr& operator=(const CT* text) {
        if (!text) {
            base::clear();
        } else if (PointsInside(text)) {
            base tail(text);
            base::swap(tail);
        } else {
            base::assign(text);
        }
        return *this;
    }
    CStdStr& operator=(CT ch) {
        base::assign(1, ch);
        return *this;
    }

    CStdStr& operator+=(const CStdStr& other) {
        base::append(other.data(), other.size());
        return *this;
    }
    CStdStr& operator+=(const CT* text) {
        if (text) base::append(base(text));
        return *this;
    }
    CStdStr& operator+=(CT ch) {
        base::push_back(ch);
        return *this;
    }

    // Substrings; every position and count is clamped to the text.
    CStdStr Left(int n) const {
        if (n <= 0) return CStdStr();
        return CStdStr(base::substr(0, Clamp(n)));
    }
    CStdStr Mid(int first, int count) const {
        if (first < 0) first = 0;
        const long long length = static_cast<long long>(base::size());
        if (first >= length) return CStdStr();
        if (count < 0) count = 0;
        if (first + static_cast<long long>(count) > length) count = static_cast<int>(length - first);
        return CStdStr(base::substr(static_cast<size_type>(first), static_cast<size_type>(count)));
    }
    CStdStr Right(int n) const {
        if (n <= 0) return CStdStr();
        const size_type count = Clamp(n);
        return CStdStr(base::substr(base::size() - count, count));
    }

    // Index of the first occurrence of pattern (not null), -1 when absent; empty pattern: 0.
    int Find(const CT* pattern) const { return ToIndex(base::find(pattern)); }
    // The same from start on; a start outside 0..length gives -1, an empty pattern the start.
    int Find(const CT* pattern, int start) const {
        if (static_cast<unsigned int>(start) > base::size()) return -1;
        return ToIndex(base::find(pattern, static_cast<size_type>(start)));
    }

    // Inserts before index when 0 <= index < length, appends otherwise; returns the new length.
    int Insert(int index, const CT* text) {
        if (text) {
            const base copy(text);  // the text may lie inside this string
            if (index >= 0 && static_cast<size_type>(index) < base::size()) {
                base::insert(static_cast<size_type>(index), copy);
            } else {
                base::append(copy);
            }
        }
        return static_cast<int>(base::size());
    }
    // Removes count characters from index (a negative count or one past the end: the rest).
    int Delete(int index, int count) {
        if (index < 0) index = 0;
        const size_type at = static_cast<size_type>(index);
        if (at < base::size()) {
            if (count < 0 || static_cast<long long>(index) + count > static_cast<long long>(base::size())) {
                base::erase(at);
            } else {
                base::erase(at, static_cast<size_type>(count));
            }
        }
        return static_cast<int>(base::size());
    }
    // Replaces every occurrence of old by replacement (null: removed), scanning on after each
    // inserted text, so text made by a replacement is never replaced again.
    int Replace(const CT* old, const CT* replacement) {
        if (!old || !*old) return 0;
        const base from(old);
        const base to(replacement ? replacement : EmptyText());
        const size_type l = from.size();
        const size_type n = to.size();
        if (n > l) {
            size_type count = 0;
            for (size_type at = base::find(from); at != base::npos; at = base::find(from, at + l)) ++count;
            base::reserve(base::size() + (n - l) * count);
        }
        int replaced = 0;
        size_type at = 0;
        while (at < base::size()) {
            at = base::find(from, at);
            if (at == base::npos) break;
            base::replace(at, l, to);
            ++replaced;
            at += n;
        }
        return replaced;
    }

    CStdStr& TrimLeft() {
        const std::locale locale;
        size_type first = 0;
        while (first < base::size() && IsSpace(locale, (*this)[first])) ++first;
        base::erase(0, first);
        return *this;
    }
    CStdStr& TrimRight() {
        const std::locale locale;
        size_type end = base::size();
        while (end > 0 && IsSpace(locale, (*this)[end - 1])) --end;
        base::erase(end);
        return *this;
    }
    CStdStr& ToUpper(const std::locale& locale = std::locale()) {
        const auto& facet = std::use_facet<std::ctype<CT>>(locale);
        for (CT& c : *this) c = facet.toupper(c);
        return *this;
    }
    CStdStr& ToLower(const std::locale& locale = std::locale()) {
        const auto& facet = std::use_facet<std::ctype<CT>>(locale);
        for (CT& c : *this) c = facet.tolower(c);
        return *this;
    }
    CStdStr& MakeLower() { return ToLower(std::locale()); }

    // printf-style formatting; defined for CStdStr<char> only.  The formatted text is limited
    // to the format's length + 1022 characters.
    void Fmt(const CT* format, ...);
    void FormatV(const CT* format, va_list args);

private:
    static const CT* EmptyText() {
        static const CT empty[1] = {};
        return empty;
    }
    static bool IsSpace(const std::locale& locale, CT c) {
        return std::use_facet<std::ctype<CT>>(locale).is(std::ctype_base::space, c);
    }
    size_type Clamp(int n) const {
        return static_cast<size_type>(n) < base::size() ? static_cast<size_type>(n) : base::size();
    }
    static int ToIndex(size_type at) { return at == base::npos ? -1 : static_cast<int>(at); }
    bool PointsInside(const CT* text) const {
        const std::less_equal<const CT*> le;
        return le(base::data(), text) && le(text, base::data() + base::size());
    }
};

template <>
void CStdStr<char>::Fmt(const char* format, ...);
template <>
void CStdStr<char>::FormatV(const char* format, va_list args);

// Assigns narrow text through the global locale's narrow-to-wide conversion; conversion stops
// at the first byte sequence it cannot convert.  Null or empty text gives an empty string.
void ssasn(CStdStr<wchar_t>& target, const char* text);
// Assigns wide text; a null pointer gives an empty string.
void ssasn(CStdStr<wchar_t>& target, const wchar_t* text);
// Appends a C wide string (null: nothing); the text may lie inside the target itself.
void ssadd(CStdStr<wchar_t>& target, const wchar_t* text);

template <typename CT>
CStdStr<CT> operator+(const CStdStr<CT>& left, const CStdStr<CT>& right) {
    CStdStr<CT> result(left);
    result += right;
    return result;
}
// The right operand must not be null.
template <typename CT>
CStdStr<CT> operator+(const CStdStr<CT>& left, const CT* right) {
    CStdStr<CT> result(left);
    result.append(right);
    return result;
}
template <typename CT>
CStdStr<CT> operator+(const CStdStr<CT>& left, CT right) {
    CStdStr<CT> result(left);
    result.push_back(right);
    return result;
}
// A null left operand counts as empty.
template <typename CT>
CStdStr<CT> operator+(const CT* left, const CStdStr<CT>& right) {
    const std::basic_string<CT> head = left ? std::basic_string<CT>(left) : std::basic_string<CT>();
    CStdStr<CT> result;
    result.reserve(head.size() + right.size());
    result.append(head);
    result.append(right);
    return result;
}
