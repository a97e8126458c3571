/*
 * Compiles a small regular expression language into an automaton and tests recognised characters
 * against it. ConvertRegExpToNFA rewrites the pattern text in steps, puts it into postfix order
 * and builds a graph from that. MatchCharacters compiles its pattern, walks the graph with a set
 * of vertices and keeps the place of a failure for GetNFANoMatchInfo. ConvertRegExpToDFA goes on
 * from the same graph to a state table that TransitDFA reads. The graph and the edge characters
 * are shared members, so each compilation replaces the one before.
 */
#include "kernel/postprocess/RegExp.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <utility>

#include "kernel/postprocess/CharClass.h"

namespace libRURuzuKernal {

namespace {

// The characters with an escape of their own, in the order of their internal codes 1 to 10.
constexpr wchar_t kMeta[] = L"()[]{}*+?|";

// 1..10 for a metacharacter, 0 for any other character.
wchar_t MetaCode(wchar_t c) {
    // wcschr also finds the terminating zero, so without this test a zero would come back as code
    // 11.
    if (c == 0) return 0;
    const wchar_t* p = std::wcschr(kMeta, c);
    return p ? static_cast<wchar_t>(p - kMeta + 1) : 0;
}

// The code of the class a recognised character belongs to (\D, \C, \L, \S), 0 for none.
wchar_t ClassCode(unsigned long c) {
    if (charclass::IsDigit(c)) return CRegExp::kDigit;
    if (charclass::IsUpper(c)) return CRegExp::kUpper;
    if (charclass::IsLower(c)) return CRegExp::kLower;
    if (charclass::IsChinese(c)) return CRegExp::kChinese;
    return 0;
}

bool Holds(const std::vector<int>& set, int v) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Count numbers are saturated here; any count this large breaks the length limit anyway.
constexpr long long kCountCeiling = 1000000000LL;

long long AddDigit(long long value, wchar_t c) {
    // The character is not tested for being a digit: one below '0' gives a negative term, a space
    // for instance -16, so the result is clamped at both ends.
    const long long next = value * 10 + (static_cast<long long>(c) - L'0');
    return std::clamp(next, -kCountCeiling, kCountCeiling);
}

}  // namespace

void CRegExp::ClearAutomaton() {
    m_vecPostfix.clear();
    m_vecEdgeChar.clear();
    m_graph.Clear();
}

// Replaces each known escape by one internal code, so that later steps take an escaped bracket or
// operator for an ordinary operand: "\(A" becomes code 1 followed by A. It must run before
// ConvertChooseChar, which counts one position per listed character.
bool CRegExp::ConvertESC(CStdStr<wchar_t>& text) {
    CStdStr<wchar_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.size()) {
            wchar_t code = MetaCode(text[i + 1]);
            switch (text[i + 1]) {
                case L'D': code = kDigit; break;
                case L'C': code = kUpper; break;
                case L'L': code = kLower; break;
                case L'S': code = kChinese; break;
                case L'T': code = kTraditional; break;
                default: break;
            }
            if (code != 0) {
                out.push_back(code);
                ++i;
                continue;
            }
        }
        out.push_back(c);  // an unknown escape keeps its backslash; the next character stands alone
    }
    text.swap(out);
    return text.size() <= kMaxRewrittenLength;
}

// Turns a bracket list into a group: "[ABC]" gets '|' at position 2 and then at 4, and the ']' now
// at 6 becomes ')', giving "(A|B|C)". A hyphen is a listed character and forms no range, so
// "[A-C]" gives "(A|-|C)".
bool CRegExp::ConvertChooseChar(CStdStr<wchar_t>& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'[') continue;
        text[i] = L'(';
        // Every second place from i+2 is a listed character that gets '|' in front, until ']'.
        for (size_t k = i + 2; k < text.size(); k += 2) {
            if (text[k] == L']') {
                text[k] = L')';
                break;
            }
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(k), L'|');
        }
        if (text.size() > 2 * kMaxRewrittenLength) return false;
    }
    return text.size() <= kMaxRewrittenLength;
}

