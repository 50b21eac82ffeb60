/*
 * Picks the log that Get returns: the one last given to SetCurrent, or a static one built on the
 * first call. The pointer is borrowed, so a current log must be replaced before it is destroyed.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace engine {

static Log* gCurrentLog = nullptr;

Log& Log::Get() {
    static Log processLog;
    return gCurrentLog ? *gCurrentLog : processLog;
}

void Log::SetCurrent(Log* log) { gCurrentLog = log; }

void Log::Info(const std::string& message) {
    if (echo_) std::fprintf(stderr, "%s\n", message.c_str());
}

void Log::Warning(const std::string& message) {
    entries_.push_back({LogEntry::Level::Warning, message});
    if (echo_) std::fprintf(stderr, "warning: %s\n", message.c_str());
}

void Log::Error(const std::string& message) {
    entries_.push_back({LogEntry::Level::Error, message});
    if (echo_) std::fprintf(stderr, "error: %s\n", message.c_str());
}

}  // namespace engine
