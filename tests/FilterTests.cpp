/*
 * Tests a single biquad section and a Butterworth filter built from a cascade of such sections.
 * Biquad cases compare the computed magnitude with known cookbook values and check two rules:
 * out-of-range types are silent, and low- and high-pass designs have b2 equal to b0. The
 * ButterworthFilter cases check its per-order Q table, the overall slope, that setup ignores the
 * requested Q, and which calls keep or clear the section memory. measuredGain also runs a real
 * sine through processSample, so the computed response is checked against actual output.
 */
#include "dsp/ButterworthFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A magnitude of 1/√2 gives -3.0103 dB, and 0 gives negative infinity.
double dB(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Steady-state amplitude of a sine after the filter, measured on the output signal.
double measuredGain(drennic::FilterBase& filter, double frequency, double sampleRate)
{
    // One second of samples is discarded so the start-up transient decays, then the peak is taken
    // over one more second; at 100 Hz and 48 kHz each cycle spans 480 samples, so the sampled peak
    // misses the true crest by well under 0.01 dB.
    const int settle = (int) sampleRate, measure = (int) sampleRate;
    double peak = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const auto y =
            filter.processSample(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate));
        if (n >= settle)
            peak = std::max(peak, std::abs(y));
    }
    return peak;
}
} // namespace

