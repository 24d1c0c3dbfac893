/*
 * Checks CorvaneLookAndFeel against rendered pixels and plain numbers rather than against its own
 * code. Fonts must be the embedded Nunito SemiBold face, recognised by its glyph outlines, at
 * fixed heights. Buttons, popup menus, combo boxes, knobs and linear sliders are painted into
 * images by render, then probed at chosen pixels against theme colours read back through Themed.
 * Layout and metric queries are compared with hand-derived rectangles. Each test builds its own
 * look-and-feel through Themed; UsingLookAndFeel or DefaultLookAndFeel attach it and detach it
 * again, so no component or JUCE default is left pointing at a destroyed look-and-feel.
 */
#include "OrvoBinary.h"
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using corvane::CorvaneLookAndFeel;

namespace
{
// Used by the knob tests to build the rotary start and end angles, 1.2 pi and 2.8 pi.
constexpr auto pi = juce::MathConstants<float>::pi;

// Anti-aliasing and gradient tables round a little; probes sit well inside their shapes.
testing::AssertionResult near(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    // Alpha, red, green and blue are compared separately, and one channel out of range fails the
    // whole colour. With tolerance 3, a channel of 200 passes for 197 to 203; tolerance 0 demands
    // an exact match.
    const auto channelsNear = [&](juce::uint8 a, juce::uint8 e) { return std::abs((int) a - (int) e) <= tolerance; };
    if (channelsNear(actual.getAlpha(), expected.getAlpha()) && channelsNear(actual.getRed(), expected.getRed()) &&
        channelsNear(actual.getGreen(), expected.getGreen()) && channelsNear(actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();
    // The message carries both colours, so a failing EXPECT shows what was actually drawn.
    return testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

// Draws into a fresh ARGB image whose pixel size is the logical size times scale, rounded. At
// scale 4, a 60 by 24 button becomes 240 by 96 pixels.
juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                   juce::Colour background = juce::Colours::transparentBlack, float scale = 1.0f)
{
    // The final true clears the image, so any pixel the drawing leaves alone reads as the
    // background filled next.
    juce::Image image(juce::Image::ARGB, juce::roundToInt((float) width * scale),
                      juce::roundToInt((float) height * scale), true);
    juce::Graphics g(image);
    g.fillAll(background);
    // The transform is added after the fill, so the fill covers the whole scaled image while draw
    // works in logical coordinates.
    g.addTransform(juce::AffineTransform::scale(scale));
    draw(g);
    return image;
}

// The pixel that contains the point (x, y).
juce::Colour pixel(const juce::Image& image, float x, float y)
{
    // Flooring keeps a point such as (0.5, 12) in the pixel that contains it; probes given at x.5
    // are pixel centres.
    return image.getPixelAt((int) std::floor(x), (int) std::floor(y));
}

// The face straight from the embedded font file, made without any look-and-feel.
juce::Typeface::Ptr referenceNunito()
{
    // Static, so the face is built from the embedded bytes once per test run, and every isNunito
    // call compares against that same object.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor(OrvoBinary::NunitoSemiBold_ttf,
                                                                         (size_t) OrvoBinary::NunitoSemiBold_ttfSize);
    return typeface;
}

// Builds a fingerprint of a face from the outline paths of the glyphs for "Rga", each followed by
// a bar. Two faces give the same string only if those shapes are identical.
juce::String glyphOutlines(juce::Typeface& typeface)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // The offsets are not used; only the glyph numbers feed the outline lookup below.
    typeface.getGlyphPositions("Rga", glyphs, offsets);

    juce::String outlines;
    for (const auto glyph : glyphs)
    {
        juce::Path outline;
        typeface.getOutlineForGlyph(glyph, outline);
        outlines << outline.toString() << "|";
    }
    return outlines;
}

testing::AssertionResult isNunito(const juce::Font& font)
{
    const auto face = font.getTypefacePtr();
    const auto reference = referenceNunito();
    // A font that resolves to no typeface fails outright instead of being compared.
    if (face == nullptr)
        return testing::AssertionFailure() << "no typeface";
    // A face could share the reference name and style yet draw other shapes, so the glyph outlines
    // must match as well.
    if (face->getName() != reference->getName() || face->getStyle() != reference->getStyle() ||
        glyphOutlines(*face) != glyphOutlines(*reference))
        return testing::AssertionFailure() << "typeface is " << face->getName() << " " << face->getStyle();
    return testing::AssertionSuccess();
}

juce::Font referenceFont(float height)
{
    // The height and the -0.027 extra kerning match what the font tests require of every
    // look-and-feel font. Text drawn in this font is therefore what a correctly themed label
    // should look like.
    return juce::Font(referenceNunito()).withHeight(height).withExtraKerningFactor(-0.027f);
}

// A look-and-feel with a built-in theme, set on the components under test but, as in a
// host that has another default, not made JUCE's default.
struct Themed
{
    explicit Themed(const juce::String& theme = "Default")
    {
        // "Light" lacks a few keys no drawing here uses; their log lines are expected.
        const testing_support::CapturingLogger quiet;
        // The logger's scope ends with the constructor, so it catches only what loadTheme writes.
        lookAndFeel.loadTheme(theme);
    }

