/*
 * Shows a titled, opaque panel. It listens to its own name changes to keep the title label in
 * step, paints its body through any look-and-feel that provides Panel::LookAndFeelMethods, and
 * draws a one-pixel separator under the title.
 */
#include "uilib/Panel.h"

#include "uilib/ColourIds.h"

namespace orvo
{
Panel::Panel()
{
    addAndMakeVisible(titleLabel);
    titleLabel.setFont(getLookAndFeel().getLabelFont(titleLabel).withHeight(19.0f));
    titleLabel.setJustificationType(juce::Justification::topLeft);
    titleLabel.setText(getName(), juce::dontSendNotification);

    addComponentListener(this);
    setOpaque(true);
    setBufferedToImage(true);
}

Panel::~Panel()
{
    removeComponentListener(this);
}

void Panel::componentNameChanged(juce::Component&)
{
    titleLabel.setText(getName(), juce::dontSendNotification);
}

void Panel::paint(juce::Graphics& g)
{
    // A look-and-feel without these methods draws no body here; only the separator follows.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
        methods->drawPanelBackground(g, getLocalBounds(), *this);

    // An unnamed panel has an empty title, so it gets no separator either.
    if (getName().isEmpty())
        return;

    g.setColour(findColour(isEnabled() ? textColourId : disabledTextColourId));
    g.fillRect(margin, separatorY, getWidth() - 2 * margin, 1);
}

// The cached image holds the separator's colour, which neither change repaints by itself.
void Panel::enablementChanged()
{
    repaint();
}

void Panel::colourChanged()
{
    repaint();
}

void Panel::resized()
{
    titleLabel.setBounds(margin, 10, getWidth() - margin, 30);
    resizeContent();
}
} // namespace orvo
