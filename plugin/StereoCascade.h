#pragma once

#include "dsp/Biquad.h"

/** Left and right `Biquad` cascades run side by side, one channel per lane of a vector
    register. Every lane does exactly the operations of `Biquad::process` in the same
    order, so the results are bit-identical to running the sections one by one (the build
    keeps the compiler from fusing multiply and add).

    In a cascade a section's past inputs are the past outputs of the section before it,
    so the memory is held once: the cascade's past inputs, then each section's past
    outputs. That keeps the memory of four sections in registers.
*/
template <int numSections> struct StereoCascade
{
    using Lanes = double __attribute__((vector_size(16)));

    Lanes b0[numSections], b1[numSections], b2[numSections], a1[numSections], a2[numSections];
    Lanes x1, x2, y1[numSections], y2[numSections];

    /** Takes coefficients and memory from the sections `left(k)` and `right(k)`. */
    template <typename Left, typename Right> void load(Left&& left, Right&& right) noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            const Biquad &l = left(k), &r = right(k);
            b0[k] = Lanes{l.b0, r.b0};
            b1[k] = Lanes{l.b1, r.b1};
            b2[k] = Lanes{l.b2, r.b2};
            a1[k] = Lanes{l.a1, r.a1};
            a2[k] = Lanes{l.a2, r.a2};
            y1[k] = Lanes{l.y1, r.y1};
            y2[k] = Lanes{l.y2, r.y2};
        }
        x1 = Lanes{left(0).x1, right(0).x1};
        x2 = Lanes{left(0).x2, right(0).x2};
    }

    /** Writes the memory back; the coefficients are the sections' own. */
    template <typename Left, typename Right> void storeState(Left&& left, Right&& right) const noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            Biquad &l = left(k), &r = right(k);
            const auto in1 = k == 0 ? x1 : y1[k - 1];
            const auto in2 = k == 0 ? x2 : y2[k - 1];
            l.x1 = in1[0], r.x1 = in1[1];
            l.x2 = in2[0], r.x2 = in2[1];
            l.y1 = y1[k][0], r.y1 = y1[k][1];
            l.y2 = y2[k][0], r.y2 = y2[k][1];
        }
    }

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
