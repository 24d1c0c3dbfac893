#include "plugin/StereoChain.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

double dB(double x)
{
    return 20.0 * std::log10(x);
}

// A processor at 48 kHz with parameters set as a host would.
struct Chain
{
    explicit Chain(std::initializer_list<std::pair<const char*, float>> settings, int channels = 2)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add(juce::AudioChannelSet::mono());
            mono.outputBuses.add(juce::AudioChannelSet::mono());
            EXPECT_TRUE(processor.setBusesLayout(mono));
        }
        for (const auto& [id, value] : settings)
            set(id, value);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    void set(const char* id, float value)
    {
        auto* p = processor.parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    // Runs a whole signal through in host-sized blocks.
    juce::AudioBuffer<float> run(const juce::AudioBuffer<float>& input, int hostBlock = blockSize)
    {
        juce::AudioBuffer<float> output(input);
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += hostBlock)
        {
            const auto length = std::min(hostBlock, output.getNumSamples() - start);
            juce::AudioBuffer<float> view(output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            processor.processBlock(view, midi);
        }
        return output;
    }

    Sublane2AudioProcessor processor;
};

juce::AudioBuffer<float> sines(double leftHz, float leftAmp, double rightHz, float rightAmp, int seconds = 1)
{
    juce::AudioBuffer<float> b(2, (int) sampleRate * seconds);
    for (int n = 0; n < b.getNumSamples(); ++n)
    {
        const auto t = n / sampleRate;
        b.setSample(0, n, leftAmp * (float) std::sin(2 * juce::MathConstants<double>::pi * leftHz * t));
        b.setSample(1, n, rightAmp * (float) std::sin(2 * juce::MathConstants<double>::pi * rightHz * t));
    }
    return b;
}

juce::AudioBuffer<float> noise(int channels, int samples, int seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> b(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            b.setSample(c, n, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

// RMS of the last half second, where every test signal has settled.
double rmsTail(const juce::AudioBuffer<float>& b, int channel)
{
    const int length = (int) sampleRate / 2;
    return b.getRMSLevel(channel, b.getNumSamples() - length, length);
}

double gainDb(const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int channel)
{
    return dB(rmsTail(out, channel) / rmsTail(in, channel));
}

bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST(Chain, DisabledIsBitExactPassThrough)
{
    Chain chain({{"enable", 0},
                 {"enablecut", 1},
                 {"slope", 3},
                 {"midmode", 1},
                 {"phase", 3},
                 {"audition", 1},
                 {"viewmode", 1}});
    chain.processor.setDisplaysActive(true);
    const auto in = noise(2, 9600, 1);
    EXPECT_TRUE(identical(chain.run(in), in));
    EXPECT_EQ(chain.processor.analyserFeed.getFifoFill(), 0); // nor are the meters fed
}

TEST(Chain, AuditionWithoutTheWidthSectionPassesUnchanged)
{
    Chain chain({{"enablewidth", 0}, {"audition", 1}, {"enablecut", 1}, {"frequencycut", 2000}, {"slope", 3}});
    const auto in = noise(2, 9600, 2);
    EXPECT_TRUE(identical(chain.run(in), in));
}

TEST(Chain, FullWidthStereoIsAnAllPass)
{
    for (double hz : {30.0, 80.0, 200.0, 1000.0, 6000.0})
    {
        Chain chain({});
        const auto in = sines(hz, 0.5f, hz * 1.5, 0.25f);
        const auto out = chain.run(in);
        EXPECT_NEAR(gainDb(out, in, 0), 0.0, 0.01) << hz;
        EXPECT_NEAR(gainDb(out, in, 1), 0.0, 0.01) << hz * 1.5;
    }
}

TEST(Chain, ZeroWidthEqualsMidMode)
{
    const auto in = noise(2, 9600, 3);
    Chain zeroWidth({{"width", 0}});
    Chain mid({{"midmode", 1}});
    EXPECT_TRUE(identical(zeroWidth.run(in), mid.run(in)));

    // A left-only signal well below the crossover comes out at half amplitude on both sides.
    Chain narrow({{"width", 0}, {"frequency", 2000}});
    const auto leftOnly = sines(20.0, 0.5f, 0.0, 0.0f, 2);
    const auto out = narrow.run(leftOnly);
    EXPECT_NEAR(dB(rmsTail(out, 1) / rmsTail(leftOnly, 0)), -6.02, 0.05);
}

TEST(Chain, ModesAndPolarity)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, float>> settings;
        double leftHz, rightHz;
        float leftAmp, rightAmp;
        double expectedLeftDb, expectedRightDb; // relative to the louder input; < -90 means silence
    };

    const Case cases[] = {
        {"Left mode, right-only low signal is silent",
         {{"midmode", 2}, {"frequency", 500}},
         30,
         30,
         0,
         0.5f,
         -100,
         -100},
        {"Left mode, right-only high signal passes",
         {{"midmode", 2}, {"frequency", 500}},
         6000,
         6000,
         0,
         0.5f,
         -100,
         0},
        {"Right mode copies the right low band", {{"midmode", 3}, {"frequency", 2000}}, 20, 20, 0, 0.5f, 0, 0},
        {"Left polarity cancels identical channels in Mid",
         {{"midmode", 1}, {"phase", 1}, {"frequency", 2000}},
         20,
         20,
         0.5f,
         0.5f,
         -100,
         -100},
        {"Both polarities keep the level in Mid",
         {{"midmode", 1}, {"phase", 3}, {"frequency", 2000}},
         20,
         20,
         0.5f,
         0.5f,
         0,
         0},
        {"Audition mutes the high band", {{"audition", 1}, {"frequency", 100}}, 6000, 6000, 0.5f, 0.5f, -100, -100},
        {"Audition bypasses the low cut",
         {{"audition", 1}, {"frequency", 1000}, {"enablecut", 1}, {"frequencycut", 2000}, {"slope", 3}},
         20,
         20,
         0.5f,
         0.5f,
         0,
         0},
        {"Each band is -6.02 dB at the crossover",
         {{"audition", 1}, {"frequency", 80}},
         80,
         80,
         0.5f,
         0.5f,
         -6.02,
         -6.02},
    };

    for (const auto& c : cases)
    {
        Chain chain(c.settings);
        const auto in = sines(c.leftHz, c.leftAmp, c.rightHz, c.rightAmp, 2);
        const auto out = chain.run(in);
        const auto reference = std::max(c.leftAmp, c.rightAmp) / std::sqrt(2.0);
        const double expected[] = {c.expectedLeftDb, c.expectedRightDb};

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto level = dB(rmsTail(out, channel) / reference);
            if (expected[channel] < -90)
                EXPECT_LT(level, -60.0) << c.what << ", channel " << channel;
            else
                EXPECT_NEAR(level, expected[channel], 0.05) << c.what << ", channel " << channel;
        }
    }

    // "Both" in Mid inverts the low band rather than just keeping its level.
    Chain inverted({{"midmode", 1}, {"phase", 3}, {"frequency", 2000}});
    const auto in = sines(20, 0.5f, 20, 0.5f, 2);
    const auto out = inverted.run(in);
    const auto n = out.getNumSamples() - 100;
    EXPECT_LT(out.getSample(0, n) * in.getSample(0, n), 0.0f);
}

