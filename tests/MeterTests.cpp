// The goniometer and the correlation meter, painted offscreen from real feeds, checked
// against the figures of their drawing rules and the colours of the "Default" theme.
#include "TestSupport.h"
#include "dsp/CorrelationFeed.h"
#include "dsp/GoniometerFeed.h"
#include "framework/CorvaneLookAndFeel.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::Image render(juce::Component& component, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt((float) component.getWidth() * scale),
                      juce::roundToInt((float) component.getHeight() * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, false);
    return image;
}

/** Where `pixel` lies between `from` (0) and `to` (1) when it is a blend of the two,
    within a few levels of rounding; NaN when it is some other colour. */
float blendPosition(juce::Colour pixel, juce::Colour from, juce::Colour to)
{
    const int p[] = {pixel.getRed(), pixel.getGreen(), pixel.getBlue()};
    const int a[] = {from.getRed(), from.getGreen(), from.getBlue()};
    const int b[] = {to.getRed(), to.getGreen(), to.getBlue()};

    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (float) (p[i] - a[i]) / (float) (b[i] - a[i]);
    const auto t = sum / 3.0f;

    for (int i = 0; i < 3; ++i)
        if (std::abs((float) a[i] + t * (float) (b[i] - a[i]) - (float) p[i]) > 3.0f)
            return std::nanf("");
    return t >= -0.03f && t <= 1.03f ? t : std::nanf("");
}

/** The largest blend position over `area`, after checking that every pixel of the image is
    a blend of `from` and `to` (nothing else is drawn); -1 when some pixel is not. */
float onlyBlendsOf(const juce::Image& image, juce::Colour from, juce::Colour to, juce::Rectangle<int> area)
{
    auto largest = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto t = blendPosition(image.getPixelAt(x, y), from, to);
            if (std::isnan(t))
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << image.getPixelAt(x, y).toDisplayString(true);
                return -1.0f;
            }
            if (area.contains(x, y))
                largest = juce::jmax(largest, t);
        }
    return largest;
}

void expectNear(juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance) << what;
}

/** The "Default" theme as JUCE's default look-and-feel, as while an editor is open. */
class MeterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lookAndFeel.loadTheme("Default");
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }

    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::Colour theme(const char* key) const { return lookAndFeel.getThemeColour(key); }

    corvane::CorvaneLookAndFeel lookAndFeel;
};

/** A processor prepared at `rate` that has run `blocks` silent blocks with the displays on. */
void runSilence(Sublane2AudioProcessor& processor, double rate, int blocks)
{
    processor.setDisplaysActive(true);
    processor.prepareToPlay(rate, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
    }
}

using GonioMeterTest = MeterTest;
using CorrelationMeterTest = MeterTest;
} // namespace

TEST_F(GonioMeterTest, AnEmptyFeedShowsOnlyBackgroundAxesAndLabels)
{
    Sublane2AudioProcessor processor; // never prepared: the ring holds no points
    orvo::GonioMeter meter(&processor.goniometerFeed);
    meter.setSize(200, 200);
    meter.timerCallback();

    const auto background = theme("background.background");
    const auto image = render(meter);
    const auto labels = onlyBlendsOf(image, background, theme("text.text"), {0, 0, 18, 18});
    EXPECT_GT(labels, 0.9f) << "the \"L\" label";
    EXPECT_GT(onlyBlendsOf(image, background, theme("text.text"), {182, 0, 18, 18}), 0.9f) << "the \"R\" label";

    // The diagonals from (20, 20) to (180, 180) and from (180, 20) to (20, 180); the vertical
    // at x = 100 from top to bottom.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{50, 50}, {150, 50}, {60, 140}, {99, 190}, {100, 5}})
        EXPECT_NE(image.getPixelAt(x, y), background) << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{150, 100}, {40, 100}, {110, 30}, {97, 190}})
        EXPECT_EQ(image.getPixelAt(x, y), background) << x << ", " << y;
}

TEST_F(GonioMeterTest, SilenceAfterPreparationIsOneFullDotAtTheCentre)
{
    Sublane2AudioProcessor processor;
    runSilence(processor, 48000.0, 4);

    orvo::GonioMeter meter(&processor.goniometerFeed);
    const auto trace = theme("theme.primary");

    struct Case
    {
        int width, height;
        juce::Point<int> centre; // the integer parts of (w - 1) / 2
    };
    for (const auto& c : {Case{200, 200, {99, 99}}, Case{101, 61, {50, 50}}})
    {
        meter.setSize(c.width, c.height);

        // The copy is made on the timer, in the message loop.
        ASSERT_TRUE(testing_support::runMessageLoopUntil(
            [&] { return render(meter).getPixelAt(c.centre.x, c.centre.y) == trace; }, 5000))
            << c.width << " x " << c.height;

        // Everything else is background, axes and labels.
        auto image = render(meter);
        image.setPixelAt(c.centre.x, c.centre.y, theme("background.background"));
        onlyBlendsOf(image, theme("background.background"), theme("text.text"), {});
    }

    // At twice the size the dot is a sharp 2 x 2 square.
    meter.setSize(200, 200);
    const auto scaled = render(meter, 2.0f);
    for (int y = 197; y <= 200; ++y)
        for (int x = 197; x <= 200; ++x)
        {
            const auto inside = x >= 198 && x <= 199 && y >= 198 && y <= 199;
            EXPECT_EQ(scaled.getPixelAt(x, y) == trace, inside) << x << ", " << y;
        }
}

