#include "framework/CorvaneLookAndFeel.h"
#include "plugin/FilterGraph.h"
#include "plugin/ParameterIds.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
// A 600 x 340 graph: the plot is 560 x 300 at (20, 20), 17 to 2500 Hz and -18 to +18 dB.
constexpr int graphWidth = 600, graphHeight = 340;
constexpr int px = 20, py = 20, pw = 560, ph = 300;

double columnFrequency(int column)
{
    // A curve's vertex sits at the column's left edge; the pixel's centre is half a pixel on.
    return 17.0 * std::pow(10.0, (column + 0.5 - px) * std::log10(2500.0 / 17.0) / pw);
}

int columnOf(double frequency)
{
    return (int) std::floor(px + pw * std::log10(frequency / 17.0) / std::log10(2500.0 / 17.0));
}

double yOf(double decibels)
{
    return py + (decibels + 18.0) * -ph / 36.0 + ph;
}

struct Settings
{
    bool cut, width, audition;
};

void apply(Sublane2AudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// The settings every test shares: a 24 dB low cut at 100 Hz and the crossover at 1 kHz,
// where a low sample rate bends the curves well away from those of a high one.
constexpr float cutoff = 100.0f, crossoverFrequency = 1000.0f;

void applyCommon(Sublane2AudioProcessor& processor, Settings settings)
{
    apply(processor, ParameterIds::frequencyCut, cutoff);
    apply(processor, ParameterIds::slope, 1.0f);
    apply(processor, ParameterIds::frequency, crossoverFrequency);
    apply(processor, ParameterIds::enableCut, settings.cut ? 1.0f : 0.0f);
    apply(processor, ParameterIds::enableWidth, settings.width ? 1.0f : 0.0f);
    apply(processor, ParameterIds::audition, settings.audition ? 1.0f : 0.0f);
}

/** The complex gain at each frequency of the left output of a processor with these
    settings, measured with a steady sine in both channels: half a second to settle, then
    a whole number of periods. */
std::vector<std::complex<double>> measure(Settings settings, double sampleRate, const std::vector<double>& frequencies)
{
    Sublane2AudioProcessor processor;
    applyCommon(processor, settings);
    constexpr int blockSize = 512;
    processor.prepareToPlay(sampleRate, blockSize);

    std::vector<std::complex<double>> gains;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (const auto frequency : frequencies)
    {
        const auto omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        const auto settle = (int) (0.5 * sampleRate);
        const auto periods = std::max(20.0, std::floor(0.5 * frequency));
        const auto length = (int) std::lround(periods * sampleRate / frequency);

        std::complex<double> sum;
        for (int start = 0; start < settle + length; start += blockSize)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                const auto x = (float) std::sin(omega * (start + n));
                buffer.setSample(0, n, x);
                buffer.setSample(1, n, x);
            }
            processor.processBlock(buffer, midi);
            for (int n = 0; n < blockSize; ++n)
                if (const auto index = start + n; index >= settle && index < settle + length)
                    sum += (double) buffer.getSample(0, n) * std::polar(1.0, -omega * index);
        }
        // sin(w n) correlates with e^(-j w n) to -j/2 per sample.
        gains.push_back(sum * 2.0 / (double) length / std::complex<double>(0.0, -1.0));
    }
    return gains;
}

double decibels(std::complex<double> gain)
{
    return 20.0 * std::log10(std::abs(gain));
}

/** Runs of rows in a column whose pixels are the colour, fully covered, each as the y of
    its centre. Rows outside [firstRow, lastRow] are not looked at. */
std::vector<double> curveCentres(const juce::Image& image, int column, juce::Colour colour, int firstRow = py + 1,
                                 int lastRow = py + ph - 2)
{
    const auto matches = [&](int y)
    {
        const auto pixel = image.getPixelAt(column, y);
        return std::abs(pixel.getRed() - colour.getRed()) <= 6 && std::abs(pixel.getGreen() - colour.getGreen()) <= 6 &&
               std::abs(pixel.getBlue() - colour.getBlue()) <= 6;
    };

    std::vector<double> centres;
    for (int y = firstRow; y <= lastRow; ++y)
    {
        if (!matches(y))
            continue;
        const auto start = y;
        while (y + 1 <= lastRow && matches(y + 1))
            ++y;
        centres.push_back((start + y + 1) / 2.0);
    }
    return centres;
}

testing::AssertionResult hasCurveAt(const std::vector<double>& centres, double expectedY, double tolerance = 1.5)
{
    for (const auto centre : centres)
        if (std::abs(centre - expectedY) <= tolerance)
            return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "no curve within " << tolerance << " px of y " << expectedY << ":";
    for (const auto centre : centres)
        failure << " " << centre;
    return failure;
}

struct Fixture
{
    explicit Fixture(double sampleRate)
    {
        lookAndFeel.loadTheme("Default");
        applyCommon(processor, {true, true, false});
        processor.prepareToPlay(sampleRate, 512);
        graph.setLookAndFeel(&lookAndFeel);
        graph.setSize(graphWidth, graphHeight);
    }
    ~Fixture() { graph.setLookAndFeel(nullptr); }

    juce::Image render(bool showCut, bool showWidth)
    {
        graph.showCut = showCut;
        graph.showWidth = showWidth;
        return graph.createComponentSnapshot(graph.getLocalBounds(), true, 1.0f);
    }

    corvane::CorvaneLookAndFeel lookAndFeel;
    Sublane2AudioProcessor processor;
    FilterGraph graph{processor};
};
} // namespace

