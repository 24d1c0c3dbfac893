/*
 * Writes time-stamped log lines to a file and keeps JUCE's current logger pointing at a live
 * plug-in logger. logMessage builds the line first, then takes one process-wide lock while it
 * opens, appends to and closes the file on every call. makeCurrent and release use a separate
 * mutex over the list of live loggers; release hands the current-logger slot to the newest
 * survivor.
 */
#include "framework/CorvaneLogger.h"

#include "framework/Folders.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace corvane
{
namespace
{
    // A function-local static is built on first use, so every logger in the process gets the same
    // lock whatever order statics are initialised in.
    juce::CriticalSection& processWideLogLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // The loggers of the live plug-in instances, oldest first.
    struct LiveLoggers
    {
        std::mutex lock;
        std::vector<CorvaneLogger*> loggers;
    };

    LiveLoggers& liveLoggers()
    {
        static LiveLoggers live;
        return live;
    }
} // namespace

CorvaneLogger::CorvaneLogger() : CorvaneLogger(Folders::getLogFile()) {}

CorvaneLogger::CorvaneLogger(juce::File file) : logFile(std::move(file))
{
    if (logFile.getFullPathName().isNotEmpty() && !logFile.exists())
        (void) logFile.create();
}

juce::String CorvaneLogger::formatLine(const juce::String& message, juce::Time time)
{
    return time.formatted("%d/%m/%Y %H:%M:%S ") + message + "\r\n";
}

void CorvaneLogger::logMessage(const juce::String& message)
{
    // The line is formatted before the lock is taken, so the lock covers only the file write.
    const auto line = formatLine(message, juce::Time::getCurrentTime());
    const juce::ScopedLock sl(processWideLogLock());

    // "a" opens for appending: every write lands at the end of the file, whoever else
    // appends. A file that cannot be opened loses the message.
    if (auto* file = std::fopen(logFile.getFullPathName().toRawUTF8(), "ab"))
    {
        const auto* utf8 = line.toRawUTF8();
        std::fwrite(utf8, 1, std::strlen(utf8), file);
        std::fclose(file);
    }
}

void CorvaneLogger::makeCurrent(CorvaneLogger& logger)
{
    auto& live = liveLoggers();
    const std::scoped_lock sl(live.lock);
    live.loggers.push_back(&logger);
    juce::Logger::setCurrentLogger(&logger);
}

void CorvaneLogger::release(CorvaneLogger& logger)
{
    auto& live = liveLoggers();
    const std::scoped_lock sl(live.lock);
    // Every entry for this logger is removed, so one made current twice is still fully forgotten.
    live.loggers.erase(std::remove(live.loggers.begin(), live.loggers.end(), &logger), live.loggers.end());

    if (juce::Logger::getCurrentLogger() == &logger)
        juce::Logger::setCurrentLogger(live.loggers.empty() ? nullptr : live.loggers.back());
}
} // namespace corvane