    // Expected colours are read back from the loaded theme, so the tests follow whatever a theme
    // sets instead of fixed values.
    juce::Colour colour(int colourId) const { return lookAndFeel.findColour(colourId); }

    // Components given this look-and-feel must be detached before the Themed is destroyed. In the
    // tests, UsingLookAndFeel is declared after both the component and the Themed, so it goes out
    // of scope first.
    CorvaneLookAndFeel lookAndFeel;
};

// Makes a look-and-feel JUCE's default for as long as the test, as the editor shell does,
// and puts JUCE's own back before it goes.
struct DefaultLookAndFeel
{
    explicit DefaultLookAndFeel(juce::LookAndFeel* lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
    }
    // Passing nullptr makes JUCE fall back to its own default look-and-feel, so later code does
    // not inherit a default that has been destroyed.
    ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};

// Keeps a component on a look-and-feel for as long as the test, and off it afterwards.
struct UsingLookAndFeel
{
    UsingLookAndFeel(juce::Component& c, juce::LookAndFeel& lookAndFeel) : component(c)
    {
        component.setLookAndFeel(&lookAndFeel);
    }
    // Detaching here relies on this guard being declared after the component and the
    // look-and-feel, so it is destroyed before either of them.
    ~UsingLookAndFeel() { component.setLookAndFeel(nullptr); }

    juce::Component& component;
};
} // namespace

// Every getter must return the reference face with the fixed kerning. Theme font 10 gives 16 and 6
// gives 9.6, which is 1.6 times each. The button font at a button height of 30 is 16, the popup
// menu font is 16 and the combo box font is 9.6.
TEST(LookAndFeelFonts, EveryFontIsNunitoSemiBoldAtItsSize)
{
    Themed themed;
    auto& lookAndFeel = themed.lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;

    struct Case
    {
        const char* what;
        std::function<juce::Font()> font;
        float height;
    };
    const Case cases[] = {
        {"theme font 10", [&] { return lookAndFeel.getThemeFont(10.0f); }, 16.0f},
        {"theme font 6", [&] { return lookAndFeel.getThemeFont(6.0f); }, 9.6f},
        {"text button", [&] { return lookAndFeel.getTextButtonFont(button, 30); }, 16.0f},
        {"popup menu", [&] { return lookAndFeel.getPopupMenuFont(); }, 16.0f},
        {"combo box", [&] { return lookAndFeel.getComboBoxFont(box); }, 9.6f},
    };

    for (const auto& c : cases)
    {
        // Tags any failure below with the case name.
        SCOPED_TRACE(c.what);
        const auto font = c.font();
        EXPECT_NEAR(font.getHeight(), c.height, 1e-4f);
        EXPECT_NEAR(font.getExtraKerningFactor(), -0.027f, 1e-6f);
        EXPECT_TRUE(isNunito(font));
    }
}

// Label heights 15 and 14 are treated as JUCE defaults and map to the standard 16. Any other
// height is multiplied by 1.6, so 19 becomes 30.4 and 12 becomes 19.2.
TEST(LookAndFeelFonts, LabelsOfJucesDefaultHeightsGetTheStandardSizeOthersScaleByOnePointSix)
{
    Themed themed;
    const std::pair<float, float> cases[] = {{15.0f, 16.0f}, {14.0f, 16.0f}, {19.0f, 30.4f}, {12.0f, 19.2f}};

    for (const auto& [labelHeight, drawnHeight] : cases)
    {
        SCOPED_TRACE(labelHeight);
        juce::Label label;
        // Only the font height matters to getLabelFont; the face JUCE picks for it is replaced by
        // the reference face.
        label.setFont(juce::Font(labelHeight));
        const auto font = themed.lookAndFeel.getLabelFont(label);
        EXPECT_NEAR(font.getHeight(), drawnHeight, 1e-4f);
        EXPECT_TRUE(isNunito(font));
    }
}

