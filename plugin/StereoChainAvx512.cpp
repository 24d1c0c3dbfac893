// The stereo chain's kernel for processors with AVX-512F and AVX-512VL; this file alone is
// compiled with them.
#define STEREO_KERNEL Avx512
#define STEREO_KERNEL_WIDE 1
#include "plugin/StereoKernel.inl"
