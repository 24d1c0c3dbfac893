#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Appends one time-stamped line per message to the plug-in's log file.

    Every instance of the plug-in in a process logs to the same file, so the lock that
    keeps lines whole is shared by all loggers; each line is written with a single
    append, so other processes writing the same file cannot split or overwrite it.
*/
class CorvaneLogger final : public juce::Logger
{
public:
    /** Logs to the plug-in's log file, which is created when missing. */
    CorvaneLogger();
    /** Logs to another file, created when missing. */
    explicit CorvaneLogger(juce::File file);

    /** Appends the line for `message`. [any thread but the audio thread] */
    void logMessage(const juce::String& message) override;

    /** The exact text of a log line: the local time, the message and CR LF. */
    [[nodiscard]] static juce::String formatLine(const juce::String& message, juce::Time time);

    [[nodiscard]] const juce::File& getLogFile() const noexcept { return logFile; }

    /** Makes `logger` JUCE's current logger, and remembers it among the live ones. */
    static void makeCurrent(CorvaneLogger& logger);

    /** Forgets `logger`, which is about to go. If it was JUCE's current logger, the most
        recent live one takes its place, so the log keeps working while any instance of
        the plug-in lives; a logger installed by someone else is left alone. */
    static void release(CorvaneLogger& logger);

private:
    juce::File logFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneLogger)
};
} // namespace corvane
