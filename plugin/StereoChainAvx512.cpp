// The stereo chain's kernel for processors with AVX-512F and AVX-512VL; this file alone is
// compiled with them. Its 32 registers hold a skewed cascade's state; 256-bit registers,
// whose sums take fewer cycles than 512-bit ones here, keep the recursions short. The low
// cut and the crossover share one loop, so that their recursions overlap.
#define STEREO_KERNEL Avx512
#define STEREO_KERNEL_WIDTH 4
#define STEREO_KERNEL_SKEWED 1
#include "plugin/StereoKernel.inl"