TEST(Chain, FortyEightDecibelLowCut)
{
    Chain chain({{"enablecut", 1}, {"slope", 3}, {"frequencycut", 200}, {"enablewidth", 0}});
    const auto passband = sines(2000, 0.5f, 2000, 0.5f, 2);
    const auto stopband = sines(100, 0.5f, 100, 0.5f, 2);
    const auto relative =
        gainDb(chain.run(stopband), stopband, 0) -
        gainDb(Chain({{"enablecut", 1}, {"slope", 3}, {"frequencycut", 200}, {"enablewidth", 0}}).run(passband),
               passband, 0);
    EXPECT_NEAR(relative, -48.2, 0.3);
}

TEST(Chain, MonoLayoutCutsButNeitherWidensNorFeedsTheStereoMeters)
{
    Chain chain({{"enablecut", 1}, {"slope", 1}, {"frequencycut", 200}, {"viewmode", 1}}, 1);
    chain.processor.setDisplaysActive(true);

    juce::AudioBuffer<float> in(1, (int) sampleRate * 2);
    for (int n = 0; n < in.getNumSamples(); ++n)
        in.setSample(0, n, 0.5f * (float) std::sin(2 * juce::MathConstants<double>::pi * 100.0 * n / sampleRate));

    const auto out = chain.run(in);
    EXPECT_NEAR(gainDb(out, in, 0), -24.1, 0.1);
    EXPECT_GT(chain.processor.analyserFeed.getFifoFill() + (chain.processor.analyserFeed.isBlockReady() ? 1 : 0), 0);
    EXPECT_EQ(chain.processor.goniometerFeed.getPeak(), 0.0f);
    EXPECT_EQ(chain.processor.correlationFeed.getCorrelation(), 0.0f); // never written
}

TEST(Chain, BlockSizeAndOverlongBlocksDoNotChangeTheResult)
{
    const auto in = noise(2, 48000, 4);
    const std::initializer_list<std::pair<const char*, float>> settings = {
        {"enablecut", 1}, {"slope", 2}, {"frequency", 150}, {"width", 40}, {"phase", 2}};

    Chain reference(settings);
    const auto expected = reference.run(in, 480);

    for (int hostBlock : {1, 32, 479, 512, 4000})
    {
        Chain chain(settings); // announced 480, then sent blocks of other sizes
        EXPECT_TRUE(identical(chain.run(in, hostBlock), expected)) << hostBlock;
    }
}

