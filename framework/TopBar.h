#pragma once

#include "framework/CorvaneProcessor.h"
#include "framework/SavePresetModal.h"
#include "framework/SettingsModal.h"
#include "framework/ToastManager.h"
#include "uilib/IconButton.h"
#include "uilib/Panel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace corvane
{
class CorvaneEditor;

/** The strip across the top of the editor: the plug-in name, the preset selector with
    previous and next, the buttons that open the preset browser, the save dialog, the
    manual, the update page and the settings, and the bypass switch on "enable".

    It follows the preset library through its listener, which the library calls on the
    message thread also for a host's program change; the bypass switch follows "enable"
    through JUCE's button attachment. No update check is made: the update button stays
    disabled unless something sets `updateAvailable` and broadcasts. [message thread] */
class TopBar final : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public juce::ChangeListener,
                     public PresetManager::Listener,
                     public juce::ChangeBroadcaster
{
public:
    TopBar(CorvaneProcessor& processor, juce::AudioProcessorValueTreeState& parameters, ToastManager* toastManager,
           SavePresetModal* savePresetModal, SettingsModal* settingsModal, CorvaneEditor* editor);
    ~TopBar() override;

    void presetSaved(const Preset& preset) override;
    void presetLoaded(const Preset& preset) override;
    /** Loads the chosen preset. */
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    /** The save dialog's broadcasts refresh; the bar's own set the update button. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void lookAndFeelChanged() override;
    void resized() override;

    /** Arrows, menu and selection from the preset library's current state. */
    void refresh();

    /** The selector's menu from a preset tree: factory presets at the top level, a
        separator, then the "User" sub-menu; folders become sub-menus. Item ids are the
        presets' indices + 1. */
    [[nodiscard]] static juce::PopupMenu buildPresetMenu(const juce::ValueTree& presetTree);

    /** The page that would tell of updates: the site root, the product's first word and
        the version, all lower-case. */
    [[nodiscard]] static juce::URL getUpdateAddress();

    /** The desktop calls, replaceable so tests see what would be opened without opening
        anything. */
    std::function<bool(const juce::File&)> openFile = [](const juce::File& file) { return file.startAsProcess(); };
    std::function<bool(const juce::URL&)> openAddress = [](const juce::URL& url)
    { return url.launchInDefaultBrowser(); };

    orvo::IconButton previousButton, nextButton, saveButton;
    juce::ComboBox presetSelector;
    orvo::IconButton manualButton, updateButton, settingsButton, bypassButton, browserButton;
    juce::Label nameLabel;
    orvo::Panel background;

    /** Nothing in this plug-in sets it; see the class comment. */
    bool updateAvailable = false;

private:
    void openManual();
    void togglePresetBrowser();
    void closePresetBrowser();

    CorvaneProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    ToastManager* toastManager;
    SavePresetModal* savePresetModal;
    SettingsModal* settingsModal;
    CorvaneEditor* editor;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopBar)
};
} // namespace corvane
