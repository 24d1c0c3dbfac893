#pragma once

/** The filter shapes a `Biquad` can take. */
enum BiquadType
{
    lowPass = 0,
    highPass,
    bandPassSkirt, // constant skirt gain, peak gain = Q
    bandPassPeak,  // constant 0 dB peak gain
    notch,
    allPass,
    peak,
    lowShelf,
    highShelf
};

/** A second-order IIR section with the Audio EQ Cookbook designs, processed in direct
    form I. A plain value: whoever owns it decides which thread touches it. */
struct Biquad
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double y1 = 0, y2 = 0;
    double x1 = 0, x2 = 0;
    int type = lowPass;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.701;
    double gain = 2.0;
    bool useBandwidth = false;

    /** The angle of `frequency` at `sampleRate`, with its sine and cosine, from which the
        coefficients are computed. Sections of one frequency and rate may share it. */
    struct Angle
    {
        double w, sin, cos;
    };
    [[nodiscard]] Angle getAngle() const noexcept;

    /** Recomputes the five coefficients from the design fields; the memory is kept. */
    void calculateCoefficients() noexcept { calculateCoefficients(getAngle()); }

    /** The same from this section's angle, computed already. */
    void calculateCoefficients(const Angle& angle) noexcept;

    /** Runs one sample through the difference equation. */
    double process(double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Clears the memory of past inputs and outputs. */
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    /** |H| at a frequency, in extended precision; 0 where the expression is not a number. */
    [[nodiscard]] double getMagnitude(double frequencyHz) const noexcept;
};
