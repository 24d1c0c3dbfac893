#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of the message loop on Linux, which runDispatchLoopUntil uses where
// modal loops are allowed.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
/** Collects what is logged, from any thread, while it is JUCE's current logger. */
struct CapturingLogger final : juce::Logger
{
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }

    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock sl(lock);
        lines.add(message);
    }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl(lock);
        return lines;
    }

    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** Runs the message loop until `done` holds or the time is up; returns `done()`. */
inline bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return done();
}
} // namespace testing_support