TEST(LookAndFeelFonts, StayNunitoUnderAnotherDefaultAndAfterTheLookAndFeelIsMadeAgain)
{
    juce::LookAndFeel_V4 other;
    // With plain LookAndFeel_V4 as the default, fonts not obtained through ours must not turn into
    // Nunito.
    const DefaultLookAndFeel otherIsDefault(&other);

    // JUCE's own fonts resolve through the default look-and-feel, which is not ours.
    ASSERT_FALSE(isNunito(juce::Font(13.0f)));

    // Two rounds destroy and rebuild the look-and-feel. The second round checks that the embedded
    // face still resolves after the first instance is gone.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Heap-allocated so each round gets its own object, destroyed when the round ends.
        auto themed = std::make_unique<Themed>();
        EXPECT_TRUE(isNunito(themed->lookAndFeel.getThemeFont(10.0f)));

        // A label drawn by it, enabled and disabled, at JUCE's default height and at a set
        // height, matches text set directly in the reference face at 1.6 x the label height.
        struct LabelCase
        {
            float labelHeight;
            bool enabled;
            float drawnHeight;
            int colourId;
        };
        const LabelCase labels[] = {
            {15.0f, true, 16.0f, juce::Label::textColourId},
            {19.0f, true, 30.4f, juce::Label::textColourId},
            {15.0f, false, 16.0f, orvo::disabledTextColourId},
        };
        for (const auto& c : labels)
        {
            juce::Label label;
            const UsingLookAndFeel using_(label, themed->lookAndFeel);
            label.setFont(juce::Font(c.labelHeight));
            label.setText("Low width 42 %", juce::dontSendNotification);
            label.setBounds(0, 0, 220, 40);
            label.setEnabled(c.enabled);

            // The label paints itself through its look-and-feel. The expected image draws the same
            // text directly through Graphics, using the reference font and the label's bounds,
            // justification and theme colour.
            const auto drawn = render(220, 40, [&](juce::Graphics& g) { label.paintEntireComponent(g, false); });
            const auto expected =
                render(220, 40,
                       [&](juce::Graphics& g)
                       {
                           g.setColour(themed->colour(c.colourId));
                           g.setFont(referenceFont(c.drawnHeight));
                           g.drawText(label.getText(), 0, 0, 220, 40, label.getJustificationType(), true);
                       });

            // inked counts pixels covered by the reference text, and differing counts pixels off
            // by more than 1 in any channel. Requiring over 100 inked pixels keeps two blank
            // images from passing with zero differences.
            int inked = 0, differing = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 220; ++x)
                {
                    inked += expected.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
                    differing += near(drawn.getPixelAt(x, y), expected.getPixelAt(x, y), 1) ? 0 : 1;
                }
            EXPECT_GT(inked, 100) << c.labelHeight;
            EXPECT_EQ(differing, 0) << c.labelHeight << (c.enabled ? " enabled" : " disabled");
        }
    }

    // Once it is gone, JUCE's default draws with its own faces again.
    EXPECT_FALSE(isNunito(juce::Font(13.0f)));
}

TEST(LookAndFeelFonts, JucesOwnFontsAreNunitoWhileItIsTheDefaultAndNotAfterwards)
{
    // Resets to JUCE's own default first, in case anything earlier left another one set.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // Faces resolved under JUCE's own default are in its cache before ours is made.
    ASSERT_FALSE(isNunito(juce::Font(13.0f)));
    ASSERT_FALSE(isNunito(juce::Font("Some Family", "Bold", 12.0f)));

    {
        Themed themed;
        const DefaultLookAndFeel oursIsDefault(&themed.lookAndFeel);
        // While ours is JUCE's default, even requests for another family, a bold style or the
        // default monospaced family resolve to the reference face.
        EXPECT_TRUE(isNunito(juce::Font(13.0f)));
        EXPECT_TRUE(isNunito(juce::Font("Some Family", "Bold", 12.0f)));
        EXPECT_TRUE(isNunito(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain)));
    }

    // Once the default is reset, the same requests no longer give Nunito, including ones that were
    // resolved while ours was the default.
    EXPECT_FALSE(isNunito(juce::Font(13.0f)));
    EXPECT_FALSE(isNunito(juce::Font("Some Family", "Bold", 12.0f)));
}

