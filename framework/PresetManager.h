#pragma once

#include "framework/Preset.h"
#include "framework/PresetUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane
{
class CorvaneProcessor;
class ToastManager;

/** The preset library: the factory and user folders, the tree and the flat list of the
    presets found in them, the current preset, the "Initial Patch", loading presets into
    the parameter state and writing the state as a preset file.

    Threads: the host reaches the library through the program and state functions on
    threads of its own, while the message thread may rescan after a save or load from the
    browser. The list, the tree and the current preset are therefore guarded by a lock
    of their own and handed out as copies; a scan builds the new list and tree first and
    swaps them in. A preset is applied under the processor's state lock, so it never runs
    into a host's state restore. The audio thread never touches presets.
*/
class PresetManager final : private juce::AsyncUpdater
{
public:
    /** Told of saves and loads, always on the message thread, with a copy of the preset
        that was saved or loaded. A load on another thread (a host's program change) is
        told shortly after, when the message thread gets to it. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void presetSaved(const Preset&) {}
        virtual void presetLoaded(const Preset&) {}
    };

    PresetManager(CorvaneProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                  ToastManager* toastManager, PresetUpdater* updater);
    ~PresetManager();

    /** Rescans both folders and rebuilds the tree and the list. */
    void loadPresets();

    /** Applies the preset at that index; past the end or negative, nothing. */
    void loadPreset(int presetIndex);

    /** Applies a preset file from anywhere, as loading a listed preset would, but leaves
        the current preset and the listeners alone. Returns false for a file that cannot
        be read as XML. */
    bool loadPresetFile(const juce::File& file);

    /** Opens the save dialog, seeded with `name` in the user folder; the chosen file gets
        the current state with the three texts. [message thread] */
    void promptUserToSave(const juce::String& name, const juce::String& author, const juce::String& description,
                          const juce::String& categories);

    /** Stands in for the system's file dialog of `promptUserToSave` when set (tests must not
        open one): receives the suggested file and the completion to call with the chosen
        file, an empty one for a cancelled dialog. [message thread] */
    std::function<void(const juce::File& suggested, std::function<void(const juce::File& chosen)> completion)>
        fileDialogOverride;

    /** The file the save dialog suggests for `name`: in the user folder, with ".vpre"; the
        user folder itself for an empty name. */
    [[nodiscard]] juce::File getSuggestedPresetFile(const juce::String& name) const;

    /** The text of a preset file of the current state. */
    [[nodiscard]] juce::String createPresetText(const juce::String& author, const juce::String& description,
                                                const juce::String& categories);

    /** The completion of a save: writes the text to the file (adding ".vpre" when the
        name lacks it), rescans, makes the file current, tells the host and the listeners.
        An empty path does nothing; a name that gets the extension added and then names an
        existing file is refused with an error toast, since the dialog asked about
        overwriting the other name. Returns whether the file was written. [message thread] */
    bool writePreset(const juce::File& file, const juce::String& text);

    /** Keeps the current parameter state as the "Initial Patch". */
    void captureInitialState();

    /** The user-folder check of the save dialog: creates a missing folder and reports
        what stops writing to it. Returns false when the folder could not be created. */
    bool checkUserFolder();

    [[nodiscard]] Preset getPresetByIndex(int presetIndex) const;
    [[nodiscard]] Preset getCurrentPreset() const;
    [[nodiscard]] int getNumPresets() const;
    [[nodiscard]] juce::ValueTree getPresetTree() const;
    [[nodiscard]] juce::Array<Preset> getPresets() const;
    [[nodiscard]] bool hasFactoryPresets() const noexcept { return foundFactoryPresets.load(); }

    /** Makes the first entry whose path equals `path` current, else the first entry, else a
        default preset; tells nobody. For a restored host state. */
    void followPresetPath(const juce::String& path);

    /** The entry a "preset" node of the tree stands for, built as the scan builds it. */
    [[nodiscard]] static Preset presetFromTreeNode(const juce::ValueTree& node);

    /** Orders preset-tree nodes: "Initial Patch" first, then presets by name, then folders
        by name. Negative when `a` sorts first. */
    static int comparePresetNodes(const juce::ValueTree& a, const juce::ValueTree& b);

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** The folders; set by the owner before the first scan. */
    juce::File factoryFolder, userFolder;

private:
    enum class Notification
    {
        saved,
        loaded
    };

    juce::ValueTree scanFolder(const juce::File& folder, const juce::String& label);
    void notifyListeners(Notification kind, const Preset& preset);
    void callListeners(Notification kind, const Preset& preset);
    void handleAsyncUpdate() override;
    void apply(juce::XmlElement& xml);
    void showError(const juce::String& message) const;

    CorvaneProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    ToastManager* toastManager;
    PresetUpdater* presetUpdater;

    std::atomic<bool> foundFactoryPresets{false};

    mutable juce::CriticalSection lock; // guards what follows
    std::shared_ptr<juce::XmlElement> initialState;
    Preset currentPreset;
    juce::ValueTree presetTree{"presets"};
    juce::Array<Preset> presets;

    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    juce::CriticalSection pendingLock;
    std::vector<std::pair<Notification, Preset>> pendingNotifications; // loads made off the message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
} // namespace corvane
