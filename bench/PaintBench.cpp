// Cost of painting the editor's building blocks with the software renderer, at scale 1 and
// 2: the first paint, with every cached image drawn anew, and a repaint served from the
// caches, as when something above the widget changes.
#include "framework/CorvaneLookAndFeel.h"
#include "framework/ParameterLabelSlider.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/ScratchHome.h"
#include "uilib/Panel.h"
#include "uilib/ParameterChoiceButtons.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// Values index widgetNames and are the first benchmark argument; main loops from knob to panel, so
// panel must stay last.
enum Widget
{
    knob,
    choiceRow,
    panel
};

const char* const widgetNames[] = {"knob", "choice_row", "panel"};

// The look and feel is the default for as long as the fixture lives; the destructor clears it
// before the members are destroyed. A component from make reads the processor's parameters, so it
// has to be destroyed before the fixture.
struct Fixture
{
    Fixture()
    {
        lookAndFeel.loadTheme("Default");
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    ~Fixture() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // The caller owns the result; every case sets a fixed size before it is returned.
    std::unique_ptr<juce::Component> make(Widget widget)
    {
        std::unique_ptr<juce::Component> component;
        switch (widget)
        {
            case knob:
            {
                auto slider =
                    std::make_unique<corvane::ParameterLabelSlider>("Frequency", "frequency", processor.parameters);
                slider->makeTextBoxEditable();
                slider->setSize(60, 95);
                component = std::move(slider);
                break;
            }
            case choiceRow:
                component = std::make_unique<orvo::ParameterChoiceButtons>("slope", processor.parameters,
                                                                           processor.slopeChoices);
                component->setSize(240, 22);
                break;
            case panel:
                component = std::make_unique<orvo::Panel>();
                component->setName("Low Width");
                component->setSize(430, 240);
                break;
        }
        // The parent's paint draws only visible children.
        component->setVisible(true);
        return component;
    }

    corvane::CorvaneLookAndFeel lookAndFeel;
    Sublane2AudioProcessor processor;
};

// Walks the whole subtree, so a cache held by any nested child is redrawn too; a component without
// a cache is skipped.
void forgetCachedImages(juce::Component& component)
{
    if (auto* cache = component.getCachedComponentImage())
        cache->invalidateAll();
    for (auto* child : component.getChildren())
        forgetCachedImages(*child);
}

void paint(benchmark::State& state)
{
    const auto widget = (Widget) state.range(0);
    const auto scale = (int) state.range(1);
    // Zero measures the first paint with caches emptied, any other value measures a repaint from
    // the caches.
    const auto fromCache = state.range(2) != 0;

    Fixture fixture;
    auto component = fixture.make(widget);

    // Painted as the editor paints it, as a child: JUCE serves a component's cached image
    // only to its parent's paint.
    juce::Component parent;
    // The parent is exactly the child's size, so the image covers the child and nothing else.
    parent.setSize(component->getWidth(), component->getHeight());
    parent.addAndMakeVisible(*component);

    // Cleared to transparent, as the widgets may leave parts unpainted.
    juce::Image image(juce::Image::ARGB, component->getWidth() * scale, component->getHeight() * scale, true,
                      juce::SoftwareImageType());

    auto paintOnce = [&]
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale((float) scale));
        parent.paintEntireComponent(g, false);
    };
    paintOnce(); // fills the caches, and lets the typeface load before timing

    for (auto _ : state)
    {
        // Invalidating inside the loop makes every timed paint redraw each cache; in cached mode
        // the caches filled by the first paint serve every iteration.
        if (!fromCache)
            forgetCachedImages(*component);
        paintOnce();
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
    }
    // The parent is declared after the component and so is destroyed first; the child is detached
    // here, before that happens.
    parent.removeChildComponent(component.get());
}

} // namespace

int main(int argc, char** argv)
{
    const auto home = makeScratchHome("sublane-paint-bench");
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // 3 widgets × 2 scales × 2 modes makes 12 benchmarks, named like paint/knob/scale2/first.
        for (int widget = knob; widget <= panel; ++widget)
            for (const auto scale : {1, 2})
                for (const auto fromCache : {0, 1})
                    benchmark::RegisterBenchmark((std::string("paint/") + widgetNames[widget] + "/scale" +
                                                  std::to_string(scale) + (fromCache ? "/cached" : "/first"))
                                                     .c_str(),
                                                 paint)
                        ->Args({widget, scale, fromCache})
                        ->Unit(benchmark::kMicrosecond);

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