TEST(LookAndFeelButtons, FillOutlineAndTextFollowTheStateInEveryTheme)
{
    struct Case
    {
        // Each case gives the button state, the colour ids expected for fill, outline and text,
        // and whether the fill is lightened.
        bool enabled, toggled, highlighted;
        int fill, outline, text;
        bool brighter;
    };
    // Disabled buttons use the disabled colours whatever their toggle or highlight state. Enabled
    // buttons fill with the primary colour and use the on text colour only when toggled on.
    // Highlighted enabled buttons lighten the fill by 0.1.
    const Case cases[] = {
        {false, false, false, orvo::disabledElementColourId, orvo::disabledElementBorderColourId,
         orvo::disabledTextColourId, false},
        {false, true, false, orvo::disabledElementColourId, orvo::disabledElementBorderColourId,
         orvo::disabledTextColourId, false},
        {false, true, true, orvo::disabledElementColourId, orvo::disabledElementBorderColourId,
         orvo::disabledTextColourId, false},
        {true, false, false, orvo::elementColourId, orvo::elementBorderColourId, juce::TextButton::textColourOffId,
         false},
        {true, true, false, orvo::primaryColourId, orvo::elementBorderColourId, juce::TextButton::textColourOnId,
         false},
        {true, false, true, orvo::elementColourId, orvo::elementBorderColourId, juce::TextButton::textColourOffId,
         true},
        {true, true, true, orvo::primaryColourId, orvo::elementBorderColourId, juce::TextButton::textColourOnId, true},
    };

    // Drawn at four times the size, so the strokes of the letters cover whole pixels.
    constexpr float scale = 4.0f;

    for (const auto* theme : {"Default", "Light"})
    {
        Themed themed(theme);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(theme) + (c.enabled ? " enabled" : " disabled") + (c.toggled ? " on" : " off") +
                         (c.highlighted ? " highlighted" : ""));

            juce::TextButton button("Go");
            const UsingLookAndFeel using_(button, themed.lookAndFeel);
            button.setBounds(0, 0, 60, 24);
            button.setClickingTogglesState(true);
            button.setToggleState(c.toggled, juce::dontSendNotification);
            button.setEnabled(c.enabled);

            const auto image = render(
                60, 24,
                [&](juce::Graphics& g)
                {
                    // Background and text are drawn directly rather than through paint, so the
                    // highlight comes from the case and not from the mouse.
                    themed.lookAndFeel.drawButtonBackground(g, button, {}, c.highlighted, false);
                    themed.lookAndFeel.drawButtonText(g, button, c.highlighted, false);
                },
                juce::Colours::transparentBlack, scale);

            const auto fill = c.brighter ? themed.colour(c.fill).brighter(0.1f) : themed.colour(c.fill);
            // (5, 12) lies inside the button, left of the text; (0.5, 12) is the leftmost column,
            // where the outline is drawn. Both are multiplied by the scale to reach image pixels.
            EXPECT_TRUE(near(pixel(image, 5 * scale, 12 * scale), fill));
            EXPECT_TRUE(near(pixel(image, 0.5f * scale, 12 * scale), themed.colour(c.outline)));

            // The letters' colour: the pixel of the text area that stands out most from the fill.
            juce::Colour ink = fill;
            // Starting at -1 lets the first pixel examined replace the initial fill, so ink is
            // always a pixel from the text area.
            int farthest = -1;
            // Searches logical x 18 to 42 and y 6 to 18, 96 by 48 image pixels around the centred
            // label. Distance is the sum of the red, green and blue differences; alpha is ignored.
            for (int y = 6 * (int) scale; y < 18 * (int) scale; ++y)
                for (int x = 18 * (int) scale; x < 42 * (int) scale; ++x)
                {
                    const auto p = image.getPixelAt(x, y);
                    const auto distance = std::abs(p.getRed() - fill.getRed()) +
                                          std::abs(p.getGreen() - fill.getGreen()) +
                                          std::abs(p.getBlue() - fill.getBlue());
                    if (distance > farthest)
                    {
                        farthest = distance;
                        ink = p;
                    }
                }
            // The slightly wider tolerance of 4 allows for antialiasing even at the most distant
            // pixel.
            EXPECT_TRUE(near(ink, themed.colour(c.text), 4));
        }
    }
}

