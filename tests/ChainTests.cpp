#include "plugin/StereoChain.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace StereoChain
{
// Names the kernel in the tests' parameters.
inline void PrintTo(Kernel kernel, std::ostream* os)
{
    *os << getKernelName(kernel);
}
} // namespace StereoChain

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
    explicit Chain(std::initializer_list<std::pair<const char*, float>> settings, int channels = 2, bool prepare = true)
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
        if (prepare)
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

// Runs a test once for each build of the stereo chain's kernel, with that build chosen. A
// build this processor cannot run is reported as skipped, never passed unseen.
class ChainKernel : public testing::TestWithParam<StereoChain::Kernel>
{
protected:
    void SetUp() override
    {
        const auto kernel = GetParam();
        if (!StereoChain::isKernelSupported(kernel))
        {
            std::string available;
            for (const auto k : StereoChain::allKernels)
                if (StereoChain::isKernelSupported(k))
                    available += std::string(available.empty() ? "" : ", ") + StereoChain::getKernelName(k);
            GTEST_SKIP() << "this processor cannot run the " << StereoChain::getKernelName(kernel)
                         << " kernel; it runs " << available;
        }
        ASSERT_TRUE(StereoChain::setKernel(kernel));
    }

    void TearDown() override { StereoChain::setKernel(StereoChain::getBestKernel()); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, ChainKernel, testing::ValuesIn(StereoChain::allKernels),
                         [](const testing::TestParamInfo<StereoChain::Kernel>& info)
                         { return std::string(StereoChain::getKernelName(info.param)); });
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

TEST_P(ChainKernel, BlockSizeAndOverlongBlocksDoNotChangeTheResult)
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

namespace
{
// The chain written out sample by sample with the sections one by one: the reference for
// the vectorised path. It follows the processor's parameters as the chain's own rules
// say: a change reaches the filters at the next block, keeping their memory, except that
// a new slope starts from fresh sections; everything else is read once per block.
class PlainChain
{
public:
    explicit PlainChain(Sublane2AudioProcessor& p) : processor(p)
    {
        for (auto& filter : cut)
        {
            filter.setup(highPass, false, sampleRate, value("frequencycut"), 0.707, 0.0);
            filter.rebuild(juce::roundToInt(value("slope")) + 1, true);
        }
        for (int i = 0; i < 8; ++i)
        {
            crossover[i].type = (i % 4) < 2 ? lowPass : highPass;
            crossover[i].sampleRate = sampleRate;
            crossover[i].q = 0.70710678;
            crossover[i].gain = 0.0;
        }
        moveCrossover();
    }

    /** After the host has changed a parameter. */
    void changed(std::string_view id)
    {
        if (id == "slope")
            for (auto& filter : cut)
                filter.rebuild(juce::roundToInt(value("slope")) + 1, false);
        else if (id == "frequencycut")
            for (auto& filter : cut)
            {
                filter.frequency = value("frequencycut");
                filter.updateFrequency();
            }
        else if (id == "frequency")
            moveCrossover();
    }

    void beginBlock()
    {
        cutOn = value("enablecut") >= 0.5f;
        widthOn = value("enablewidth") >= 0.5f;
        lowView = value("viewmode") >= 0.5f;
        audition = value("audition") >= 0.5f;
        phase = juce::roundToInt(value("phase"));
        mode = juce::roundToInt(value("midmode"));
        w = value("width") / 100.0f;
        g = 1.0f / std::max(2.0f, 1.0f + w);
        s = w * g;
    }

    /** The output pair and the pair the goniometer and correlation feeds receive. */
    struct Frame
    {
        float left, right, viewLeft, viewRight;
    };

