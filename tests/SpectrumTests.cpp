/*
 * Tests how orvo::SpectrumAnalyser paints and how it consumes the AnalyserFeed it reads. Painting
 * the component through `snapshot` is what takes a ready block from the feed and updates
 * `spectrumLevels`. The tests cover grid and label pixels at the default ranges against axes
 * computed independently in `DefaultAxes`, and plots too small to draw. They also cover the
 * two-thirds decay of levels on silent blocks, the darker disabled look that leaves the block
 * waiting, and a sine's peak level checked against a double-precision DFT. Each test attaches the
 * Default theme and detaches it again before returning.
 */
#include "framework/CorvaneLookAndFeel.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "uilib/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <vector>

namespace
{
// Taken from the feed so that the test signals and loops follow its block length.
constexpr int fftSize = AnalyserFeed::fftSize;

// The default theme's colours, read from the look-and-feel's table.
struct Theme
{
    // The theme must be loaded before any colour is looked up through `operator()`.
    Theme() { lookAndFeel.loadTheme("Default"); }
    juce::Colour operator()(int colourId) const { return lookAndFeel.findColour(colourId); }

    corvane::CorvaneLookAndFeel lookAndFeel;
};

// Compares only red, green and blue, each within `tolerance`; alpha is ignored, and the default of
// 1 allows for rounding when colours are blended.
testing::AssertionResult sameColour(juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    const auto close = [tolerance](juce::uint8 a, juce::uint8 b) { return std::abs((int) a - (int) b) <= tolerance; };
    if (close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
        close(actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.toDisplayString(false) << " is not "
                                       << expected.toDisplayString(false);
}

juce::Image snapshot(juce::Component& component)
{
    // Paints the whole component and its children at scale 1. This paint is also when the analyser
    // takes a waiting block from the feed.
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

/** The axes of a 600 x 300 analyser at the default ranges, worked out independently:
    the plot is the bounds less 20 pixels on every side. */
struct DefaultAxes
{
    static constexpr int width = 600, height = 300;
    // Gives a 560 x 260 plot at (20, 20).
    static constexpr int px = 20, py = 20, pw = width - 40, ph = height - 40;

    // Logarithmic from 17 Hz at x = 20 to 22050 Hz at x = 580; e.g. 1000 Hz gives 20 + 560 x
    // 1.7696 / 3.1130, about 338.3.
    static double x(double frequency) { return px + pw * std::log10(frequency / 17.0) / std::log10(22050.0 / 17.0); }
    // Measured from the plot top: +18 dB maps to 0, 0 dB to 130 and -18 dB to 260. Callers add
    // `py`.
    static double plotY(int decibels) { return (decibels + 18) * (0.0 - ph) / 36.0 + ph; }
};

// Lines at 1 to 9 times each decade from 20 Hz to 20 kHz. Only the labelled frequencies are drawn
// strong.
constexpr int gridFrequencies[] = {20,  30,  40,  50,   60,   70,   80,   90,   100,  200,  300,  400,  500,   600,
                                   700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};

struct Label
{
    const char* text;
    juce::Rectangle<int> area;
    juce::Justification justification;
};

// Decibel labels sit right-justified in an 18-pixel box in the left margin, centred on their line;
// e.g. 0 dB gives y = 150 and the box (0, 140, 18, 20). Frequency labels get a 40-pixel box
// centred on their x, just below the plot.
std::vector<Label> defaultLabels()
{
    using A = DefaultAxes;
    std::vector<Label> labels;
    const std::pair<int, const char*> decibels[] = {{-18, "-18"}, {-12, "-12"}, {-6, "-6"}, {0, "0"},
                                                    {6, "6"},     {12, "12"},   {18, "18"}};
    for (const auto& [d, text] : decibels)
    {
        const auto y = (int) A::plotY(d) + A::py;
        labels.push_back({text, {0, y - 10, A::px - 2, 20}, juce::Justification::right});
    }

    const std::pair<int, const char*> frequencies[] = {
        {20, "20Hz"},   {50, "50Hz"},   {100, "100Hz"}, {200, "200Hz"},   {500, "500Hz"},
        {1000, "1kHz"}, {2000, "2kHz"}, {5000, "5kHz"}, {10000, "10kHz"}, {20000, "20kHz"}};
    for (const auto& [f, text] : frequencies)
        labels.push_back({text, {(int) A::x(f) - 20, A::py + A::ph, 40, 20}, juce::Justification::centred});
    return labels;
}

/** Checks the grid lines along one column and one row that cross no other line, and every
    label against the same text drawn on its own, in the given grid and text colours.
    Anything else inside the plot (a spectrum) fails the check. */
void expectGridAndLabels(const juce::Image& image, juce::Colour background, juce::Colour grid, juce::Colour text)
{
    using A = DefaultAxes;
    ASSERT_EQ(image.getWidth(), A::width);
    ASSERT_EQ(image.getHeight(), A::height);

    // Strong lines are the grid colour at alpha 0x80 blended over the background; the others use
    // alpha 0x33.
    const auto line = [&](bool strong)
    { return background.overlaidWith(grid.withAlpha((juce::uint8)(strong ? 0x80 : 0x33))); };

    // Column 45 lies between the 20 Hz and 30 Hz lines; the outline rows are left out.
    std::map<int, bool> rows;
    // One row every 3 dB, mapped to whether it is strong (only 0 dB). The -18 dB line falls at y =
    // 280 and is moved up one pixel into the plot.
    for (int d = -18; d <= 18; d += 3)
        rows[(int) A::plotY(d) + A::py - (d == -18 ? 1 : 0)] = d == 0;
    // The first and last rows are the outline at y = 20 and y = 279, which the loop below skips.
    EXPECT_EQ(rows.begin()->first, A::py);
    EXPECT_EQ(rows.rbegin()->first, A::py + A::ph - 1);
    for (int y = A::py + 1; y < A::py + A::ph - 1; ++y)
    {
        const auto found = rows.find(y);
        EXPECT_TRUE(sameColour(image.getPixelAt(45, y), found == rows.end() ? background : line(found->second)))
            << "row " << y;
    }

    // Row 30 lies between the 18 dB and 15 dB lines.
    std::map<int, bool> columns;
    // Positions are truncated to whole pixels, as the analyser is expected to draw them.
    for (const auto f : gridFrequencies)
        columns[(int) A::x(f)] = f == 20 || f == 50 || f == 100 || f == 200 || f == 500 || f == 1000 || f == 2000 ||
                                 f == 5000 || f == 10000 || f == 20000;
    // Checks row 30, which is `py` + 10, across the inside of the plot.
    for (int x = A::px + 1; x < A::px + A::pw - 1; ++x)
    {
        const auto found = columns.find(x);
        EXPECT_TRUE(sameColour(image.getPixelAt(x, 30), found == columns.end() ? background : line(found->second)))
            << "column " << x;
    }

    // Labels may overlap their neighbours' boxes, so all are drawn into one reference.
    const auto labels = defaultLabels();
    // The reference starts from the background, so a pixel counts as ink wherever the text changed
    // it.
    juce::Image expected(juce::Image::ARGB, A::width, A::height, true);
    {
        juce::Graphics g(expected);
        g.fillAll(background);
        g.setColour(text);
        for (const auto& label : labels)
            g.drawText(label.text, label.area, label.justification, true);
    }

    for (const auto& label : labels)
    {
        int inked = 0, wrong = 0;
        // Clipped to the image so that no box can read outside it.
        const auto area = label.area.getIntersection(image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // A label whose reference leaves 10 pixels or fewer inked fails below, so a label
                // missing from the reference fails too.
                inked += expected.getPixelAt(x, y) != background ? 1 : 0;
                wrong += sameColour(image.getPixelAt(x, y), expected.getPixelAt(x, y)) ? 0 : 1;
            }
        EXPECT_GT(inked, 10) << label.text;
        EXPECT_EQ(wrong, 0) << label.text;
    }
}

// `cyclesPerBlock` cycles fit in each `fftSize` samples, so a whole number puts the sine at the
// centre of that bin.
void queueSine(AnalyserFeed& feed, double cyclesPerBlock, int numSamples)
{
    std::vector<float> samples((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        samples[(size_t) n] = (float) std::sin(juce::MathConstants<double>::twoPi * cyclesPerBlock * n / fftSize);
    feed.write(samples.data(), numSamples);
}
} // namespace

TEST(SpectrumAnalyser, GridAndLabelsAtTheDefaultRanges)
{
    Theme theme;
    AnalyserFeed feed;
    orvo::SpectrumAnalyser analyser(&feed);
    analyser.setLookAndFeel(&theme.lookAndFeel);
    analyser.setSize(DefaultAxes::width, DefaultAxes::height);

    // The plot is the bounds less 20 pixels on every side.
    EXPECT_EQ(analyser.getPlotArea(), juce::Rectangle<int>(20, 20, 560, 260));
    expectGridAndLabels(snapshot(analyser), theme(orvo::SpectrumAnalyser::backgroundColourId),
                        theme(orvo::SpectrumAnalyser::gridColourId), theme(orvo::SpectrumAnalyser::textColourId));
    analyser.setLookAndFeel(nullptr);
}

TEST(SpectrumAnalyser, PlotNarrowerThanFortyPixelsIsEmpty)
{
    Theme theme;
    AnalyserFeed feed;
    feed.spectrumLevels.fill(0.5f);
    orvo::SpectrumAnalyser analyser(&feed);
    analyser.setLookAndFeel(&theme.lookAndFeel);

    // Every size leaves less than 40 pixels in at least one dimension, so the plot width or height
    // is clamped to 0.
    const std::pair<int, int> sizes[] = {{30, 30}, {39, 300}, {300, 39}, {1, 1}};
    for (const auto& [width, height] : sizes)
    {
        // One sample past a block, so a full block is handed over before each paint.
        queueSine(feed, 10.0, fftSize + 1);
        ASSERT_TRUE(feed.isBlockReady());
        analyser.setSize(width, height);
        EXPECT_EQ(analyser.getPlotArea(),
                  juce::Rectangle<int>(20, 20, juce::jmax(0, width - 40), juce::jmax(0, height - 40)));
        EXPECT_TRUE(snapshot(analyser).isValid());
        // Even when nothing can be plotted, painting still takes the waiting block.
        EXPECT_FALSE(feed.isBlockReady());
    }
    analyser.setLookAndFeel(nullptr);
}

TEST(SpectrumAnalyser, SilentBlocksMultiplyEveryLevelByTwoThirds)
{
    Sublane2AudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    processor.setDisplaysActive(true);

    auto& feed = processor.analyserFeed;
    for (size_t i = 0; i < (size_t) fftSize; ++i)
        feed.spectrumLevels[i] = 0.1f + 0.9f * (float) i / fftSize;

    Theme theme;
    orvo::SpectrumAnalyser analyser(&feed);
    analyser.setLookAndFeel(&theme.lookAndFeel);
    analyser.setSize(400, 200);

    // The queue hands a full block over when the next sample arrives.
    juce::AudioBuffer<float> silence(2, 512);
    juce::MidiBuffer midi;
    const auto process = [&](int samples)
    {
        // Processes the count in 512-sample blocks of silence, cleared each time so that nothing
        // the processor leaves in the buffer is fed back.
        for (int done = 0; done < samples; done += silence.getNumSamples())
        {
            silence.clear();
            processor.processBlock(silence, midi);
        }
    };
    // Fills the first block; the loop's first call hands it over with its first sample.
    process(fftSize);

    // The levels start as a ramp from 0.1 up to 1.0, so every bin is non-zero and its decay can be
    // measured relative to itself.
    for (int block = 0; block < 6; ++block)
    {
        const auto before = feed.spectrumLevels;
        process(fftSize);
        ASSERT_TRUE(feed.isBlockReady());
        juce::ignoreUnused(snapshot(analyser));
        ASSERT_FALSE(feed.isBlockReady());

        // A second paint without a new block changes nothing.
        juce::ignoreUnused(snapshot(analyser));
        // Each bin must keep two thirds of its level: the new value is two thirds of the old plus
        // a third of the block's, and silence contributes 0.
        for (size_t i = 0; i < (size_t) fftSize; ++i)
            ASSERT_NEAR(feed.spectrumLevels[i], before[i] * 2.0f / 3.0f, 1e-6f * before[i]) << "bin " << i;
    }
    analyser.setLookAndFeel(nullptr);
}

TEST(SpectrumAnalyser, DisabledDrawsTheDarkerGridAndLeavesTheBlock)
{
    Theme theme;
    AnalyserFeed feed;
    feed.prepare(48000.0);
    feed.spectrumLevels.fill(0.5f);
    queueSine(feed, 100.0, fftSize + 1);
    ASSERT_TRUE(feed.isBlockReady());

    juce::Component parent;
    orvo::SpectrumAnalyser analyser(&feed);
    parent.addAndMakeVisible(analyser);
    analyser.setLookAndFeel(&theme.lookAndFeel);
    analyser.setSize(DefaultAxes::width, DefaultAxes::height);
    // Disabling the parent makes the analyser report itself disabled too.
    parent.setEnabled(false);

    const auto background = theme(orvo::SpectrumAnalyser::backgroundColourId);
    const auto grid = theme(orvo::SpectrumAnalyser::gridColourId);
    expectGridAndLabels(snapshot(analyser), background, grid.darker(0.4f),
                        theme(orvo::SpectrumAnalyser::textColourId).darker(0.4f));
    // While disabled, painting neither takes the block nor touches the levels.
    EXPECT_TRUE(feed.isBlockReady());
    for (const auto level : feed.spectrumLevels)
        ASSERT_EQ(level, 0.5f);

    // Enabled again, the waiting block is taken and the spectrum fills the lower half.
    parent.setEnabled(true);
    const auto image = snapshot(analyser);
    EXPECT_FALSE(feed.isBlockReady());
    // Column 45 at y = 260 sits near the bottom of the plot. Once the block is taken, that pixel
    // must show the strong grid colour over the background instead of the plain background.
    EXPECT_TRUE(sameColour(image.getPixelAt(45, DefaultAxes::py + DefaultAxes::ph - 20),
                           background.overlaidWith(grid.withAlpha((juce::uint8) 0x80))));
    analyser.setLookAndFeel(nullptr);
}

TEST(SpectrumAnalyser, FullScaleSineAtABinCentrePeaksAtItsLevel)
{
    constexpr int bin = 100;
    constexpr double sampleRate = 48000.0;

    // The truth: the bin's DFT of the sine under a Blackman window normalised to a sum of
    // 2048, in double precision.
    std::vector<double> window((size_t) fftSize);
    double sum = 0.0;
    for (int n = 0; n < fftSize; ++n)
    {
        // Divides by `fftSize - 1`, so the window is symmetric, with its first and last values
        // equal.
        const auto phase = juce::MathConstants<double>::twoPi * n / (fftSize - 1);
        window[(size_t) n] = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        sum += window[(size_t) n];
    }
    std::complex<double> dft;
    for (int n = 0; n < fftSize; ++n)
    {
        const auto w = juce::MathConstants<double>::twoPi * bin * n / fftSize;
        // Scales the window by `fftSize / sum` so its values sum to `fftSize`, then correlates the
        // sine with the bin's complex exponential.
        dft += std::sin(w) * window[(size_t) n] * fftSize / sum * std::polar(1.0, -w);
    }
    const auto decibels = 20.0 * std::log10(std::abs(dft)) - 20.0 * std::log10((double) fftSize);
    // Maps -60 to 0 dB onto 0 to 1; e.g. -6.02 dB gives 53.98 / 60, about 0.900.
    const auto level = (juce::jlimit(-60.0, 0.0, decibels) + 60.0) / 60.0;

    // With a coherent gain of 1 the sine's half amplitude, 1024, is 6.02 dB below 2048.
    EXPECT_NEAR(decibels, -6.0206, 0.01);

    Theme theme;
    AnalyserFeed feed;
    feed.prepare(sampleRate);
    orvo::SpectrumAnalyser analyser(&feed);
    analyser.setLookAndFeel(&theme.lookAndFeel);
    analyser.setSize(600, 300);
    // In a 2048-sample block at 48 kHz, bin 100 sits at 2343.75 Hz, inside this range.
    analyser.setFrequencyRange(1000, 5000); // about 3.5 pixels per bin around the peak

    queueSine(feed, bin, fftSize + 1);
    const auto image = snapshot(analyser);

    // One block from zero: a third of the level.
    EXPECT_NEAR(feed.spectrumLevels[bin], level / 3.0, 1e-4);
    const auto peak = std::max_element(feed.spectrumLevels.begin(), feed.spectrumLevels.end());
    // The window's leakage keeps every other bin below the sine's own bin.
    EXPECT_EQ(peak - feed.spectrumLevels.begin(), bin);

    // The picture's peak: the highest pixel the fill changes near the bin's x.
    feed.spectrumLevels.fill(0.0f);
    const auto empty = snapshot(analyser);
    // On the 1 to 5 kHz log axis, 2343.75 Hz gives 20 + 560 x 0.3699 / 0.6990, about 316.4.
    const auto x = 20 + 560 * std::log10(bin * sampleRate / fftSize / 1000.0) / std::log10(5.0);
    // A third of about 0.900 is about 0.300, which gives about 280 - 78, so y = 202.
    const auto expectedY = 20 + 260 - level / 3.0 * 260;
    int top = 300;
    // Scans seven columns around the bin's x. In each column it stops at the first pixel that
    // differs from the empty picture, and keeps the smallest such row.
    for (int column = (int) x - 3; column <= (int) x + 3; ++column)
        for (int y = 0; y < 300; ++y)
            if (image.getPixelAt(column, y) != empty.getPixelAt(column, y))
            {
                top = juce::jmin(top, y);
                break;
            }
    EXPECT_NEAR(top, expectedY, 1.5);
    analyser.setLookAndFeel(nullptr);
}
