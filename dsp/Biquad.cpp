/*
 * Turns a filter type, frequency, q and gain into five coefficients normalised so that a0 is 1,
 * and evaluates the filter's magnitude at any frequency from them. getAngle supplies w with its
 * sine and cosine for calculateCoefficients, and getMagnitude reads only the stored coefficients,
 * so it reflects the most recent calculation.
 */
#include "dsp/Biquad.h"

#include <cmath>

Biquad::Angle Biquad::getAngle() const noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    // For example, 1000 Hz at 48 kHz gives w = 6.2832 × 1000 / 48000 ≈ 0.1309 rad.
    const auto w = twoPi * frequency / sampleRate;
    return {w, std::sin(w), std::cos(w)};
}

void Biquad::calculateCoefficients(const Angle& angle) noexcept
{
    const auto w = angle.w;
    const auto s = angle.sin;
    const auto c = angle.cos;

    // With useBandwidth, q is read as a bandwidth; otherwise it is a quality factor, so q = 0.7071
    // gives alpha = s / 1.4142.
    const auto alpha = useBandwidth ? s * std::sinh(0.34657359027997264 * q * w / s) : s / (2.0 * q);

    double nb0 = 0, nb1 = 0, nb2 = 0, na0 = 1, na1 = 0, na2 = 0;

    // The range test relies on lowPass through allPass being consecutive in the enum; these types
    // all share one denominator.
    if (type >= lowPass && type <= allPass)
    {
        na0 = 1.0 + alpha;
        na1 = -2.0 * c;
        na2 = 1.0 - alpha;

        switch (type)
        {
            case lowPass:
                nb0 = (1.0 - c) / 2.0;
                nb1 = 1.0 - c;
                nb2 = (1.0 - c) / 2.0;
                break;
            case highPass:
                nb0 = (1.0 + c) / 2.0;
                nb1 = -(1.0 + c);
                nb2 = (1.0 + c) / 2.0;
                break;
            case bandPassSkirt:
                nb0 = s / 2.0;
                nb1 = 0.0;
                nb2 = -s / 2.0;
                break;
            case bandPassPeak:
                nb0 = alpha;
                nb1 = 0.0;
                nb2 = -alpha;
                break;
            case notch:
                nb0 = 1.0;
                nb1 = -2.0 * c;
                nb2 = 1.0;
                break;
            default: // allPass
                nb0 = 1.0 - alpha;
                nb1 = -2.0 * c;
                nb2 = 1.0 + alpha;
                break;
        }
    }
    else if (type == peak)
    {
        // A is the square root of the linear gain: 6 dB gives A ≈ 1.413, and the centre gain is A²
        // ≈ 2.
        const auto A = std::pow(10.0, gain / 40.0);
        nb0 = 1.0 + alpha * A;
        nb1 = -2.0 * c;
        nb2 = 1.0 - alpha * A;
        na0 = 1.0 + alpha / A;
        na1 = -2.0 * c;
        na2 = 1.0 - alpha / A;
    }
    else if (type == lowShelf || type == highShelf)
    {
        // The shelves always read q as a quality factor.
        const auto A = std::pow(10.0, gain / 40.0);
        const auto beta = (std::sqrt(A) / q) * s;

        if (type == lowShelf)
        {
            nb0 = A * ((A + 1) - (A - 1) * c + beta);
            nb1 = 2 * A * ((A - 1) - (A + 1) * c);
            nb2 = A * ((A + 1) - (A - 1) * c - beta);
            na0 = (A + 1) + (A - 1) * c + beta;
            na1 = -2 * ((A - 1) + (A + 1) * c);
            na2 = (A + 1) + (A - 1) * c - beta;
        }
        else
        {
            nb0 = A * ((A + 1) + (A - 1) * c + beta);
            nb1 = -2 * A * ((A - 1) + (A + 1) * c);
            nb2 = A * ((A + 1) + (A - 1) * c - beta);
            na0 = (A + 1) - (A - 1) * c + beta;
            na1 = 2 * ((A - 1) - (A + 1) * c);
            na2 = (A + 1) - (A - 1) * c - beta;
        }
    }
    else
    {
        // An unknown type zeroes every coefficient, so the filter outputs silence and getMagnitude
        // returns 0.
        b0 = b1 = b2 = a1 = a2 = 0.0;
        return;
    }

    // Dividing by na0 makes the implied a0 exactly 1, which the 1 in getMagnitude's denominator
    // assumes.
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

double Biquad::getMagnitude(double frequencyHz) const noexcept
{
    using ld = long double;
    constexpr ld twoPi = 6.283185307179586476925286766559L;
    const ld w = twoPi * (ld) frequencyHz / (ld) sampleRate;
    const ld cw = std::cos(w);
    const ld c2w = std::cos(2 * w);
    const ld B0 = b0, B1 = b1, B2 = b2, A1 = a1, A2 = a2;

    // These are the squared magnitudes of the numerator and denominator polynomials at e^jw,
    // computed in long double.
    const ld numerator = B0 * B0 + B1 * B1 + B2 * B2 + 2 * (B0 * B1 + B1 * B2) * cw + 2 * B0 * B2 * c2w;
    const ld denominator = 1 + A1 * A1 + A2 * A2 + 2 * (A1 + A1 * A2) * cw + 2 * A2 * c2w;
    const ld magnitude = std::sqrt(numerator / denominator);

    // A NaN, as from 0 / 0, is reported as 0.
    return std::isnan(magnitude) ? 0.0 : (double) magnitude;
}