    Frame process(float L, float R)
    {
        if (cutOn && !audition)
        {
            L = (float) cut[0].processSample(L);
            R = (float) cut[1].processSample(R);
        }

        Frame f{L, R, L, R};
        if (widthOn || lowView)
        {
            auto lowL = crossover[1].process(crossover[0].process(L));
            auto highL = crossover[3].process(crossover[2].process(L));
            auto lowR = crossover[5].process(crossover[4].process(R));
            auto highR = crossover[7].process(crossover[6].process(R));

            if (widthOn)
            {
                if (phase == 1 || phase == 3)
                    lowL = -lowL;
                if (phase == 2 || phase == 3)
                    lowR = -lowR;
                const auto fl = (float) lowL, fr = (float) lowR;
                const auto m = (fl + fr) * g, d = (fr - fl) * s;
                const float outs[4][2] = {{m - d, m + d}, {(fl + fr) * 0.5f, (fl + fr) * 0.5f}, {fl, fl}, {fr, fr}};
                if (audition)
                    highL = highR = 0.0;
                f = {(float) (highL + outs[mode][0]), (float) (highR + outs[mode][1]), outs[mode][0], outs[mode][1]};
            }
            else
            {
                f.viewLeft = (float) lowL; // the meters see the bands, the audio passes
                f.viewRight = (float) lowR;
            }
        }

        if (!lowView)
            f.viewLeft = f.left, f.viewRight = f.right;
        return f;
    }

private:
    float value(const char* id) const { return processor.parameters.getRawParameterValue(id)->load(); }

    void moveCrossover()
    {
        for (auto& section : crossover)
        {
            section.frequency = value("frequency");
            section.calculateCoefficients();
        }
    }

    Sublane2AudioProcessor& processor;
    ButterworthFilter cut[2];
    Biquad crossover[8];
    bool cutOn = false, widthOn = false, lowView = false, audition = false;
    int phase = 0, mode = 0;
    float w = 0, g = 0, s = 0;
};

// The displays' feeds written by hand from the plain form's pairs, to compare with the
// processor's own.
struct Feeds
{
    Feeds()
    {
        goniometer.prepare(sampleRate);
        correlation.prepare(sampleRate);
        analyser.prepare(sampleRate);
    }

