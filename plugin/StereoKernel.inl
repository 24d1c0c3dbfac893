// The stereo chain's kernel, working on the packed lanes of StereoChain.h. Included once
// per instruction set, with STEREO_KERNEL naming the namespace of that build and
// STEREO_KERNEL_WIDE set where the crossover may use 256-bit registers. Everything here
// has internal linkage or lives in that namespace, so the builds never stand in for each
// other at link time; and nothing here calls code from other headers, which the linker
// could take from the wrong build.

#include "plugin/StereoChain.h"

namespace StereoChain::STEREO_KERNEL
{
namespace
{
    using Pair = double __attribute__((vector_size(16)));
    using Quad = double __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(8)));

    /** `numSections` sections in series for each lane of `Lanes`. A section's past inputs
        are the past outputs of the section before it, so the memory is held once: the
        cascade's past inputs, then each section's past outputs. */
    template <typename Lanes, int numSections> struct Cascade
    {
        static constexpr int numLanes = (int) (sizeof(Lanes) / sizeof(double));

        Lanes b0[numSections], b1[numSections], b2[numSections], a1[numSections], a2[numSections];
        Lanes x1, x2, y1[numSections], y2[numSections];

        /** Takes coefficients and memory from packed lanes, starting at lane `first`. */
        template <typename Packed> void load(const Packed& p, int first) noexcept
        {
            for (int k = 0; k < numSections; ++k)
            {
                b0[k] = read(&p.b0[k][first]);
                b1[k] = read(&p.b1[k][first]);
                b2[k] = read(&p.b2[k][first]);
                a1[k] = read(&p.a1[k][first]);
                a2[k] = read(&p.a2[k][first]);
                y1[k] = read(&p.y1[k][first]);
                y2[k] = read(&p.y2[k][first]);
            }
            x1 = read(&p.x1[first]);
            x2 = read(&p.x2[first]);
        }

        /** Writes the memory back; the coefficients are unchanged. */
        template <typename Packed> void store(Packed& p, int first) const noexcept
        {
            for (int k = 0; k < numSections; ++k)
            {
                write(&p.y1[k][first], y1[k]);
                write(&p.y2[k][first], y2[k]);
            }
            write(&p.x1[first], x1);
            write(&p.x2[first], x2);
        }

        static Lanes read(const double* lanes) noexcept
        {
            Lanes v;
            __builtin_memcpy(&v, lanes, sizeof(v));
            return v;
        }
        static void write(double* lanes, Lanes v) noexcept { __builtin_memcpy(lanes, &v, sizeof(v)); }

        /** The difference equation of `Biquad::process`, operation for operation. */
        Lanes process(Lanes x) noexcept
        {
            auto in1 = x1, in2 = x2;
            x2 = x1;
            x1 = x;

            for (int k = 0; k < numSections; ++k)
            {
                const Lanes y = b0[k] * x + b1[k] * in1 + b2[k] * in2 - a1[k] * y1[k] - a2[k] * y2[k];
                in1 = y1[k];
                in2 = y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                x = y;
            }

            return x;
        }
    };

    /** The low cut of both channels; `step` replaces sample n by its output. */
    template <int numSections> struct LowCutStage
    {
        Cascade<Pair, numSections> cut;

        explicit LowCutStage(const Block& b) noexcept { cut.load(*b.cut, 0); }
        void store(const Block& b) const noexcept { cut.store(*b.cut, 0); }

        void step(const Block& b, int n) noexcept
        {
            // The low cut hands its output on as 32-bit samples.
            const auto y = cut.process(Pair{(double) b.left[n], (double) b.right[n]});
            b.left[n] = (float) y[0];
            b.right[n] = (float) y[1];
        }
    };

    /** The crossover's two bands for both channels, one sample at a time. */
#if STEREO_KERNEL_WIDE
    // Low-pass and high-pass of both channels in one register: left low, right low, left
    // high, right high.
    struct Crossover
    {
        Cascade<Quad, 2> bands;

        explicit Crossover(const Block& b) noexcept { bands.load(*b.crossover, 0); }
        void store(const Block& b) const noexcept { bands.store(*b.crossover, 0); }

        void process(Pair x, Pair& low, Pair& high) noexcept
        {
            const auto y = bands.process(Quad{x[0], x[1], x[0], x[1]});
            low = __builtin_shufflevector(y, y, 0, 1);
            high = __builtin_shufflevector(y, y, 2, 3);
        }
    };
