#include "foundation/log/StaticTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LogSupport.h"
#include "TestSupport.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace {

using libRURuzuKernal::CStaticTime;

// What one line of the log must be: a time stamp, a dash line, or a timer line with its label.
struct Expect {
    enum Kind { kStamp, kDash, kTimer } kind;
    std::string label;
};
const Expect kStamp{Expect::kStamp, {}};
const Expect kDash{Expect::kDash, {}};
Expect Line(const std::string& label) { return {Expect::kTimer, label}; }

bool AllDigits(const std::string& text, size_t min, size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "year/month/day hour:minute:second", no field zero-padded.
bool IsStamp(const std::string& line) {
    int year, month, day, hour, minute, second;
    char tail;
    if (std::sscanf(line.c_str(), "%d/%d/%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
        return false;
    const std::string rebuilt = std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day) +
                                " " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                std::to_string(second);
    return rebuilt == line && year >= 2000 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 &&
           minute < 60 && second <= 60;
}

// " label: <digits>.<six digits> " and the milliseconds, or a negative value when malformed.
double TimerMilliseconds(const std::string& line, const std::string& label) {
    const std::string head = " " + label + ": ";
    if (line.compare(0, head.size(), head) != 0 || line.size() < head.size() + 2 || line.back() != ' ') return -1;
    const std::string number = line.substr(head.size(), line.size() - head.size() - 1);
    const size_t dot = number.find('.');
    if (dot == std::string::npos || !AllDigits(number.substr(0, dot), 1, 20) ||
        !AllDigits(number.substr(dot + 1), 6, 6))
        return -1;
    return std::stod(number);
}

// Splits the log at CR LF; every line, the last included, must end with CR LF.
std::vector<std::string> Lines(const std::string& text, bool& wellFormed) {
    std::vector<std::string> lines;
    wellFormed = true;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            wellFormed = false;
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

void ExpectLog(const std::string& text, const std::vector<Expect>& expected) {
    bool wellFormed;
    const std::vector<std::string> lines = Lines(text, wellFormed);
    EXPECT_TRUE(wellFormed) << text;
    ASSERT_EQ(lines.size(), expected.size()) << text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Expect& e = expected[i];
        if (e.kind == Expect::kStamp) {
            EXPECT_TRUE(IsStamp(lines[i])) << "line " << i << ": " << lines[i];
        } else if (e.kind == Expect::kDash) {
            EXPECT_EQ(lines[i], std::string(46, '-')) << "line " << i;
        } else {
            EXPECT_GE(TimerMilliseconds(lines[i], e.label), 0.0) << "line " << i << ": " << lines[i];
        }
    }
}

}  // namespace

TEST(TimingLog, LineFormatAndNestingOrder) {
    testsupport::ScopedTimingLog log(testsupport::TempDir());
    {
        CStaticTime outer(std::string("CLocateChar::processSmallAngle :"));
        {
            CStaticTime inner(-12);
            CStaticTime innermost(L"CSVMRecog::Predict 6");
        }
        CStaticTime after(std::string("a%sb"));
    }
    ExpectLog(log.Content(), {Line("CSVMRecog::Predict 6"), Line("-12"), Line("a%sb"),
                              Line("CLocateChar::processSmallAngle :")});
}

TEST(TimingLog, NeverGrowsPastItsBound) {
    testsupport::ScopedTimingLog log(testsupport::TempDir());
    for (const long size : {CStaticTime::kMaxLogBytes - 1, CStaticTime::kMaxLogBytes}) {
        { std::ofstream(log.Path(), std::ios::binary) << std::string(static_cast<size_t>(size), 'x'); }
        { CStaticTime line(std::string("next")); }
        const std::string text = log.Content();
        if (size < CStaticTime::kMaxLogBytes) {
            EXPECT_EQ(text.find_first_not_of('x'), static_cast<size_t>(size));  // kept, the line appended
            EXPECT_EQ(text.find(" next: "), static_cast<size_t>(size));
        } else {
            ExpectLog(text, {kStamp, Line("next")});  // emptied and stamped first
        }
    }
}

TEST(TimingLog, SplitLineEmptiesTheLogAndStampsIt) {
    testsupport::ScopedTimingLog log(testsupport::TempDir());
    { CStaticTime before(std::string("before")); }
    CStaticTime::SetSplitLine();
    { CStaticTime first(std::string("first")); }
    { CStaticTime recog(std::string("CProcess::RecogRURuzuEX")); }  // level 1: only its own line
    ExpectLog(log.Content(), {kStamp, Line("first"), Line("CProcess::RecogRURuzuEX")});

    CStaticTime::ResetLog();
    ExpectLog(log.Content(), {kStamp});
}

TEST(TimingLog, LevelsTable) {
    const std::string dir = testsupport::TempDir();
    testsupport::ScopedTimingLog log(dir);
    // Level 0: timers are inert and a new section changes nothing.
    CStaticTime::WriteSplitLine();
    CStaticTime::m_strLogFile = L"0";
    { CStaticTime quiet(std::string("quiet")); }
    CStaticTime::SetSplitLine();
    ExpectLog(log.Content(), {kDash});

    // Level 2: sections are appended; the recognition step's end starts one.
    CStaticTime::m_strLogFile = L"2";
    CStaticTime::SetSplitLine();
    { CStaticTime recog(std::string("CProcess::RecogRURuzuEX")); }
    ExpectLog(log.Content(), {kDash, kStamp, kDash, Line("CProcess::RecogRURuzuEX"), kStamp, kDash});

    // Level 3: the recognition step's end empties the log, stamps it and draws a dash line.
    CStaticTime::m_strLogFile = L"3";
    { CStaticTime recog(std::string("CProcess::RecogRURuzuEX")); }
    ExpectLog(log.Content(), {kStamp, kDash});

    // Level 3 new section: a log named "...tmp.log" is appended to the one named "....log".
    CStaticTime::m_strLogPath = dir + "/RURuzutmp.log";
    { CStaticTime step(std::string("step")); }
    CStaticTime::SetSplitLine();
    CStaticTime::SetSplitLine();
    ExpectLog(log.Content(), {kStamp, kDash, Line("step"), Line("step")});
    // Without "tmp.log" in the path there is no archive, and nothing is copied.
    CStaticTime::m_strLogPath = log.Path();
    CStaticTime::SetSplitLine();
    ExpectLog(log.Content(), {kStamp, kDash, Line("step"), Line("step")});
}

TEST(TimingLog, LogAttributeSetsThePath) {
    const std::string dir = testsupport::TempDir();
    testsupport::ScopedTimingLog log(dir);
    CStaticTime::m_strLogPath = "unchanged";
    CStaticTime::SetLogAttribute(L"");
    EXPECT_EQ(CStaticTime::m_strLogPath, "unchanged");

    // The directory reaches the file system as UTF-8; the file is created at once.
    const std::string sub = dir + "/d\xC3\xA9p\xC3\xB4t/";
    std::filesystem::create_directories(sub);
    CStaticTime::SetLogAttribute(CCommanfuncRURuzu::s2ws(sub));
    EXPECT_EQ(CStaticTime::m_strLogPath, sub + "RURuzu.log");
    EXPECT_TRUE(std::filesystem::exists(sub + "RURuzu.log"));
    EXPECT_EQ(std::filesystem::file_size(sub + "RURuzu.log"), 0u);

    // A folder that does not exist: lines and sections are dropped without a word.
    CStaticTime::SetLogAttribute(CCommanfuncRURuzu::s2ws(dir + "/missing/"));
    EXPECT_EQ(CStaticTime::m_strLogPath, dir + "/missing/RURuzu.log");
    { CStaticTime lost(std::string("lost")); }
    CStaticTime::SetSplitLine();
    EXPECT_EQ(CStaticTime::WriteSplitLine(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));

    // A directory that does not fit whole, or holds a NUL, names no log at all (cut, it would
    // name a file in another folder).
    for (const std::wstring& refused : {L"/" + std::wstring(1023, L'a') + L"/", std::wstring(L"/tmp/a\0b/", 8)}) {
        CStaticTime::m_strLogPath = log.Path();
        EXPECT_FALSE(CStaticTime::SetLogAttribute(refused));
        EXPECT_EQ(CStaticTime::m_strLogPath, "");
        { CStaticTime lost(std::string("lost")); }
    }
    EXPECT_TRUE(CStaticTime::SetLogAttribute(L"/" + std::wstring(1022, L'a')));
    EXPECT_FALSE(std::filesystem::exists(log.Path()));

    // Before initialisation the log points at its fixed default.
    EXPECT_STREQ(CStaticTime::kDefaultLogPath, "/storage/emulated/0/AndroidQX/RURuzu/RURuzu.log");
}

TEST(TimingLog, WideLabelsConvertAsUtf8AfterTheFirstStampWithoutTouchingTheHostLocale) {
    const std::string dir = testsupport::TempDir();
    testsupport::ScopedTimingLog log(dir);
    const std::wstring label = L"ab\u4E2Dcd";
    std::setlocale(LC_CTYPE, "C");
    { CStaticTime cut(label); }     // not convertible in the C locale: cut before it
    CStaticTime::SetSplitLine();  // from here on wide labels convert as UTF-8
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");  // the host's locale is its own
    { CStaticTime whole(label); }
    { CStaticTime empty(std::wstring{}); }
    ExpectLog(log.Content(), {kStamp, Line("ab\xE4\xB8\xAD" "cd"), Line("")});
    EXPECT_EQ(std::wcstombs(nullptr, label.c_str(), 0), static_cast<size_t>(-1));  // host still in "C"

    // A conversion on another thread, and one after the host sets its locale again, stay UTF-8.
    std::setlocale(LC_CTYPE, "C");
    CStaticTime::m_strLogPath = dir + "/other.log";
    std::thread([&label] { CStaticTime whole(label); }).join();
    { CStaticTime whole(label); }
    ExpectLog(testsupport::ReadFileText(dir + "/other.log"), {Line("ab\xE4\xB8\xAD" "cd"), Line("ab\xE4\xB8\xAD" "cd")});
}

TEST(TimingLog, CountsProcessorTimeNotWallTime) {
    testsupport::ScopedTimingLog log(testsupport::TempDir());
    {
        CStaticTime sleeper(std::string("sleep"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const std::string text = log.Content();
    ASSERT_GE(text.size(), 2u);
    const double ms = TimerMilliseconds(text.substr(0, text.size() - 2), "sleep");
    EXPECT_GE(ms, 0.0) << text;
    EXPECT_LT(ms, 150.0);
}

TEST(TimingLog, Trans) {
    struct Case { int n; const char* text; };
    const Case cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"}, {2024, "2024"}};
    for (const Case& c : cases) EXPECT_EQ(libRURuzuKernal::Trans(c.n), c.text) << c.n;
}