TEST(LookAndFeelPopupMenu, SeparatorIsOneFaintLineAtHalfTheItemHeight)
{
    Themed themed;
    const auto image = render(
        100, 15,
        [&](juce::Graphics& g)
        {
            // The first true makes this a separator, drawn in a 100 by 15 item on black.
            themed.lookAndFeel.drawPopupMenuItem(g, {0, 0, 100, 15}, true, true, false, false, false, {}, {}, nullptr,
                                                 nullptr);
        },
        juce::Colours::black);

    // The expected line is the menu text colour at alpha 0x4c, laid over the black background.
    const auto line =
        juce::Colours::black.overlaidWith(themed.colour(juce::PopupMenu::textColourId).withAlpha((juce::uint8) 0x4c));
    // The line must fill row 7 only, with rows 6 and 8 untouched. It must span x 5 to 94, with
    // columns 4 and 95 still black, which is an inset of 5 on each side.
    for (const auto x : {5, 50, 94})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(image.getPixelAt(x, 7), line, 1));
        EXPECT_TRUE(near(image.getPixelAt(x, 6), juce::Colours::black, 0));
        EXPECT_TRUE(near(image.getPixelAt(x, 8), juce::Colours::black, 0));
    }
    EXPECT_TRUE(near(image.getPixelAt(4, 7), juce::Colours::black, 0));
    EXPECT_TRUE(near(image.getPixelAt(95, 7), juce::Colours::black, 0));
}

TEST(LookAndFeelPopupMenu, IdealItemSizes)
{
    Themed themed;
    const juce::String text("Sub bass 40 Hz");
    // The reference string width is rounded up to whole pixels.
    const auto width = [&](float height) { return (int) std::ceil(referenceFont(height).getStringWidthFloat(text)); };

    struct Case
    {
        bool separator;
        int standardHeight, width, height;
    };
    // A separator is always 50 by 15, whatever the standard height. A text item is the text width
    // plus twice its height. 30 / 1.3 is about 23.1, above 16, so the 16 font stays; 18 / 1.3 is
    // about 13.85, which shrinks it.
    const Case cases[] = {
        {true, 0, 50, 15},
        {true, 15, 50, 15},
        {true, 40, 50, 15},
        // No standard height: 1.4 x the 16-pixel font, rounded.
        {false, 0, width(16.0f) + 2 * 22, 22},
        // A standard height that leaves the font as it is...
        {false, 30, width(16.0f) + 2 * 30, 30},
        // ...and one that makes it smaller: standardHeight / 1.3.
        {false, 18, width(18.0f / 1.3f) + 2 * 18, 18},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.separator ? "separator " : "text ") << c.standardHeight);
        // Starting both values at -1 shows whether the call wrote them.
        int idealWidth = -1, idealHeight = -1;
        themed.lookAndFeel.getIdealPopupMenuItemSize(text, c.separator, c.standardHeight, idealWidth, idealHeight);
        EXPECT_EQ(idealWidth, c.width);
        EXPECT_EQ(idealHeight, c.height);
    }
}

TEST(LookAndFeelComboBox, MenuOpensInTheNearestEditorElseInTheTopLevelComponent)
{
    Themed themed;
    juce::Component window, editor, group;
    juce::ComboBox box;
    // The box sits in group, inside editor, inside window. With no ancestor marked by
    // editorProperty, the menu's parent is the top-level window.
    window.addAndMakeVisible(editor);
    editor.addAndMakeVisible(group);
    group.addAndMakeVisible(box);
    box.setBounds(0, 0, 140, 24);

    const auto options = [&]
    {
        // The box's first child is expected to be its label, which the options call needs.
        auto* label = dynamic_cast<juce::Label*>(box.getChildComponent(0));
        EXPECT_NE(label, nullptr);
        return themed.lookAndFeel.getOptionsForComboBoxPopupMenu(box, *label);
    };

    EXPECT_EQ(options().getParentComponent(), &window);

    editor.getProperties().set(CorvaneLookAndFeel::editorProperty, true);
    const auto inEditor = options();
    EXPECT_EQ(inEditor.getParentComponent(), &editor);
    EXPECT_EQ(inEditor.getTargetComponent(), &box);
    // The menu is at least as wide as the 140-pixel box and allows up to 4 columns. Items take the
    // label's height, and no item is preselected or forced into view.
    EXPECT_EQ(inEditor.getMinimumWidth(), 140);
    EXPECT_EQ(inEditor.getMaximumNumColumns(), 4);
    EXPECT_EQ(inEditor.getStandardItemHeight(), box.getChildComponent(0)->getHeight());
    EXPECT_EQ(inEditor.getInitiallySelectedItemId(), 0);
    EXPECT_EQ(inEditor.getItemThatMustBeVisible(), 0);

    // The nearest of two marked ancestors.
    group.getProperties().set(CorvaneLookAndFeel::editorProperty, true);
    EXPECT_EQ(options().getParentComponent(), &group);
}

