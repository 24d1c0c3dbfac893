#pragma once

#include "uilib/OrvoLibLookAndFeel.h"

namespace corvane
{
/** The framework's look-and-feel, one shared by all open editors, and its colour themes.

    A theme is a JSON document of variables and colour keys. `loadTheme` resolves the 27
    keys into the colour table, then copies them to the toast, JUCE and widget colour IDs
    that derive from them. Nothing fails: a key that cannot be resolved gets a signal
    colour and one log line, so a broken theme shows itself without stopping anything.
    [message thread]
*/
class CorvaneLookAndFeel : public orvo::OrvoLibLookAndFeel
{
public:
    /** The component property (true) by which the editor shell marks itself; combo-box menus
        open inside the nearest component that carries it, so they stay in the plug-in window. */
    static constexpr const char* editorProperty = "corvane_editor";

    CorvaneLookAndFeel();
    ~CorvaneLookAndFeel() override;

    void drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;
    int getTreeViewIndentSize(juce::TreeView& tree) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position, float minPosition,
                          float maxPosition, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

    /** A linear-slider thumb in area; side is -1 for the minimum thumb, +1 for the maximum
        thumb of a two-value slider and 0 for the single thumb. */
    void drawThumb(juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, int side) const;

    /** Makes the built-in theme of that name (case-sensitive: "Default", "Light", "Neon")
        the current one and writes every theme colour and derived colour. Any other name
        leaves no theme, and every key gets the signal colour for a missing theme. */
    void loadTheme(const juce::String& name);

    /** Resolves a dotted key ("elements.elementborder") against `theme`. */
    [[nodiscard]] juce::Colour getThemeColour(const juce::String& key) const;

    /** A literal theme colour: exactly six hex digits, RRGGBB, opaque. */
    [[nodiscard]] static juce::Colour parseThemeColour(const juce::String& text);

    /** The built-in theme document of that name, empty for any other name. */
    [[nodiscard]] static juce::String getThemeDocument(const juce::String& name);

    juce::String themeName;
    juce::var theme;

private:
    void writeDerivedColours();
    void drawVelocitySlider(juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneLookAndFeel)
};
} // namespace corvane