TEST(FilterGraph, CrossoverCurvesMeetAtMinusSixDecibels)
{
    Fixture fixture(48000.0);
    EXPECT_EQ(fixture.graph.getPlotArea(), juce::Rectangle<int>(px, py, pw, ph));

    // Each band runs through two equal sections, each 3.01 dB down at the crossover.
    const auto design = fixture.processor.getCrossoverDesign();
    EXPECT_NEAR(20.0 * std::log10(std::pow(design.lowPass.getMagnitude(crossoverFrequency), 2.0)), -6.0206, 0.01);
    EXPECT_NEAR(20.0 * std::log10(std::pow(design.highPass.getMagnitude(crossoverFrequency), 2.0)), -6.0206, 0.01);

    const auto image = fixture.render(false, true);
    const auto text = fixture.lookAndFeel.findColour(orvo::textColourId);

    // One crossing where both curves run together; on either side two curves, some 8 dB
    // apart (an octave away the falling one has left the plot).
    const auto crossing = curveCentres(image, columnOf(crossoverFrequency), text);
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_NEAR(crossing[0], yOf(-6.0206), 1.5);
    EXPECT_EQ(curveCentres(image, columnOf(crossoverFrequency * 0.8), text).size(), 2u);
    EXPECT_EQ(curveCentres(image, columnOf(crossoverFrequency / 0.8), text).size(), 2u);

    // Nothing in the cut's colour.
    const auto primary = fixture.lookAndFeel.findColour(orvo::primaryColourId);
    for (int column = px; column < px + pw; column += 7)
        ASSERT_TRUE(curveCentres(image, column, primary, 0, graphHeight - 1).empty());
}

TEST(FilterGraph, CutCurvePassesMinusThreeDecibelsAndIsClippedBelowThePlot)
{
    Fixture fixture(48000.0);

    ButterworthFilter lowCut;
    fixture.processor.designLowCut(lowCut);
    EXPECT_NEAR(20.0 * std::log10(lowCut.getMagnitude(cutoff)), -3.0103, 0.01);

    const auto image = fixture.render(true, false);
    const auto primary = fixture.lookAndFeel.findColour(orvo::primaryColourId);
    EXPECT_TRUE(hasCurveAt(curveCentres(image, columnOf(cutoff), primary), yOf(-3.0103)));
    EXPECT_TRUE(hasCurveAt(curveCentres(image, columnOf(1000.0), primary), yOf(0.0)));

    // 24 dB per octave: below about 60 Hz the curve has left through the bottom edge, and
    // nothing of it lies along that edge or below it.
    int clippedColumns = 0;
    for (int column = px; column < px + pw; ++column)
    {
        const auto level = 20.0 * std::log10(lowCut.getMagnitude(columnFrequency(column)));
        if (level > -19.0)
            continue;
        ++clippedColumns;
        ASSERT_TRUE(curveCentres(image, column, primary, 0, graphHeight - 1).empty()) << "column " << column;
    }
    EXPECT_GT(clippedColumns, 100);

    // Shown, the crossover is drawn first and the cut over it.
    const auto both = fixture.render(true, true);
    EXPECT_TRUE(hasCurveAt(curveCentres(both, columnOf(cutoff), primary), yOf(-3.0103)));
    const auto neither = fixture.render(false, false);
    const auto text = fixture.lookAndFeel.findColour(orvo::textColourId);
    for (int column = px + 1; column < px + pw - 1; column += 7)
    {
        ASSERT_TRUE(curveCentres(neither, column, primary, 0, graphHeight - 1).empty());
        ASSERT_TRUE(curveCentres(neither, column, text).empty());
    }
}

// The curves read off the picture against sines run through the processor at the same
// settings; the graph stays open while the host prepares another rate.
TEST(FilterGraph, CurvesAgreeWithTheMeasuredResponse)
{
    Fixture fixture(11025.0);
    const double sampleRates[] = {11025.0, 96000.0};
    const double targets[] = {30, 45, 60, 80, 100, 130, 180, 250, 400, 600, 800, 1000, 1200, 1500, 1800, 2100, 2450};

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE(sampleRate);
        fixture.processor.prepareToPlay(sampleRate, 512);

        std::vector<int> columns;
        std::vector<double> frequencies;
        for (const auto target : targets)
        {
            columns.push_back(columnOf(target));
            frequencies.push_back(columnFrequency(columns.back()));
        }

        const auto cut = measure({true, false, false}, sampleRate, frequencies);
        const auto lowBand = measure({false, true, true}, sampleRate, frequencies);
        const auto whole = measure({false, true, false}, sampleRate, frequencies);

        const auto cutImage = fixture.render(true, false);
        const auto widthImage = fixture.render(false, true);
        const auto primary = fixture.lookAndFeel.findColour(orvo::primaryColourId);
        const auto text = fixture.lookAndFeel.findColour(orvo::textColourId);

        int checked = 0;
        const auto check =
            [&](const juce::Image& image, juce::Colour colour, double level, int column, const char* what)
        {
            if (level < -17.0 || level > 17.0)
                return;
            ++checked;
            EXPECT_TRUE(hasCurveAt(curveCentres(image, column, colour), yOf(level)))
                << what << " at " << columnFrequency(column) << " Hz, " << level << " dB";
        };

        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            check(cutImage, primary, decibels(cut[i]), columns[i], "low cut");
            check(widthImage, text, decibels(lowBand[i]), columns[i], "low band");
            // The two bands add up to the whole; the high band is what the low band lacks.
            check(widthImage, text, decibels(whole[i] - lowBand[i]), columns[i], "high band");
        }
        EXPECT_GT(checked, 25);
    }
}
