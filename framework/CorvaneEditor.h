#pragma once

#include "framework/CorvaneLookAndFeel.h"
#include "framework/CorvaneProcessor.h"
#include "framework/ModalWindow.h"
#include "framework/PresetBrowser.h"
#include "framework/SavePresetModal.h"
#include "framework/SettingsModal.h"
#include "framework/TopBar.h"
#include "uilib/TooltipPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane
{
/** The maker's editor base: owns everything around a product's controls (top bar, tooltip
    panel, dialogs, preset browser) and shows the processor's toast layer above them. It
    shares one look-and-feel with every other open editor of the process, applies the
    colour theme and the user's scale, and follows the settings file when it changes.

    A product editor constructs it with its processor, adds its own children, places them
    in `layoutContent` (the area between the top bar and the tooltip panel) and calls
    `setSize` as the last step of its constructor. [message thread]
*/
class CorvaneEditor : public juce::AudioProcessorEditor, public juce::ChangeListener, public PresetManager::Listener
{
public:
    /** The one look-and-feel of the process, JUCE's default while it exists. */
    class DLAF final
    {
    public:
        DLAF();
        /** Resets JUCE's default first, so nothing draws with a look-and-feel being destroyed. */
        ~DLAF();

        CorvaneLookAndFeel lookAndFeel;

    private:
        JUCE_DECLARE_NON_COPYABLE(DLAF)
    };

    static constexpr int topBarHeight = 38;
    static constexpr int tooltipPanelHeight = 30;

    explicit CorvaneEditor(CorvaneProcessor& processorToUse);
    ~CorvaneEditor() override;

    /** Fills the editor with the theme background, then draws the product's content. */
    void paint(juce::Graphics& g) override;
    /** Places the shell's children around `layoutContent` and stacks the layers above it. */
    void resized() override;
    /** A value above 0 is the host's new scale; anything else re-applies the user's scale
        with the host's last value. */
    void setScaleFactor(float newScale) override;

    /** Settings broadcasts re-read the file and re-apply scale and theme; anything else
        goes to `handleOtherChange`. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** A successful save closes the save dialog. */
    void presetSaved(const Preset& preset) override;

    /** Change broadcasts from any source other than the settings file. */
    virtual void handleOtherChange(juce::ChangeBroadcaster* source);
    /** Places the product's own children. */
    virtual void layoutContent() = 0;
    /** Draws the product's content after the background fill. */
    virtual void paintContent(juce::Graphics& g);

    /** Loads the theme named in the settings into the shared look-and-feel and refreshes
        this editor. Other open editors take the colours at their next repaint. */
    void applyTheme();

    /** The user's scale from the settings: 1.0 for anything that is not a finite number
        above 0 (a hand-edited file can hold 0, "abc" or "nan"), else kept within 0.5..2.0. */
    [[nodiscard]] static float readUserScale(const juce::PropertiesFile& settings);

    [[nodiscard]] float getHostScale() const noexcept { return hostScale; }
    [[nodiscard]] CorvaneLookAndFeel& getSharedLookAndFeel() const noexcept { return lookAndFeelHolder->lookAndFeel; }

    CorvaneProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

private:
    [[nodiscard]] static std::shared_ptr<DLAF> shareLookAndFeel();

    std::shared_ptr<DLAF> lookAndFeelHolder;

public:
    SavePresetModal savePresetModal;
    SettingsModal settingsModal;
    ToastManager* toastManager; // the processor's, shown here and left to it
    TopBar topBar;

private:
    float hostScale = 1.0f;

public:
    orvo::TooltipPanel tooltipPanel;
    PresetBrowser presetBrowser;

private:
    bool nudgingBounds = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneEditor)
};
} // namespace corvane
