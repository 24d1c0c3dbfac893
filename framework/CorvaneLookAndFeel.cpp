#include "framework/CorvaneLookAndFeel.h"

#include "CorvaneBinary.h"
#include "framework/Toast.h"
#include "uilib/ColourIds.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"
#include "uilib/SpectrumAnalyser.h"

#include <cmath>

namespace corvane
{
namespace
{
    const juce::Colour missingColours(0xffffff00), missingKey(0xff008000), missingVariables(0xffff0000),
        missingVariable(0xff0000ff), invalidColour(0xffffa500);

    struct ThemeKey
    {
        const char* key;
        int colourId;
    };

    // In the order they are resolved.
    const ThemeKey themeKeys[] = {
        {"background.background", orvo::backgroundColourId},
        {"background.panel", orvo::panelColourId},
        {"elements.element", orvo::elementColourId},
        {"elements.elementborder", orvo::elementBorderColourId},
        {"elements.disabledelement", orvo::disabledElementColourId},
        {"elements.disabledelementborder", orvo::disabledElementBorderColourId},
        {"text.text", orvo::textColourId},
        {"text.highlightedtext", orvo::highlightedTextColourId},
        {"text.disabledtext", orvo::disabledTextColourId},
        {"text.pluginname", orvo::pluginNameColourId},
        {"slider.knob", orvo::sliderKnobColourId},
        {"slider.ring", orvo::sliderRingColourId},
        {"slider.dot", orvo::sliderDotColourId},
        {"slider.track", orvo::sliderTrackColourId},
        {"slider.trackbackground", orvo::sliderTrackBackgroundColourId},
        {"theme.primary", orvo::primaryColourId},
        {"theme.secondary", orvo::secondaryColourId},
        {"theme.tertiary", orvo::tertiaryColourId},
        {"theme.warning", orvo::warningColourId},
        {"correlationmeter.inphase", orvo::correlationInPhaseColourId},
        {"correlationmeter.outofphase", orvo::correlationOutOfPhaseColourId},
        {"correlationmeter.middle", orvo::correlationMiddleColourId},
        {"flock.predator", orvo::flockPredatorColourId},
        {"pianoroll.blackrow", orvo::pianoRollBlackRowColourId},
        {"pianoroll.whiterow", orvo::pianoRollWhiteRowColourId},
        {"pianoroll.blackkey", orvo::pianoRollBlackKeyColourId},
        {"pianoroll.whitekey", orvo::pianoRollWhiteKeyColourId},
    };

    // juce::Colour::brighter and darker, with each channel kept within 0 to 255 for amounts
    // (negative, not finite) that the formula does not cover.
    juce::Colour changeBrightness(juce::Colour colour, float amount, bool brighter)
    {
        const auto k = 1.0f / (1.0f + amount);
        auto channel = [&](juce::uint8 c)
        {
            const auto v = brighter ? 255 - (k * (255 - c)) : k * c;
            return std::isnan(v) ? c : (juce::uint8) juce::jlimit(0.0f, 255.0f, v);
        };
        return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                            colour.getAlpha());
    }
} // namespace

CorvaneLookAndFeel::CorvaneLookAndFeel() = default;
CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

juce::String CorvaneLookAndFeel::getThemeDocument(const juce::String& name)
{
    auto text = [](const char* data, int size) { return juce::String::fromUTF8(data, size); };

    if (name == "Default")
        return text(CorvaneBinary::Default_json, CorvaneBinary::Default_jsonSize);
    if (name == "Light")
        return text(CorvaneBinary::Light_json, CorvaneBinary::Light_jsonSize);
    if (name == "Neon")
        return text(CorvaneBinary::Neon_json, CorvaneBinary::Neon_jsonSize);
    return {};
}

void CorvaneLookAndFeel::loadTheme(const juce::String& name)
{
    themeName = name;

    juce::var parsed;
    theme = juce::JSON::parse(getThemeDocument(name), parsed).wasOk() ? parsed : juce::var();

    for (const auto& [key, colourId] : themeKeys)
        setColour(colourId, getThemeColour(key));

    writeDerivedColours();
}

