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
    theme fills. */
class OrvoLibLookAndFeel : public juce::LookAndFeel_V4, public Panel::LookAndFeelMethods
{
public:
    OrvoLibLookAndFeel();
    ~OrvoLibLookAndFeel() override;

    /** The interface's font at a nominal size: height 1.6 x size, slightly tightened. */
    [[nodiscard]] juce::Font getThemeFont(float size) const;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    void drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel) override;

    float cornerSize = 2.5f;

private:
    juce::Typeface::Ptr typeface; // made once; every font asks for it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvoLibLookAndFeel)
};
} // namespace orvo
