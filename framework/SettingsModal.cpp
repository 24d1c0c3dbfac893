/*
 * Shows the plug-in version, a scale selector and a log button, and keeps the scale and theme
 * selectors in step with a shared properties file. A choice in a selector writes its value and
 * saves the file at once. The file listener watches the same file's path; when it reports a
 * change, the dialog re-reads the file, updates its selectors and has the settings object
 * broadcast the change to its own listeners.
 */
#include "framework/SettingsModal.h"

#include "ProductInfo.h"
#include "framework/Settings.h"

namespace corvane
{
SettingsModal::SettingsModal(juce::PropertiesFile* settingsToUse, ToastManager* toastManagerToUse)
    : toastManager(toastManagerToUse), settings(settingsToUse),
      fileListener(settingsToUse != nullptr ? settingsToUse->getFile().getFullPathName() : juce::String())
{
    versionLabel.setText(juce::String("v") + product::version, juce::dontSendNotification);
    versionLabel.setJustificationType(juce::Justification::centredRight);
    scaleLabel.setText("GUI Scale", juce::dontSendNotification);
    scaleLabel.setJustificationType(juce::Justification::centredLeft);
    themeLabel.setText("Theme", juce::dontSendNotification);
    themeLabel.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(versionLabel);
    addAndMakeVisible(scaleLabel);
    addAndMakeVisible(scaleSelector);
    addAndMakeVisible(logButton);

    // Listening starts here; a null settings pointer gives an empty path, and the callback then
    // returns early.
    fileListener.addChangeListener(this);

    setOpaque(false);
    title = "Settings";
    panel.setName(title);

    for (const auto& scale : scales)
        scaleSelector.addItem(scale.text, scale.id);
    for (int i = 0; i < themeNames.size(); ++i)
        themeSelector.addItem(themeNames[i], i + 1);
    // The first selection is made quietly, so opening the dialog never writes the file.
    followSettings();
    scaleSelector.addListener(this);
    themeSelector.addListener(this);

    // The log sits beside the settings in the plug-in's folder.
    logButton.onClick = [this]
    {
        if (settings != nullptr)
            revealFile(settings->getFile().getSiblingFile("log.log"));
    };
}

SettingsModal::~SettingsModal()
{
    fileListener.removeChangeListener(this);
    scaleSelector.removeListener(this);
    themeSelector.removeListener(this);
}

// The match is exact: 1.25 gives item 4, while 1.3 gives 0, which leaves the selector blank.
int SettingsModal::getScaleId(double value) noexcept
{
    for (const auto& scale : scales)
        if (scale.value == value)
            return scale.id;
    return 0;
}

void SettingsModal::followSettings()
{
    if (settings == nullptr)
        return;

    scaleSelector.setSelectedId(getScaleId(settings->getDoubleValue("scale", 1.0)), juce::dontSendNotification);
    // A theme name not in the list gives indexOf -1, so id 0 and no selection.
    themeSelector.setSelectedId(themeNames.indexOf(settings->getValue("theme", "Default")) + 1,
                                juce::dontSendNotification);
}

void SettingsModal::comboBoxChanged(juce::ComboBox* box)
{
    if (settings == nullptr)
        return;

    if (box == &scaleSelector)
    {
        // Stays 1.0 when no item matches the selected id, for example id 0 while nothing is
        // selected.
        double value = 1.0;
        for (const auto& scale : scales)
            if (scale.id == scaleSelector.getSelectedId())
                value = scale.value;
        settings->setValue("scale", value);
    }
    else if (box == &themeSelector)
    {
        settings->setValue("theme", themeNames[themeSelector.getSelectedId() - 1]);
        // A theme choice also closes the dialog; a scale choice leaves it open.
        setVisible(false);
    }
    else
    {
        return;
    }

    // The settings object announces the change itself; by the time the editor hears of
    // it, the file holds the new value, or the log says why it could not be written.
    save();
}

void SettingsModal::save()
{
    Settings::save(*settings);
}

void SettingsModal::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Changes from any other broadcaster are ignored.
    if (source != &fileListener || settings == nullptr)
        return;

    // A damaged file is not read and only logged; the selectors and listeners then still follow
    // the values already held.
    Settings::reload(*settings);
    followSettings();
    // Makes the editor re-apply scale and theme from the values just read.
    settings->sendChangeMessage();
}

void SettingsModal::buttonClicked(juce::Button*) {}

bool SettingsModal::reloadUnlessUnsaved(juce::PropertiesFile& settings)
{
    // Only a save that failed leaves changes unsaved here (a choice is saved at once);
    // reading the file would put the old value back.
    if (settings.needsToBeSaved())
        return false;
    // The parameter shadows the member, so any settings object can be checked, not only this
    // dialog's.
    return Settings::reload(settings);
}

void SettingsModal::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto boxWidth = 2 * margin + 340;
    const auto boxHeight = headerHeight + 2 * margin + 55;

    // A short window (height no more than the header, two margins and 155) centres the box both
    // ways; otherwise it sits 100 pixels down, starting 170 (half the 340-pixel content width)
    // left of the middle.
    if (headerHeight + 2 * margin + 155 >= height)
        contentBounds = {width / 2 - boxWidth / 2, height / 2 - boxHeight / 2, boxWidth, boxHeight};
    else
        contentBounds = {width / 2 - 170, 100, boxWidth, boxHeight};
    panel.setBounds(contentBounds);

    const auto x = contentBounds.getX();
    const auto y = contentBounds.getY();
    // The content width is boxWidth minus the margins, so 340, never negative.
    const auto inner = juce::jmax(0, boxWidth - 2 * margin);
    versionLabel.setBounds(x + margin, y + margin - 4, inner, 20);
    scaleLabel.setBounds(x + margin, y + margin + 50, 150, 20);
    scaleSelector.setBounds(x + margin + 190, y + margin + 50, 150, 20);
    logButton.setBounds(x + margin + 95, y + margin + 90, 150, 20);
}
} // namespace corvane
