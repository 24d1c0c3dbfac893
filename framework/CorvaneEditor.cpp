#include "framework/CorvaneEditor.h"

#include "uilib/ColourIds.h"

#include <cmath>

namespace corvane
{
CorvaneEditor::DLAF::DLAF()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
}

CorvaneEditor::DLAF::~DLAF()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

std::shared_ptr<CorvaneEditor::DLAF> CorvaneEditor::shareLookAndFeel()
{
    // Editors of several plug-in instances in one process share the one default.
    static juce::SpinLock lock;
    static std::weak_ptr<DLAF> current;

    const juce::SpinLock::ScopedLockType sl(lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<DLAF>();
    current = created;
    return created;
}

CorvaneEditor::CorvaneEditor(CorvaneProcessor& processorToUse)
    : juce::AudioProcessorEditor(processorToUse), processor(processorToUse), parameters(processorToUse.parameters),
      lookAndFeelHolder(shareLookAndFeel()),
      savePresetModal(&processorToUse.presetManager, &processorToUse.toastManager),
      settingsModal(&processorToUse.settings, &processorToUse.toastManager), toastManager(&processorToUse.toastManager),
      topBar(processorToUse, processorToUse.parameters, &processorToUse.toastManager, &savePresetModal, &settingsModal,
             this),
      presetBrowser(&processorToUse.presetManager)
{
    // Combo-box menus open inside the component that carries this, not on the desktop.
    getProperties().set(CorvaneLookAndFeel::editorProperty, true);

    SettingsModal::reloadUnlessUnsaved(processor.settings);
    setScaleFactor(-1.0f);
    applyTheme();

    processor.settings.addChangeListener(this);
    processor.presetManager.addListener(this);

    addAndMakeVisible(topBar);
    addAndMakeVisible(tooltipPanel);
    addChildComponent(toastManager);
    addChildComponent(savePresetModal);
    savePresetModal.closesOnOutsideClick = false;
    addChildComponent(settingsModal);
    addChildComponent(presetBrowser);
    presetBrowser.setAlwaysOnTop(true);
}

CorvaneEditor::~CorvaneEditor()
{
    processor.settings.removeChangeListener(this);
    processor.presetManager.removeListener(this);

    // The toast layer stays with the processor for the next editor.
    removeChildComponent(toastManager);
}

void CorvaneEditor::paint(juce::Graphics& g)
{
    g.fillAll(findColour(orvo::backgroundColourId));
    paintContent(g);
}

void CorvaneEditor::paintContent(juce::Graphics&) {}

void CorvaneEditor::handleOtherChange(juce::ChangeBroadcaster*) {}

void CorvaneEditor::resized()
{
    if (nudgingBounds)
        return;

    // Components that cache theme colours pick up the current theme.
    sendLookAndFeelChange();

    const auto width = getWidth();
    const auto height = getHeight();
    topBar.setBounds(0, 0, width, topBarHeight);
    tooltipPanel.setBounds(0, height - tooltipPanelHeight, width, tooltipPanelHeight);

    layoutContent();

    // The product's children come after the shell's; the layers go back above them.
    toastManager->setBounds(getLocalBounds());
    settingsModal.setBounds(getLocalBounds());
    savePresetModal.setBounds(getLocalBounds());
    toastManager->toFront(false);
    settingsModal.toFront(false);
    savePresetModal.toFront(false);

    presetBrowser.setBounds(0, topBarHeight, width, height - topBarHeight - tooltipPanelHeight);
}

float CorvaneEditor::readUserScale(const juce::PropertiesFile& settings)
{
    const auto scale = settings.getDoubleValue("scale", 1.0);
    if (!std::isfinite(scale) || scale <= 0.0)
        return 1.0f;
    return (float) juce::jlimit(0.5, 2.0, scale);
}

void CorvaneEditor::setScaleFactor(float newScale)
{
    const auto fromHost = newScale > 0.0f && std::isfinite(newScale);
    if (fromHost)
        hostScale = newScale;

    const auto before = getTransform();
    juce::AudioProcessorEditor::setScaleFactor(hostScale * readUserScale(processor.settings));

    // The host wrappers follow a host's own scale change themselves. For the user's, JUCE's
    // LV2 client asks the host to resize only when the editor's bounds change, not when
    // only its transform does: step the bounds once and back, so every wrapper sees the
    // new size. The intermediate bounds are not laid out.
    if (!fromHost && getTransform() != before && !getLocalBounds().isEmpty())
    {
        const auto bounds = getBounds();
        {
            const juce::ScopedValueSetter<bool> nudging(nudgingBounds, true);
            setBounds(bounds.withWidth(bounds.getWidth() + 1));
        }
        setBounds(bounds);
    }
}

void CorvaneEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &processor.settings)
    {
        handleOtherChange(source);
        return;
    }

    // Another instance's editor or the settings dialog wrote the file before this arrived;
    // a choice the dialog could not write stays as it is.
    SettingsModal::reloadUnlessUnsaved(processor.settings);
    setScaleFactor(-1.0f);
    applyTheme();
}

void CorvaneEditor::presetSaved(const Preset&)
{
    savePresetModal.setVisible(false);
}

void CorvaneEditor::applyTheme()
{
    lookAndFeelHolder->lookAndFeel.loadTheme(processor.settings.getValue("theme", "Default"));
    sendLookAndFeelChange();
}
} // namespace corvane
