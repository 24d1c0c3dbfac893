#include "framework/FileListener.h"

#include <sys/stat.h>

namespace corvane
{
FileListener::FileListener(const juce::String& pathToWatch)
    : path(pathToWatch), lastSeenTime(getModificationTime(pathToWatch))
{
    startTimer(pollMilliseconds);
}

FileListener::~FileListener()
{
    stopTimer();
}

juce::int64 FileListener::getModificationTime(const juce::String& path)
{
    if (path.isEmpty())
        return 0;

    // JUCE's own file times keep whole seconds on Linux; two saves within a second must
    // still look different.
    struct stat info;
    if (stat(path.toRawUTF8(), &info) != 0)
        return 0;

#if JUCE_MAC || JUCE_IOS
    const auto& time = info.st_mtimespec;
#else
    const auto& time = info.st_mtim;
#endif
    return (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_nsec / 1000000;
}

void FileListener::timerCallback()
{
    const auto current = getModificationTime(path);
    if (current == lastSeenTime)
        return;

    lastSeenTime = current;
    sendChangeMessage();
}
} // namespace corvane