TEST(LookAndFeelComboBox, TextTooLongForTheBoxEndsInAnEllipsisBeforeTheArrow)
{
    Themed themed;
    juce::ComboBox box;
    box.setLookAndFeel(&themed.lookAndFeel);
    box.setBounds(0, 0, 140, 24);
    const auto snapshot = [&](const juce::String& text)
    {
        box.setText(text, juce::dontSendNotification);
        return render(140, 24, [&](juce::Graphics& g) { box.paintEntireComponent(g, false); });
    };

    // The empty snapshot is the reference: the box with its background and arrow but no text.
    const auto empty = snapshot({});
    const auto full = snapshot("A preset name far too long for the preset selector");
    box.setLookAndFeel(nullptr);

    // The arrow spans x = 125 to 131; two pixels before it and everything after it stay
    // as without text, while the text fills the rest.
    int textPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 140; ++x)
        {
            const auto same = full.getPixelAt(x, y) == empty.getPixelAt(x, y);
            // Columns from 123 on must be identical in both snapshots. That covers two pixels
            // before the arrow, the arrow itself and everything to its right, so the long text is
            // cut short with room left before the arrow.
            if (x >= 123)
            {
                ASSERT_TRUE(same) << "text at " << x << ", " << y;
            }
            // Counting differing pixels over the whole box, more than 100 confirms the text was
            // drawn at all.
            textPixels += same ? 0 : 1;
        }
    EXPECT_GT(textPixels, 100);
}

TEST(LookAndFeelKnob, DrawsRingFaceDotAndArcsAtItsFixedPlaces)
{
    // colourOf expects a theme colour, faceGradient the face's vertical gradient, and transparent
    // no paint at all.
    enum Expect
    {
        colourOf,
        faceGradient,
        transparent
    };
    struct Probe
    {
        const char* what;
        float x, y;
        Expect expect;
        int colourId;
    };

    // Start 1.2 pi, end 2.8 pi: the dot at position 0 sits lower left, at 1 lower right.
    const auto dotAt = [](float position)
    {
        // At radius 9.75 about (30, 33), position 0 puts the dot near (24.3, 40.9) and position 1
        // near (35.7, 40.9).
        const auto angle = 1.2f * pi + position * 1.6f * pi;
        return juce::Point<float>(30.0f + 9.75f * std::cos(angle - pi / 2), 33.0f + 9.75f * std::sin(angle - pi / 2));
    };
    // This is radius 27 at the start angle, about (14.1, 54.8), inside the arc band. It is probed
    // only at position 0, where the value arc has no length, so only the background arc can be
    // there.
    const auto startOfArcs =
        juce::Point<float>(30.0f + 27.0f * std::sin(1.2f * pi), 33.0f - 27.0f * std::cos(1.2f * pi));

    // Radii from (30, 33): ring 18-20 uncovered (probed on the diagonal, where a pixel spans
    // less of the radius), ring outline 20-22, face below 17, arcs
    // 25.5-28.5 (value) within 24.5-29.5 (background).
    const auto probes = [&](float position, bool enabled)
    {
        const auto dot = dotAt(position);
        // The ring probe is about 19.1 from the centre, the outline probe 20.5 below it, and the
        // face probes 14.5 above and below. The top arc is 27.5 up; the bottom gap is 26.5 down,
        // where the sweep leaves 0.2 pi free on either side.
        std::vector<Probe> list = {
            {"ring", 43.5f, 46.5f, colourOf, enabled ? orvo::sliderRingColourId : orvo::disabledElementColourId},
            {"ring outline", 29.5f, 53.5f, colourOf,
             enabled ? orvo::elementBorderColourId : orvo::disabledElementBorderColourId},
            {"face top", 29.5f, 18.5f, enabled ? faceGradient : colourOf, orvo::disabledElementColourId},
            {"face bottom", 29.5f, 47.5f, enabled ? faceGradient : colourOf, orvo::disabledElementColourId},
            {"dot", dot.x, dot.y, colourOf, enabled ? orvo::sliderDotColourId : orvo::disabledElementColourId},
            {"arc at the top", 29.5f, 5.5f, colourOf,
             enabled && position == 1.0f ? orvo::sliderTrackColourId : orvo::sliderTrackBackgroundColourId},
            {"gap at the bottom", 29.5f, 59.5f, transparent, 0},
        };
        if (position == 0.0f)
            list.push_back(
                {"start of the arcs", startOfArcs.x, startOfArcs.y, colourOf, orvo::sliderTrackBackgroundColourId});
        return list;
    };

    for (const auto* theme : {"Default", "Light"})
    {
        Themed themed(theme);
        for (const auto position : {0.0f, 1.0f})
            for (const auto enabled : {true, false})
            {
                juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
                const UsingLookAndFeel using_(slider, themed.lookAndFeel);
                slider.setBounds(0, 0, 60, 95);
                slider.setEnabled(enabled);

                const auto image = render(
                    60, 95,
                    [&](juce::Graphics& g)
                    { themed.lookAndFeel.drawRotarySlider(g, 0, 0, 60, 80, position, 1.2f * pi, 2.8f * pi, slider); });

                const auto knob = themed.colour(orvo::sliderKnobColourId);
                for (const auto& probe : probes(position, enabled))
                {
                    SCOPED_TRACE(testing::Message() << theme << " position " << position
                                                    << (enabled ? " enabled " : " disabled ") << probe.what);
                    auto expected = juce::Colours::transparentBlack;
                    if (probe.expect == colourOf)
                        expected = themed.colour(probe.colourId);
                    else if (probe.expect == faceGradient)
                        expected = knob.brighter(0.15f).interpolatedWith(knob, (probe.y - 12.0f) / 39.0f);
                    EXPECT_TRUE(near(pixel(image, probe.x, probe.y), expected, probe.expect == faceGradient ? 3 : 4));
                }
            }
    }
}

