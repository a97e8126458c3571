// CStaticTime: the kernel's timing log.  A timer made on entry to a step appends, when it goes
// out of scope, one line with its label and the processor time spent (milliseconds, six
// decimals) to a plain text file:
//
//     " <label>: <milliseconds> \r\n"
//
// The file's path and the log level are process-wide statics.  Level "1" writes timer lines
// and lets SetSplitLine empty the log and start it with a time stamp; "0" (set at load, so that
// nothing is written before a folder for the log is named) makes timers inert; "2" appends time
// stamps and dash lines instead; "3" archives.  The log is only ever a regular file: a link or
// a FIFO under its name is not opened.  A log that cannot be opened is skipped silently: the
// log never reports errors and never throws (allocation failure aside).  Not locked: the
// kernel is called from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

namespace libRURuzuKernal {

class CStaticTime {
public:
    explicit CStaticTime(const std::string& label);
    // The label is converted with the C library's wide-to-multibyte conversion, up to the first
    // character it cannot convert: under the current character-type locale until the first time
    // stamp is written, as UTF-8 from then on (through the library's own locale object; the
    // process locale is left alone).
    explicit CStaticTime(const std::wstring& label);
    // The label is the decimal text of n.
    explicit CStaticTime(int n);
    ~CStaticTime();

    CStaticTime(const CStaticTime&) = delete;
    CStaticTime& operator=(const CStaticTime&) = delete;

    // Appends this timer's line (and, for the outermost recognition step, what the level asks).
    void WriteLog();

    // Starts a new section of the log as the level says.
    static void SetSplitLine();
    // Empties the log and writes the time stamp line.
    static void ResetLog();
    // Appends the dash line; the result of closing the file, or 0 when it cannot be opened.
    static int WriteSplitLine();
    // The log becomes directory + "RURuzu.log" (the directory ends with a separator) and is
    // created when missing.  An empty directory keeps the previous path.  A directory whose UTF-8
    // form is longer than kMaxDirectoryBytes, or that holds a NUL, is refused: the path is emptied
    // (no log) and the answer is false.
    static bool SetLogAttribute(const std::wstring& directory);
    static constexpr int kMaxDirectoryBytes = 1023;
    // For tests: wide labels convert under the current locale again, as before the first time
    // stamp.
    static void ResetLabelLocale();

    static const char* const kDefaultLogPath;
    // The log never grows past this many bytes: a timer line that finds the log this long
    // empties it first and starts it with a time stamp.
    static constexpr long kMaxLogBytes = 1L << 20;

    // Full path of the log file.
    static std::string m_strLogPath;
    // The log level: "0", "1", "2" or "3".
    static std::wstring m_strLogFile;

private:
    void Start(std::string label);

    int64_t m_nStart = 0;
    std::string m_strLabel;
};

// Decimal text of n, with a leading "0" when n is 9 or less ('07', '12').
std::string Trans(int n);

}  // namespace libRURuzuKernal
