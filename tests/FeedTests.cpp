#include "dsp/AnalyserFeed.h"
#include "dsp/CorrelationFeed.h"
#include "dsp/GoniometerFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

TEST(GoniometerFeed, PointsAreThePairTurnedBy225Degrees)
{
    const auto r2 = std::sqrt(2.0f);
    const auto mono = GoniometerFeed::toPoint(0.5f, 0.5f);
    EXPECT_NEAR(mono.x, 0.0f, 1e-7f);
    EXPECT_NEAR(mono.y, -0.5f * r2, 1e-6f);

    const auto leftOnly = GoniometerFeed::toPoint(0.3f, 0.0f);
    EXPECT_NEAR(leftOnly.x, leftOnly.y, 1e-7f);

    const auto rightOnly = GoniometerFeed::toPoint(0.0f, 0.3f);
    EXPECT_NEAR(rightOnly.x, -rightOnly.y, 1e-7f);
    EXPECT_NEAR(rightOnly.x, 0.3f / r2, 1e-6f);
    EXPECT_NEAR(rightOnly.y, -0.3f / r2, 1e-6f);
}

namespace
{
// The peak rule as written: scan the whole ring before each block.
struct ReferenceGoniometer
{
    explicit ReferenceGoniometer(int size) : ring((size_t) size) {}

    void write(const float* l, const float* r, int n)
    {
        float m = 0.0f;
        for (auto& p : ring)
            m = std::max({m, std::abs(p.x), std::abs(p.y)});
        if (m >= peak)
        {
            peak = m;
            since = 0;
        }
        else if (peak > 0.0f)
        {
            if (since > 0)
                peak = (float) (peak - n / rate * 1.0f);
            if (peak > 2.0f)
                peak = 0.0f;
        }
        if (peak < 0.0f)
            peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            ring[(size_t) index] = GoniometerFeed::toPoint(l[i], r[i]);
            ++since;
            index = (index + 1) % (int) ring.size();
        }
    }

    std::vector<juce::Point<float>> ring;
    int index = 0, since = 0;
    float peak = 0.0f;
    double rate = 1000.0;
};
} // namespace

TEST(GoniometerFeed, RunningPeakEqualsAWholeRingScan)
{
    GoniometerFeed feed;
    feed.prepare(1000.0); // a ring of 1000 points keeps the reference quick
    ReferenceGoniometer reference(1000);
    ASSERT_EQ(feed.getRingSize(), 1000);

    juce::Random random(7);
    std::vector<float> l(700), r(700);

    for (int block = 0; block < 400; ++block)
    {
        const int n = 1 + random.nextInt(block % 50 == 0 ? 700 : 64);
        // Loud bursts, silences and out-of-range samples in turn.
        const float level = block % 37 < 3 ? 1.6f : (block % 11 < 4 ? 0.0f : random.nextFloat());
        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = level * (random.nextFloat() * 2 - 1);
            r[(size_t) i] = level * (random.nextFloat() * 2 - 1);
        }
        feed.write(l.data(), r.data(), n);
        reference.write(l.data(), r.data(), n);
        ASSERT_EQ(feed.getPeak(), reference.peak) << "block " << block;
    }
}

TEST(GoniometerFeed, PeakHoldsWhileTheLoudPassageIsInTheRingThenFalls)
{
    GoniometerFeed feed;
    feed.prepare(1000.0);
    std::vector<float> loud(100, 0.5f), quiet(100, 0.0f);

    feed.write(loud.data(), loud.data(), 100);
    EXPECT_EQ(feed.getPeak(), 0.0f); // a block's own points count from the next block on
    feed.write(quiet.data(), quiet.data(), 100);
    const auto held = 0.5f * std::sqrt(2.0f);
    EXPECT_NEAR(feed.getPeak(), held, 1e-6f);

    // Eight more quiet blocks: the loud points are still in the ring of 1000.
    for (int i = 0; i < 8; ++i)
        feed.write(quiet.data(), quiet.data(), 100);
    EXPECT_NEAR(feed.getPeak(), held, 1e-6f);

    feed.write(quiet.data(), quiet.data(), 100); // the loud block has just been overwritten
    EXPECT_NEAR(feed.getPeak(), held, 1e-6f);
    feed.write(quiet.data(), quiet.data(), 100);
    EXPECT_NEAR(feed.getPeak(), held - 0.1f, 1e-6f); // 100 samples at 1 kHz: 0.1 a block

    // Scaled points follow the peak.
    juce::Array<juce::Point<float>> points;
    int index = -1;
    feed.write(loud.data(), loud.data(), 1);
    feed.copyScaledPoints(points, index);
    EXPECT_EQ(points.size(), 1000);
    EXPECT_EQ(index, 201);
    EXPECT_NEAR(points[200].y, -held / feed.getPeak(), 1e-5f);
}