// Unrolls counts by copying the unit: "A{3}" becomes "AAA", "A{2,4}" becomes "AAA?A?" and "A{2,-}"
// becomes "AA+". Bracket lists are groups by now, so "[AB]{2}" repeats the whole of "(A|B)".
bool CRegExp::ConvertMatchNum(CStdStr<wchar_t>& text) {
    // One pass: out holds the rewritten text so far, which ends with the unit when a '{' comes.
    CStdStr<wchar_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'{') {
            out.push_back(text[i++]);
            continue;
        }
        if (out.empty()) return false;  // no unit to repeat
        // The unit: the character before the brace, or the whole group a ')' closes.
        size_t unitStart = out.size() - 1;
        if (out.back() == L')' && out.size() >= 2) {
            // The depth count passes over inner groups: walking back through "((AB)C)" it goes 1,
            // 2, 1 and reaches 0 at the outer '('. Escaped parentheses are internal codes by now
            // and do not count.
            int depth = 0;
            size_t k = out.size() - 1;
            for (;;) {
                if (out[k] == L')') ++depth;
                if (out[k] == L'(' && --depth == 0) break;
                if (k == 0) return false;  // the group never opens
                --k;
            }
            unitStart = k;
        }
        const size_t close = text.find(L'}', i + 1);
        if (close == CStdStr<wchar_t>::npos) return false;
        long long n = 0, m = 0;
        bool afterComma = false, unbounded = false;
        for (size_t k = i + 1; k < close; ++k) {
            const wchar_t c = text[k];
            if (!afterComma) {
                if (c == L',') afterComma = true;
                else n = AddDigit(n, c);
            } else if (c == L'-') {
                unbounded = true;
            } else {
                m = AddDigit(m, c);
            }
        }
        if (m == 0) m = n;
        const long long leading = n > 1 ? n - 1 : 0;
        const long long optional = (!unbounded && m > n) ? m - n : 0;
        const size_t unitLen = out.size() - unitStart;
        // The final length is worked out before anything is copied, so a huge count is refused
        // without building its text. For "A{2,4}" the insertion is (1+2)*1+2 = 5 characters, the
        // last 2 being the '?' signs.
        const long long inserted = (leading + optional) * static_cast<long long>(unitLen) + (unbounded ? 1 : optional);
        const long long total = static_cast<long long>(out.size()) + inserted + static_cast<long long>(text.size() - close - 1);
        if (leading > static_cast<long long>(kMaxRewrittenLength) ||
            optional > static_cast<long long>(kMaxRewrittenLength) || total > static_cast<long long>(kMaxRewrittenLength)) {
            return false;
        }
        out.reserve(static_cast<size_t>(total));
        for (long long c = 0; c < leading; ++c) out.append(out, unitStart, unitLen);
        if (unbounded) {
            out.push_back(L'+');
        } else {
            for (long long c = 0; c < optional; ++c) {
                out.append(out, unitStart, unitLen);
                out.push_back(L'?');
            }
        }
        i = close + 1;  // the scan goes on after the closing brace
    }
    text.swap(out);
    return true;
}

// Makes concatenation an explicit operator for RegExpToPost: "AB*C" becomes A, kCat, B, '*', kCat,
// C. At most one kCat follows each character, so the text at most doubles.
bool CRegExp::InsertCatNode(CStdStr<wchar_t>& text) {
    CStdStr<wchar_t> out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (i + 1 == text.size()) break;
        const wchar_t x = text[i], y = text[i + 1];
        const bool xOpens = x == L'(' || x == L'|' || x == kCat;
        const bool yCloses = y == L')' || y == L'*' || y == L'+' || y == L'?' || y == L'|' || y == kCat;
        if (!xOpens && !yCloses) out.push_back(kCat);
    }
    text.swap(out);
    return text.size() <= 2 * kMaxRewrittenLength;
}

int CRegExp::Precedence(wchar_t op) {
    switch (op) {
        case L'*':
        case L'+':
        case L'?': return 3;
        case kCat: return 2;
        case L'|': return 1;
        // '(' and the bottom mark '#' rank here, below every operator, which stops the popping
        // loop in RegExpToPost before it can empty the stack.
        default: return 0;
    }
}

// Converts to postfix order with an operator stack: A, kCat, B, '+', '|', C comes out as A, B,
// '+', kCat, C, '|'. '+' and '?' go straight to the output, as they already stand behind what they
// apply to.
bool CRegExp::RegExpToPost(const wchar_t* text) {
    m_vecPostfix.clear();
    if (!text) return true;
    std::vector<wchar_t> stack{L'#'};
    int depth = 0;
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t c = *p;
        if (c == L'(') {
            if (++depth > kMaxNestingDepth) return false;
            stack.push_back(c);
        } else if (c == L')') {
            while (stack.back() != L'(') {
                if (stack.back() == L'#') return false;  // ')' without its '('
                m_vecPostfix.push_back(stack.back());
                stack.pop_back();
            }
            stack.pop_back();
            --depth;
        } else if (c == L'*' || c == kCat || c == L'|') {
            while (Precedence(stack.back()) >= Precedence(c)) {
                m_vecPostfix.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(c);
        } else {
            m_vecPostfix.push_back(c);
        }
    }
    while (stack.back() == L'*' || stack.back() == kCat || stack.back() == L'|') {
        m_vecPostfix.push_back(stack.back());
        stack.pop_back();
    }
    return stack.back() == L'#';  // a '(' left over was never closed
}

