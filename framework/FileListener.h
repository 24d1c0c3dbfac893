#pragma once

#include <juce_events/juce_events.h>

namespace corvane
{
/** Watches one file by polling its modification time once a second and broadcasts a
    change (asynchronously) whenever the time differs from the last one seen. A missing
    file counts as time 0, so creating or deleting the file is a change too. Polling
    rather than file-system notifications: it behaves the same on every system and for a
    file that another process replaces by renaming. [message thread] */
class FileListener final : public juce::ChangeBroadcaster, private juce::Timer
{
public:
    static constexpr int pollMilliseconds = 1000;

    explicit FileListener(const juce::String& pathToWatch);
    ~FileListener() override;

    /** The file's modification time in milliseconds since 1970, 0 for an empty path or a
        file that does not exist. [any thread] */
    [[nodiscard]] static juce::int64 getModificationTime(const juce::String& path);

    [[nodiscard]] const juce::String& getPath() const noexcept { return path; }

private:
    void timerCallback() override;

    juce::String path;
    juce::int64 lastSeenTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FileListener)
};
} // namespace corvane