#else
    struct Crossover
    {
        Cascade<Pair, 2> lowPass, highPass;

        explicit Crossover(const Block& b) noexcept
        {
            lowPass.load(*b.crossover, 0);
            highPass.load(*b.crossover, 2);
        }
        void store(const Block& b) const noexcept
        {
            lowPass.store(*b.crossover, 0);
            highPass.store(*b.crossover, 2);
        }

        void process(Pair x, Pair& low, Pair& high) noexcept
        {
            low = lowPass.process(x);
            high = highPass.process(x);
        }
    };
#endif

    /** The crossover and what follows it; `step` handles sample n. */
    template <Split split> struct CrossoverStage
    {
        Crossover crossover;
        Settings s;
        Pair polarity;

        explicit CrossoverStage(const Block& b) noexcept
            : crossover(b), s(b.settings), polarity{s.invertLeft ? -1.0 : 1.0, s.invertRight ? -1.0 : 1.0}
        {
        }
        void store(const Block& b) const noexcept { crossover.store(b); }

        void step(const Block& b, int n) noexcept
        {
            Pair low, high;
            crossover.process(Pair{(double) b.left[n], (double) b.right[n]}, low, high);

            if constexpr (split == Split::meterOnly)
            {
                if (s.storeLowBand)
                {
                    b.lowLeft[n] = (float) low[0];
                    b.lowRight[n] = (float) low[1];
                }
            }
            else
            {
                // The low band in single precision, both channels at once: negating in double
                // and then rounding equals rounding and then negating.
                const auto lows = __builtin_convertvector(low * polarity, Floats);
                const auto swapped = __builtin_shufflevector(lows, lows, 1, 0);
                Floats out;

                switch (s.mode)
                {
                    case 0:
                        // m - d on the left and m + d on the right, as (lowR - lowL) · s on the
                        // right is exactly the negated left difference.
                        out = (lows + swapped) * s.midGain - (swapped - lows) * s.sideGain;
                        break;
                    case 1:
                        out = (lows + swapped) * 0.5f;
                        break;
                    case 2:
                        out = __builtin_shufflevector(lows, lows, 0, 0);
                        break;
                    default:
                        out = __builtin_shufflevector(lows, lows, 1, 1);
                        break;
                }

                const auto sum =
                    __builtin_convertvector((s.audition ? Pair{} : high) + __builtin_convertvector(out, Pair), Floats);
                b.left[n] = sum[0];
                b.right[n] = sum[1];

                if (s.storeLowBand)
                {
                    b.lowLeft[n] = out[0];
                    b.lowRight[n] = out[1];
                }
            }
        }
    };

    // Both stages over the block. Run as two passes, the long path from a sample's input
    // to its output would hold more operations in flight than the processor can overlap;
    // in one pass with the crossover a few samples behind the low cut, every sample gets
    // the same operations and the two recursions run side by side.
    template <int numCutSections, Split split> void run(const Block& b) noexcept
    {
        constexpr int lag = 8;
        const auto length = b.length;

        if constexpr (numCutSections > 0 && split != Split::none)
        {
            LowCutStage<numCutSections> cut(b);
            CrossoverStage<split> crossover(b);

            const auto head = length < lag ? length : lag;
            for (int n = 0; n < head; ++n)
                cut.step(b, n);
            for (int n = lag; n < length; ++n)
            {
                cut.step(b, n);
                crossover.step(b, n - lag);
            }
            for (int n = length > lag ? length - lag : 0; n < length; ++n)
                crossover.step(b, n);

            cut.store(b);
            crossover.store(b);
        }
        else if constexpr (numCutSections > 0)
        {
            LowCutStage<numCutSections> cut(b);
            for (int n = 0; n < length; ++n)
                cut.step(b, n);
            cut.store(b);
        }
        else if constexpr (split != Split::none)
        {
            CrossoverStage<split> crossover(b);
            for (int n = 0; n < length; ++n)
                crossover.step(b, n);
            crossover.store(b);
        }
    }

    template <Split split> void runWithCut(const Block& b) noexcept
    {
        switch (b.numCutSections)
        {
            case 0:
                return run<0, split>(b);
            case 1:
                return run<1, split>(b);
            case 2:
                return run<2, split>(b);
            case 3:
                return run<3, split>(b);
            default:
                return run<4, split>(b);
        }
    }
} // namespace

void process(const Block& b) noexcept
{
    switch (b.split)
    {
        case Split::none:
            return runWithCut<Split::none>(b);
        case Split::meterOnly:
            return runWithCut<Split::meterOnly>(b);
        case Split::width:
            return runWithCut<Split::width>(b);
    }
}
} // namespace StereoChain::STEREO_KERNEL
