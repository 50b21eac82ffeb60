// Log: warnings and errors of the run, kept in order (the state dump lists them) and
// echoed to standard error when asked.
#pragma once

#include <string>
#include <vector>

namespace engine {

/// One line of the log.
struct LogEntry {
    enum class Level { Info, Warning, Error } level;
    std::string message;
};

/// The run's log. Info lines are echoed but not kept; warnings and errors are both.
class Log {
public:
    static Log& Get();
    void Info(const std::string& message);
    void Warning(const std::string& message);
    void Error(const std::string& message);
    const std::vector<LogEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    /// Echo lines to stderr (off in tests, on in the program).
    void SetEcho(bool echo) { echo_ = echo; }
    bool Echo() const { return echo_; }

private:
    std::vector<LogEntry> entries_;
    bool echo_ = false;
};

}  // namespace engine
