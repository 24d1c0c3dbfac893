/*
 * Draws the framework's sliders, tree-view toggles and combo-box menus, and turns a named built-in
 * JSON theme into the look-and-feel's colour table. loadTheme parses the document into `theme` and
 * resolves each themeKeys entry through getThemeColour, which walks dotted keys, follows
 * $variables and applies brighter or darker modifiers. writeDerivedColours then copies those
 * results onto toast, JUCE and widget colour IDs. The drawing methods look colours up only by ID,
 * so they show whichever theme was last loaded. Rotary knobs and the knob text box use fixed pixel
 * positions rather than the bounds they are given.
 */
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
    // Signal colours, one per failure: no colours section, key not found, no variables section,
    // variable not found and a malformed literal, so a broken theme shows on screen which step
    // failed.
    const juce::Colour missingColours(0xffffff00), missingKey(0xff008000), missingVariables(0xffff0000),
        missingVariable(0xff0000ff), invalidColour(0xffffa500);

    // Pairs a dotted theme key with the colour ID it fills; loadTheme walks the table in order and
    // writeDerivedColours reads those IDs back.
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

    // Marks a slider drawn as a plain bar in its own colour, for note velocities.
    constexpr const char* velocitySliderProperty = "orvo_velocity_slider";
    // Holds the bar colour as a string for Colour::fromString; without it the velocity bar uses a
    // fixed default.
    constexpr const char* velocitySliderColourProperty = "orvo_velocity_slider_colour";

    // A missing property reads as a void var, which converts to false, so ordinary sliders are
    // never taken for velocity bars.
    bool isVelocitySlider(const juce::Slider& slider)
    {
        return (bool) slider.getProperties()[velocitySliderProperty];
    }

    // The knob is drawn at fixed places in a 60-pixel-wide slider.
    constexpr float knobCentreX = 30.0f, knobCentreY = 33.0f, knobArcRadius = 27.0f, knobDotDistance = 9.75f;
    // The 5 px track has 2.5 px corners, so its ends are fully rounded; thumbs are 17 px circles.
    constexpr float linearTrackSize = 5.0f, linearTrackCorner = 2.5f, linearThumbSize = 17.0f;

    // juce::Colour::brighter and darker, with each channel kept within 0 to 255 for amounts
    // (negative, not finite) that the formula does not cover.
    juce::Colour changeBrightness(juce::Colour colour, float amount, bool brighter)
    {
        // k shrinks as amount grows: amount 0.4 gives k ≈ 0.714, so brightening channel 100 gives
        // 255 − 0.714 × 155 ≈ 144 and darkening it gives about 71.
        const auto k = 1.0f / (1.0f + amount);
        auto channel = [&](juce::uint8 c)
        {
            const auto v = brighter ? 255 - (k * (255 - c)) : k * c;
            // A NaN result keeps the original channel; any other out-of-range result, such as −55
            // from brightening 100 with amount −0.5 (k = 2), is clamped to 0..255 before the cast.
            // Alpha passes through unchanged.
            return std::isnan(v) ? c : (juce::uint8) juce::jlimit(0.0f, 255.0f, v);
        };
        return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                            colour.getAlpha());
    }
} // namespace

CorvaneLookAndFeel::CorvaneLookAndFeel() = default;
CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

void CorvaneLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isOpen, bool)
{
    // Points down when open, right when closed.
    juce::Path triangle;
    // The unit triangle is later scaled into target with its proportions kept, so it stays
    // undistorted whatever the row height.
    triangle.addTriangle(0.0f, 0.0f, 1.0f, isOpen ? 0.0f : 0.5f, isOpen ? 0.5f : 0.0f, 1.0f);

    // Takes 2 px off each side and a quarter of the height off top and bottom: a 16 × 16 area
    // gives a 12 × 8 target, and nothing is drawn when no area is left.
    const auto target = area.reduced(2.0f, area.getHeight() / 4.0f);
    if (target.isEmpty())
        return;

    g.setColour(findColour(orvo::highlightedTextColourId));
    g.fillPath(triangle, triangle.getTransformToScaleToFit(target, true));
}

int CorvaneLookAndFeel::getTreeViewIndentSize(juce::TreeView&)
{
    return 12;
}