    GoniometerFeed goniometer;
    CorrelationFeed correlation;
    AnalyserFeed analyser;
};

void expectSameFeeds(Sublane2AudioProcessor& processor, Feeds& expected)
{
    juce::Array<juce::Point<float>> points, expectedPoints;
    int writeIndex = -1, expectedWriteIndex = -2;
    processor.goniometerFeed.copyScaledPoints(points, writeIndex);
    expected.goniometer.copyScaledPoints(expectedPoints, expectedWriteIndex);
    EXPECT_EQ(writeIndex, expectedWriteIndex);
    EXPECT_TRUE(points == expectedPoints) << "goniometer points";
    EXPECT_EQ(processor.goniometerFeed.getPeak(), expected.goniometer.getPeak());
    EXPECT_EQ(processor.correlationFeed.getCorrelation(), expected.correlation.getCorrelation());

    auto& analyser = processor.analyserFeed;
    EXPECT_EQ(analyser.getFifoFill(), expected.analyser.getFifoFill());
    ASSERT_EQ(analyser.isBlockReady(), expected.analyser.isBlockReady());
    if (analyser.isBlockReady())
    {
        EXPECT_EQ(std::memcmp(analyser.getBlock(), expected.analyser.getBlock(), sizeof(float) * 2 * 2048), 0);
    }
}
} // namespace

TEST_P(ChainKernel, MatchesThePlainPerSampleFormAndFeedsItsViews)
{
    // Every mode and polarity, both uses of the crossover, and parameters changed by the
    // host between blocks, in blocks of the announced size and of random sizes. With the displays on, the goniometer
    // and correlation feeds must receive the output in the "Full" view, and in the "Low" view the low band after
    // polarity and mode on the width path or the plain bands where only the meters split.
    struct Change
    {
        int block;
        const char* id;
        float value;
    };
    struct Case
    {
        int slope, mode, phase;
        bool cut, width, audition, lowView;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {3, 0, 1, true, true, false, false, {}},
        {0, 0, 0, true, true, false, true, {}},
        {1, 1, 2, true, true, false, false, {}},
        {2, 2, 3, true, true, false, false, {}},
        {3, 3, 0, false, true, false, false, {}},
        {1, 0, 3, true, true, true, false, {}},
        {2, 1, 1, false, true, true, true, {}},
        {3, 0, 2, true, false, false, true, {}},
        {0, 0, 0, true, false, false, true, {}},
        {0, 0, 0, true, false, false, false, {}},
        // The low cut alone, at each length of its cascade.
        {1, 0, 0, true, false, false, false, {}},
        {2, 0, 0, true, false, false, false, {{6, "frequencycut", 150}}},
        {3, 0, 0, true, false, false, false, {}},
        // A new slope clears the low cut's memory on both channels.
        {1, 0, 0, true, true, false, false, {{8, "slope", 3}, {16, "slope", 0}}},
        {2, 0, 0, true, false, false, true, {{5, "slope", 1}, {11, "slope", 2}}},
        // New frequencies keep every filter's memory.
        {2, 1, 2, true, true, false, false, {{5, "frequencycut", 150}, {12, "frequencycut", 30}}},
        {3, 0, 1, true, true, false, true, {{6, "frequency", 120}, {14, "frequency", 900}}},
        {1, 0, 0, true, false, false, true, {{4, "frequency", 1500}, {9, "frequencycut", 400}}},
        // Mode, polarity and width from the next block on.
        {1,
         0,
         0,
         true,
         true,
         false,
         true,
         {{3, "midmode", 1},
          {3, "phase", 1},
          {7, "midmode", 2},
          {9, "phase", 3},
          {11, "width", 20},
          {13, "midmode", 3},
          {17, "phase", 2},
          {20, "midmode", 0}}},
        // Switches and views; the slope moves while the low cut is off.
        {0,
         0,
         3,
         false,
         false,
         false,
         false,
         {{3, "slope", 2},
          {4, "viewmode", 1},
          {6, "enablecut", 1},
          {8, "enablewidth", 1},
          {12, "viewmode", 0},
          {15, "audition", 1},
          {18, "enablecut", 0},
          {18, "audition", 0},
          {21, "enablewidth", 0},
          {21, "viewmode", 1}}},
    };

    const auto in = noise(2, 12000, 5);

    // The host's blocks: all of the announced size; of random sizes up to it, many of them
    // only a few samples long; or 1, 2, ... 12 samples in turn, which the filters' pipelines
    // meet shorter than, as long as and longer than their own length, then the announced
    // size. The changes come at the same block numbers.
    std::vector<int> blockPatterns[3];
    const char* const patternNames[] = {"even blocks", "random blocks", "blocks of 1 to 12"};
    blockPatterns[0].assign((size_t) (in.getNumSamples() / blockSize), blockSize);
    juce::Random random(17);
    for (int total = 0; total < in.getNumSamples();)
    {
        const auto length = std::min(random.nextBool() ? 1 + random.nextInt(16) : 1 + random.nextInt(blockSize),
                                     in.getNumSamples() - total);
        blockPatterns[1].push_back(length);
        total += length;
    }
    for (int total = 0, n = 0; total < in.getNumSamples(); ++n)
    {
        const auto length = std::min(total < 2000 ? 1 + n % 12 : blockSize, in.getNumSamples() - total);
        blockPatterns[2].push_back(length);
        total += length;
    }

    for (const auto& c : cases)
        for (const auto& blocks : blockPatterns)
            for (const auto displays : {false, true})
            {
                testing::Message what;
                what << patternNames[&blocks - blockPatterns] << " displays " << displays << " slope " << c.slope
                     << " mode " << c.mode << " phase " << c.phase << " cut " << c.cut << " width " << c.width
                     << " audition " << c.audition << " low view " << c.lowView << " changes " << c.changes.size();
                SCOPED_TRACE(what);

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
                chain.processor.setDisplaysActive(displays);
                PlainChain plain(chain.processor);
                Feeds expectedFeeds;

                auto out = in;
                juce::MidiBuffer midi;
                std::vector<float> viewLeft(blockSize), viewRight(blockSize), outLeft(blockSize);

                for (int block = 0, start = 0; block < (int) blocks.size(); start += blocks[(size_t) block++])
                {
                    for (const auto& change : c.changes)
                        if (change.block == block)
                        {
                            chain.set(change.id, change.value);
                            plain.changed(change.id);
                        }

                    const auto length = blocks[(size_t) block];
                    juce::AudioBuffer<float> view(out.getArrayOfWritePointers(), 2, start, length);
                    chain.processor.processBlock(view, midi);

                    plain.beginBlock();
                    for (int i = 0; i < length; ++i)
                    {
                        const auto n = start + i;
                        const auto f = plain.process(in.getSample(0, n), in.getSample(1, n));
                        ASSERT_EQ(out.getSample(0, n), f.left) << n;
                        ASSERT_EQ(out.getSample(1, n), f.right) << n;
                        viewLeft[(size_t) i] = f.viewLeft;
                        viewRight[(size_t) i] = f.viewRight;
                        outLeft[(size_t) i] = f.left;
                    }

                    if (displays)
                    {
                        expectedFeeds.analyser.write(outLeft.data(), length);
                        expectedFeeds.goniometer.write(viewLeft.data(), viewRight.data(), length);
                        expectedFeeds.correlation.write(viewLeft.data(), viewRight.data(), length);
                    }
                    SCOPED_TRACE(testing::Message() << "feeds after block " << block);
                    ASSERT_NO_FATAL_FAILURE(expectSameFeeds(chain.processor, expectedFeeds));
                    if (testing::Test::HasNonfatalFailure())
                        break;
                }
            }
}

TEST_P(ChainKernel, DisplayLowCutIsTheAudioPathsAtTheCurrentRate)
{
    // At any rate a digital Butterworth high-pass of order N made by the bilinear transform
    // has |H(f)|² = 1 / (1 + (tan(π fc / fs) / tan(π f / fs))^(2N)): -3.01 dB at the cutoff. The design is checked at
    // the running rate from its coefficients alone, and an impulse through it must give the processor's output bit for
    // bit.
    auto magnitude = [](const ButterworthFilter& filter, double hz, double rate)
    {
        const auto z = std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate); // z^-1
        std::complex<double> h = 1.0;
        for (int k = 0; k < filter.getNumSections(); ++k)
        {
            const auto& b = filter.getSection(k);
            h *= (b.b0 + b.b1 * z + b.b2 * z * z) / (1.0 + b.a1 * z + b.a2 * z * z);
        }
        return std::abs(h);
    };

