/*
 * Picks the stereo chain's kernel and fills the lane structures the kernels read. The best kernel
 * the processor supports is found once, during static initialisation, and becomes the starting
 * choice. setKernel may swap it for another supported kernel at any time, and process dispatches
 * each block on the choice it reads at the block's start. setLowCut and setCrossover copy Biquad
 * coefficients lane by lane and leave the memory alone; clearMemory zeroes that memory.
 */
#include "plugin/StereoChain.h"

#include <atomic>

// With these three settings the include compiles the kernel for every processor as
// Generic::process; the AVX builds come from their own files.
#define STEREO_KERNEL Generic
#define STEREO_KERNEL_WIDTH 2
#define STEREO_KERNEL_SKEWED 0
#include "plugin/StereoKernel.inl"

namespace StereoChain
{
namespace
{
    bool processorHas(Kernel kernel) noexcept
    {
#if SUBLANE_HAS_X86_KERNELS
        // Called from a static initialiser, which may run before the compiler's own CPU
        // detection. False also where the operating system does not keep the wider
        // registers.
        __builtin_cpu_init();
        switch (kernel)
        {
            case Kernel::generic:
                return true;
            case Kernel::avx:
                return __builtin_cpu_supports("avx");
            case Kernel::avx512:
                return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
        }
        return false;
#else
        return kernel == Kernel::generic;
#endif
    }

    Kernel findBestKernel() noexcept
    {
        auto best = Kernel::generic;
        // allKernels runs from the plainest up, so the last supported kernel wins: on a processor
        // with AVX but without AVX-512VL this ends at avx.
        for (auto kernel : allKernels)
            if (processorHas(kernel))
                best = kernel;
        return best;
    }

    // Both are set during static initialisation; setKernel later changes only chosenKernel.
    const Kernel bestKernel = findBestKernel();
    std::atomic<Kernel> chosenKernel{bestKernel};
} // namespace

void setLowCut(LowCutLanes& lanes, const Biquad* const* sections, int numSections) noexcept
{
    // Only the first numSections entries are written, at most four. With two sections after four,
    // sections 2 and 3 keep their old coefficients.
    for (int k = 0; k < numSections && k < LowCutLanes::maxSections; ++k)
        for (int lane = 0; lane < 2; ++lane)
        {
            lanes.b0[k][lane] = sections[k]->b0;
            lanes.b1[k][lane] = sections[k]->b1;
            lanes.b2[k][lane] = sections[k]->b2;
            lanes.a1[k][lane] = sections[k]->a1;
            lanes.a2[k][lane] = sections[k]->a2;
        }
}

void clearMemory(LowCutLanes& lanes) noexcept
{
    for (int k = 0; k < LowCutLanes::maxSections; ++k)
        for (int lane = 0; lane < 2; ++lane)
            lanes.y1[k][lane] = lanes.y2[k][lane] = 0.0;
    lanes.x1[0] = lanes.x1[1] = lanes.x2[0] = lanes.x2[1] = 0.0;
}

void setCrossover(CrossoverLanes& lanes, const Biquad& lowPass, const Biquad& highPass) noexcept
{
    // Lanes left low, right low, left high, right high.
    const Biquad* const ofLane[] = {&lowPass, &lowPass, &highPass, &highPass};
    for (int k = 0; k < 2; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto& section = *ofLane[lane];
            lanes.b0[k][lane] = section.b0;
            lanes.b1[k][lane] = section.b1;
            lanes.b2[k][lane] = section.b2;
            lanes.a1[k][lane] = section.a1;
            lanes.a2[k][lane] = section.a2;
        }
}

const char* getKernelName(Kernel kernel) noexcept
{
    switch (kernel)
    {
        case Kernel::generic:
            return "generic";
        case Kernel::avx:
            return "avx";
        case Kernel::avx512:
            return "avx512";
    }
    return "";
}

bool isKernelSupported(Kernel kernel) noexcept
{
    return processorHas(kernel);
}

Kernel getBestKernel() noexcept
{
    return bestKernel;
}

Kernel getKernel() noexcept
{
    return chosenKernel.load(std::memory_order_relaxed);
}

bool setKernel(Kernel kernel) noexcept
{
    // A refused kernel leaves the current choice as it was.
    if (!processorHas(kernel))
        return false;
    chosenKernel.store(kernel, std::memory_order_relaxed);
    return true;
}

void process(const Block& block) noexcept
{
    // The choice is read once per block, so a setKernel during a block takes effect at the next
    // one.
    switch (chosenKernel.load(std::memory_order_relaxed))
    {
#if SUBLANE_HAS_X86_KERNELS
        case Kernel::avx512:
            return Avx512::process(block);
        case Kernel::avx:
            return Avx::process(block);
#endif
        default:
            return Generic::process(block);
    }
}
} // namespace StereoChain