juce::PopupMenu::Options CorvaneLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // Inside a plug-in window the menu must open as a child of the editor, not on the desktop.
    juce::Component* parent = nullptr;
    // Walks up from the combo box and stops at the first ancestor marked with editorProperty; with
    // none, the menu falls back to the box's top-level component.
    for (auto* c = box.getParentComponent(); c != nullptr && parent == nullptr; c = c->getParentComponent())
        if ((bool) c->getProperties()[editorProperty])
            parent = c;

    // The menu is at least as wide as the box, its rows are as tall as the box's label, and long
    // lists spread over up to four columns.
    return juce::PopupMenu::Options()
        .withTargetComponent(&box)
        .withMinimumWidth(box.getWidth())
        .withMaximumNumColumns(4)
        .withStandardItemHeight(label.getHeight())
        .withParentComponent(parent != nullptr ? parent : box.getTopLevelComponent());
}

void CorvaneLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float minPosition, float maxPosition, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Velocity sliders skip the track and thumb and get a plain filled bar instead.
    if (isVelocitySlider(slider))
    {
        drawVelocitySlider(g, x, y, width, height, slider);
        return;
    }

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::TwoValueHorizontal;
    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::TwoValueVertical;
    // Any other style, such as a bar or a three-value slider, draws nothing here.
    if (!horizontal && !vertical)
        return;

    // The horizontal track is centred on the height alone and the vertical one on the width
    // alone: sliders here are laid out from the origin.
    const auto track = horizontal ? juce::Rectangle<float>(fx, fh / 2.0f - 2.5f, fw, linearTrackSize)
                                  : juce::Rectangle<float>(fw / 2.0f - 2.5f, fy, linearTrackSize, fh);

    g.setColour(slider.findColour(orvo::sliderTrackBackgroundColourId));
    g.fillRoundedRectangle(track, linearTrackCorner);

    const auto enabled = slider.isEnabled();
    // position is a pixel coordinate: horizontally the fill runs from the track's left edge to it,
    // vertically from it down to the bottom, each clamped to a non-negative size; with fy 0, fh
    // 100 and position 30 the vertical fill spans y 30 to 100.
    if (enabled)
    {
        auto filled = track;
        if (style == juce::Slider::LinearHorizontal)
            filled.setWidth(juce::jmax(position - fx, 0.0f));
        else if (style == juce::Slider::LinearVertical)
            filled = {track.getX(), juce::jmin(position, fy + fh), linearTrackSize,
                      juce::jmax(fy + fh - position, 0.0f)};

        g.setColour(slider.findColour(orvo::primaryColourId));
        g.fillRoundedRectangle(filled, linearTrackCorner);
    }

    g.setColour(slider.findColour(orvo::elementBorderColourId));
    // The outline is inset half a pixel so its 1 px stroke lies inside the track instead of
    // straddling its edge.
    g.drawRoundedRectangle(track.getX() + 0.5f, track.getY() + 0.5f, track.getWidth() - 1.0f, track.getHeight() - 1.0f,
                           linearTrackCorner, 1.0f);

    // Disabled sliders show only the empty track and its outline, with no fill and no thumb.
    if (!enabled)
        return;

    const auto thumbAt = [](float cx, float cy) {
        return juce::Rectangle<float>(linearThumbSize, linearThumbSize).withCentre({cx, cy});
    };

    // Single-value styles get one thumb with both arrows; TwoValueHorizontal gets a minimum thumb
    // at minPosition and a maximum thumb at maxPosition, each with one arrow; every other style
    // gets no thumb.
    switch (style)
    {
        case juce::Slider::LinearHorizontal:
            drawThumb(g, slider, thumbAt(position, fy + fh / 2.0f), 0);
            break;
        case juce::Slider::LinearVertical:
            drawThumb(g, slider, thumbAt(fx + fw / 2.0f, position), 0);
            break;
        case juce::Slider::TwoValueHorizontal:
            drawThumb(g, slider, thumbAt(minPosition, fy + fh / 2.0f), -1);
            drawThumb(g, slider, thumbAt(maxPosition, fy + fh / 2.0f), 1);
            break;
        default:
            break;
    }
}