TEST_F(GonioMeterTest, AMonoSampleAtThePeakLandsAtTheTopOfTheVerticalAxis)
{
    GoniometerFeed feed;
    feed.prepare(48000.0);
    orvo::GonioMeter meter(&feed);
    meter.setSize(200, 200);
    meter.timerCallback();
    const auto before = render(meter);

    // The first sample sets the peak, the second is drawn at it: (0, -1) after scaling.
    const float sample[] = {0.5f};
    feed.write(sample, sample, 1);
    feed.write(sample, sample, 1);
    meter.timerCallback();
    const auto after = render(meter);

    // The newest of n points weighs (n - 1) / n * 0.5: alpha 127 of 255.
    const auto expected = before.getPixelAt(99, 0).overlaidWith(theme("theme.primary").withAlpha((juce::uint8) 127));
    expectNear(after.getPixelAt(99, 0), expected, 2, "top of the vertical axis");
    EXPECT_NE(after.getPixelAt(99, 0), before.getPixelAt(99, 0));
    for (int y = 1; y < 20; ++y)
        EXPECT_EQ(after.getPixelAt(99, y), before.getPixelAt(99, y)) << y;
    EXPECT_EQ(after.getPixelAt(100, 0), before.getPixelAt(100, 0));
}

TEST_F(GonioMeterTest, PointsOutsideTheSquareAreDroppedNotClamped)
{
    GoniometerFeed silent, loud;
    silent.prepare(48000.0);
    loud.prepare(48000.0);

    // With no peak yet the scale is 1: a full-scale mono pair lands at (0, -1.41) and a full
    // side pair at (1.41, 0), both beyond the square. Clamped, they would light the top
    // and the right edges.
    const float left[] = {1.0f, 1.0f}, right[] = {1.0f, -1.0f};
    loud.write(left, right, 2);

    orvo::GonioMeter silentMeter(&silent), loudMeter(&loud);
    for (auto* meter : {&silentMeter, &loudMeter})
    {
        meter->setSize(200, 200);
        meter->timerCallback();
    }

    const auto expected = render(silentMeter);
    const auto image = render(loudMeter);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), expected.getPixelAt(x, y)) << x << ", " << y;
}

TEST_F(GonioMeterTest, DisabledShowsDarkerAxesAndLabelsAndNoDots)
{
    Sublane2AudioProcessor processor;
    runSilence(processor, 48000.0, 1);

    juce::Component parent;
    orvo::GonioMeter meter(&processor.goniometerFeed);
    parent.addAndMakeVisible(meter);
    meter.setSize(200, 200);
    meter.timerCallback();
    ASSERT_EQ(render(meter).getPixelAt(99, 99), theme("theme.primary"));

    parent.setEnabled(false);
    const auto darker = theme("text.text").darker(0.4f);
    const auto image = render(meter);
    EXPECT_GT(onlyBlendsOf(image, theme("background.background"), darker, {0, 0, 18, 18}), 0.9f);
}

TEST_F(GonioMeterTest, ARateChangeShowsTheNewRingOnly)
{
    GoniometerFeed feed;
    feed.prepare(192000.0);
    orvo::GonioMeter meter(&feed);
    meter.setSize(200, 200);

    // A wide, loud mix fills the large ring, and the meter copies it.
    std::vector<float> left(512), right(512);
    juce::Random random(3);
    for (int block = 0; block < 400; ++block)
    {
        for (size_t n = 0; n < left.size(); ++n)
        {
            left[n] = random.nextFloat() - 0.5f;
            right[n] = random.nextFloat() - 0.5f;
        }
        feed.write(left.data(), right.data(), 512);
    }
    meter.timerCallback();
    const auto loud = render(meter);
    int dots = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            dots +=
                std::isnan(blendPosition(loud.getPixelAt(x, y), theme("background.background"), theme("text.text")));
    EXPECT_GT(dots, 1000) << "a cloud of dots";

    // The host stops, prepares at a lower rate and plays silence: a shorter ring of zeros.
    feed.prepare(44100.0);
    std::fill(left.begin(), left.end(), 0.0f);
    feed.write(left.data(), left.data(), 512);
    meter.timerCallback();
    auto image = render(meter);
    EXPECT_EQ(image.getPixelAt(99, 99), theme("theme.primary"));
    image.setPixelAt(99, 99, theme("background.background"));
    onlyBlendsOf(image, theme("background.background"), theme("text.text"), {});
}

