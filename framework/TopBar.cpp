/*
 * Builds the plug-in's top row: the preset selector, the preset step, save, manual, update,
 * settings and browser buttons, and the bypass toggle. The preset menu is rebuilt from the preset
 * manager's tree, and the row is re-synced whenever a preset is loaded or saved or the save dialog
 * reports a change. Each preset item's id is its preset index plus one, so id 0 never stands for a
 * preset. The bar also listens to its own change messages: sending one applies the updateAvailable
 * flag to the update button.
 */
#include "framework/TopBar.h"

#include "CorvaneBinary.h"
#include "OrvoBinary.h"
#include "ProductInfo.h"
#include "framework/CorvaneEditor.h"
#include "framework/Folders.h"
#include "uilib/ColourIds.h"

namespace corvane
{
namespace
{
    const char* const siteRoot = "https://corvane.audio/";

    // Walks the tree recursively. A "preset" child becomes an item whose id is its preset_index
    // plus one, so index 0 gives id 1. Every other child becomes a submenu named by folder_name
    // and filled the same way, which allows folders nested to any depth.
    void addNodeContents(juce::PopupMenu& menu, const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            if (child.hasType("preset"))
            {
                menu.addItem((int) child.getProperty("preset_index") + 1, child.getProperty("name").toString());
                continue;
            }

            juce::PopupMenu folder;
            addNodeContents(folder, child);
            menu.addSubMenu(child.getProperty("folder_name").toString(), folder);
        }
    }
} // namespace

TopBar::TopBar(CorvaneProcessor& processorToUse, juce::AudioProcessorValueTreeState& parametersToUse,
               ToastManager* toastManagerToUse, SavePresetModal* savePresetModalToUse,
               SettingsModal* settingsModalToUse, CorvaneEditor* editorToUse)
    : previousButton(CorvaneBinary::chevronleft_svg, CorvaneBinary::chevronleft_svgSize),
      nextButton(CorvaneBinary::chevronright_svg, CorvaneBinary::chevronright_svgSize),
      saveButton(CorvaneBinary::save_svg, CorvaneBinary::save_svgSize),
      manualButton(CorvaneBinary::question_svg, CorvaneBinary::question_svgSize),
      updateButton(CorvaneBinary::syncalt_svg, CorvaneBinary::syncalt_svgSize),
      settingsButton(CorvaneBinary::cog_svg, CorvaneBinary::cog_svgSize),
      bypassButton(CorvaneBinary::poweroff_svg, CorvaneBinary::poweroff_svgSize),
      browserButton(OrvoBinary::tablelist_svg, OrvoBinary::tablelist_svgSize), processor(processorToUse),
      parameters(parametersToUse), toastManager(toastManagerToUse), savePresetModal(savePresetModalToUse),
      settingsModal(settingsModalToUse), editor(editorToUse)
{
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(background);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(presetSelector);
    // The text is replaced at once: the menu is rebuilt and id 1, preset index 0, is selected
    // quietly.
    presetSelector.setText("Initial Patch", juce::dontSendNotification);
    *presetSelector.getRootMenu() = buildPresetMenu(processor.presetManager.getPresetTree());
    presetSelector.setSelectedId(1, juce::dontSendNotification);
    presetSelector.addListener(this);
    presetSelector.setWantsKeyboardFocus(false);
    presetSelector.setTooltip("Select a preset");

    // Each button gets its tooltip, is shown and reports to buttonClicked, so one loop covers all
    // eight.
    const struct
    {
        orvo::IconButton& button;
        const char* tooltip;
    } buttons[] = {{previousButton, "Previous preset"},
                   {nextButton, "Next preset"},
                   {saveButton, "Save the current state as a preset"},
                   {manualButton, "Open the user manual"},
                   {updateButton, "Check for updates"},
                   {settingsButton, "Open the plugin settings"},
                   {bypassButton, "Bypass the processing"},
                   {browserButton, "Open the preset browser"}};
    for (const auto& b : buttons)
    {
        b.button.setTooltip(b.tooltip);
        addAndMakeVisible(b.button);
        b.button.addListener(this);
    }
    // Stays disabled until a change message from the bar finds updateAvailable set.
    updateButton.setEnabled(false);

    // JUCE's attachment forwards a host's automation from the audio thread by posting a
    // message; that is JUCE's own and is used as it is. The power button is lit while
    // processing is enabled.
    bypassAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(parameters, "enable", bypassButton);
    bypassButton.setClickingTogglesState(true);
    // The button starts lit when the stored value rounds to nonzero, for example 0.6 gives 1.
    if (auto* enable = parameters.getRawParameterValue("enable"))
        bypassButton.setToggleState(juce::roundToInt(enable->load()) != 0, juce::dontSendNotification);

    if (savePresetModal != nullptr)
        savePresetModal->addChangeListener(this);
    processor.presetManager.addListener(this);
    refresh();
    addChangeListener(this);
    setWantsKeyboardFocus(false);

    nameLabel.setText(product::name, juce::dontSendNotification);
    nameLabel.setFont(juce::Font(16.0f));
}