void CRegExp::GetEdgeChar() {
    m_vecEdgeChar.clear();
    for (int sym : m_vecPostfix) {
        if (sym == L'*' || sym == kCat || sym == L'|') continue;
        const wchar_t c = static_cast<wchar_t>(sym);
        if (std::find(m_vecEdgeChar.begin(), m_vecEdgeChar.end(), c) == m_vecEdgeChar.end()) m_vecEdgeChar.push_back(c);
    }
}

// Builds the graph from fragments, each a pair of entry and exit vertex, kept on a stack. For "AB"
// the operands become 1-2 and 3-4, kCat adds an edge from 2 to 3, and the remaining fragment 1-4
// is entered from vertex 0. Label 0 marks an edge that takes no character.
bool CRegExp::ThompsonConstruction() {
    if (m_vecPostfix.empty()) return false;
    m_graph.Clear();
    m_graph.AddVertex();
    std::vector<std::pair<int, int>> fragments;
    fragments.reserve(m_vecPostfix.size());
    int b = 1;
    auto newPair = [&]() {
        m_graph.AddVertex();
        m_graph.AddVertex();
        b += 2;
        return b - 2;
    };
    for (int sym : m_vecPostfix) {
        const size_t needed = (sym == kCat || sym == L'|') ? 2 : (sym == L'*' || sym == L'+' || sym == L'?') ? 1 : 0;
        if (fragments.size() < needed) {
            m_graph.Clear();  // an operator without its operands
            return false;
        }
        if (needed == 0) {
            const int v = newPair();
            m_graph.AddEdge(v, v + 1, static_cast<wchar_t>(sym));
            fragments.emplace_back(v, v + 1);
            continue;
        }
        // The top fragment is the right-hand operand and the one below it the left, so kCat joins
        // them in reading order.
        const auto [s, e] = fragments.back();
        fragments.pop_back();
        if (sym == kCat || sym == L'|') {
            const auto [s1, e1] = fragments.back();
            fragments.pop_back();
            if (sym == kCat) {
                m_graph.AddEdge(e1, s, 0);
                fragments.emplace_back(s1, e);
                continue;
            }
            const int v = newPair();
            m_graph.AddEdge(v, s1, 0);
            m_graph.AddEdge(v, s, 0);
            m_graph.AddEdge(e1, v + 1, 0);
            m_graph.AddEdge(e, v + 1, 0);
            fragments.emplace_back(v, v + 1);
            continue;
        }
        const int v = newPair();
        if (sym == L'*') {
            // The edge from v to v+1 allows no occurrence and the one from e to s allows
            // repetition; '+' leaves out the first, '?' the second.
            m_graph.AddEdge(v, v + 1, 0);
            m_graph.AddEdge(e, s, 0);
            m_graph.AddEdge(v, s, 0);
            m_graph.AddEdge(e, v + 1, 0);
        } else if (sym == L'+') {
            m_graph.AddEdge(e, s, 0);
            m_graph.AddEdge(v, s, 0);
            m_graph.AddEdge(e, v + 1, 0);
        } else {  // '?'
            m_graph.AddEdge(v, v + 1, 0);
            m_graph.AddEdge(v, s, 0);
            m_graph.AddEdge(e, v + 1, 0);
        }
        fragments.emplace_back(v, v + 1);
    }
    if (!fragments.empty()) m_graph.AddEdge(0, fragments.back().first, 0);
    // More than one fragment left means operands that no operator joined.
    return fragments.size() == 1;
}

