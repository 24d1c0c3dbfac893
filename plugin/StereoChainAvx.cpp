// The stereo chain's kernel for processors with AVX; this file alone is compiled with it.
// With 16 registers a skewed cascade spills its state, so the sections run in plain order.
#define STEREO_KERNEL Avx
#define STEREO_KERNEL_WIDTH 4
#define STEREO_KERNEL_SKEWED 0
#include "plugin/StereoKernel.inl"
