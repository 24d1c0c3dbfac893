#pragma once

#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace juce
{
// JUCE's own step of the message loop on Linux, which runDispatchLoopUntil uses where
// modal loops are allowed.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace desktop_support
{
/** JUCE installs its X error handler, which ignores errors, only in a standalone
    application; elsewhere Xlib's default handler ends the process. On a bare X server
    without a window manager, JUCE's new windows refer to window-manager atoms that do not
    exist, which is harmless, so programs that open windows there install the same
    ignoring handler. True when it is installed. */
inline bool ignoreXErrorsAsJuceDoes()
{
    static const bool installed = []
    {
        using Handler = int (*)(void*, void*);
        // The library JUCE loads; it stays loaded.
        auto* library = dlopen("libX11.so.6", RTLD_LAZY);
        if (library == nullptr)
            return false;
        auto* setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(library, "XSetErrorHandler"));
        if (setHandler != nullptr)
            setHandler([](void*, void*) { return 0; });
        return setHandler != nullptr;
    }();
    return installed;
}
} // namespace desktop_support
