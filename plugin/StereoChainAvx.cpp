// The stereo chain's kernel for processors with AVX; this file alone is compiled with it.
#define STEREO_KERNEL Avx
#define STEREO_KERNEL_WIDE 1
#include "plugin/StereoKernel.inl"
