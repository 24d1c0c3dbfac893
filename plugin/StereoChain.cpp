#include "plugin/StereoChain.h"

#include <atomic>

#define STEREO_KERNEL Generic
#define STEREO_KERNEL_WIDE 0
#include "plugin/StereoKernel.inl"

namespace StereoChain
{
namespace
{
    bool processorHasAvx() noexcept
    {
#if SUBLANE_HAS_WIDE_KERNEL
        // Called from a static initialiser, which may run before the compiler's own CPU
        // detection. False also where the operating system does not keep the 256-bit
        // registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx");
#else
        return false;
#endif
    }

    std::atomic<bool> wideKernel{processorHasAvx()};
} // namespace

void setLowCut(LowCutLanes& lanes, const Biquad* const* left, const Biquad* const* right, int numSections) noexcept
{
    for (int k = 0; k < numSections && k < LowCutLanes::maxSections; ++k)
    {
        const Biquad* channels[] = {left[k], right[k]};
        for (int lane = 0; lane < 2; ++lane)
        {
            lanes.b0[k][lane] = channels[lane]->b0;
            lanes.b1[k][lane] = channels[lane]->b1;
            lanes.b2[k][lane] = channels[lane]->b2;
            lanes.a1[k][lane] = channels[lane]->a1;
            lanes.a2[k][lane] = channels[lane]->a2;
        }
    }
}

void clearMemory(LowCutLanes& lanes) noexcept
{
    for (int k = 0; k < LowCutLanes::maxSections; ++k)
        for (int lane = 0; lane < 2; ++lane)
            lanes.y1[k][lane] = lanes.y2[k][lane] = 0.0;
    lanes.x1[0] = lanes.x1[1] = lanes.x2[0] = lanes.x2[1] = 0.0;
}

void setCrossover(CrossoverLanes& lanes, const Biquad* sections) noexcept
{
    static constexpr int firstOfLane[] = {0, 4, 2, 6};
    for (int k = 0; k < 2; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto& section = sections[firstOfLane[lane] + k];
            lanes.b0[k][lane] = section.b0;
            lanes.b1[k][lane] = section.b1;
            lanes.b2[k][lane] = section.b2;
            lanes.a1[k][lane] = section.a1;
            lanes.a2[k][lane] = section.a2;
        }
}

bool isWideKernelEnabled() noexcept
{
    return wideKernel.load(std::memory_order_relaxed);
}

void setWideKernelEnabled(bool enabled) noexcept
{
    wideKernel.store(enabled && processorHasAvx(), std::memory_order_relaxed);
}

void process(const Block& block) noexcept
{
#if SUBLANE_HAS_WIDE_KERNEL
    if (wideKernel.load(std::memory_order_relaxed))
        return Wide::process(block);
#endif
    Generic::process(block);
}
} // namespace StereoChain
