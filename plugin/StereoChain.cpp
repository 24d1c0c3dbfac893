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
        // Also false where the operating system does not keep the 256-bit registers.
        return __builtin_cpu_supports("avx");
#else
        return false;
#endif
    }

    std::atomic<bool> wideKernel{processorHasAvx()};
} // namespace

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
