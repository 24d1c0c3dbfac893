#pragma once

#include "framework/FileListener.h"
#include "framework/ModalWindow.h"
#include "framework/ToastManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace corvane
{
/** The "Settings" dialog: the plug-in version, the editor size ("GUI Scale") and a button
    that shows the log file. A size is written to the settings file at once; every open
    editor's dialog watches that file, so a size chosen in one editor reaches all of them.

    When the file cannot be written, the choice stays in this instance's settings object
    and applied while the plug-in stays loaded, and the log says why it will not persist.
    Owned hidden by the editor shell; the top bar shows it. [message thread] */
class SettingsModal final : public ModalWindow,
                            public juce::Button::Listener,
                            public juce::ChangeBroadcaster,
                            public juce::ComboBox::Listener,
                            public juce::ChangeListener
{
public:
    /** One size of the scale selector: its item id and text and the value stored. */
    struct Scale
    {
        int id;
        const char* text;
        double value;
    };
    static constexpr Scale scales[] = {{1, "Tiny", 0.5}, {2, "Small", 0.75}, {3, "Normal", 1.0},
                                       {4, "Big", 1.25}, {5, "Bigger", 1.5}, {6, "Massive", 2.0}};

    SettingsModal(juce::PropertiesFile* settings, ToastManager* toastManager);
    ~SettingsModal() override;

    /** Stores a scale or theme choice and saves the settings at once. */
    void comboBoxChanged(juce::ComboBox* box) override;
    /** The watched file changed on disk: re-reads it, follows it and lets the editor know. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** Nothing: the log button acts through its own click callback. */
    void buttonClicked(juce::Button* button) override;

    void resized() override;

    /** Re-reads the settings file, unless the settings hold a change that could not be
        written: that one is newer than the file and stays applied while the plug-in is
        loaded. Returns whether the file was read. */
    static bool reloadUnlessUnsaved(juce::PropertiesFile& settings);

    /** The scale selector's item for a stored value; 0 (no item) for any other value. */
    [[nodiscard]] static int getScaleId(double value) noexcept;

    /** How the log file is shown in the system's file browser; replaceable, so tests see
        what would be shown without opening anything. */
    std::function<void(const juce::File&)> revealFile = [](const juce::File& file) { file.revealToUser(); };

    ToastManager* toastManager;
    juce::PropertiesFile* settings;
    juce::Label versionLabel;
    juce::ComboBox scaleSelector;
    juce::Label scaleLabel;
    // Kept in step with the settings but never shown: themes are chosen in the file.
    juce::ComboBox themeSelector;
    juce::Label themeLabel;
    juce::TextButton logButton{"Show Log File"};
    const juce::StringArray themeNames{"Default", "Light"};
    FileListener fileListener;

private:
    void followSettings();
    void save();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsModal)
};
} // namespace corvane