// Returns 1 with the graph built, or 0 with everything cleared, also for an empty pattern. The
// order matters: escapes first, lists before counts so that a count can repeat a list, and kCat
// last, once all copies exist.
int CRegExp::ConvertRegExpToNFA(const wchar_t* pattern) {
    ClearAutomaton();
    if (!pattern) return 0;
    CStdStr<wchar_t> text(pattern);
    if (text.size() > kMaxRewrittenLength) return 0;
    bool ok = true;
    if (text.find(L'\\') != CStdStr<wchar_t>::npos) ok = ConvertESC(text);
    if (ok && text.find(L'[') != CStdStr<wchar_t>::npos) ok = ConvertChooseChar(text);
    if (ok && text.find(L'{') != CStdStr<wchar_t>::npos) ok = ConvertMatchNum(text);
    ok = ok && InsertCatNode(text) && RegExpToPost(text.c_str());
    if (ok) {
        GetEdgeChar();
        ok = ThompsonConstruction();
    }
    if (!ok) {
        ClearAutomaton();
        return 0;
    }
    return 1;
}

// Follows unlabelled edges first, then the edges that fit ch. A '5' takes edges labelled 5 as well
// as those of the digit class, and a '(' is looked up as code 1, the label "\(" leaves. next is
// cleared at once, so it must not be the same vector as states.
bool CRegExp::Step(const std::vector<int>& states, unsigned short ch, std::vector<int>& next) {
    next.clear();
    if (m_graph.VertexCount() == 0 || ch == 0) return false;  // code 0 is no candidate at all
    m_graph.Closure(states, m_vecClosure);
    const wchar_t meta = MetaCode(ch);
    m_graph.Move(m_vecClosure, meta != 0 ? meta : static_cast<wchar_t>(ch), next);
    const wchar_t cls = ClassCode(ch);
    if (cls != 0) m_graph.Move(m_vecClosure, cls, next);  // appends only vertices not yet in next
    return !next.empty();
}

// states is passed by value, so a caller may give the same vector for both arguments.
bool CRegExp::TransitNFA(std::vector<int> states, unsigned short ch, std::vector<int>& next) {
    return Step(states, ch, next);
}

// The whole sequence has to match, judged by the first candidate of each character. At a mismatch
// the vertices reached before it are kept: for "\D\D" and the characters 7 and A the position is
// 1. After a match the position is -1.
bool CRegExp::MatchCharacters(const wchar_t* pattern, const _OCR_RESULT* chars, size_t count, int mode) {
    m_vecNoMatchState.clear();
    m_nNoMatchPos = -1;
    if (!pattern || *pattern == 0 || mode != 0) return false;
    if (!ConvertRegExpToNFA(pattern)) return false;
    if (!chars) count = 0;
    m_vecCurrent.assign(1, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!Step(m_vecCurrent, chars[i].wCandidate[0], m_vecNext)) {
            m_graph.Closure(m_vecCurrent, m_vecNoMatchState);
            m_nNoMatchPos = static_cast<int>(i);
            return false;
        }
        m_vecCurrent.swap(m_vecNext);
    }
    // Without characters the walk never left the start: the closure of the empty set is taken.
    if (count == 0) m_vecCurrent.clear();
    m_graph.Closure(m_vecCurrent, m_vecClosure);
    if (Holds(m_vecClosure, AcceptingVertex())) return true;
    // The characters ran out before the accepting vertex was reached, so the last one is reported,
    // or -1 without characters.
    m_nNoMatchPos = static_cast<int>(count) - 1;
    if (!m_vecClosure.empty()) m_vecNoMatchState.push_back(m_vecClosure.back());
    return false;
}

bool CRegExp::MatchRegExpress(CRecogInfo& info, int mode) {
    return MatchCharacters(info.charOrder.c_str(), info.vecResult.data(), info.vecResult.size(), mode);
}

// Collects the labels that could have continued the failed match. It reads the current graph, so
// call it before another pattern is compiled.
int CRegExp::GetNFANoMatchInfo(std::vector<wchar_t>& labels, std::vector<int>& states, int& position) {
    labels.clear();
    for (int v : m_vecNoMatchState) {
        if (v < 0 || v >= m_graph.VertexCount()) continue;
        for (const CEdge& e : m_graph.m_vecVertex[v].m_vecEdge) {
            // A vertex built by ThompsonConstruction has either one labelled edge or only
            // unlabelled ones, so nothing is missed by stopping here.
            if (e.m_chLabel == 0) break;
            if (std::find(labels.begin(), labels.end(), e.m_chLabel) == labels.end()) labels.push_back(e.m_chLabel);
        }
    }
    states = m_vecNoMatchState;
    position = m_nNoMatchPos;
    return 1;
}

