// Log: warnings and errors of the run, kept in order (the state dump lists them) and
// echoed to standard error when asked. Every world has its own (World::log()); Get() is the
// current world's, or the process's own while no world is alive.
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
    /// The current world's log (the process's own while no world is alive).
    static Log& Get();
    /// Makes `log` the one Get() returns (null: the process's own); the world does this.
    static void SetCurrent(Log* log);
    void Info(const std::string& message);
    void Warning(const std::string& message);
    void Error(const std::string& message);
    const std::vector<LogEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    /// Echo lines of every log to stderr (off in tests, on in the program).
    static void SetEcho(bool echo) { echo_ = echo; }
    static bool Echo() { return echo_; }

private:
    std::vector<LogEntry> entries_;
    static inline bool echo_ = false;
};

}  // namespace engine
