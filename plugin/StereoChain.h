#pragma once

#include "dsp/Biquad.h"

/** A stereo block through low cut, crossover, polarity, mode, width and audition, with
    both channels side by side in vector registers.

    Every operation and rounding is the one of the per-sample form: the low cut's output
    is rounded to a float before the crossover reads it, the mode arithmetic runs in single
    precision and the sum of the bands in double. The kernel is compiled once per
    instruction set: for every processor, with AVX, where the crossover's low-pass and
    high-pass sections of both channels fill one 256-bit register, and with AVX-512VL,
    whose 32 registers hold skewed cascades: section k works on sample t − 2k while
    section 0 works on sample t, so the sections of one step do not wait for each other
    and two sections of both channels fill one register; the low cut and the crossover
    share one loop there, the crossover taking each sample a step after the low cut hands
    it on. The best build the processor has is used; all give the same bits.

    Every section is a Butterworth low-pass or high-pass, whose b2 is b0 to the bit; the
    skewed cascades rely on it, taking b2 · x from the b0 · x of two samples before.
*/
namespace StereoChain
{
/** What the crossover is run for in a block. */
enum class Split
{
    none,      // the crossover does not run
    meterOnly, // it runs for the meters; the audio leaves the low cut unchanged
    width      // its low band is re-formed and the bands are summed
};

struct Settings
{
    bool invertLeft, invertRight, audition, storeLowBand;
    int mode;
    float midGain, sideGain;
};

/** The low cut's coefficients and memory for both channels, lane by lane (left, right), as
    the kernels load and store them with whole-register moves. In a cascade a section's
    past inputs are the past outputs of the section before it, so the memory is held once:
    the cascade's past inputs, then each section's past outputs. */
struct alignas(32) LowCutLanes
{
    static constexpr int maxSections = 4;
    double b0[maxSections][2], b1[maxSections][2], b2[maxSections][2], a1[maxSections][2], a2[maxSections][2];
    double y1[maxSections][2], y2[maxSections][2], x1[2], x2[2];
};

/** The crossover's two stages in the same form, lanes left low, right low, left high,
    right high. */
struct alignas(32) CrossoverLanes
{
    double b0[2][4], b1[2][4], b2[2][4], a1[2][4], a2[2][4];
    double y1[2][4], y2[2][4], x1[4], x2[4];
};

struct Lanes
{
    LowCutLanes cut;
    CrossoverLanes crossover;
};

/** Takes the coefficients of the first `numSections` sections of the low cut, which both
    channels run; the memory stays. */
void setLowCut(LowCutLanes& lanes, const Biquad* const* sections, int numSections) noexcept;
void clearMemory(LowCutLanes& lanes) noexcept;

/** Takes the crossover's coefficients: the low-pass design for both stages of both
    channels' low bands, the high-pass design for their high bands; the memory stays. */
void setCrossover(CrossoverLanes& lanes, const Biquad& lowPass, const Biquad& highPass) noexcept;

/** One block's work; the memory of the stages that run moves on. */
struct Block
{
    LowCutLanes* cut;
    int numCutSections; // 0 when the low cut does not run
    CrossoverLanes* crossover;
    Split split;
    Settings settings;
    float *left, *right;       // the audio, processed in place
    float *lowLeft, *lowRight; // the low band for the meters
    int length;
};

/** Runs the block with the chosen kernel. [audio thread] */
void process(const Block& block) noexcept;

/** The builds of the kernel, from the plainest instruction set up. */
enum class Kernel
{
    generic, // any processor
    avx,     // x86-64 with AVX
    avx512   // x86-64 with AVX-512F and AVX-512VL
};
inline constexpr Kernel allKernels[] = {Kernel::generic, Kernel::avx, Kernel::avx512};

/** "generic", "avx" or "avx512". */
[[nodiscard]] const char* getKernelName(Kernel kernel) noexcept;

/** Whether the kernel is built in and this processor (and its operating system) can run it. */
[[nodiscard]] bool isKernelSupported(Kernel kernel) noexcept;

/** The most capable supported kernel, which processing starts with. */
[[nodiscard]] Kernel getBestKernel() noexcept;

/** The kernel every later block runs with. [any thread] */
[[nodiscard]] Kernel getKernel() noexcept;

/** Chooses the kernel for every later block; an unsupported kernel is refused and false
    returned. Tests and benchmarks use this to check each build. [any thread] */
bool setKernel(Kernel kernel) noexcept;

/** The kernels, each from its own compilation of StereoKernel.inl. */
namespace Generic
{
    void process(const Block& block) noexcept;
}
namespace Avx
{
    void process(const Block& block) noexcept;
}
namespace Avx512
{
    void process(const Block& block) noexcept;
}
} // namespace StereoChain
