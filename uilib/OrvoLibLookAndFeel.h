#pragma once

#include "uilib/Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** How a generic component background is embossed; the drawing is the same for all. */
enum class GenericBackgroundEmbossDirection
{
    none,
    raised,
    sunken
};

/** The UI library's look-and-feel: a flat style on JUCE's V4 look-and-feel, with one
    typeface, Nunito SemiBold, for every text. Colours come from its colour table, which a
    theme fills. [message thread] */
class OrvoLibLookAndFeel : public juce::LookAndFeel_V4, public Panel::LookAndFeelMethods
{
public:
    OrvoLibLookAndFeel();
    ~OrvoLibLookAndFeel() override;

    /** The interface's font at a nominal size: Nunito SemiBold at height 1.6 x size,
        slightly tightened. Bound to its typeface, so it never goes through JUCE's typeface
        cache and stays Nunito whichever look-and-feel is JUCE's default. */
    [[nodiscard]] juce::Font getThemeFont(float size) const;

    /** The common box of buttons and combo boxes: a rounded rectangle filled and outlined in
        the component's theme colours. */
    void drawGenericComponentBackground(juce::Graphics& g, juce::Component& c, juce::Rectangle<float> r, bool enabled,
                                        bool on, bool highlighted, GenericBackgroundEmbossDirection direction) const;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    juce::Path getTickShape(float height) override;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont(juce::Label& label) override;
    juce::BorderSize<int> getLabelBorderSize(juce::Label& label) override;

    void drawCornerResizer(juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame(juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border) override;

    void drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel) override;

    float cornerSize = 2.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvoLibLookAndFeel)
};
} // namespace orvo
