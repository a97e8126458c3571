#include "foundation/image/codecs/CodecMessages.h"

namespace cardivex::codecs {

namespace {
thread_local LoadReport* t_running = nullptr;
// A damaged file can raise a warning per chunk; the text keeps its first messages only.
constexpr size_t kMaxMessageBytes = 1024;
}  // namespace

LoadReport::LoadReport() : m_outer(t_running) { t_running = this; }

LoadReport::~LoadReport() { t_running = m_outer; }

std::string LoadReport::Text() const { return m_reason.empty() ? m_messages : m_reason; }

// Called from inside the codec libraries (C code): nothing may be thrown through them, so running
// out of memory here only loses the message.
void ReportCodecMessage(const char* library, const char* message) noexcept {
    if (!t_running || t_running->m_messages.size() >= kMaxMessageBytes) return;
    try {
        std::string& messages = t_running->m_messages;
        if (!messages.empty()) messages += "; ";
        messages += library ? library : "codec";
        messages += ": ";
        messages += message ? message : "error";
    } catch (...) {
    }
}

void ReportLoadReason(std::string reason) noexcept {
    if (t_running) t_running->m_reason = std::move(reason);
}

const LoadReport* RunningLoadReport() { return t_running; }

}  // namespace cardivex::codecs