TEST(GoniometerFeed, PeakAboveTwoResetsAndRisesAgain)
{
    GoniometerFeed feed;
    feed.prepare(1000.0);
    std::vector<float> hot(10, 1.5f), quiet(10, 0.0f);

    feed.write(hot.data(), hot.data(), 10);
    feed.write(quiet.data(), quiet.data(), 10);
    EXPECT_NEAR(feed.getPeak(), 1.5f * std::sqrt(2.0f), 1e-5f); // 2.12

    // Lower but still in the ring: the ring maximum is unchanged, so it holds.
    feed.write(quiet.data(), quiet.data(), 10);
    EXPECT_GT(feed.getPeak(), 2.0f);

    feed.prepare(1000.0);
    feed.write(hot.data(), hot.data(), 10);
    feed.write(quiet.data(), quiet.data(), 10); // peak 2.12
    for (int i = 0; i < 99; ++i)
        feed.write(quiet.data(), quiet.data(), 10); // the last of these overwrites the hot points
    EXPECT_GT(feed.getPeak(), 2.0f);
    feed.write(quiet.data(), quiet.data(), 10); // the ring maximum is lower: above 2, so reset
    EXPECT_EQ(feed.getPeak(), 0.0f);

    std::vector<float> normal(10, 0.25f);
    feed.write(normal.data(), normal.data(), 10);
    EXPECT_EQ(feed.getPeak(), 0.0f);
    feed.write(quiet.data(), quiet.data(), 10); // rises to the new maximum
    EXPECT_NEAR(feed.getPeak(), 0.25f * std::sqrt(2.0f), 1e-6f);
}

TEST(CorrelationFeed, WindowAndRampLengths)
{
    CorrelationFeed feed;
    feed.prepare(44100.0);
    EXPECT_EQ(feed.getWindowSize(), 440);
    EXPECT_EQ(feed.getRampLengthInSamples(), 22050);
    feed.prepare(48000.0);
    EXPECT_EQ(feed.getWindowSize(), 479);
    EXPECT_EQ(feed.getRampLengthInSamples(), 24000);
}

TEST(CorrelationFeed, InPhaseInvertedSilenceAndTheGate)
{
    // A sine in each channel at the given amplitudes (negative: inverted); a channel below
    // the gate is silent, so the pair reads +1 whatever the other channel holds.
    struct Case
    {
        const char* what;
        float left, right, expected;
    };
    const Case cases[] = {{"in phase", 1, 1, 1},
                          {"inverted", 1, -1, -1},
                          {"silence", 0, 0, 1},
                          {"both below the gate", 0.00005f, -0.00005f, 1},
                          {"left below the gate", 0.00005f, -1, 1},
                          {"right below the gate", 1, -0.00005f, 1}};

    for (const auto& c : cases)
    {
        CorrelationFeed feed;
        feed.prepare(48000.0);
        std::vector<float> l(48000), r(48000);
        for (size_t n = 0; n < l.size(); ++n)
        {
            const auto wave = std::sin(0.05f * (float) n);
            l[n] = c.left * wave;
            r[n] = c.right * wave;
        }
        feed.write(l.data(), r.data(), (int) l.size());
        EXPECT_NEAR(feed.getCorrelation(), c.expected, 1e-4f) << c.what;
    }
}

TEST(CorrelationFeed, RampsOverHalfASecond)
{
    CorrelationFeed feed;
    feed.prepare(48000.0);
    std::vector<float> l(12000), r(12000);
    for (size_t n = 0; n < l.size(); ++n)
        r[n] = -(l[n] = std::sin(0.05f * (float) n));

    // The ramp towards -1 starts when the first window of 479 pairs is complete and
    // covers 2 in 24000 steps.
    feed.write(l.data(), r.data(), 12000);
    EXPECT_NEAR(feed.getCorrelation(), 1.0f - 2.0f * (12000 - 479) / 24000.0f, 1e-4f);
}

namespace
{
// The correlation rule as written: pair by pair, summing the whole window when it is full.
struct ReferenceCorrelation
{
    explicit ReferenceCorrelation(double rate) : window((size_t) (int) (0.01f * rate))
    {
        smoother.reset((int) std::floor(0.5 * rate));
        smoother.setCurrentAndTargetValue(1.0f);
    }

    void write(const float* left, const float* right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            auto l = std::abs(left[i]) < 0.0001f ? 0.0f : left[i];
            auto r = std::abs(right[i]) < 0.0001f ? 0.0f : right[i];
            window[index++] = {l, r};
            if (index == window.size())
            {
                index = 0;
                float lr = 0, ll = 0, rr = 0;
                for (auto& p : window)
                    lr += p.x * p.y, ll += p.x * p.x, rr += p.y * p.y;
                smoother.setTargetValue(ll * rr > 0.0f ? lr / std::sqrt(ll * rr) : 1.0f);
            }
            value = smoother.getNextValue();
        }
    }

