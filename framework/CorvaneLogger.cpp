#include "framework/CorvaneLogger.h"

#include "framework/Folders.h"

#include <cstdio>

namespace corvane
{
namespace
{
    juce::CriticalSection& processWideLogLock()
    {
        static juce::CriticalSection lock;
        return lock;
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
} // namespace corvane
