#pragma once

#include "dsp/Biquad.h"

/** A left and a right `Biquad` run side by side, one channel per lane of a vector
    register. Every lane does exactly the operations of `Biquad::process` in the same
    order, so the results are bit-identical to running the two sections one by one
    (the build keeps the compiler from fusing multiply and add).
*/
struct StereoSection
{
    using Lanes = double __attribute__((vector_size(16)));

    Lanes b0, b1, b2, a1, a2, x1, x2, y1, y2;

    void load(const Biquad& left, const Biquad& right) noexcept
    {
        b0 = Lanes{left.b0, right.b0};
        b1 = Lanes{left.b1, right.b1};
        b2 = Lanes{left.b2, right.b2};
        a1 = Lanes{left.a1, right.a1};
        a2 = Lanes{left.a2, right.a2};
        x1 = Lanes{left.x1, right.x1};
        x2 = Lanes{left.x2, right.x2};
        y1 = Lanes{left.y1, right.y1};
        y2 = Lanes{left.y2, right.y2};
    }

    /** Writes the memory back; the coefficients are the sections' own. */
    void storeState(Biquad& left, Biquad& right) const noexcept
    {
        left.x1 = x1[0], right.x1 = x1[1];
        left.x2 = x2[0], right.x2 = x2[1];
        left.y1 = y1[0], right.y1 = y1[1];
        left.y2 = y2[0], right.y2 = y2[1];
    }

    Lanes process(Lanes x) noexcept
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