// Makes each reachable vertex set a state, with state 0 the closure of the start vertex and -1 in
// a cell for no move. Sets are compared in stored order, so the same vertices in another order
// form a further state.
bool CRegExp::SubsetConstruction() {
    m_vecDFAState.clear();
    m_vecDFATable.clear();
    m_vecDFAAccept.clear();
    if (m_graph.VertexCount() == 0) return false;
    const size_t columns = m_vecEdgeChar.size();
    const long long workStart = m_graph.Work();
    std::map<std::vector<int>, int> known;  // vertex set (in order) -> state
    auto addState = [&](std::vector<int>&& set) -> int {
        const auto found = known.find(set);
        if (found != known.end()) return found->second;
        if (m_vecDFAState.size() >= kMaxDFAStates || (m_vecDFAState.size() + 1) * (columns + 1) > kMaxDFACells) return -2;
        const int id = static_cast<int>(m_vecDFAState.size());
        m_vecDFAAccept.push_back(Holds(set, AcceptingVertex()) ? 1 : 0);
        m_vecDFATable.emplace_back(columns, -1);
        known.emplace(set, id);
        m_vecDFAState.push_back(std::move(set));
        return id;
    };
    std::vector<int> moved, closed;
    m_graph.Closure(std::vector<int>{0}, closed);
    addState(std::move(closed));
    // addState lengthens m_vecDFAState during this loop, so it runs by index and ends when no new
    // set turns up.
    for (size_t s = 0; s < m_vecDFAState.size(); ++s) {
        for (size_t c = 0; c < columns; ++c) {
            moved.clear();
            m_graph.Move(m_vecDFAState[s], m_vecEdgeChar[c], moved);
            if (moved.empty()) continue;
            m_graph.Closure(moved, closed);
            const int target = addState(std::move(closed));
            closed = std::vector<int>();
            if (target == -2 || m_graph.Work() - workStart > kMaxDFAWork) {
                m_vecDFAState.clear();
                m_vecDFATable.clear();
                m_vecDFAAccept.clear();
                return false;
            }
            m_vecDFATable[s][c] = target;
        }
    }
    return true;
}

// Merges states with equal acceptance and equal rows into the earlier one, so state 0 stays the
// start. When 3 is merged into 1, a target 3 becomes 1, a target 4 becomes 3 and -1 is unchanged.
int CRegExp::MinimizeDFAStates() {
    for (size_t i = 0; i + 1 < m_vecDFAState.size(); ++i) {
        size_t j = i + 1;
        while (j < m_vecDFAState.size()) {
            if (m_vecDFAAccept[j] != m_vecDFAAccept[i] || m_vecDFATable[j] != m_vecDFATable[i]) {
                ++j;
                continue;
            }
            m_vecDFAState.erase(m_vecDFAState.begin() + static_cast<std::ptrdiff_t>(j));
            m_vecDFATable.erase(m_vecDFATable.begin() + static_cast<std::ptrdiff_t>(j));
            m_vecDFAAccept.erase(m_vecDFAAccept.begin() + static_cast<std::ptrdiff_t>(j));
            const int removed = static_cast<int>(j);
            for (std::vector<int>& row : m_vecDFATable) {
                for (int& target : row) {
                    if (target == removed) target = static_cast<int>(i);
                    else if (target > removed) --target;
                }
            }
        }
    }
    return 1;
}

int CRegExp::ConvertRegExpToDFA(const wchar_t* pattern) {
    m_vecDFAState.clear();
    m_vecDFATable.clear();
    m_vecDFAAccept.clear();
    if (!ConvertRegExpToNFA(pattern) || !SubsetConstruction()) return 0;
    MinimizeDFAStates();
    return 1;
}

int CRegExp::TransitDFA(int state, unsigned short ch) {
    // A -1 from an earlier step may be passed back in and gives -1 again, so a dead walk stays
    // dead.
    if (state < 0 || static_cast<size_t>(state) >= m_vecDFATable.size()) return -1;
    for (size_t c = 0; c < m_vecEdgeChar.size(); ++c) {
        const wchar_t sym = m_vecEdgeChar[c];
        bool accepts;
        switch (sym) {
            case kDigit: accepts = charclass::IsDigit(ch); break;
            case kUpper: accepts = charclass::IsUpper(ch); break;
            case kLower: accepts = charclass::IsLower(ch); break;
            case kChinese:
            case kTraditional: accepts = charclass::IsChinese(ch); break;
            default: accepts = sym == static_cast<wchar_t>(ch); break;
        }
        if (accepts) return m_vecDFATable[state][c];
    }
    return -1;
}

}  // namespace libRURuzuKernal