void CorvaneLookAndFeel::writeDerivedColours()
{
    const auto background = findColour(orvo::backgroundColourId);
    const auto panel = findColour(orvo::panelColourId);
    const auto element = findColour(orvo::elementColourId);
    const auto elementBorder = findColour(orvo::elementBorderColourId);
    const auto text = findColour(orvo::textColourId);
    const auto highlightedText = findColour(orvo::highlightedTextColourId);
    const auto primary = findColour(orvo::primaryColourId);
    const auto transparent = juce::Colour(0x00000000);

    const std::pair<int, juce::Colour> derived[] = {
        {Toast::errorColourId, findColour(orvo::warningColourId)},
        {Toast::successColourId, primary},
        {Toast::noticeColourId, panel},
        {Toast::textColourId, juce::Colour(0xffffffff)},

        {juce::ResizableWindow::backgroundColourId, background},
        {juce::TextButton::buttonOnColourId, primary},
        {juce::TextButton::buttonColourId, element},
        {juce::TextButton::textColourOnId, highlightedText},
        {juce::TextButton::textColourOffId, text},
        {juce::Label::textColourId, text},
        {juce::Label::textWhenEditingColourId, text},
        {juce::Label::backgroundWhenEditingColourId, transparent},
        {juce::Label::outlineWhenEditingColourId, transparent},
        {juce::TextEditor::backgroundColourId, element},
        {juce::TextEditor::textColourId, text},
        {juce::TextEditor::highlightColourId, primary},
        {juce::TextEditor::highlightedTextColourId, highlightedText},
        {juce::TextEditor::outlineColourId, elementBorder},
        {juce::TextEditor::focusedOutlineColourId, elementBorder},
        {juce::CaretComponent::caretColourId, text},
        {juce::ComboBox::textColourId, text},
        {juce::PopupMenu::backgroundColourId, element},
        {juce::PopupMenu::highlightedBackgroundColourId, background},
        {juce::PopupMenu::textColourId, text},
        {juce::PopupMenu::highlightedTextColourId, highlightedText},
        {juce::PopupMenu::headerTextColourId, highlightedText},
        {juce::Slider::trackColourId, elementBorder},
        {juce::Slider::thumbColourId, element},
        {juce::Slider::textBoxOutlineColourId, elementBorder},
        {juce::Slider::textBoxTextColourId, highlightedText},
        {juce::Slider::textBoxBackgroundColourId, transparent},
        {juce::Slider::textBoxHighlightColourId, primary},
        {juce::ScrollBar::thumbColourId, primary},
        {juce::ScrollBar::trackColourId, elementBorder},
        {juce::ListBox::backgroundColourId, background},
        {juce::ListBox::outlineColourId, text},
        {juce::ListBox::textColourId, text},
        {juce::TreeView::backgroundColourId, background},
        {juce::TreeView::selectedItemBackgroundColourId, primary},
        {juce::TableHeaderComponent::backgroundColourId, background},
        {juce::TableHeaderComponent::highlightColourId, background},
        {juce::TableHeaderComponent::textColourId, highlightedText},
        {juce::TableHeaderComponent::outlineColourId, background},

        {orvo::Panel::backgroundColourId, panel},
        {orvo::Panel::outlineColourId, background},
        {orvo::SpectrumAnalyser::backgroundColourId, background},
        {orvo::SpectrumAnalyser::outlineColourId, text},
        {orvo::SpectrumAnalyser::gridColourId, text},
        {orvo::SpectrumAnalyser::textColourId, text},
        {orvo::GonioMeter::backgroundColourId, background},
        {orvo::GonioMeter::traceColourId, primary},
        {orvo::GonioMeter::lineColourId, text},
        {orvo::CorrelationMeter::inPhaseColourId, findColour(orvo::correlationInPhaseColourId)},
        {orvo::CorrelationMeter::outOfPhaseColourId, findColour(orvo::correlationOutOfPhaseColourId)},
        {orvo::CorrelationMeter::middleColourId, findColour(orvo::correlationMiddleColourId)},
        {orvo::CorrelationMeter::lineColourId, text},
        {orvo::CorrelationMeter::backgroundColourId, background},
    };

    for (const auto& [colourId, colour] : derived)
        setColour(colourId, colour);
}

juce::Colour CorvaneLookAndFeel::getThemeColour(const juce::String& key) const
{
    if (!theme.hasProperty("colours"))
    {
        juce::Logger::writeToLog("Unable to find the theme colours section in theme file");
        return missingColours;
    }

    // A token the current section does not have is skipped, and the walk goes on at the
    // same level with the next one.
    auto current = theme["colours"];
    juce::String value;
    bool found = false;

    for (const auto& token : juce::StringArray::fromTokens(key, ".", ""))
    {
        // No member has an empty name, which is also no identifier.
        if (token.isEmpty() || !current.hasProperty(token))
            continue;

        const auto member = current[juce::Identifier(token)];
        if (member.isString())
        {
            value = member.toString();
            found = true;
            break;
        }
        current = member;
    }

    if (!found)
    {
        juce::Logger::writeToLog("Unable to find the  colour '" + key + "' section in theme file");
        return missingKey;
    }

    if (!value.startsWith("$"))
        return parseThemeColour(value);

    // Split at each single blank: two blanks make an empty modifier.
    juce::String modifier;
    auto amount = 0.4f;
    if (value.containsChar(' '))
    {
        const auto tokens = juce::StringArray::fromTokens(value, " ", "");
        value = tokens[0];
        modifier = tokens[1];
        if (tokens.size() > 2)
            amount = tokens[2].getFloatValue();
    }

    const auto name = value.removeCharacters("$");
    juce::Colour colour;

    if (!theme.hasProperty("variables"))
    {
        juce::Logger::writeToLog("Unable to find the theme variables section in theme file");
        colour = missingVariables;
    }
    else if (const auto variables = theme["variables"]; name.isEmpty() || !variables.hasProperty(name))
    {
        juce::Logger::writeToLog("Unable to find variable '" + name + "' in theme file");
        colour = missingVariable;
    }
    else
    {
        colour = parseThemeColour(variables[juce::Identifier(name)].toString());
    }

    if (modifier == "brighter")
        return changeBrightness(colour, amount, true);
    if (modifier == "darker")
        return changeBrightness(colour, amount, false);
    return colour;
}

juce::Colour CorvaneLookAndFeel::parseThemeColour(const juce::String& text)
{
    if (text.length() == 6 && text.toLowerCase().containsOnly("0123456789abcdef"))
        return juce::Colour::fromString("#FF" + text);

    juce::Logger::writeToLog("The colour '" + text + "' appears to be invalid");
    return invalidColour;
}
} // namespace corvane
