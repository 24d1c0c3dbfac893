/*
 * Builds the save form, with name, description, categories and author fields on a panel; Save
 * hands the four texts to PresetManager::promptUserToSave, which opens the file dialog. Each time
 * the modal is shown, it checks the user folder and hides itself again if that check fails. Cancel
 * only hides it. resized places every child relative to the panel, whose position depends on the
 * window's height.
 */
#include "framework/SavePresetModal.h"

namespace corvane
{
namespace
{
    // Names become file names: letters, digits, spaces, parentheses and underscores only.
    const juce::String nameCharacters = "QWERTYUIOPASDFGHJKLZXCVBNM qwertyuiopasdfghjklzxcvbnm1234567890()_";
    // Categories are words separated by commas.
    const juce::String categoryCharacters = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm,";

    void restrict(juce::TextEditor& editor, int maxLength, const juce::String& allowed)
    {
        editor.setMultiLine(false);
        // The editor takes ownership of the filter; the length limit counts characters.
        editor.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maxLength, allowed), true);
    }
} // namespace

SavePresetModal::SavePresetModal(PresetManager* library, ToastManager* toasts)
    : presetManager(library), toastManager(toasts)
{
    title = "Save Preset";
    panel.setName(title);

    for (auto* child : std::initializer_list<juce::Component*>{&cancelButton, &saveButton, &nameLabel, &categoriesLabel,
                                                               &descriptionLabel, &authorLabel, &nameEditor,
                                                               &categoriesEditor, &descriptionEditor, &authorEditor})
        addAndMakeVisible(child);

    cancelButton.setButtonText("Cancel");
    saveButton.setButtonText("Save");
    nameLabel.setText("Name", juce::dontSendNotification);
    categoriesLabel.setText("Categories", juce::dontSendNotification);
    descriptionLabel.setText("Description", juce::dontSendNotification);
    authorLabel.setText("Author", juce::dontSendNotification);

    // Names are capped at 40 characters, categories and author at 100; the author shares the
    // name's character set, and the description is free multi-line text with word wrap.
    restrict(nameEditor, 40, nameCharacters);
    restrict(categoriesEditor, 100, categoryCharacters);
    restrict(authorEditor, 100, nameCharacters);
    descriptionEditor.setMultiLine(true, true);

    for (auto* editor : {&nameEditor, &categoriesEditor, &descriptionEditor, &authorEditor})
        editor->clear();

    cancelButton.addListener(this);
    saveButton.addListener(this);
    setOpaque(false);
}

SavePresetModal::~SavePresetModal()
{
    cancelButton.removeListener(this);
    saveButton.removeListener(this);
}

void SavePresetModal::visibilityChanged()
{
    // Only showing the modal does work here; hiding it needs nothing.
    if (!isVisible())
        return;

    // The folder must exist before the file dialog can open in it.
    if (!presetManager->checkUserFolder())
    {
        // Hiding from inside this callback re-enters it, and the re-entry returns at the
        // visibility check.
        setVisible(false);
        return;
    }

    // The author stays, so the last one typed is offered again.
    for (auto* editor : {&nameEditor, &categoriesEditor, &descriptionEditor})
        editor->clear();
}

void SavePresetModal::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
        setVisible(false);
    else if (button == &saveButton)
        presetManager->promptUserToSave(nameEditor.getText(), authorEditor.getText(), descriptionEditor.getText(),
                                        categoriesEditor.getText());
}

void SavePresetModal::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto h = headerHeight;
    const auto p = margin;

    // Example with h 30 and p 10: the box is 360 by 230, and it is centred whenever the window is
    // at most 30 + 20 + 280 = 340 pixels high.
    const auto boxWidth = 2 * p + 340;
    const auto boxHeight = h + 2 * p + 180;
    // Low windows centre the box instead of keeping it 100 pixels from the top.
    if (h + 2 * p + 280 >= height)
        contentBounds = {width / 2 - boxWidth / 2, height / 2 - boxHeight / 2, boxWidth, boxHeight};
    else
        contentBounds = {width / 2 - 170, 100, boxWidth, boxHeight};
    panel.setBounds(contentBounds);

    const auto x = contentBounds.getX() + p;
    const auto y = contentBounds.getY() + p;
    // Width inside the panel's margins, never negative.
    const auto inner = juce::jmax(0, panel.getWidth() - 2 * p);

    struct Place
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    };
    // Rows sit on 20-pixel lines from 50 to 210 pixels below the inner top; categories and author
    // share one line at 160 pixels each, and Save is aligned to the right edge.
    const Place places[] = {
        {nameLabel, {x, y + 50, inner, 20}},         {nameEditor, {x, y + 70, inner, 20}},
        {descriptionLabel, {x, y + 100, inner, 20}}, {descriptionEditor, {x, y + 120, inner, 20}},
        {categoriesLabel, {x, y + 150, 160, 20}},    {categoriesEditor, {x, y + 170, 160, 20}},
        {authorLabel, {x + 180, y + 150, 160, 20}},  {authorEditor, {x + 180, y + 170, 160, 20}},
        {cancelButton, {x, y + 210, 150, 20}},       {saveButton, {x + inner - 150, y + 210, 150, 20}},
    };
    for (const auto& place : places)
        place.child.setBounds(place.bounds);
}
} // namespace corvane
