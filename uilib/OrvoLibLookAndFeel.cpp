/*
 * Gives JUCE's widgets one theme. Every font resolves to one embedded face, scaled through
 * getThemeFont. Buttons and combo boxes share one rounded background chosen from the theme colour
 * ids. Popup menus, labels and scrollbars are drawn to match. The face and the check outline are
 * parsed once, in function-local statics, and shared by all instances.
 */
#include "uilib/OrvoLibLookAndFeel.h"

#include "OrvoBinary.h"
#include "uilib/ColourIds.h"

#include <cmath>

namespace orvo
{
namespace
{
    // The window parts keep fixed greys of their own, whatever the theme.
    const juce::Colour resizerActiveColour(0xffffffff), resizerIdleColour(0xff888888);

    // A combo box's arrow starts this far left of the box's right edge.
    constexpr int comboBoxArrowLeft = 15;

    // Parsed once per process and shared by every look-and-feel and every font made from
    // it, so a look-and-feel made after another one was destroyed draws with the same face.
    const juce::Typeface::Ptr& getNunitoSemiBold()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(
            OrvoBinary::NunitoSemiBold_ttf, (size_t) OrvoBinary::NunitoSemiBold_ttfSize);
        return typeface;
    }

    // The check mark icon as one outline, in its own coordinates.
    const juce::Path& getCheckOutline()
    {
        // An immediately invoked lambda builds the outline on the first call only.
        static const juce::Path outline = []
        {
            const auto drawable =
                juce::Drawable::createFromImageData(OrvoBinary::check_svg, (size_t) OrvoBinary::check_svgSize);
            // If the SVG does not parse, the outline is empty, and neither getTickShape nor
            // drawPopupMenuItem draws a tick.
            return drawable != nullptr ? drawable->getOutlineAsPath() : juce::Path();
        }();
        return outline;
    }

    juce::Rectangle<float> nonNegative(float x, float y, float w, float h)
    {
        // Insets on tiny bounds would give a negative size; a 1-pixel-wide box inset by 1 on each
        // side gets width 0 instead of -1.
        return {x, y, juce::jmax(0.0f, w), juce::jmax(0.0f, h)};
    }
} // namespace

// JUCE caches typefaces by family and style, process-wide, and asks the default
// look-and-feel only on a miss: faces resolved under another look-and-feel would otherwise
// outlive this one, and this one's faces would outlive it.
OrvoLibLookAndFeel::OrvoLibLookAndFeel()
{
    juce::Typeface::clearTypefaceCache();
}

OrvoLibLookAndFeel::~OrvoLibLookAndFeel()
{
    juce::Typeface::clearTypefaceCache();
}

juce::Font OrvoLibLookAndFeel::getThemeFont(float size) const
{
    // Every themed size is multiplied by 1.6, so the 10 used by buttons and menus becomes a font
    // 16 pixels high, with the kerning slightly tightened.
    return juce::Font(getNunitoSemiBold()).withHeight(1.6f * size).withExtraKerningFactor(-0.027f);
}

void OrvoLibLookAndFeel::drawGenericComponentBackground(juce::Graphics& g, juce::Component& c, juce::Rectangle<float> r,
                                                        bool enabled, bool on, bool highlighted,
                                                        GenericBackgroundEmbossDirection) const
{
    // Disabled wins over on and highlighted; when enabled, highlight brightens whichever of the
    // primary or element colours was chosen.
    auto fill = c.findColour(disabledElementColourId);
    if (enabled)
    {
        fill = c.findColour(on ? primaryColourId : elementColourId);
        if (highlighted)
            fill = fill.brighter(0.1f);
    }

    // The half-pixel offset puts the 1-pixel border on pixel centres, and shrinking by 1 keeps the
    // stroke inside the bounds.
    const auto box = nonNegative(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f);
    g.setColour(fill);
    g.fillRoundedRectangle(box, cornerSize);
    g.setColour(c.findColour(enabled ? elementBorderColourId : disabledElementBorderColourId));
    g.drawRoundedRectangle(box, cornerSize, 1.0f);
}

juce::Typeface::Ptr OrvoLibLookAndFeel::getTypefaceForFont(const juce::Font&)
{
    return getNunitoSemiBold();
}

juce::Path OrvoLibLookAndFeel::getTickShape(float height)
{
    // The shared outline is copied before the transform, so the static keeps its own coordinates
    // for the next call.
    auto tick = getCheckOutline();
    if (!tick.isEmpty() && height > 0.0f)
        tick.applyTransform(tick.getTransformToScaleToFit({0.0f, 0.0f, height, height}, true));
    return tick;
}

void OrvoLibLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                       bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour(bar.findColour(juce::ScrollBar::trackColourId));
    // Track and thumb are both inset by 1 pixel with radius 4; the hover and drag flags are
    // ignored, so the thumb never changes under the mouse.
    g.fillRoundedRectangle(nonNegative(fx + 1.0f, fy + 1.0f, fw - 2.0f, fh - 2.0f), 4.0f);

    const auto start = (float) thumbStart, size = (float) thumbSize;
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    // thumbStart and thumbSize run along the bar's axis: a vertical bar uses them as y and height,
    // a horizontal bar as x and width.
    g.fillRoundedRectangle(isVertical ? nonNegative(fx + 1.0f, start + 1.0f, fw - 2.0f, size - 2.0f)
                                      : nonNegative(start + 1.0f, fy + 1.0f, size - 2.0f, fh - 2.0f),
                           4.0f);
}

void OrvoLibLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool)
{
    // The colour JUCE passes is ignored; the fill follows only the button's enabled, toggle and
    // highlight states.
    drawGenericComponentBackground(g, button, button.getLocalBounds().toFloat(), button.isEnabled(),
                                   button.getToggleState(), isHighlighted, GenericBackgroundEmbossDirection::none);
}

juce::Font OrvoLibLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return getThemeFont(10.0f);
}

void OrvoLibLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    int colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    if (!button.isEnabled())
        colourId = disabledTextColourId;

    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.setColour(button.findColour(colourId));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void OrvoLibLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;

    // A disabled editor gets no outline, and a read-only one keeps the unfocused outline even
    // while it holds focus.
    const auto focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(
        editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
}

void OrvoLibLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    // No component is passed here, so the colour comes from the look-and-feel itself.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void OrvoLibLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour*)
{
    const auto w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        // The separator is a 1-pixel line inset 5 pixels at each end and centred vertically: h =
        // 15 puts it at y + 7.
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha((juce::uint8) 0x4c));
        g.fillRect(area.getX() + 5, area.getY() + juce::roundToInt((float) h * 0.5f - 0.5f), w - 10, 1);
        return;
    }

    if (isActive && isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(area);
    }

    // Inactive items are never highlighted, and their text darkens the normal colour.
    const auto textColour = !isActive ? findColour(juce::PopupMenu::textColourId).darker(0.7f)
                                      : findColour(isHighlighted ? juce::PopupMenu::highlightedTextColourId
                                                                 : juce::PopupMenu::textColourId);
    g.setColour(textColour);
    g.setFont(getPopupMenuFont());
    g.drawFittedText(text, area.withTrimmedLeft(18), juce::Justification::centredLeft, 1);

    if (hasSubMenu)
    {
        const auto fw = (float) w, half = (float) (h / 2);
        juce::Path arrow;
        // The submenu arrow points right, 3 pixels wide and 6 tall, 12 to 15 pixels in from the
        // right edge.
        arrow.addTriangle(fw - 15.0f, half - 3.0f, fw - 15.0f, half + 3.0f, fw - 12.0f, half);
        g.fillPath(arrow);
    }

    if (isTicked)
    {
        // The tick area is h - 12 tall and t / 1.3 wide, capped at w - 12: h = 25 gives a 10 by 13
        // area at (x + 6, y + 6), inside the 18-pixel text indent.
        const auto t = juce::jmax(h - 12, 0);
        const auto u = juce::roundToInt((float) t / 1.3f);
        const juce::Rectangle<float> tickArea((float) (area.getX() + 6), (float) (area.getY() + 6),
                                              (float) juce::jmin(u, juce::jmax(w - 12, 0)), (float) t);
        // The unit-height tick is rescaled to tickArea with its proportions kept; an empty area or
        // outline draws nothing.
        const auto tick = getTickShape(1.0f);
        if (!tickArea.isEmpty() && !tick.isEmpty())
            g.fillPath(tick, tick.getTransformToScaleToFit(tickArea, true));
    }
}

juce::Font OrvoLibLookAndFeel::getPopupMenuFont()
{
    return getThemeFont(10.0f);
}

void OrvoLibLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 15;
        return;
    }

    auto font = getPopupMenuFont();
    // With no standard height, an item is 1.4 font heights tall: a font of 16 gives 22. With one,
    // the height is fixed and the font shrinks to at most height / 1.3: 17 caps it near 13.1.
    if (standardHeight < 1)
    {
        idealHeight = juce::roundToInt(font.getHeight() * 1.4f);
    }
    else
    {
        idealHeight = standardHeight;
        if (font.getHeight() > (float) standardHeight / 1.3f)
            font.setHeight((float) standardHeight / 1.3f);
    }

    // The width is the text width rounded up plus one item height on each side: 80.3 pixels at
    // height 22 gives 81 + 44 = 125.
    idealWidth = (int) std::ceil(font.getStringWidthFloat(text)) + 2 * idealHeight;
}

