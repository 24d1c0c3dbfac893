#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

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

/** Runs `body` in a child process that has dropped to the unprivileged user "nobody",
    where file permissions apply; the child's exit code is the result. */
inline int runAsNobody(const std::function<int()>& body)
{
    const auto* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return -1;

    const auto pid = fork();
    if (pid == 0)
    {
        if (getuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(99);
        _exit(body());
    }

    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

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