void CorvaneLookAndFeel::drawThumb(juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, int side) const
{
    const auto knob = slider.findColour(orvo::sliderKnobColourId);
    g.setColour(knob);
    g.fillEllipse(area);
    g.setColour(slider.findColour(orvo::elementBorderColourId));
    // The half-pixel inset keeps the 1 px border inside the filled circle.
    g.drawEllipse(area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f, 1.0f);

    // Themes whose dot matches the knob want plain thumbs.
    const auto dot = slider.findColour(orvo::sliderDotColourId);
    if (dot == knob)
        return;

    // The centre is truncated to whole pixels, then the minimum thumb's arrow is moved 2 px right
    // and the maximum thumb's 2 px left: a minimum thumb centred at 40.7 gives cx 42, and its
    // left-pointing arrow spans x 38 to 41.
    const auto cx = (float) ((int) area.getCentreX() + (side == -1 ? 2 : side == 1 ? -2 : 0));
    const auto cy = (float) (int) area.getCentreY();

    juce::Path arrows;
    // Each triangle is 6 px tall with its flat side 1 px from cx and its tip 3 px further out, so
    // a single thumb shows a left and a right arrow split by a 2 px gap.
    if (side <= 0)
        arrows.addTriangle(cx - 1.0f, cy - 3.0f, cx - 1.0f, cy + 3.0f, cx - 4.0f, cy);
    if (side >= 0)
        arrows.addTriangle(cx + 1.0f, cy - 3.0f, cx + 1.0f, cy + 3.0f, cx + 4.0f, cy);

    g.setColour(dot);
    g.fillPath(arrows);
}

void CorvaneLookAndFeel::drawVelocitySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            juce::Slider& slider) const
{
    const auto& properties = slider.getProperties();
    const auto colour = properties.contains(velocitySliderColourProperty)
                            ? juce::Colour::fromString(properties[velocitySliderColourProperty].toString())
                            : juce::Colour(0xffff0000);

    auto low = 0.0f, high = 0.0f;
    // A two-value slider fills between its minimum and maximum proportions; a single-value one
    // fills from 0 up to its value.
    if (slider.isTwoValue())
    {
        low = (float) slider.valueToProportionOfLength(slider.getMinValue());
        high = (float) slider.valueToProportionOfLength(slider.getMaxValue());
    }
    else
    {
        high = (float) slider.valueToProportionOfLength(slider.getValue());
    }
    low = juce::jlimit(0.0f, 1.0f, low);
    // high is kept at or above low so the bar never has a negative size; a vertical bar 100 px
    // high with low 0.2 and high 0.7 fills y 30 to 80, growing from the bottom.
    high = juce::jlimit(low, 1.0f, high);

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    g.setColour(colour);
    if (slider.isVertical())
        g.fillRect(fx, fy + fh * (1.0f - high), fw, fh * (high - low));
    else
        g.fillRect(fx + fw * low, fy, fw * (high - low), fh);
}