TEST(Chain, MatchesThePlainPerSampleForm)
{
    // The chain written out sample by sample with the sections one by one, as a reference
    // for the vectorised path, for every mode and polarity and both uses of the crossover.
    struct Case
    {
        int slope, mode, phase;
        bool cut, width, audition, lowView;
    };
    const Case cases[] = {
        {3, 0, 1, true, true, false, false}, {0, 0, 0, true, true, false, true},   {1, 1, 2, true, true, false, false},
        {2, 2, 3, true, true, false, false}, {3, 3, 0, false, true, false, false}, {1, 0, 3, true, true, true, false},
        {2, 1, 1, false, true, true, true},  {3, 0, 2, true, false, false, true},  {0, 0, 0, true, false, false, false},
    };

    const auto in = noise(2, 12000, 5);
    const auto wideKernel = StereoChain::isWideKernelEnabled();

    // Both kernels where the processor has AVX, else the one it has.
    for (const auto& c : cases)
        for (const auto wide : {false, wideKernel})
        {
            StereoChain::setWideKernelEnabled(wide);
            SCOPED_TRACE(testing::Message() << "AVX " << wide << " slope " << c.slope << " mode " << c.mode << " phase "
                                            << c.phase << " cut " << c.cut << " width " << c.width << " audition "
                                            << c.audition << " low view " << c.lowView);
            Chain chain({{"enablecut", c.cut},
                         {"slope", (float) c.slope},
                         {"frequencycut", 60},
                         {"frequency", 300},
                         {"width", 70},
                         {"midmode", (float) c.mode},
                         {"phase", (float) c.phase},
                         {"enablewidth", c.width},
                         {"audition", c.audition},
                         {"viewmode", c.lowView}});
            const auto out = chain.run(in);

            // The parameters hold what their normalised values give back, not exactly what was set.
            auto value = [&](const char* id) { return chain.processor.parameters.getRawParameterValue(id)->load(); };
            const double cutoff = value("frequencycut"), crossover = value("frequency");

            ButterworthFilter cut[2];
            Biquad x[8];
            for (auto& filter : cut)
            {
                filter.setup(highPass, false, sampleRate, cutoff, 0.707, 0.0);
                filter.rebuild(c.slope + 1, true);
            }
            for (int i = 0; i < 8; ++i)
            {
                x[i].type = (i % 4) < 2 ? lowPass : highPass;
                x[i].frequency = crossover;
                x[i].sampleRate = sampleRate;
                x[i].q = 0.70710678;
                x[i].gain = 0.0;
                x[i].calculateCoefficients();
            }

            const float w = value("width") / 100.0f, g = 1.0f / std::max(2.0f, 1.0f + w), s = w * g;
            for (int n = 0; n < in.getNumSamples(); ++n)
            {
                auto L = in.getSample(0, n), R = in.getSample(1, n);
                if (c.cut && !c.audition)
                {
                    L = (float) cut[0].processSample(L);
                    R = (float) cut[1].processSample(R);
                }

                auto expectedL = L, expectedR = R;
                if (c.width || c.lowView)
                {
                    auto lowL = x[1].process(x[0].process(L)), highL = x[3].process(x[2].process(L));
                    auto lowR = x[5].process(x[4].process(R)), highR = x[7].process(x[6].process(R));

                    if (c.width)
                    {
                        if (c.phase == 1 || c.phase == 3)
                            lowL = -lowL;
                        if (c.phase == 2 || c.phase == 3)
                            lowR = -lowR;
                        const auto fl = (float) lowL, fr = (float) lowR;
                        const auto m = (fl + fr) * g, d = (fr - fl) * s;
                        const float outs[4][2] = {
                            {m - d, m + d}, {(fl + fr) * 0.5f, (fl + fr) * 0.5f}, {fl, fl}, {fr, fr}};
                        if (c.audition)
                            highL = highR = 0.0;
                        expectedL = (float) (highL + outs[c.mode][0]);
                        expectedR = (float) (highR + outs[c.mode][1]);
                    }
                }

                ASSERT_EQ(out.getSample(0, n), expectedL) << n;
                ASSERT_EQ(out.getSample(1, n), expectedR) << n;
            }
        }

    StereoChain::setWideKernelEnabled(wideKernel);
}

TEST(Chain, NoLatencyNoTail)
{
    Chain chain({});
    EXPECT_EQ(chain.processor.getLatencySamples(), 0);
    EXPECT_EQ(chain.processor.getTailLengthSeconds(), 0.0);
}
