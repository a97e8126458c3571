#include "foundation/log/StaticTime.h"

#include <atomic>
#include <climits>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <memory>

#include "foundation/file/RegularFile.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

namespace {

constexpr wchar_t kLevel0[] = L"0";
constexpr wchar_t kLevel1[] = L"1";
constexpr wchar_t kLevel2[] = L"2";
constexpr wchar_t kLevel3[] = L"3";

// The outermost recognition step; its end may start a new log section.
constexpr char kRecogStepText[] = "CProcess::RecogRURuzuEX:";
constexpr char kDashLine[] = "----------------------------------------------";
constexpr char kLogName[] = "RURuzu.log";

// The character-type locale that wide labels are converted under from the first time stamp on.
// It is the library's own locale object, used only around its own conversions: the host
// program's locale is never changed.
constexpr char kLabelLocale[] = "C.UTF-8";
std::atomic<bool> g_labelLocaleInForce{false};

// The label locale, made once; null when the system does not have it (labels then keep
// converting under the current locale).
locale_t LabelLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, kLabelLocale, static_cast<locale_t>(nullptr));
    return locale;
}

// Makes the label locale current on this thread while it lives, once a time stamp put it in force.
class LabelLocaleScope {
public:
    LabelLocaleScope()
        : m_own(g_labelLocaleInForce ? LabelLocale() : nullptr), m_previous(m_own ? uselocale(m_own) : nullptr) {}
    ~LabelLocaleScope() {
        if (m_own) uselocale(m_previous);
    }
    LabelLocaleScope(const LabelLocaleScope&) = delete;
    LabelLocaleScope& operator=(const LabelLocaleScope&) = delete;

private:
    locale_t m_own;
    locale_t m_previous;
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The log and its archive are opened only as regular files, never through a link planted under
// their name nor waiting on a FIFO (foundation::OpenOwnRegularFile); anything else is no log.
File OpenLog(const std::string& path, const char* mode) {
    return File(foundation::OpenOwnRegularFile(path.c_str(), mode));
}

bool LevelIs(const wchar_t* level) { return CStaticTime::m_strLogFile == level; }

// Writes "year/month/day hour:minute:second" (no zero padding) and CR LF, the file opened with
// the given mode ("w" empties the log, "a" appends).
void WriteTimeStamp(const char* mode) {
    if (LabelLocale()) g_labelLocaleInForce = true;
    File file = OpenLog(CStaticTime::m_strLogPath, mode);
    if (!file) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(file.get(), "%d%s%d%s%d %d%s%d%s%d%s", local.tm_year + 1900, "/", local.tm_mon + 1, "/",
                 local.tm_mday, local.tm_hour, ":", local.tm_min, ":", local.tm_sec, "\r\n");
}

// Appends the log to the file whose path is the log's with its last "tmp.log" replaced by
// ".log".  A log path without "tmp.log" names no archive: nothing is copied (copying the log
// onto its own end would never finish).
void ArchiveLog() {
    const std::string& path = CStaticTime::m_strLogPath;
    const size_t at = path.rfind("tmp.log");
    if (at == std::string::npos) return;
    std::string target = path;
    target.replace(at, 7, ".log");
    File out = OpenLog(target, "a");
    File in = OpenLog(path, "r");
    if (!out || !in) return;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) std::fwrite(buffer, 1, n, out.get());
}

// The multibyte form of a wide label under the label locale once it is in force (else the
// current character-type locale), up to the first character that cannot be converted (or the
// first NUL).
std::string NarrowLabel(const std::wstring& label) {
    const LabelLocaleScope scope;
    std::string text;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (wchar_t c : label) {
        if (c == L'\0') break;
        const size_t n = std::wcrtomb(bytes, c, &state);
        if (n == static_cast<size_t>(-1)) break;
        text.append(bytes, n);
    }
    return text;
}

}  // namespace

const char* const CStaticTime::kDefaultLogPath = "/storage/emulated/0/AndroidQX/RURuzu/RURuzu.log";
std::string CStaticTime::m_strLogPath = CStaticTime::kDefaultLogPath;
// Silent until a folder for the log is named: the default path is never written.
std::wstring CStaticTime::m_strLogFile = kLevel0;

void CStaticTime::Start(std::string label) {
    m_nStart = static_cast<int64_t>(std::clock());
    m_strLabel = std::move(label);
}

CStaticTime::CStaticTime(const std::string& label) {
    if (!LevelIs(kLevel0)) Start(label);
}

CStaticTime::CStaticTime(const std::wstring& label) {
    if (!LevelIs(kLevel0)) Start(NarrowLabel(label));
}

CStaticTime::CStaticTime(int n) {
    if (!LevelIs(kLevel0)) Start(std::to_string(n));
}

CStaticTime::~CStaticTime() { WriteLog(); }

void CStaticTime::WriteLog() {
    if (LevelIs(kLevel0)) return;
    const int64_t now = static_cast<int64_t>(std::clock());
    const double elapsed = static_cast<double>(now - m_nStart) / CLOCKS_PER_SEC * 1000.0;
    const std::string text = m_strLabel + ":";
    {
        File file = OpenLog(m_strLogPath, "a");
        if (!file) return;
        if (std::fseek(file.get(), 0, SEEK_END) == 0 && std::ftell(file.get()) >= kMaxLogBytes) {
            file.reset();
            ResetLog();
            file = OpenLog(m_strLogPath, "a");
            if (!file) return;
        }
        std::fprintf(file.get(), " %s %f %s", text.c_str(), elapsed, "\r\n");
    }
    if (text != kRecogStepText) return;
    if (LevelIs(kLevel2)) {
        SetSplitLine();
    } else if (LevelIs(kLevel3)) {
        ResetLog();
        WriteSplitLine();
    }
}

void CStaticTime::SetSplitLine() {
    if (LevelIs(kLevel1)) {
        ResetLog();
    } else if (LevelIs(kLevel2)) {
        WriteTimeStamp("a");
        WriteSplitLine();
    } else if (LevelIs(kLevel3)) {
        ArchiveLog();
    }
}

void CStaticTime::ResetLog() { WriteTimeStamp("w"); }

int CStaticTime::WriteSplitLine() {
    File file = OpenLog(m_strLogPath, "a");
    if (!file) return 0;
    std::fprintf(file.get(), "%s%s", kDashLine, "\r\n");
    return std::fclose(file.release());
}

bool CStaticTime::SetLogAttribute(const std::wstring& directory) {
    if (directory.empty()) return true;
    // A name cut to fit would put the log in another folder (the one above, for a name cut at its
    // last separator): a directory whose UTF-8 form does not fit, or that holds a NUL, gives no log.
    const int bytes = CCommanfuncRURuzu::WCharToUTF8Char(nullptr, directory.c_str(), 0);
    if (directory.find(L'\0') != std::wstring::npos || bytes < 0 || bytes > kMaxDirectoryBytes) {
        m_strLogPath.clear();
        return false;
    }
    char buffer[kMaxDirectoryBytes + 1] = {};
    CCommanfuncRURuzu::WCharToUTF8Char(buffer, directory.c_str(), sizeof buffer);
    m_strLogPath = std::string(buffer) + kLogName;
    OpenLog(m_strLogPath, "a");
    return true;
}

void CStaticTime::ResetLabelLocale() { g_labelLocaleInForce = false; }

std::string Trans(int n) { return n <= 9 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace libRURuzuKernal