// Ignores the given bounds and draws at fixed coordinates for a 60-pixel-wide slider: ring, knob
// and dot centre on (30, 33), with the value arc around them at radius 27.
void CorvaneLookAndFeel::drawRotarySlider(juce::Graphics& g, int, int, int, int, float position, float startAngle,
                                          float endAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    const auto hovered = slider.isMouseOverOrDragging();
    const auto border = slider.findColour(enabled ? orvo::elementBorderColourId : orvo::disabledElementBorderColourId);
    const auto disabledFill = slider.findColour(orvo::disabledElementColourId);

    // The ring brightens slightly while hovered or dragged, and takes the disabled fill when the
    // slider is off.
    auto ring = slider.findColour(orvo::sliderRingColourId);
    if (!enabled)
        ring = disabledFill;
    else if (hovered)
        ring = ring.brighter(0.1f);

    g.setColour(ring);
    g.fillEllipse(8.0f, 11.0f, 44.0f, 44.0f);
    g.setColour(border);
    g.drawEllipse(9.0f, 12.0f, 42.0f, 42.0f, 2.0f);

    if (enabled)
    {
        const auto knob = slider.findColour(orvo::sliderKnobColourId);
        // A vertical gradient runs from a slightly brighter knob colour at y 12 to the plain knob
        // colour at y 51.
        g.setGradientFill(juce::ColourGradient(knob.brighter(0.15f), 0.0f, 12.0f, knob, 0.0f, 51.0f, false));
    }
    else
    {
        g.setColour(disabledFill);
    }
    g.fillEllipse(12.0f, 15.0f, 36.0f, 36.0f);
    g.setColour(border);
    g.drawEllipse(12.5f, 15.5f, 35.0f, 35.0f, 1.0f);

    // position is the 0..1 proportion; startAngle −2.4, endAngle 2.4 and position 0.5 give angle
    // 0, which points straight up.
    const auto angle = startAngle + position * (endAngle - startAngle);

    if (enabled)
    {
        // Rotary angles run clockwise from 12 o'clock while cos and sin start at 3 o'clock, hence
        // the quarter-turn shift; at angle 0 the dot's centre lands at (30, 23.25), and
        // subtracting 3.5 turns that centre into the top-left corner of the 7 px dot.
        const auto dotX = knobCentreX + knobDotDistance * std::cos(angle - juce::MathConstants<float>::halfPi) - 3.5f;
        const auto dotY = knobCentreY + knobDotDistance * std::sin(angle - juce::MathConstants<float>::halfPi) - 3.5f;
        g.setColour(slider.findColour(orvo::sliderDotColourId));
        g.fillEllipse(dotX, dotY, 7.0f, 7.0f);
        g.setColour(border);
        g.drawEllipse(dotX + 0.5f, dotY + 0.5f, 6.0f, 6.0f, 1.0f);
    }

    juce::Path background;
    // The full-range arc is drawn whether or not the slider is enabled; only enabled sliders get
    // the thinner value arc on top, from startAngle to the current angle.
    background.addCentredArc(knobCentreX, knobCentreY, knobArcRadius, knobArcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour(slider.findColour(orvo::sliderTrackBackgroundColourId));
    g.strokePath(background, {5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});

    if (!enabled)
        return;

    juce::Path value;
    value.addCentredArc(knobCentreX, knobCentreY, knobArcRadius, knobArcRadius, 0.0f, startAngle, angle, true);
    const auto track = slider.findColour(orvo::sliderTrackColourId);
    g.setColour(hovered ? track.brighter(0.1f) : track);
    g.strokePath(value, {3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
}

int CorvaneLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    if (isVelocitySlider(slider))
        return 0;
    // Half the slider's cross size, capped at 12: a horizontal slider 20 px high gives 10 and one
    // 30 px high gives 12; velocity bars give 0, so their layout is not inset.
    return juce::jmin(12, (int) (0.5f * (float) (slider.isHorizontal() ? slider.getHeight() : slider.getWidth())));
}

juce::Slider::SliderLayout CorvaneLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    const auto position = slider.getTextBoxPosition();
    const auto bounds = slider.getLocalBounds();
    const auto width = bounds.getWidth(), height = bounds.getHeight();
    const auto beside = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;

    // The text box is always one line high, whatever the slider asks for.
    const auto boxWidth = juce::jmax(0, juce::jmin(slider.getTextBoxWidth(), beside ? width - 30 : width));
    const auto boxHeight = juce::jmax(0, juce::jmin(15, height));

    juce::Slider::SliderLayout layout;

    if (position != juce::Slider::NoTextBox)
    {
        if (slider.isBar())
        {
            // A bar slider shows its text over its whole bounds.
            layout.textBoxBounds = bounds;
        }
        else
        {
            auto boxX = (width - boxWidth) / 2;
            if (position == juce::Slider::TextBoxLeft)
                boxX = 0;
            else if (position == juce::Slider::TextBoxRight)
                boxX = width - boxWidth;

            auto boxY = (height - 15) / 2;
            if (position == juce::Slider::TextBoxAbove)
                boxY = 0;
            else if (position == juce::Slider::TextBoxBelow)
                boxY = height - 15;

            // Knobs keep their value under the fixed knob drawing.
            if (slider.getSliderStyle() == juce::Slider::RotaryVerticalDrag)
                boxY = 80;

            // A 60 × 100 RotaryVerticalDrag slider with a 50 px box below gets text bounds (5, 80,
            // 50, 15), while its slider bounds lose the bottom 15 px.
            layout.textBoxBounds = {boxX, boxY, boxWidth, boxHeight};
        }
    }

    layout.sliderBounds = bounds;
    if (slider.isBar())
    {
        // Bars cover the whole bounds less a 1 px margin and skip both the text-box cut and the
        // thumb indent.
        layout.sliderBounds.reduce(1, 1);
        return layout;
    }

    // The slider area gives up the strip on the text box's side, sized by the clamped box width or
    // height; with no text box it keeps the full bounds.
    if (position == juce::Slider::TextBoxLeft)
        layout.sliderBounds.removeFromLeft(boxWidth);
    else if (position == juce::Slider::TextBoxRight)
        layout.sliderBounds.removeFromRight(boxWidth);
    else if (position == juce::Slider::TextBoxAbove)
        layout.sliderBounds.removeFromTop(boxHeight);
    else if (position == juce::Slider::TextBoxBelow)
        layout.sliderBounds.removeFromBottom(boxHeight);

    // Linear sliders are inset by the thumb radius along their length; rotary styles are neither
    // horizontal nor vertical and keep their bounds.
    const auto indent = getSliderThumbRadius(slider);
    if (slider.isHorizontal())
        layout.sliderBounds.reduce(indent, 0);
    else if (slider.isVertical())
        layout.sliderBounds.reduce(0, indent);

    return layout;
}

juce::String CorvaneLookAndFeel::getThemeDocument(const juce::String& name)
{
    // Built-in themes are embedded bytes read as UTF-8 with their explicit sizes.
    auto text = [](const char* data, int size) { return juce::String::fromUTF8(data, size); };

    if (name == "Default")
        return text(CorvaneBinary::Default_json, CorvaneBinary::Default_jsonSize);
    if (name == "Light")
        return text(CorvaneBinary::Light_json, CorvaneBinary::Light_jsonSize);
    if (name == "Neon")
        return text(CorvaneBinary::Neon_json, CorvaneBinary::Neon_jsonSize);
    // Any other name, including another capitalisation, gives an empty document, which loadTheme
    // then fails to parse.
    return {};
}

void CorvaneLookAndFeel::loadTheme(const juce::String& name)
{
    themeName = name;

    juce::var parsed;
    // A parse failure leaves theme void, so every key later resolves to the missing-colours signal
    // and logs its own line.
    theme = juce::JSON::parse(getThemeDocument(name), parsed).wasOk() ? parsed : juce::var();

    // The theme IDs must be written before writeDerivedColours, which reads them back with
    // findColour.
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

    // Each derived ID copies one resolved theme colour, except the toast text, which is fixed, and
    // a few label-editing and slider text-box colours, which are fully transparent.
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
    // A void theme, from an unknown name or bad JSON, has no properties at all and stops here.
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

    // For "elements.elementborder", "elements" names an object, so the walk descends into it, and
    // "elementborder" names a string, which ends the walk; if "elements" were missing,
    // "elementborder" would be looked up directly in colours instead.
    for (const auto& token : juce::StringArray::fromTokens(key, ".", ""))
    {
        // No member has an empty name, which is also no identifier.
        if (token.isEmpty() || !current.hasProperty(token))
            continue;

        const auto member = current[juce::Identifier(token)];
        // The first string met ends the walk even when tokens remain; any other member becomes the
        // level searched by the next token.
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

    // Values without a leading $ are literal hex colours and take no modifier.
    if (!value.startsWith("$"))
        return parseThemeColour(value);

    // Split at each single blank: two blanks make an empty modifier.
    juce::String modifier;
    // The default amount when none is given: "$primary brighter" uses 0.4, while "$primary darker
    // 0.2" uses 0.2.
    auto amount = 0.4f;
    if (value.containsChar(' '))
    {
        const auto tokens = juce::StringArray::fromTokens(value, " ", "");
        value = tokens[0];
        modifier = tokens[1];
        if (tokens.size() > 2)
            amount = tokens[2].getFloatValue();
    }

    // Every $ is removed, so "$primary" looks up the variable "primary"; a bare "$" leaves an
    // empty name, which is reported as a missing variable.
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

    // Modifiers apply to signal colours too; any modifier other than "brighter" or "darker" is
    // ignored.
    if (modifier == "brighter")
        return changeBrightness(colour, amount, true);
    if (modifier == "darker")
        return changeBrightness(colour, amount, false);
    return colour;
}

juce::Colour CorvaneLookAndFeel::parseThemeColour(const juce::String& text)
{
    // Digits may be in either case; anything else, including a leading "#" or a three-digit form,
    // is logged and replaced by the signal colour.
    if (text.length() == 6 && text.toLowerCase().containsOnly("0123456789abcdef"))
        return juce::Colour::fromString("#FF" + text);

    juce::Logger::writeToLog("The colour '" + text + "' appears to be invalid");
    return invalidColour;
}
} // namespace corvane
