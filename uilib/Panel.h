#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** A framed area with its component name as title and a line under the title. Opaque and
    cached as an image, so it repaints only when it changes. */
class Panel : public juce::Component, public juce::ComponentListener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x8000020,
        outlineColourId = 0x8000021
    };

    /** Drawing of the panel body, for look-and-feels that provide it. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel) = 0;
    };

    Panel();
    ~Panel() override;

    /** Lays out what a derived panel adds, after the title has been placed. */
    virtual void resizeContent() {}

    void componentNameChanged(juce::Component& component) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;
    void colourChanged() override;

    juce::Label titleLabel;
    int margin = 20;
    int separatorY = 42;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};
} // namespace orvo