TEST(LookAndFeelLinearSlider, ThumbsShowArrowsOnlyWhenTheDotDiffersFromTheKnob)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        float thumbX;
        bool leftArrow, rightArrow;
        int leftX, rightX; // pixels inside where the arrows go
    };
    // Thumbs at 100 (single), 50 (minimum) and 150 (maximum); the arrows of the outer thumbs
    // sit 2 pixels further in.
    const Case cases[] = {
        {juce::Slider::LinearHorizontal, 100.0f, true, true, 97, 102},
        {juce::Slider::TwoValueHorizontal, 50.0f, true, false, 49, 54},
        {juce::Slider::TwoValueHorizontal, 150.0f, false, true, 145, 150},
    };

    // "Default" has a grey dot on a dark knob; "Light" uses one colour for both.
    for (const auto* theme : {"Default", "Light"})
    {
        Themed themed(theme);
        const auto knob = themed.colour(orvo::sliderKnobColourId);
        const auto dot = themed.colour(orvo::sliderDotColourId);
        // Arrows can only be seen when the dot colour differs from the knob colour.
        const auto arrows = dot != knob;
        EXPECT_EQ(arrows, juce::String(theme) == "Default");

        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << theme << " thumb at " << c.thumbX);
            juce::Slider slider(c.style, juce::Slider::NoTextBox);
            const UsingLookAndFeel using_(slider, themed.lookAndFeel);
            slider.setBounds(0, 0, 200, 40);

            const auto image = render(
                200, 40,
                [&](juce::Graphics& g)
                { themed.lookAndFeel.drawLinearSlider(g, 0, 0, 200, 40, 100.0f, 50.0f, 150.0f, c.style, slider); });

            // Where an arrow is expected and the theme shows arrows, the pixel takes the dot
            // colour; otherwise it is the knob fill. Each outer thumb shows only its outward
            // arrow.
            EXPECT_TRUE(near(image.getPixelAt(c.leftX, 19), arrows && c.leftArrow ? dot : knob));
            EXPECT_TRUE(near(image.getPixelAt(c.rightX, 19), arrows && c.rightArrow ? dot : knob));
        }
    }
}

TEST(LookAndFeelLinearSlider, TrackIsFilledUpToTheThumbOnlyWhenEnabled)
{
    Themed themed;
    for (const auto enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        const UsingLookAndFeel using_(slider, themed.lookAndFeel);
        slider.setBounds(0, 0, 200, 40);
        slider.setEnabled(enabled);

        const auto image = render(200, 40,
                                  [&](juce::Graphics& g)
                                  {
                                      // The track spans x 10 to 190, with the thumb at 100.
                                      themed.lookAndFeel.drawLinearSlider(g, 10, 0, 180, 40, 100.0f, 0.0f, 0.0f,
                                                                          juce::Slider::LinearHorizontal, slider);
                                  });

        // The track runs from y = 17.5 to 22.5.
        const auto background = themed.colour(orvo::sliderTrackBackgroundColourId);
        // x 40, left of the thumb, is filled with the primary colour only when enabled; x 160,
        // right of it, always shows the background. At x 100 the test expects the knob when
        // enabled and the background when disabled, so no thumb is drawn when disabled.
        EXPECT_TRUE(near(image.getPixelAt(40, 19), enabled ? themed.colour(orvo::primaryColourId) : background));
        EXPECT_TRUE(near(image.getPixelAt(160, 19), background));
        EXPECT_TRUE(near(image.getPixelAt(100, 19), enabled ? themed.colour(orvo::sliderKnobColourId) : background));
        // Row 10 lies above the track and must stay untouched.
        EXPECT_TRUE(near(image.getPixelAt(40, 10), juce::Colours::transparentBlack, 0));
    }
}