TopBar::~TopBar()
{
    removeChangeListener(this);
    if (savePresetModal != nullptr)
        savePresetModal->removeChangeListener(this);
    processor.presetManager.removeListener(this);
    // Released in the body, before any member is destroyed, so the attachment lets go of the
    // bypass button while that button still exists.
    bypassAttachment.reset();
}

juce::PopupMenu TopBar::buildPresetMenu(const juce::ValueTree& presetTree)
{
    juce::PopupMenu menu;
    // Factory presets fill the top level; user presets go under a "User" submenu after a
    // separator.
    addNodeContents(menu, presetTree.getChildWithName("f_factory"));
    menu.addSeparator();
    juce::PopupMenu user;
    addNodeContents(user, presetTree.getChildWithName("f_user"));
    menu.addSubMenu("User", user);
    return menu;
}

void TopBar::refresh()
{
    const auto& presets = processor.presetManager;
    const auto current = presets.getCurrentPreset().presetIndex;
    // With five presets, index 0 disables "previous" and index 4 disables "next".
    previousButton.setEnabled(current > 0);
    nextButton.setEnabled(current < presets.getNumPresets() - 1);

    *presetSelector.getRootMenu() = buildPresetMenu(presets.getPresetTree());
    // Set quietly, so refreshing never triggers comboBoxChanged and loads the preset again.
    presetSelector.setSelectedId(current + 1, juce::dontSendNotification);
}

void TopBar::presetSaved(const Preset&)
{
    refresh();
}

void TopBar::presetLoaded(const Preset&)
{
    refresh();
}

void TopBar::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &presetSelector)
        return;

    // Item id minus one is the preset index, matching the ids given in addNodeContents.
    processor.presetManager.loadPreset(presetSelector.getSelectedId() - 1);
    refresh();
}

void TopBar::buttonClicked(juce::Button* button)
{
    // The bypass attachment also "clicks" the button when "enable" changes elsewhere (the
    // host, a preset, and once while the bar is built); only a press by the user counts.
    if (button == &bypassButton && !bypassButton.isDown())
        return;

    // Stepping presets keeps the browser open; every other button closes it.
    if (button != &browserButton && button != &nextButton && button != &previousButton)
        closePresetBrowser();

    if (button == &saveButton)
    {
        if (savePresetModal != nullptr)
        {
            savePresetModal->setVisible(true);
            // Takes keyboard focus so typing reaches the dialog's editors; the settings dialog
            // below is brought forward without focus.
            savePresetModal->toFront(true);
        }
        refresh();
    }
    else if (button == &browserButton)
    {
        togglePresetBrowser();
    }
    else if (button == &nextButton || button == &previousButton)
    {
        const auto step = button == &nextButton ? 1 : -1;
        // The step buttons are disabled at either end of the list, so the index normally stays in
        // range.
        processor.presetManager.loadPreset(processor.presetManager.getCurrentPreset().presetIndex + step);
        refresh();
    }
    else if (button == &settingsButton)
    {
        if (settingsModal != nullptr)
        {
            settingsModal->setVisible(true);
            settingsModal->toFront(false);
        }
    }
    else if (button == &manualButton)
    {
        openManual();
    }
    else if (button == &updateButton)
    {
        openAddress(getUpdateAddress());
    }
    // The bypass button acts through its attachment.
}