    for (int slope = 0; slope < 4; ++slope)
    {
        Chain chain({{"enablecut", 1}, {"enablewidth", 0}, {"slope", (float) slope}, {"frequencycut", 150}});
        const double cutoff = chain.processor.parameters.getRawParameterValue("frequencycut")->load();
        const auto n = slope + 1;
        ButterworthFilter reused;

        // Neither rate is the filters' initial 44.1 kHz; the second reuses a design made at the first.
        for (const auto rate : {96000.0, 22050.0})
        {
            chain.processor.prepareToPlay(rate, blockSize);
            ButterworthFilter fresh;

            juce::AudioBuffer<float> impulse(2, blockSize);
            impulse.clear();
            impulse.setSample(0, 0, 1.0f);
            impulse.setSample(1, 0, 1.0f);
            const auto out = chain.run(impulse);

            for (auto* design : {&fresh, &reused})
            {
                SCOPED_TRACE(testing::Message() << "slope " << slope << ", " << rate << " Hz, "
                                                << (design == &fresh ? "fresh" : "reused") << " design");
                chain.processor.designLowCut(*design);
                ASSERT_EQ(design->getNumSections(), n);

                for (const auto hz : {cutoff, cutoff / 2.0, cutoff * 2.0, 5000.0})
                {
                    const auto ratio = std::tan(juce::MathConstants<double>::pi * cutoff / rate) /
                                       std::tan(juce::MathConstants<double>::pi * hz / rate);
                    const auto expected = -10.0 * std::log10(1.0 + std::pow(ratio, 4.0 * n));
                    EXPECT_NEAR(dB(magnitude(*design, hz, rate)), expected, 1e-3) << hz << " Hz";
                }
                EXPECT_NEAR(dB(design->getMagnitude(cutoff)), -3.0103, 1e-3);

                // The sections as the audio thread runs them, from cleared memory.
                std::vector<Biquad> sections;
                for (int k = 0; k < n; ++k)
                {
                    sections.push_back(design->getSection(k));
                    sections.back().reset();
                }
                for (int i = 0; i < blockSize; ++i)
                {
                    double y = impulse.getSample(0, i);
                    for (auto& section : sections)
                        y = section.process(y);
                    ASSERT_EQ(out.getSample(0, i), (float) y) << i;
                    ASSERT_EQ(out.getSample(1, i), (float) y) << i;
                }
            }
        }
    }
}