TEST(LookAndFeelSliderLayout, TextBoxAndSliderAreas)
{
    struct Case
    {
        const char* what;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition position;
        int width, height, textBoxWidth;
        juce::Rectangle<int> textBox, sliderArea;
    };
    const Case cases[] = {
        // The knob's value always sits at y = 80, under the fixed knob drawing.
        {"knob, text below",
         juce::Slider::RotaryVerticalDrag,
         juce::Slider::TextBoxBelow,
         60,
         95,
         500,
         {0, 80, 60, 15},
         {0, 0, 60, 80}},
        {"knob, text above",
         juce::Slider::RotaryVerticalDrag,
         juce::Slider::TextBoxAbove,
         60,
         95,
         40,
         {10, 80, 40, 15},
         {0, 15, 60, 80}},
        // Beside: at most the width less 30, centred on (height - 15) / 2; the thumb radius
        // min(12, 40 / 2) comes off both ends.
        {"horizontal, text left",
         juce::Slider::LinearHorizontal,
         juce::Slider::TextBoxLeft,
         200,
         40,
         50,
         {0, 12, 50, 15},
         {62, 0, 126, 40}},
        {"horizontal, wide text right",
         juce::Slider::LinearHorizontal,
         juce::Slider::TextBoxRight,
         200,
         40,
         400,
         {30, 12, 170, 15},
         {12, 0, 6, 40}},
        // Vertical: radius min(12, 30 / 2) off the top and bottom.
        {"vertical, text below",
         juce::Slider::LinearVertical,
         juce::Slider::TextBoxBelow,
         30,
         100,
         30,
         {0, 85, 30, 15},
         {0, 12, 30, 61}},
        {"bar", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, 80, 20, 40, {0, 0, 80, 20}, {1, 1, 78, 18}},
        {"no text box", juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 100, 10, 40, {}, {5, 0, 90, 10}},
    };

    Themed themed;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::Slider slider(c.style, c.position);
        const UsingLookAndFeel using_(slider, themed.lookAndFeel);
        // The text box height passed is 40, yet every expected box beside or below a slider is 15
        // high.
        slider.setTextBoxStyle(c.position, false, c.textBoxWidth, 40);
        slider.setBounds(0, 0, c.width, c.height);

        // Text left: 50 fits within 200 - 30, so the box is at x 0, y (40 - 15) / 2 = 12, and the
        // slider gets 50 to 200 less 12 at each end, 126 wide. Text right, asking 400: the box
        // clamps to 170 at x 30, leaving 0 to 30 less 12 at each end, 6 wide.
        const auto layout = themed.lookAndFeel.getSliderLayout(slider);
        EXPECT_EQ(layout.textBoxBounds, c.textBox);
        EXPECT_EQ(layout.sliderBounds, c.sliderArea);
    }
}

TEST(LookAndFeelShapes, TickFitsItsSquareCentredAndMetricsAreFixed)
{
    Themed themed;
    for (const auto height : {10.0f, 15.5f, 40.0f})
    {
        SCOPED_TRACE(height);
        // The tick's larger side must equal the requested height and be centred on height / 2 on
        // both axes, for whole and fractional heights alike.
        const auto bounds = themed.lookAndFeel.getTickShape(height).getBounds();
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_NEAR(juce::jmax(bounds.getWidth(), bounds.getHeight()), height, 1e-3f);
        EXPECT_NEAR(bounds.getCentreX(), height / 2, 1e-3f);
        EXPECT_NEAR(bounds.getCentreY(), height / 2, 1e-3f);
    }

    juce::TreeView tree;
    juce::Label label;
    // These metrics are constants, whatever the component passed.
    EXPECT_EQ(themed.lookAndFeel.getTreeViewIndentSize(tree), 12);
    EXPECT_EQ(themed.lookAndFeel.getPopupMenuBorderSize(), 5);
    EXPECT_EQ(themed.lookAndFeel.getLabelBorderSize(label), juce::BorderSize<int>(0));
}