    std::vector<juce::Point<float>> window;
    size_t index = 0;
    juce::SmoothedValue<float> smoother;
    float value = 0.0f;
};
} // namespace

/** The same float, bit for bit, or both not numbers. */
bool sameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(CorrelationFeed, EqualsThePairByPairRule)
{
    CorrelationFeed feed;
    feed.prepare(48000.0);
    ReferenceCorrelation reference(48000.0);

    // Values at and around the gate, and values no signal should hold, now and then in
    // place of a sample: every pair position of the window meets some of them.
    const auto belowGate = std::nextafter(0.0001f, 0.0f);
    const float edges[] = {0.0001f,
                           -0.0001f,
                           belowGate,
                           -belowGate,
                           -0.0f,
                           1.0e-40f,
                           -1.0e-40f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};

    juce::Random random(3);
    std::vector<float> l(2000), r(2000);

    for (int block = 0; block < 600; ++block)
    {
        const int n = 1 + random.nextInt(block % 40 == 0 ? 2000 : 100);
        // Changing mixes of shared and independent signal, with passages near the gate.
        const auto shared = random.nextFloat() * 2 - 1;
        const auto level = block % 9 == 0 ? 0.0002f : random.nextFloat();
        const auto withEdges = block % 3 == 0;
        for (int i = 0; i < n; ++i)
        {
            const auto common = random.nextFloat() * 2 - 1;
            l[(size_t) i] = level * common;
            r[(size_t) i] = level * (shared * common + (1 - std::abs(shared)) * (random.nextFloat() * 2 - 1));
            if (withEdges && random.nextInt(40) == 0)
                (random.nextBool() ? l : r)[(size_t) i] = edges[random.nextInt((int) std::size(edges))];
        }
        feed.write(l.data(), r.data(), n);
        reference.write(l.data(), r.data(), n);
        ASSERT_TRUE(sameFloat(feed.getCorrelation(), reference.value))
            << "block " << block << ": " << feed.getCorrelation() << " against " << reference.value;

        const auto& window = feed.getWindow();
        ASSERT_EQ((size_t) window.size(), reference.window.size());
        for (size_t i = 0; i < reference.window.size(); ++i)
            ASSERT_TRUE(sameFloat(window[(int) i].x, reference.window[i].x) &&
                        sameFloat(window[(int) i].y, reference.window[i].y))
                << "block " << block << ", pair " << i;
    }
}

TEST(CorrelationFeed, ALowerSampleRateRestartsTheWindow)
{
    CorrelationFeed feed;
    feed.prepare(96000.0);
    std::vector<float> l(900, 0.5f), r(900, 0.5f);
    feed.write(l.data(), r.data(), 900); // leaves the position at 900 of 959

    feed.prepare(44100.0);
    for (int i = 0; i < 200; ++i)
        feed.write(l.data(), r.data(), 900);
    EXPECT_EQ(feed.getWindowSize(), 440);
    EXPECT_NEAR(feed.getCorrelation(), 1.0f, 1e-6f);
}

TEST(AnalyserFeed, HandsOverBlocksAndDropsWhatArrivesWhileOneWaits)
{
    AnalyserFeed feed;
    std::vector<float> ramp(2 * AnalyserFeed::fftSize + 1);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    feed.write(ramp.data(), AnalyserFeed::fftSize);
    EXPECT_FALSE(feed.isBlockReady()); // handed over when the next sample arrives
    feed.write(ramp.data() + AnalyserFeed::fftSize, 1);
    ASSERT_TRUE(feed.isBlockReady());
    EXPECT_EQ(feed.getBlock()[0], 0.0f);
    EXPECT_EQ(feed.getBlock()[AnalyserFeed::fftSize - 1], (float) AnalyserFeed::fftSize - 1);
    EXPECT_EQ(feed.getBlock()[AnalyserFeed::fftSize], 0.0f);
    EXPECT_EQ(feed.getBlock()[2 * AnalyserFeed::fftSize - 1], 0.0f);

    // The next block fills while the first is untaken: it is dropped.
    feed.write(ramp.data() + AnalyserFeed::fftSize + 1, AnalyserFeed::fftSize);
    EXPECT_EQ(feed.getBlock()[0], 0.0f);
    EXPECT_EQ(feed.getFifoFill(), 1);

    feed.releaseBlock();
    feed.write(ramp.data(), AnalyserFeed::fftSize);
    ASSERT_TRUE(feed.isBlockReady());
    EXPECT_EQ(feed.getBlock()[0], (float) (2 * AnalyserFeed::fftSize)); // the sample that waited in the queue
}