TEST(Biquad, CookbookHighPassIsThreeDecibelsDownAtItsCorner)
{
    Biquad section;
    section.type = highPass;
    section.frequency = 1000.0;
    section.sampleRate = 44100.0;
    // A Q of 1/√2 is the second-order Butterworth value, which puts the corner exactly 3.01 dB
    // down.
    section.q = 1.0 / std::sqrt(2.0);
    section.calculateCoefficients();

    EXPECT_NEAR(section.getMagnitude(1000.0), 1.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(dB(section.getMagnitude(1000.0)), -3.0103, 1e-3);
    EXPECT_NEAR(section.getMagnitude(20000.0), 1.0, 1e-3);
    // A high-pass has a zero at DC, so the gain there must vanish.
    EXPECT_NEAR(section.getMagnitude(0.0), 0.0, 1e-12);
}

TEST(Biquad, TypesOutsideTheListAreSilent)
{
    // Both ends of the range and a far value are tried; each must give zeroed coefficients and a
    // silent output for an impulse followed by a constant.
    for (int type : {-1, 9, 42})
    {
        Biquad section;
        section.type = type;
        section.calculateCoefficients();
        EXPECT_EQ(section.b0, 0.0);
        EXPECT_EQ(section.a2, 0.0);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(section.process(n == 0 ? 1.0 : 0.3), 0.0) << type;
    }
}

TEST(Biquad, ShapesMatchTheirAnalyticGains)
{
    struct Case
    {
        int type;
        double gainDb, bandwidthOrQ;
        bool useBandwidth;
        double at, expectedDb;
    };
    // Known values of the cookbook designs at 48 kHz, 1 kHz centre.
    const Case cases[] = {
        {lowPass, 0, M_SQRT1_2, false, 1000, -3.0103},
        {bandPassPeak, 0, 2.0, false, 1000, 0.0},
        {bandPassSkirt, 0, 2.0, false, 1000, dB(2.0)},
        {notch, 0, 1.0, false, 1000, -400.0},
        {allPass, 0, 1.0, false, 3000, 0.0},
        {peak, 6.0, 1.0, false, 1000, 6.0},
        {peak, -6.0, 1.0, true, 1000, -6.0},
        {lowShelf, 12.0, M_SQRT1_2, false, 10, 12.0},
        {highShelf, -9.0, M_SQRT1_2, false, 20000, -9.0},
    };

    for (const auto& c : cases)
    {
        Biquad section;
        section.type = c.type;
        section.frequency = 1000.0;
        section.sampleRate = 48000.0;
        section.gain = c.gainDb;
        section.q = c.bandwidthOrQ;
        section.useBandwidth = c.useBandwidth;
        section.calculateCoefficients();
        const auto magnitude = section.getMagnitude(c.at);
        // The notch's -400 dB marks an ideal null, which dB cannot express, so it is checked as a
        // linear magnitude instead.
        if (c.expectedDb < -300)
            EXPECT_LT(magnitude, 1e-6) << c.type;
        else
            EXPECT_NEAR(dB(magnitude), c.expectedDb, 0.02) << c.type;
    }
}

TEST(Biquad, LowAndHighPassHaveB2EqualToB0)
{
    // The stereo kernels rely on it: they reuse b0 · x as b2 · x two samples later.
    juce::Random random(17);
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (int i = 0; i < 2000; ++i)
            for (const int type : {lowPass, highPass})
            {
                Biquad section;
                section.type = type;
                section.sampleRate = rate;
                // The first 1000 runs sweep logarithmically from 20 Hz (i = 0) to 2000 Hz (i =
                // 999); the rest pick random frequencies up to Nyquist.
                section.frequency = i < 1000 ? 20.0 * std::pow(100.0, i / 999.0) : 1.0 + random.nextDouble() * rate / 2;
                section.q = i % 2 == 0 ? M_SQRT1_2 : 0.5 + 3.0 * random.nextDouble();
                section.calculateCoefficients();
                // The check is exact equality, because the kernels depend on the identity bit for
                // bit.
                ASSERT_EQ(section.b2, section.b0) << type << " " << section.frequency << " Hz at " << rate;
            }
}

TEST(ButterworthFilter, QTableFollowsThePoleAngles)
{
    ButterworthFilter filter;
    // Entry k of order n is 1/(2·sin((2k+1)π/(4n))), sorted ascending; for n = 2 that gives
    // 1/(2·sin 67.5°) = 0.541196 and 1/(2·sin 22.5°) = 1.306563.
    const std::vector<std::vector<float>> expected = {{0.707107f},
                                                      {0.541196f, 1.306563f},
                                                      {0.517638f, 0.707107f, 1.931852f},
                                                      {0.509796f, 0.601345f, 0.899976f, 2.562915f}};

    for (size_t n = 0; n < expected.size(); ++n)
        for (size_t k = 0; k < expected[n].size(); ++k)
            EXPECT_NEAR(filter.getTableQ((int) n + 1, (int) k), expected[n][k], 1e-6f) << n << "," << k;

    EXPECT_NEAR(filter.getTableQ(10, 0), 0.501546f, 1e-6f);
    EXPECT_NEAR(filter.getTableQ(10, 9), 6.372747f, 1e-5f);
    // Within each order the Q values must rise strictly.
    for (int n = 1; n <= 10; ++n)
        for (int k = 1; k < n; ++k)
            EXPECT_LT(filter.getTableQ(n, k - 1), filter.getTableQ(n, k));
}

TEST(ButterworthFilter, FourthOrderHighPassFallsTwentyFourDecibelsAnOctave)
{
    ButterworthFilter filter;
    filter.setup(highPass, false, 48000.0, 200.0, 0.707, 0.0);
    filter.rebuild(2, true);

    EXPECT_NEAR(dB(filter.getMagnitude(200.0)), -3.01, 0.02);
    // A fourth-order Butterworth high-pass has |H|² = 1/(1+(fc/f)^8); one octave below gives
    // 1/257, or -24.1 dB, and two octaves below gives 1/65537, or -48.2 dB.
    EXPECT_NEAR(dB(filter.getMagnitude(100.0)), -24.1, 0.05);
    EXPECT_NEAR(dB(filter.getMagnitude(50.0)), -48.2, 0.05);
    EXPECT_EQ(filter.getMagnitude(0.0), 0.0);

    // The sections really do this to a signal.
    EXPECT_NEAR(dB(measuredGain(filter, 100.0, 48000.0)), -24.1, 0.05);
}

TEST(ButterworthFilter, SetupIgnoresQAndLowPassPassesDc)
{
    ButterworthFilter filter;
    // The section count is set before setup, so setup must overwrite the passed Q of 5.0 and give
    // each of the three sections its Q from the sixth-order table.
    filter.rebuild(3, true);
    filter.setup(lowPass, false, 44100.0, 500.0, 5.0, 0.0);

    EXPECT_NEAR(filter.q, 0.70710678, 1e-8);
    ASSERT_EQ(filter.getNumSections(), 3);
    EXPECT_NEAR(filter.getSection(0).q, 0.517638, 1e-6);
    EXPECT_NEAR(filter.getSection(1).q, 0.707107, 1e-6);
    EXPECT_NEAR(filter.getSection(2).q, 1.931852, 1e-6);
    EXPECT_NEAR(filter.getMagnitude(0.0), 1.0, 1e-12);
    EXPECT_NEAR(dB(filter.getMagnitude(500.0)), -3.01, 0.02);
}

TEST(ButterworthFilter, RebuildKeepsOrClearsTheMemory)
{
    ButterworthFilter filter;
    filter.setup(highPass, false, 48000.0, 200.0, 0.707, 0.0);
    filter.rebuild(3, true);
    // The mixed input leaves nonzero memory in every section, so the checks that follow can tell
    // keeping from clearing.
    for (int n = 0; n < 100; ++n)
        filter.processSample(n % 7 == 0 ? 1.0 : -0.25);

    const auto stateBefore = filter.getSection(2).y1;
    ASSERT_NE(stateBefore, 0.0);

    filter.rebuild(3, false);
    EXPECT_EQ(filter.getSection(2).y1, stateBefore);

    filter.rebuild(3, true);
    for (int k = 0; k < 3; ++k)
    {
        const auto& s = filter.getSection(k);
        EXPECT_EQ(s.x1, 0.0);
        EXPECT_EQ(s.x2, 0.0);
        EXPECT_EQ(s.y1, 0.0);
        EXPECT_EQ(s.y2, 0.0);
    }

    // A frequency change keeps the memory.
    filter.processSample(1.0);
    const auto running = filter.getSection(0).y1;
    // Retuning through updateFrequency changes only the coefficients, so playback continues
    // without a click from reset state.
    filter.frequency = 300.0;
    filter.updateFrequency();
    EXPECT_EQ(filter.getSection(0).y1, running);
    EXPECT_EQ(filter.getSection(0).frequency, 300.0);
}
