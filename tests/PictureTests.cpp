// Whole pictures of the drawings that pixel probes cannot judge (the knob, the toasts),
// compared with pictures kept in tests/pictures, which were looked at by eye. Each pixel
// may differ a little, so that a change of rounding does not fail the test while any change
// of shape or colour does. To write them anew after a deliberate change of the drawing:
//     SUBLANE_UPDATE_PICTURES=1 build/tests/sublane_ui_tests --gtest_filter='Pictures.*'
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/ParameterLabelSlider.h"
#include "framework/ToastManager.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
// A pixel counts as differing when its largest difference over red, green, blue and alpha exceeds
// this; for example, a pixel 7 levels off in any one channel fails.
constexpr int tolerance = 6; // per channel, out of 255

// The pictures sit in the source tree, so update mode writes straight into the kept set rather
// than into the build folder.
juce::File pictureFolder()
{
    return juce::File(SUBLANE_SOURCE_DIR).getChildFile("tests/pictures");
}

// The image is cleared to transparent and is the component size times an integer scale. The
// software image type keeps the drawing on JUCE's software renderer, so it can be compared across
// runs.
juce::Image render(juce::Component& component, int scale)
{
    juce::Image image(juce::Image::ARGB, component.getWidth() * scale, component.getHeight() * scale, true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale((float) scale));
    component.paintEntireComponent(g, false);
    return image;
}

/** Compares with the stored picture of that name, or stores it when asked to. */
void expectSamePicture(const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile(name + ".png");
    // Any value of the variable, even an empty one, switches to writing. The old file is deleted
    // first because FileOutputStream appends to an existing file.
    if (std::getenv("SUBLANE_UPDATE_PICTURES") != nullptr)
    {
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream))
            << file.getFullPathName();
        return;
    }

    const auto stored = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(stored.isValid()) << "no stored picture " << file.getFullPathName();
    // A change of size fails here, before any pixel is read.
    ASSERT_EQ(stored.getBounds(), image.getBounds()) << name;

    int worst = 0, differing = 0;
    juce::Point<int> where;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt(x, y), b = stored.getPixelAt(x, y);
            const auto difference =
                juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                           std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha()));
            // Every pixel over the tolerance is counted, but only the first one in row order is
            // remembered. The worst difference covers all pixels, including those within the
            // tolerance.
            if (difference > tolerance && ++differing == 1)
                where = {x, y};
            worst = juce::jmax(worst, difference);
        }
    EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ, the first at " << where.toString()
                            << ", by up to " << worst;
}

// While it lives, the loaded theme is JUCE's default look-and-feel. Declaring it first in a scope
// means it is destroyed last, after the components that paint with it.
struct Themed
{
    explicit Themed(const char* theme)
    {
        lookAndFeel.loadTheme(theme);
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    ~Themed() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    corvane::CorvaneLookAndFeel lookAndFeel;
};

// Picture names end with the lower-cased theme, e.g. "knob-disabled-neon".
const char* const themes[] = {"Default", "Light", "Neon"};
} // namespace

TEST(Pictures, KnobsInEveryTheme)
{
    for (const auto* theme : themes)
    {
        Themed themed(theme);
        Sublane2AudioProcessor processor;
        corvane::ParameterLabelSlider knob("Frequency", "frequency", processor.parameters);
        knob.makeTextBoxEditable();
        knob.setSize(60, 95);
        // The notification is synchronous, so the knob shows the new value before it is painted.
        knob.slider.setValue(knob.slider.proportionOfLengthToValue(0.4), juce::sendNotificationSync);

        // Each theme gives two pictures at twice the size, the second taken after the knob is
        // disabled.
        for (const auto enabled : {true, false})
        {
            knob.setEnabled(enabled);
            expectSamePicture(render(knob, 2), juce::String("knob-") + (enabled ? "enabled" : "disabled") + "-" +
                                                   juce::String(theme).toLowerCase());
        }
    }
}

TEST(Pictures, ToastsInEveryTheme)
{
    for (const auto* theme : themes)
    {
        Themed themed(theme);
        testing_support::CapturingLogger log;
        corvane::ToastManager toasts;
        toasts.show("Invalid preset index: 42", corvane::Toast::error, true);
        toasts.show("Preset saved", corvane::Toast::success, true);
        toasts.show("A notice long enough to be cut short with an ellipsis at the right end of its bar, where the "
                    "dismiss button sits, because it never wraps onto a second line",
                    corvane::Toast::notice, true);

        // A plain 652 × 200 component stands in for the editor. The toast manager fills it, and
        // the whole thing is drawn at scale 1.
        juce::Component editor;
        editor.setSize(652, 200);
        editor.addChildComponent(toasts);
        toasts.setBounds(editor.getLocalBounds());
        expectSamePicture(render(editor, 1), "toasts-" + juce::String(theme).toLowerCase());
        editor.removeChildComponent(&toasts);
    }
}
