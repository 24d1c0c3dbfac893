// The stereo chain's kernel, working on the packed lanes of StereoChain.h. Included once
// per instruction set, with STEREO_KERNEL naming the namespace of that build,
// STEREO_KERNEL_WIDTH the number of doubles in one of its vector registers, and
// STEREO_KERNEL_SKEWED whether the sections of a cascade work on different samples at once.
// Everything here has internal linkage or lives in that namespace, so the builds never
// stand in for each other at link time; and nothing here calls code from other headers,
// which the linker could take from the wrong build.

#include "plugin/StereoChain.h"

#include <utility>

// The steps, and the lambdas that write steps out, must be inlined into the loops: a call
// would take the filters' state out of the registers.
#define STEREO_KERNEL_STEP inline __attribute__((always_inline))
#define STEREO_KERNEL_LAMBDA __attribute__((always_inline))

namespace StereoChain::STEREO_KERNEL
{
namespace
{
    constexpr int width = STEREO_KERNEL_WIDTH;

    template <int w> struct VectorOf;
    template <> struct VectorOf<2>
    {
        using Type = double __attribute__((vector_size(16)));
    };
    template <> struct VectorOf<4>
    {
        using Type = double __attribute__((vector_size(32)));
    };
    template <> struct VectorOf<8>
    {
        using Type = double __attribute__((vector_size(64)));
    };
    template <int w> using VecOf = typename VectorOf<w>::Type;
    using Vec = VecOf<width>;
    using Pair = double __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(8)));

    /** Polarity, mode, width and audition for sample n of the crossover's bands. */
    template <Split split> struct Finish
    {
        const Block& b;
        Settings s;
        Pair polarity;

        explicit Finish(const Block& block) noexcept
            : b(block), s(block.settings), polarity{s.invertLeft ? -1.0 : 1.0, s.invertRight ? -1.0 : 1.0}
        {
        }

        STEREO_KERNEL_STEP void operator()(int n, Pair low, Pair high) const noexcept
        {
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

#if STEREO_KERNEL_SKEWED
    using Quad = double __attribute__((vector_size(32)));
    using Octo = double __attribute__((vector_size(64)));
    using Floats4 = float __attribute__((vector_size(16)));
    using Floats8 = float __attribute__((vector_size(32)));

    /** Polarity, mode, width and audition for four samples at once, with the arithmetic of
        `Finish` lane by lane; `bands` holds each sample's low and high bands as left low,
        right low, left high, right high. */
    template <Split split, int mode>
    STEREO_KERNEL_STEP void finishFour(const Block& b, const Settings& s, const Quad* bands, int n) noexcept
    {
        const Octo first = __builtin_shufflevector(bands[n], bands[n + 1], 0, 1, 2, 3, 4, 5, 6, 7);
        const Octo second = __builtin_shufflevector(bands[n + 2], bands[n + 3], 0, 1, 2, 3, 4, 5, 6, 7);
        const Octo low = __builtin_shufflevector(first, second, 0, 1, 4, 5, 8, 9, 12, 13);

        const auto store = [n](Floats8 v, float* left, float* right)
        {
            const Floats4 l = __builtin_shufflevector(v, v, 0, 2, 4, 6);
            const Floats4 r = __builtin_shufflevector(v, v, 1, 3, 5, 7);
            __builtin_memcpy(left + n, &l, sizeof(l));
            __builtin_memcpy(right + n, &r, sizeof(r));
        };

        if constexpr (split == Split::meterOnly)
        {
            if (s.storeLowBand)
                store(__builtin_convertvector(low, Floats8), b.lowLeft, b.lowRight);
        }
        else
        {
            const double pl = s.invertLeft ? -1.0 : 1.0, pr = s.invertRight ? -1.0 : 1.0;
            const Octo polarity{pl, pr, pl, pr, pl, pr, pl, pr};
            const auto lows = __builtin_convertvector(low * polarity, Floats8);
            const auto swapped = __builtin_shufflevector(lows, lows, 1, 0, 3, 2, 5, 4, 7, 6);
            Floats8 out;
            if constexpr (mode == 0)
                out = (lows + swapped) * s.midGain - (swapped - lows) * s.sideGain;
            else if constexpr (mode == 1)
                out = (lows + swapped) * 0.5f;
            else if constexpr (mode == 2)
                out = __builtin_shufflevector(lows, lows, 0, 0, 2, 2, 4, 4, 6, 6);
            else
                out = __builtin_shufflevector(lows, lows, 1, 1, 3, 3, 5, 5, 7, 7);

            const Octo high = __builtin_shufflevector(first, second, 2, 3, 6, 7, 10, 11, 14, 15);
            store(__builtin_convertvector((s.audition ? Octo{} : high) + __builtin_convertvector(out, Octo), Floats8),
                  b.left, b.right);
            if (s.storeLowBand)
                store(out, b.lowLeft, b.lowRight);
        }
    }

    template <Split split, int mode> void finishBands(const Block& b, const Quad* bands, int length) noexcept
    {
        const auto s = b.settings;
        int n = 0;
        for (; n + 4 <= length; n += 4)
            finishFour<split, mode>(b, s, bands, n);

        const Finish<split> finish(b);
        for (; n < length; ++n)
            finish(n, __builtin_shufflevector(bands[n], bands[n], 0, 1),
                   __builtin_shufflevector(bands[n], bands[n], 2, 3));
    }

    /** Takes a block's kept bands through `Finish`'s steps. */
    template <Split split> void finishBands(const Block& b, const Quad* bands, int length) noexcept
    {
        if constexpr (split == Split::meterOnly)
            return finishBands<split, 0>(b, bands, length);
        switch (b.settings.mode)
        {
            case 0:
                return finishBands<split, 0>(b, bands, length);
            case 1:
                return finishBands<split, 1>(b, bands, length);
            case 2:
                return finishBands<split, 2>(b, bands, length);
            default:
                return finishBands<split, 3>(b, bands, length);
        }
    }

    /** `numLanes` doubles, in as many registers as they take. */
    template <int numLanes> struct Lanes
    {
        static_assert(numLanes % width == 0);
        static constexpr int numRegisters = numLanes / width;
        Vec r[numRegisters];

        // Register by register through locals: the lanes' own address is never taken, so
        // the compiler keeps them in registers.
        void read(const double* values) noexcept
        {
            for (int i = 0; i < numRegisters; ++i)
            {
                Vec v;
                __builtin_memcpy(&v, values + i * width, sizeof(v));
                r[i] = v;
            }
        }
        void write(double* values) const noexcept
        {
            for (int i = 0; i < numRegisters; ++i)
            {
                const Vec v = r[i];
                __builtin_memcpy(values + i * width, &v, sizeof(v));
            }
        }
    };

    /** The last `shift` lanes of `previous`, then the first lanes of `current`. */
    template <int shift, typename V> STEREO_KERNEL_STEP V join(V previous, V current) noexcept
    {
        if constexpr (width == 4 && shift == 2)
            return __builtin_shufflevector(previous, current, 2, 3, 4, 5);
        else if constexpr (width == 8 && shift == 2)
            return __builtin_shufflevector(previous, current, 6, 7, 8, 9, 10, 11, 12, 13);
        else
            return __builtin_shufflevector(previous, current, 4, 5, 6, 7, 8, 9, 10, 11);
    }

    /** Lanes moved up by one section of `sectionLanes` lanes, the new first section's
        lanes taken from `head`: its last lanes, or its registers when a section fills
        whole registers. */
    template <int sectionLanes, int numLanes>
    STEREO_KERNEL_STEP Lanes<numLanes> shiftIn(const Lanes<numLanes>& v, const Vec* head) noexcept
    {
        Lanes<numLanes> out;
        if constexpr (sectionLanes >= width)
        {
            constexpr int registersPerSection = sectionLanes / width;
            for (int i = 0; i < registersPerSection; ++i)
                out.r[i] = head[i];
            for (int i = registersPerSection; i < Lanes<numLanes>::numRegisters; ++i)
                out.r[i] = v.r[i - registersPerSection];
        }
        else
        {
            out.r[0] = join<sectionLanes>(head[0], v.r[0]);
            for (int i = 1; i < Lanes<numLanes>::numRegisters; ++i)
                out.r[i] = join<sectionLanes>(v.r[i - 1], v.r[i]);
        }
        return out;
    }

    /** Lanes `lane` and `lane` + 1 of a register. */
    template <int lane, typename V> STEREO_KERNEL_STEP Pair pairOf(V v) noexcept
    {
        if constexpr (sizeof(V) == sizeof(Pair))
            return v;
        else
            return __builtin_shufflevector(v, v, lane, lane + 1);
    }

    /** `a` in the lanes where `from` ≤ `offset` < `to`, `b` elsewhere. */
    template <int numLanes>
    STEREO_KERNEL_STEP Lanes<numLanes> select(const Lanes<numLanes>& offset, Vec from, Vec to, const Lanes<numLanes>& a,
                                              const Lanes<numLanes>& b) noexcept
    {
        Lanes<numLanes> out;
        for (int i = 0; i < Lanes<numLanes>::numRegisters; ++i)
        {
            const auto o = offset.r[i];
            out.r[i] = o >= from ? (o < to ? a.r[i] : b.r[i]) : b.r[i];
        }
        return out;
    }

    constexpr int roundUpToRegisters(int lanes)
    {
        return (lanes + width - 1) / width * width;
    }

    /** `f(std::integral_constant<int, I>{})` for I = 0 to n − 1, written out, so that each
        call can choose its work at compile time. */
    template <typename F, int... I> STEREO_KERNEL_STEP void unrolled(F&& f, std::integer_sequence<int, I...>) noexcept
    {
        (f(std::integral_constant<int, I>{}), ...);
    }
    template <int n, typename F> STEREO_KERNEL_STEP void unrolled(F&& f) noexcept
    {
        unrolled(f, std::make_integer_sequence<int, n>{});
    }

    using Mask = long long __attribute__((vector_size(sizeof(Vec))));

    /** `numSections` sections in series, each running the difference equation of
        `Biquad::process` on `sectionLanes` lanes, section k on sample t − 2k while section 0
        is on sample t. The sections of one step then never wait for each other, and their
        lanes fill whole registers; the output of section k − 1 reaches section k two steps
        after it was made, when the latency of its sums has passed.

        A block is processed in steps 0 to length + delay − 1. At step j section k works
        on sample j − 2k where that is in the block; elsewhere (the fill at the start and
        the drain at the end) its lanes compute what is thrown away, and each lane leaves
        the block with the memory of its last sample. Every sample of every section still
        gets exactly the operations of the plain form, so the output is the same bit for
        bit.

        The memory is held in skewed form: each lane's past inputs and outputs as of the
        last sample that lane processed. In the packed form of StereoChain.h a section's
        past inputs are the past outputs of the section before it. */
    template <int numSections, int sectionLanes> struct SkewedCascade
    {
        static constexpr int numLanes = roundUpToRegisters(numSections * sectionLanes);
        static constexpr int usedLanes = numSections * sectionLanes;
        static constexpr int numRegisters = numLanes / width;
        static constexpr int delay = 2 * (numSections - 1);
        static constexpr int headRegisters = sectionLanes >= width ? sectionLanes / width : 1;
        using L = Lanes<numLanes>;

        /** The step at which a lane's section takes sample 0. */
        static constexpr int startOf(int lane) noexcept { return 2 * (lane / sectionLanes); }

        L b0, b1, a1, a2; // zero in lanes past the last section
        L x1, x2, y1, y2;
        L p1, p2;     // b0 · x1 and b0 · x2 in the block, which are b2 · x1 and b2 · x2 (see `evaluate`)
        L out1, out2; // the outputs of the last two steps, as computed
        L firstStep;  // the step at which each lane's section takes sample 0
        double length;

        template <typename Packed> void load(const Packed& p, int blockLength) noexcept
        {
            // Lanes past the last section get zeros, which keep them finite.
            auto lanes = [](const auto& packed)
            {
                static_assert(sizeof(packed) >= usedLanes * sizeof(double));
                double values[numLanes] = {};
                __builtin_memcpy(values, &packed, usedLanes * sizeof(double));
                L v;
                v.read(values);
                return v;
            };

            b0 = lanes(p.b0);
            b1 = lanes(p.b1);
            a1 = lanes(p.a1);
            a2 = lanes(p.a2);
            y1 = lanes(p.y1);
            y2 = lanes(p.y2);

            Vec head1[headRegisters], head2[headRegisters];
            makeHead(p.x1, head1);
            makeHead(p.x2, head2);
            x1 = shiftIn<sectionLanes>(y1, head1);
            x2 = shiftIn<sectionLanes>(y2, head2);
            out1 = y1;
            out2 = y2;
            for (int i = 0; i < numRegisters; ++i)
            {
                p1.r[i] = b0.r[i] * x1.r[i];
                p2.r[i] = b0.r[i] * x2.r[i];
            }

            double steps[numLanes];
            for (int i = 0; i < numLanes; ++i)
                steps[i] = startOf(i);
            L first;
            first.read(steps);
            firstStep = first;
            length = blockLength;
        }

        template <typename Packed> void store(Packed& p) const noexcept
        {
            static_assert(sizeof(p.y1) >= usedLanes * sizeof(double) && sizeof(p.x1) == sectionLanes * sizeof(double));
            double values[numLanes];
            y1.write(values);
            __builtin_memcpy(&p.y1, values, usedLanes * sizeof(double));
            y2.write(values);
            __builtin_memcpy(&p.y2, values, usedLanes * sizeof(double));
            x1.write(values);
            __builtin_memcpy(&p.x1, values, sizeof(p.x1));
            x2.write(values);
            __builtin_memcpy(&p.x2, values, sizeof(p.x2));
        }

        /** Puts the first section's `sectionLanes` inputs where `shiftIn` takes them. */
        static void makeHead(const double* inputs, Vec* head) noexcept
        {
            double values[headRegisters * width] = {};
            const auto first = headRegisters * width - sectionLanes;
            for (int i = 0; i < sectionLanes; ++i)
                values[first + i] = inputs[i];
            __builtin_memcpy(head, values, sizeof(values));
        }

        /** The difference equation of `Biquad::process`. Every section here is a Butterworth
            low-pass or high-pass, whose b2 is b0 to the bit, so b2 · x2 is the b0 · x this
            lane computed two samples ago, or `load` did from the kept inputs: kept, it saves
            a multiplication. */
        STEREO_KERNEL_STEP Vec evaluate(int i, Vec x, Vec& p) const noexcept
        {
            p = b0.r[i] * x;
            return p + b1.r[i] * x1.r[i] + p2.r[i] - a1.r[i] * y1.r[i] - a2.r[i] * y2.r[i];
        }

        STEREO_KERNEL_STEP L evaluate(const L& x, L& p) const noexcept
        {
            L y;
            for (int i = 0; i < numRegisters; ++i)
                y.r[i] = evaluate(i, x.r[i], p.r[i]);
            return y;
        }

        /** Register i's memory after a step that took input x, product p and output y. */
        STEREO_KERNEL_STEP void moveOn(int i, Vec x, Vec p, Vec y) noexcept
        {
            x2.r[i] = x1.r[i];
            x1.r[i] = x;
            p2.r[i] = p1.r[i];
            p1.r[i] = p;
            y2.r[i] = y1.r[i];
            y1.r[i] = y;
        }

        /** A step in which every section has a sample of the block. */
        STEREO_KERNEL_STEP L step(const Vec* head) noexcept
        {
            const auto x = shiftIn<sectionLanes>(y2, head);
            L p;
            const auto y = evaluate(x, p);
            for (int i = 0; i < numRegisters; ++i)
                moveOn(i, x.r[i], p.r[i], y.r[i]);
            return y;
        }

        // The fill and the drain of a block of at least `delay` samples, step by step at
        // compile time: which lanes have a sample of the block is then known, so whole
        // registers without one are left out and the rest need no comparisons.

        /** Where a lane is at step `step` of the fill (the block's first `delay` steps) or
            of the drain (the `delay` steps after its last sample); lanes past the last
            section never have a sample. */
        enum class Phase
        {
            fill,  // it has reached the block's first sample
            drain, // it has not passed the block's last sample
            ends   // it takes the block's last sample
        };

        static constexpr bool laneIn(Phase phase, int lane, int step) noexcept
        {
            const auto start = startOf(lane);
            if (lane >= usedLanes)
                return false;
            if (phase == Phase::fill)
                return start <= step;
            if (phase == Phase::drain)
                return step < start;
            return step == start - 1;
        }

        static constexpr int countIn(Phase phase, int step, int i) noexcept
        {
            int n = 0;
            for (int lane = i * width; lane < (i + 1) * width; ++lane)
                n += laneIn(phase, lane, step) ? 1 : 0;
            return n;
        }

        /** Each lane's memory as of its last sample of the block, gathered in the drain. Of
            the past inputs only the first section's are kept, and it has taken its last
            sample when the drain begins. */
        struct Memory
        {
            L x1, x2, y1, y2;
        };

        template <Phase phase, int step, int i> static STEREO_KERNEL_STEP Mask maskOf() noexcept
        {
            Mask m;
            for (int l = 0; l < width; ++l)
                m[l] = laneIn(phase, i * width + l, step) ? -1 : 0;
            return m;
        }

        /** Step j < `delay` of the fill. Registers whose sections have not reached the
            block are not computed; in the others such lanes keep their memory. */
        template <int j> STEREO_KERNEL_STEP L fillStep(const Vec* head) noexcept
        {
            const auto x = shiftIn<sectionLanes>(y2, head);
            L y = y1;
            unrolled<numRegisters>(
                [&](auto r) STEREO_KERNEL_LAMBDA
                {
                    constexpr int i = decltype(r)::value;
                    constexpr int n = countIn(Phase::fill, j, i);
                    if constexpr (n > 0)
                    {
                        Vec p;
                        y.r[i] = evaluate(i, x.r[i], p);
                        if constexpr (n == width)
                            moveOn(i, x.r[i], p, y.r[i]);
                        else
                        {
                            const auto m = maskOf<Phase::fill, j, i>();
                            x2.r[i] = m ? x1.r[i] : x2.r[i];
                            x1.r[i] = m ? x.r[i] : x1.r[i];
                            p2.r[i] = m ? p1.r[i] : p2.r[i];
                            p1.r[i] = m ? p : p1.r[i];
                            y2.r[i] = m ? y1.r[i] : y2.r[i];
                            y1.r[i] = m ? y.r[i] : y1.r[i];
                        }
                    }
                });
            return y;
        }

        /** Step d < `delay` of the drain. In the registers computed every lane moves on,
            those past their last sample with what is thrown away; each lane's past outputs
            are taken into `last` at the step of its last sample, and `endDrain` makes them
            the memory. A register whose sections are all past the block is not computed;
            its outputs still move along, as the next register's first section reads them. */
        template <int d> STEREO_KERNEL_STEP L drainStep(const Vec* head, Memory& last) noexcept
        {
            if constexpr (d == 0)
                last = {x1, x2, y1, y2};
            const auto x = shiftIn<sectionLanes>(y2, head);
            L y = y1;
            unrolled<numRegisters>(
                [&](auto r) STEREO_KERNEL_LAMBDA
                {
                    constexpr int i = decltype(r)::value;
                    if constexpr (countIn(Phase::drain, d, i) > 0)
                    {
                        Vec p;
                        y.r[i] = evaluate(i, x.r[i], p);
                        moveOn(i, x.r[i], p, y.r[i]);
                    }
                    else
                        y2.r[i] = y1.r[i];

                    if constexpr (countIn(Phase::ends, d, i) > 0)
                    {
                        const auto m = maskOf<Phase::ends, d, i>();
                        last.y1.r[i] = m ? y1.r[i] : last.y1.r[i];
                        last.y2.r[i] = m ? y2.r[i] : last.y2.r[i];
                    }
                });
            return y;
        }

        STEREO_KERNEL_STEP void endDrain(const Memory& last) noexcept
        {
            if constexpr (delay > 0)
            {
                x1 = last.x1;
                x2 = last.x2;
                y1 = last.y1;
                y2 = last.y2;
            }
        }

        /** Call before the first masked step that follows full steps. */
        STEREO_KERNEL_STEP void leaveFullSteps() noexcept
        {
            out1 = y1;
            out2 = y2;
        }

        /** A step of the fill or the drain: only the lanes with a sample of the block
            move on. */
        STEREO_KERNEL_STEP L maskedStep(const Vec* head, int stepIndex) noexcept
        {
            const auto x = shiftIn<sectionLanes>(out2, head);
            L p;
            const auto y = evaluate(x, p);

            // The sample each lane is on, and whether it is in the block.
            const Vec zero{};
            const auto end = zero + length;
            L offset;
            for (int i = 0; i < numRegisters; ++i)
                offset.r[i] = (zero + (double) stepIndex) - firstStep.r[i];

            x2 = select(offset, zero, end, x1, x2);
            x1 = select(offset, zero, end, x, x1);
            p2 = select(offset, zero, end, p1, p2);
            p1 = select(offset, zero, end, p, p1);
            y2 = select(offset, zero, end, y1, y2);
            y1 = select(offset, zero, end, y, y1);
            out2 = out1;
            out1 = y;
            return y;
        }

        /** Step j of a block of `length` samples. */
        STEREO_KERNEL_STEP L stepAt(const Vec* head, int j, int blockLength) noexcept
        {
            if (j >= delay && j < blockLength)
                return step(head);
            if (j == blockLength && blockLength > delay)
                leaveFullSteps();
            return maskedStep(head, j);
        }

        /** Lanes 2 · pair and 2 · pair + 1 of the last section. */
        template <int pair> static STEREO_KERNEL_STEP Pair lastSection(const L& y) noexcept
        {
            constexpr int first = (numSections - 1) * sectionLanes + 2 * pair;
            return pairOf<first % width>(y.r[first / width]);
        }
    };

    /** The low cut of both channels, one section of both channels after another. Step j
        takes sample j and hands on sample j − delay as a 32-bit sample. */
    template <int numSections> struct LowCutStage
    {
        using Cascade = SkewedCascade<numSections, 2>;
        static constexpr int delay = Cascade::delay;
        Cascade cut;
        const Block& b;

        explicit LowCutStage(const Block& block) noexcept : b(block) { cut.load(*b.cut, b.length); }
        void store() const noexcept { cut.store(*b.cut); }

        template <int w = width> STEREO_KERNEL_STEP void head(int j, Vec* h) const noexcept
        {
            const auto l = j < b.length ? (double) b.left[j] : 0.0;
            const auto r = j < b.length ? (double) b.right[j] : 0.0;
            if constexpr (w == 2)
                h[0] = VecOf<w>{l, r};
            else if constexpr (w == 4)
                h[0] = VecOf<w>{0.0, 0.0, l, r};
            else
                h[0] = VecOf<w>{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, l, r};
        }

        STEREO_KERNEL_STEP void put(int n, const typename Cascade::L& y) const noexcept
        {
            // The low cut hands its output on as 32-bit samples.
            const auto out = __builtin_convertvector(Cascade::template lastSection<0>(y), Floats);
            b.left[n] = out[0];
            b.right[n] = out[1];
        }

        /** A full step, without handing the output on: every section's lanes. */
        STEREO_KERNEL_STEP typename Cascade::L advance(int j) noexcept
        {
            Vec h[1];
            head(j, h);
            return cut.step(h);
        }

        /** Any step, without handing the output on. */
        STEREO_KERNEL_STEP typename Cascade::L advanceAt(int j) noexcept
        {
            Vec h[1];
            head(j, h);
            return cut.stepAt(h, j, b.length);
        }

        /** Step j < delay of the fill, which hands nothing on. */
        template <int j> STEREO_KERNEL_STEP void fillStep() noexcept
        {
            Vec h[1];
            head(j, h);
            cut.template fillStep<j>(h);
        }

        /** Step d of the drain, block step j, without handing the output on. */
        template <int d>
        STEREO_KERNEL_STEP typename Cascade::L drainAdvance(int j, typename Cascade::Memory& last) noexcept
        {
            Vec h[1];
            head(j, h);
            return cut.template drainStep<d>(h, last);
        }

        STEREO_KERNEL_STEP void fullStep(int j) noexcept { put(j - delay, advance(j)); }

        template <int d> STEREO_KERNEL_STEP void drainStep(int j, typename Cascade::Memory& last) noexcept
        {
            put(j - delay, drainAdvance<d>(j, last));
        }
        STEREO_KERNEL_STEP void endDrain(const typename Cascade::Memory& last) noexcept { cut.endDrain(last); }

        STEREO_KERNEL_STEP void stepAt(int j) noexcept
        {
            const auto y = advanceAt(j);
            if (j >= delay)
                put(j - delay, y);
        }
    };

    /** The crossover's two stages, the second two samples behind the first, with the
        lanes left low, right low, left high, right high in each; step j takes sample j and
        keeps the bands of sample j − 2, which `finishAll` then takes through polarity,
        mode, width and audition several samples at a time, away from the recursion. */
    template <Split split> struct CrossoverStage
    {
        static_assert(width == 4, "the last section's bands fill one register");
        using Cascade = SkewedCascade<2, 4>;
        static constexpr int delay = Cascade::delay;
        Cascade bands;
        const Block& b;
        Vec* out; // the last section's lanes, sample by sample

        CrossoverStage(const Block& block, Vec* bandsOut) noexcept : b(block), out(bandsOut)
        {
            bands.load(*b.crossover, b.length);
        }
        void store() const noexcept { bands.store(*b.crossover); }

        STEREO_KERNEL_STEP void head(int j, Vec* h) const noexcept
        {
            const auto l = j < b.length ? (double) b.left[j] : 0.0;
            const auto r = j < b.length ? (double) b.right[j] : 0.0;
            h[0] = Vec{l, r, l, r};
        }

        STEREO_KERNEL_STEP void fullStepFrom(int j, const Vec* h) noexcept { out[j - delay] = bands.step(h).r[1]; }

        template <int j> STEREO_KERNEL_STEP void fillStepFrom(const Vec* h) noexcept { bands.template fillStep<j>(h); }
        template <int d>
        STEREO_KERNEL_STEP void drainStepFrom(int j, const Vec* h, typename Cascade::Memory& last) noexcept
        {
            out[j - delay] = bands.template drainStep<d>(h, last).r[1];
        }
        STEREO_KERNEL_STEP void endDrain(const typename Cascade::Memory& last) noexcept { bands.endDrain(last); }

        template <int j> STEREO_KERNEL_STEP void fillStep() noexcept
        {
            Vec h[Cascade::headRegisters];
            head(j, h);
            fillStepFrom<j>(h);
        }

        template <int d> STEREO_KERNEL_STEP void drainStep(int j, typename Cascade::Memory& last) noexcept
        {
            Vec h[Cascade::headRegisters];
            head(j, h);
            drainStepFrom<d>(j, h, last);
        }

        STEREO_KERNEL_STEP void stepAtFrom(int j, const Vec* h) noexcept
        {
            const auto y = bands.stepAt(h, j, b.length);
            if (j >= delay)
                out[j - delay] = y.r[1];
        }

        STEREO_KERNEL_STEP void fullStep(int j) noexcept
        {
            Vec h[Cascade::headRegisters];
            head(j, h);
            fullStepFrom(j, h);
        }

        STEREO_KERNEL_STEP void stepAt(int j) noexcept
        {
            Vec h[Cascade::headRegisters];
            head(j, h);
            stepAtFrom(j, h);
        }

        void finishAll() const noexcept { finishBands<split>(b, out, b.length); }
    };

    /** One stage over the block: the fill, the steps in which every section has a sample,
        the drain. */
    template <typename Stage> STEREO_KERNEL_STEP void runStage(Stage& stage, int length) noexcept
    {
        constexpr int delay = Stage::delay;
        if (length < delay)
        {
            // The fill and the drain overlap.
            for (int j = 0; j < length + delay; ++j)
                stage.stepAt(j);
            return;
        }

        unrolled<delay>([&](auto j) STEREO_KERNEL_LAMBDA { stage.template fillStep<decltype(j)::value>(); });
        for (int j = delay; j < length; ++j)
            stage.fullStep(j);
        typename Stage::Cascade::Memory last{};
        unrolled<delay>([&](auto d) STEREO_KERNEL_LAMBDA
                        { stage.template drainStep<decltype(d)::value>(length + d, last); });
        stage.endDrain(last);
    }

    /** Both stages in one loop, so that their two recursions overlap: the crossover takes
        each sample one step after the low cut hands it on, straight from the register,
        rounded to 32 bits as the low cut's output always is. */
    template <int numCutSections, Split split> struct FusedStages
    {
        using Cut = LowCutStage<numCutSections>;
        using Cross = CrossoverStage<split>;
        static constexpr int lag = Cut::delay + 1; // the crossover's step is the low cut's − lag

        Cut cut;
        Cross crossover;
        // The low cut's last output, as the crossover's head. The crossover's last two
        // steps, past the block, take the block's last sample again: none of their lanes
        // with a sample of the block reads it.
        Vec handed{};

        FusedStages(const Block& b, Vec* bands) noexcept : cut(b), crossover(b, bands) {}

        void store() const noexcept
        {
            cut.store();
            crossover.store();
        }

        STEREO_KERNEL_STEP void handOn(int i, const typename Cut::Cascade::L& y) noexcept
        {
            // Both channels' sample, rounded to 32 bits, for the low-pass and the high-pass lanes.
            const auto out = Cut::Cascade::template lastSection<0>(y);
            const auto rounded = __builtin_convertvector(__builtin_convertvector(out, Floats), Pair);
            handed = __builtin_shufflevector(rounded, rounded, 0, 1, 0, 1);
            // Where the crossover only meters, the low cut's output is the block's output.
            if constexpr (split == Split::meterOnly)
                cut.put(i - Cut::delay, y);
        }

        STEREO_KERNEL_STEP void fullStep(int i) noexcept
        {
            crossover.fullStepFrom(i - lag, &handed);
            handOn(i, cut.advance(i));
        }

        STEREO_KERNEL_STEP void stepAt(int i, int length) noexcept
        {
            if (i >= lag)
                crossover.stepAtFrom(i - lag, &handed);
            if (i < length + Cut::delay)
            {
                const auto y = cut.advanceAt(i);
                if (i >= Cut::delay)
                    handOn(i, y);
            }
        }

        void run(int length) noexcept
        {
            constexpr int fullStart = lag + Cross::delay; // both take full steps from here to `length`
            if (length < fullStart)
            {
                // The fill and the drain overlap.
                for (int i = 0; i < length + fullStart; ++i)
                    stepAt(i, length);
                return;
            }

            unrolled<fullStart>(
                [&](auto step) STEREO_KERNEL_LAMBDA
                {
                    constexpr int i = decltype(step)::value;
                    if constexpr (i >= lag)
                        crossover.template fillStepFrom<i - lag>(&handed);
                    if constexpr (i < Cut::delay)
                        cut.template fillStep<i>();
                    else
                        handOn(i, cut.advance(i));
                });
            for (int i = fullStart; i < length; ++i)
                fullStep(i);
            typename Cut::Cascade::Memory cutLast{};
            typename Cross::Cascade::Memory crossoverLast{};
            unrolled<fullStart>(
                [&](auto step) STEREO_KERNEL_LAMBDA
                {
                    constexpr int d = decltype(step)::value;
                    const int i = length + d;
                    if constexpr (d < lag)
                        crossover.fullStepFrom(i - lag, &handed);
                    else
                        crossover.template drainStepFrom<d - lag>(i - lag, &handed, crossoverLast);
                    if constexpr (d < Cut::delay)
                        handOn(i, cut.template drainAdvance<d>(i, cutLast));
                });
            cut.endDrain(cutLast);
            crossover.endDrain(crossoverLast);
        }
    };

    template <int numCutSections, Split split> void runPart(const Block& b, Vec* bands) noexcept
    {
        const auto length = b.length;
        if (length <= 0)
            return;

        if constexpr (numCutSections > 0 && split != Split::none)
        {
            FusedStages<numCutSections, split> stages(b, bands);
            stages.run(length);
            stages.store();
            stages.crossover.finishAll();
        }
        else if constexpr (numCutSections > 0)
        {
            LowCutStage<numCutSections> cut(b);
            runStage(cut, length);
            cut.store();
        }
        else if constexpr (split != Split::none)
        {
            CrossoverStage<split> crossover(b, bands);
            runStage(crossover, length);
            crossover.store();
            crossover.finishAll();
        }
    }

    /** The block in parts of at most `partLength` samples, whose bands fit on the stack. */
    template <int numCutSections, Split split> void run(const Block& b) noexcept
    {
        constexpr int partLength = 256;
        Vec bands[split != Split::none ? partLength : 1];

        for (int start = 0; start < b.length; start += partLength)
        {
            auto part = b;
            part.left += start;
            part.right += start;
            part.lowLeft += start;
            part.lowRight += start;
            part.length = b.length - start < partLength ? b.length - start : partLength;
            runPart<numCutSections, split>(part, bands);
        }
    }
#else
    // The plain schedule: each section takes a sample after the section before it. Where
    // the processor has few registers, the skewed one spills its state.
    using Quad = double __attribute__((vector_size(32)));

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
#if STEREO_KERNEL_WIDTH >= 4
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
        Finish<split> finish;

        explicit CrossoverStage(const Block& b) noexcept : crossover(b), finish(b) {}
        void store(const Block& b) const noexcept { crossover.store(b); }

        void step(const Block& b, int n) noexcept
        {
            Pair low, high;
            crossover.process(Pair{(double) b.left[n], (double) b.right[n]}, low, high);
            finish(n, low, high);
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
#endif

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

#undef STEREO_KERNEL_STEP
#undef STEREO_KERNEL_LAMBDA