void TopBar::togglePresetBrowser()
{
    if (editor == nullptr)
        return;

    auto& browser = editor->presetBrowser;
    // The button's lit state mirrors whether the browser is now shown.
    browser.setVisible(!browser.isVisible());
    browserButton.setToggleState(browser.isVisible(), juce::dontSendNotification);
}

void TopBar::closePresetBrowser()
{
    if (editor == nullptr || !editor->presetBrowser.isVisible())
        return;

    editor->presetBrowser.setVisible(false);
    browserButton.setToggleState(false, juce::dontSendNotification);
}

juce::URL TopBar::getUpdateAddress()
{
    // Takes the product name up to its first space, escapes it and appends the version as a query.
    // The whole address is then lowercased, so a product named "Alpha Beta" at version "1.2.0"
    // gives the site root followed by "alpha?pluginversion=1.2.0".
    const auto firstWord = juce::String(product::name).upToFirstOccurrenceOf(" ", false, false);
    const auto address = siteRoot + juce::URL::addEscapeChars(firstWord, false) + "?pluginversion=" + product::version;
    return juce::URL(address.toLowerCase());
}

void TopBar::openManual()
{
    // An empty File means the manual was not found.
    if (const auto manual = Folders::findManual(); manual != juce::File())
    {
        openFile(manual);
        return;
    }

    if (toastManager != nullptr)
    {
        toastManager->show("Sorry, we can't find the manual. Please reinstall the plugin.", Toast::error, true);
        // A second toast shows the path returned by getManualPath, so the user can see which file
        // is looked for.
        toastManager->show(Folders::getManualPath().getFullPathName(), Toast::notice, true);
    }
}

void TopBar::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == savePresetModal)
        refresh();
    else if (source == this)
        updateButton.setEnabled(updateAvailable);
}

void TopBar::lookAndFeelChanged()
{
    auto& lookAndFeel = getLookAndFeel();
    // A theme without a plug-in name colour shows the name in white.
    nameLabel.setColour(juce::Label::textColourId, lookAndFeel.isColourSpecified(orvo::pluginNameColourId)
                                                       ? lookAndFeel.findColour(orvo::pluginNameColourId)
                                                       : juce::Colours::white);
}

void TopBar::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    background.setBounds(0, 0, width, height);
    // Sent behind every other child, so the buttons laid out over it stay clickable.
    background.toBack();
    nameLabel.setBounds(20, 0, 136, height);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.alignContent = juce::FlexBox::AlignContent::center;

    // Fixed width and no growth (shrink factor 1), so a narrow bar squeezes the items rather than
    // wrapping them.
    const auto item = [](juce::Component& c, float itemWidth, juce::FlexItem::Margin margin)
    { return juce::FlexItem(c).withWidth(itemWidth).withHeight(20.0f).withMargin(margin).withFlex(0.0f, 1.0f, 0.0f); };
    row.items = {
        item(browserButton, 25.0f, {0, 5, 0, 0}),  item(presetSelector, width < 700 ? 150.0f : 183.0f, {0, 11, 0, 0}),
        item(previousButton, 25.0f, {0, 1, 0, 0}), item(nextButton, 25.0f, {0, 1, 0, 0}),
        item(saveButton, 25.0f, {0, 12, 0, 0}),    item(manualButton, 25.0f, {0, 1, 0, 0}),
        item(updateButton, 25.0f, {0, 1, 0, 0}),   item(settingsButton, 25.0f, {0, 0, 0, 11})};
    row.performLayout(juce::Rectangle<int>(0, 0, width, height));

    // Placed after the flex layout, because it takes its height from the next button's laid-out
    // position, 40 pixels in from the right edge.
    bypassButton.setBounds(width - 40, nextButton.getY(), 25, 20);
}
} // namespace corvane
