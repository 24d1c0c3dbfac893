#include "framework/ModalWindow.h"

namespace corvane
{
namespace
{
    // The backdrop is the same in every theme.
    const juce::Colour backdropColour(0xbb000000);
} // namespace

ModalWindow::ModalWindow()
{
    panel.setName(title);
    addAndMakeVisible(panel);
}

ModalWindow::~ModalWindow() = default;

void ModalWindow::paint(juce::Graphics& g)
{
    g.fillAll(backdropColour);
}

void ModalWindow::mouseDown(const juce::MouseEvent& event)
{
    // Left and top edges belong to the box, right and bottom edges do not.
    if (contentBounds.toFloat().contains(event.position))
        return;

    if (closesOnOutsideClick)
        setVisible(false);
    else
        getLookAndFeel().playAlertSound();
}
} // namespace corvane
