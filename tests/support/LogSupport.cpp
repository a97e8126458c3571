/*
 * Redirects the process-wide timing log for the life of an object and reads files back whole.
 */
#include "LogSupport.h"

#include <clocale>
#include <fstream>
#include <sstream>

#include "foundation/log/StaticTime.h"

namespace testsupport {

using libRURuzuKernal::CStaticTime;

ScopedTimingLog::ScopedTimingLog(const std::string& directory)
    : m_path(directory + "/RURuzu.log"),
      m_savedPath(CStaticTime::m_strLogPath),
      m_savedLevel(CStaticTime::m_strLogFile),
      m_savedLocale(std::setlocale(LC_CTYPE, nullptr)) {
    // The old values were copied by the initialisers above, before these writes. Because the
    // settings are global, nested objects must end in reverse order of creation.
    CStaticTime::m_strLogPath = m_path;
    CStaticTime::m_strLogFile = L"1";
    CStaticTime::ResetLabelLocale();
}

ScopedTimingLog::~ScopedTimingLog() {
    CStaticTime::m_strLogPath = m_savedPath;
    CStaticTime::m_strLogFile = m_savedLevel;
    // The locale goes back first, so that labels converted after the reset use it.
    std::setlocale(LC_CTYPE, m_savedLocale.c_str());
    CStaticTime::ResetLabelLocale();
}

std::string ScopedTimingLog::Content() const { return ReadFileText(m_path); }

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For a file that did not open nothing is inserted, and the text stays empty.
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
