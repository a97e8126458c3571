// Test helpers for the process-wide timing log.
#pragma once

#include <string>

namespace testsupport {

// Points the timing log at <directory>/RURuzu.log with level "1" for the lifetime of the object,
// then puts back the previous path, level and character-type locale.  Wide labels convert under
// the current locale until the log is first time-stamped, on entry and again after exit.
class ScopedTimingLog {
public:
    explicit ScopedTimingLog(const std::string& directory);
    ~ScopedTimingLog();
    ScopedTimingLog(const ScopedTimingLog&) = delete;
    ScopedTimingLog& operator=(const ScopedTimingLog&) = delete;

    const std::string& Path() const { return m_path; }
    // The log file's whole content, or empty when it does not exist.
    std::string Content() const;

private:
    std::string m_path;
    std::string m_savedPath;
    std::wstring m_savedLevel;
    std::string m_savedLocale;
};

// The whole content of a file, or empty when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace testsupport
