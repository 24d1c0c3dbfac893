/*
 * Turns the feed's ring of scaled sample pairs into a picture of dots. The timer copies the ring
 * and its read index. resized sizes a per-pixel weight grid and an image to the component. paint
 * draws the axes and, when enabled, rebuilds the grid and the image from the copy. drawDots draws
 * nothing until resized has matched both to the current size.
 */
#include "uilib/GonioMeter.h"

#include "dsp/GoniometerFeed.h"

#include <algorithm>

namespace orvo
{
GonioMeter::GonioMeter(const GoniometerFeed* feedToShow) : feed(feedToShow)
{
    setOpaque(true);
    startTimer(33);
}

GonioMeter::~GonioMeter() = default;

void GonioMeter::timerCallback()
{
    if (feed != nullptr)
        feed->copyScaledPoints(displayPoints, readIndex);

    repaint();
}

void GonioMeter::resized()
{
    const auto w = juce::jmax(0, getWidth());
    const auto h = juce::jmax(0, getHeight());

    dotGrid.resize(w);
    for (auto& column : dotGrid)
        column.resize(h);

    // A zero-sized component gets a null image, which makes drawDots return early.
    dots = w > 0 && h > 0 ? juce::Image(juce::Image::ARGB, w, h, true) : juce::Image();
}

void GonioMeter::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The plot is inset 20 pixels on each side; the diagonals join its corners and the vertical
    // line marks its centre.
    const auto plotWidth = juce::jmax(0.0f, w - 40.0f);
    const auto plotHeight = juce::jmax(0.0f, h - 40.0f);
    const auto enabled = isEnabled();

    g.fillAll(findColour(backgroundColourId));

    const auto line = findColour(lineColourId);
    g.setColour(enabled ? line : line.darker(0.4f));
    g.drawLine(20.0f, 20.0f, plotWidth + 20.0f, plotHeight + 20.0f);
    g.drawLine(plotWidth + 20.0f, 20.0f, 20.0f, plotHeight + 20.0f);
    g.drawLine(plotWidth / 2.0f + 20.0f, 0.0f, plotWidth / 2.0f + 20.0f, h);

    g.setFont(20.0f);
    g.drawText("L", juce::Rectangle<int>(0, 0, 20, 20), juce::Justification::bottomRight, true);
    g.drawText("R", juce::Rectangle<int>((int) (plotWidth + 20.0f), 0, 20, 20), juce::Justification::bottomLeft, true);

    if (enabled)
        drawDots(g);
}

void GonioMeter::drawDots(juce::Graphics& g)
{
    const auto w = dotGrid.size();
    const auto h = w > 0 ? dotGrid.getReference(0).size() : 0;
    if (!dots.isValid() || w != getWidth() || h != getHeight())
        return;

    for (auto& column : dotGrid)
        std::fill(column.begin(), column.end(), 0.0f);

    // Oldest point first; the i-th of n weighs i / n * 0.5, so the trail fades with age.
    const auto n = displayPoints.size();
    if (n > 0)
    {
        // s maps -1..1 onto 0..w - 1: with w = 201, s = 100, so -1, 0 and 1 give columns 0, 100
        // and 200. Rows use the same scale, so when the height is less than the width, points past
        // the last row are dropped.
        const auto s = (float) (w - 1) / 2.0f;
        const auto lastColumn = (float) (w - 1);
        const auto lastRow = (float) (h - 1);
        const auto* points = displayPoints.getRawDataPointer();
        // readIndex marks the oldest point; an out-of-range value falls back to 0, so the two
        // passes still visit each point once.
        const auto start = readIndex >= 0 && readIndex < n ? readIndex : 0;
        auto* columns = dotGrid.getRawDataPointer();

        auto add = [&](int first, int last, int visited)
        {
            for (int index = first; index < last; ++index, ++visited)
            {
                const auto column = points[index].x * s + s;
                const auto row = points[index].y * s + s;

                // Written so that NaN fails both tests. Outside the square: dropped, not clamped.
                if (!(column >= 0.0f && column <= lastColumn) || !(row >= 0.0f && row <= lastRow))
                    continue;

                columns[(int) column].getReference((int) row) += (float) visited / (float) n * 0.5f;
            }
        };

        // The two calls unwrap the ring and carry the count across them: with n = 4 and start = 2,
        // indices 2, 3, 0 and 1 get weights 0, 0.125, 0.25 and 0.375.
        add(start, n, 0);
        add(0, start, n - start);
    }

    // One pixel per lit cell, with the trace colour at the cell's intensity as alpha.
    const auto trace = findColour(traceColourId);
    juce::PixelARGB shades[256];
    for (int alpha = 0; alpha < 256; ++alpha)
        shades[alpha] = trace.withAlpha((juce::uint8) alpha).getPixelARGB();

    {
        const juce::Image::BitmapData pixels(dots, juce::Image::BitmapData::writeOnly);
        for (int column = 0; column < w; ++column)
        {
            const auto* cells = dotGrid.getReference(column).getRawDataPointer();
            for (int row = 0; row < h; ++row)
            {
                const auto value = cells[row];
                // Several points in one cell can sum past 1, so values are clamped; empty cells
                // are written transparent, which clears the last frame's pixels.
                const auto alpha = value <= 0.0f ? 0 : value >= 1.0f ? 255 : juce::roundToInt(value * 255.0f);
                *reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(column, row)) = shades[alpha];
            }
        }
    }

    // Nearest-neighbour, so a scaled editor shows each cell as a sharp square, as a fill would.
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageAt(dots, 0, 0);
}
} // namespace orvo