TEST(Chain, BlocksBeforePrepareToPlayPassOrAreProcessed)
{
    // A host may send a block before preparing the processor. The block must come back, as
    // it went in or processed as at the default 44.1 kHz, and nothing may be allocated (the
    // real-time test checks that). It runs in a child process so that a block that never
    // returns fails the test instead of stalling it.
    constexpr int length = 1500; // longer than the default piece
    for (const auto channels : {2, 1})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        const std::initializer_list<std::pair<const char*, float>> settings = {
            {"enablecut", 1}, {"slope", 3}, {"frequencycut", 500}, {"viewmode", 1}, {"width", 30}, {"phase", 1}};
        const auto in = noise(channels, length, 6);

        Chain prepared(settings, channels);
        prepared.processor.prepareToPlay(44100.0, 512);
        const auto processed = prepared.run(in, length);

        Chain unprepared(settings, channels, false);
        unprepared.processor.setDisplaysActive(true);

        // The child processes into memory the parent reads afterwards.
        const auto bytes = sizeof(float) * (size_t) (channels * length);
        auto* shared =
            static_cast<float*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(shared, MAP_FAILED);
        float* channelData[2] = {shared, shared + length};
        for (int c = 0; c < channels; ++c)
            std::memcpy(channelData[c], in.getReadPointer(c), sizeof(float) * (size_t) length);

        const auto pid = fork();
        if (pid == 0)
        {
            alarm(30); // far beyond a block's work; ends a child caught in a loop
            juce::AudioBuffer<float> block(channelData, channels, length);
            juce::MidiBuffer midi;
            unprepared.processor.processBlock(block, midi);
            _exit(0);
        }
        ASSERT_GT(pid, 0);

        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "processBlock never returned"
                                                                   : "the child failed");

        juce::AudioBuffer<float> out(channelData, channels, length);
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < length; ++n)
                ASSERT_TRUE(std::isfinite(out.getSample(c, n))) << c << ", " << n;
        EXPECT_TRUE(identical(out, in) || identical(out, processed));
        EXPECT_FALSE(identical(in, processed)); // the two outcomes are told apart

        munmap(shared, bytes);
    }
}

TEST_P(ChainKernel, OutputRespondsAtTheFirstSample)
{
    // An impulse at n = 0 must come out at n = 0 with the first coefficient of each filter
    // on its way: the chain adds no latency, as the processor reports. A section's first
    // coefficient is (1 - cos w) / 2 / (1 + α) for a low-pass and (1 + cos w) / 2 / (1 + α)
    // for a high-pass, with w = 2π f / fs and α = sin w / (2 Q).
    auto firstCoefficient = [](bool high, double hz, double q)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
        return (high ? 1.0 + std::cos(w) : 1.0 - std::cos(w)) / 2.0 / (1.0 + std::sin(w) / (2.0 * q));
    };
    auto butterworthQ = [](int k, int n)
    { return 1.0 / (2.0 * std::cos((2.0 * k - 1.0) * juce::MathConstants<double>::pi / (4.0 * n))); };

    struct Case
    {
        const char* what;
        bool cut, width, audition;
    };
    const Case cases[] = {
        {"low cut alone", true, false, false},
        {"low cut and both bands", true, true, false},
        {"low band alone", false, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Chain chain({{"enablecut", c.cut},
                     {"slope", 2},
                     {"frequencycut", 400},
                     {"enablewidth", c.width},
                     {"audition", c.audition},
                     {"frequency", 1000}});
        const double cutoff = chain.processor.parameters.getRawParameterValue("frequencycut")->load();
        const double crossover = chain.processor.parameters.getRawParameterValue("frequency")->load();

        double expected = 1.0;
        if (c.cut)
            for (int k = 1; k <= 3; ++k)
                expected *= firstCoefficient(true, cutoff, butterworthQ(k, 3));
        if (c.width)
        {
            // "Stereo" at full width gives each side its own low band.
            const auto low = std::pow(firstCoefficient(false, crossover, butterworthQ(1, 1)), 2.0);
            const auto high = std::pow(firstCoefficient(true, crossover, butterworthQ(1, 1)), 2.0);
            expected *= c.audition ? low : low + high;
        }

        juce::AudioBuffer<float> impulse(2, blockSize);
        impulse.clear();
        impulse.setSample(0, 0, 1.0f);
        impulse.setSample(1, 0, 1.0f);
        const auto out = chain.run(impulse);

        EXPECT_EQ(chain.processor.getLatencySamples(), 0);
        EXPECT_EQ(chain.processor.getTailLengthSeconds(), 0.0);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(out.getSample(channel, 0), expected, 1e-6 * expected) << channel;
    }
}