TEST_F(CorrelationMeterTest, MarkerAtPlusOneMinusOneAndZero)
{
    // A window of 9 pairs at 1 kHz, reached after the 500-step ramp.
    auto written = [](float left, float right)
    {
        auto feed = std::make_unique<CorrelationFeed>();
        feed->prepare(1000.0);
        std::vector<float> l(1000, left), r(1000, right);
        feed->write(l.data(), r.data(), 1000);
        return feed;
    };

    struct Case
    {
        std::unique_ptr<CorrelationFeed> feed;
        float value;
        int width, markerX; // the marker's left edge: (w - 2) * (c + 1) / 2, truncated
    };
    Case cases[] = {{written(0.5f, 0.5f), 1.0f, 200, 198},
                    {written(0.5f, -0.5f), -1.0f, 200, 0},
                    {std::make_unique<CorrelationFeed>(), 0.0f, 200, 99}, // never written
                    {std::make_unique<CorrelationFeed>(), 0.0f, 201, 99}};

    const auto background = theme("background.background");
    const auto line = theme("text.text");
    for (auto& c : cases)
    {
        ASSERT_EQ(c.feed->getCorrelation(), c.value);
        orvo::CorrelationMeter meter(c.feed.get());
        meter.setSize(c.width, 40);
        const auto image = render(meter);
        const auto what = std::to_string(c.value) + " at width " + std::to_string(c.width);

        // A 2-pixel bar from the top to row 13, over the bar (rows 2 to 11) and beyond it.
        for (int y = 0; y < 14; ++y)
        {
            EXPECT_EQ(image.getPixelAt(c.markerX, y), line) << what << ", row " << y;
            EXPECT_EQ(image.getPixelAt(c.markerX + 1, y), line) << what << ", row " << y;
        }
        for (auto x : {c.markerX - 1, c.markerX + 2})
        {
            if (x < 0 || x >= c.width)
                continue;
            for (auto y : {0, 1, 12, 13})
                EXPECT_EQ(image.getPixelAt(x, y), background) << what << ", column " << x << ", row " << y;
        }
    }
}

TEST_F(CorrelationMeterTest, BarTickAndLabels)
{
    CorrelationFeed feed; // 0: the marker sits on the centre tick
    orvo::CorrelationMeter meter(&feed);
    meter.setSize(200, 40);
    const auto image = render(meter);

    // The gradient from out of phase through the middle to in phase, sampled at pixel
    // centres near its stops.
    expectNear(image.getPixelAt(0, 6), theme("correlationmeter.outofphase"), 2, "left end");
    expectNear(image.getPixelAt(98, 6), theme("correlationmeter.middle"), 4, "centre");
    expectNear(image.getPixelAt(199, 6), theme("correlationmeter.inphase"), 2, "right end");
    for (auto y : {0, 1, 12, 13})
        EXPECT_EQ(image.getPixelAt(50, y), theme("background.background")) << y;

    // The labels below the bar, in the line colour.
    const auto labels = image.getClippedImage({0, 14, 200, 26});
    EXPECT_GT(onlyBlendsOf(labels, theme("background.background"), theme("text.text"), {0, 0, 20, 26}), 0.9f) << "-1";
    EXPECT_GT(onlyBlendsOf(labels, theme("background.background"), theme("text.text"), {60, 0, 80, 26}), 0.9f)
        << "Correlation";
    EXPECT_GT(onlyBlendsOf(labels, theme("background.background"), theme("text.text"), {180, 0, 20, 26}), 0.9f) << "+1";
}

TEST_F(CorrelationMeterTest, DisabledShowsOnlyTheLabelsDarker)
{
    CorrelationFeed feed;
    juce::Component parent;
    orvo::CorrelationMeter meter(&feed);
    parent.addAndMakeVisible(meter);
    meter.setSize(200, 40);
    parent.setEnabled(false);

    const auto image = render(meter);
    const auto background = theme("background.background");
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), background) << x << ", " << y;

    const auto darker = theme("text.text").darker(0.4f);
    EXPECT_GT(onlyBlendsOf(image, background, darker, {0, 14, 20, 26}), 0.9f) << "-1";
    EXPECT_GT(onlyBlendsOf(image, background, darker, {60, 14, 80, 26}), 0.9f) << "Correlation";
    EXPECT_GT(onlyBlendsOf(image, background, darker, {180, 14, 20, 26}), 0.9f) << "+1";
}