int OrvoLibLookAndFeel::getPopupMenuBorderSize()
{
    return 5;
}

void OrvoLibLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();
    // Combo boxes never take the on or highlighted fill; only the enabled flag changes their
    // background.
    drawGenericComponentBackground(g, box, box.getLocalBounds().toFloat(), enabled, false, false,
                                   GenericBackgroundEmbossDirection::none);

    const auto w = (float) box.getWidth(), half = (float) (box.getHeight() / 2);
    juce::Path arrow;
    // The arrow points down, from width - 15 to width - 9 with its tip at width - 12, 4 pixels
    // tall about the centre; drawLabel ends the text before it.
    arrow.addTriangle(w - (float) comboBoxArrowLeft, half - 2.0f, w - 9.0f, half - 2.0f, w - 12.0f, half + 2.0f);
    g.setColour(findColour(enabled ? textColourId : disabledTextColourId));
    g.fillPath(arrow);
}

juce::Font OrvoLibLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return getThemeFont(6.0f);
}

void OrvoLibLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(6, 0, box.getWidth() - 12, box.getHeight());

    // Setting the same font again would still repaint the label.
    const auto font = getComboBoxFont(box);
    if (label.getFont() != font)
        label.setFont(font);
}

void OrvoLibLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    // While editing, the label's text editor shows the text, so only the background is filled.
    if (label.isBeingEdited())
        return;

    // With this class's zero border, area is the whole label. In a box 150 wide with the label at
    // x 6, the cap below is 150 - 15 - 2 - 6 = 127 in label coordinates, which is box x 133.
    auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());

    // A combo box's text ends two pixels before its arrow, where a long text's ellipsis goes.
    if (auto* box = dynamic_cast<juce::ComboBox*>(label.getParentComponent()))
        area.setRight(juce::jmin(area.getRight(), box->getWidth() - comboBoxArrowLeft - 2 - label.getX()));

    g.setFont(getLabelFont(label));
    g.setColour(label.findColour(label.isEnabled() ? (int) juce::Label::textColourId : (int) disabledTextColourId));
    g.drawText(label.getText(), area, label.getJustificationType(), true);
}

juce::Font OrvoLibLookAndFeel::getLabelFont(juce::Label& label)
{
    // 15 and 14 are JUCE's own default label heights: such labels get the standard size.
    const auto height = label.getFont().getHeight();
    // Any other height is kept and scaled like the rest, so a label set to 12 draws at 19.2.
    return getThemeFont(height == 15.0f || height == 14.0f ? 10.0f : height);
}

juce::BorderSize<int> OrvoLibLookAndFeel::getLabelBorderSize(juce::Label&)
{
    return juce::BorderSize<int>(0);
}

void OrvoLibLookAndFeel::drawCornerResizer(juce::Graphics& g, int width, int height, bool isMouseOver,
                                           bool isMouseDragging)
{
    const auto w = (float) width, h = (float) height;
    juce::Path corner;
    // A right triangle in the bottom-right corner, starting at 40% of the width and height and
    // inset 1 pixel from the right and bottom edges.
    corner.addTriangle(0.4f * w, h - 1.0f, w - 1.0f, 0.4f * h, w - 1.0f, h - 1.0f);
    g.setColour(isMouseOver || isMouseDragging ? resizerActiveColour : resizerIdleColour);
    g.fillPath(corner);
}

void OrvoLibLookAndFeel::drawResizableFrame(juce::Graphics& g, int width, int height, const juce::BorderSize<int>&)
{
    g.setColour(findColour(elementBorderColourId));
    g.drawRect(0, 0, width, height, 1);
}

void OrvoLibLookAndFeel::drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel)
{
    // The outline colour fills everything, then the background covers all but a 1-pixel rim;
    // bounds under 2 pixels show only the outline colour.
    g.setColour(panel.findColour(Panel::outlineColourId));
    g.fillRect(bounds);
    g.setColour(panel.findColour(Panel::backgroundColourId));
    g.fillRect(bounds.getX() + 1, bounds.getY() + 1, juce::jmax(0, bounds.getWidth() - 2),
               juce::jmax(0, bounds.getHeight() - 2));
}
} // namespace orvo
