// A user folder of 10,000 presets in 200 sub-folders: the library's scan (every file is
// parsed), the top bar's preset menu built from the tree, and the preset browser filled with
// the tree and the user folder's table, all on the message thread.
#include "framework/PresetBrowser.h"
#include "framework/TopBar.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int numFolders = 200, presetsPerFolder = 50;

void scan(benchmark::State& state)
{
    Sublane2AudioProcessor processor;
    for (auto _ : state)
    {
        processor.presetManager.loadPresets();
        benchmark::DoNotOptimize(processor.presetManager.getNumPresets());
    }
    state.counters["presets"] = processor.presetManager.getNumPresets();
}

void topBarMenu(benchmark::State& state)
{
    Sublane2AudioProcessor processor;
    const auto tree = processor.presetManager.getPresetTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(corvane::TopBar::buildPresetMenu(tree).getNumItems());
}

void browserFill(benchmark::State& state)
{
    Sublane2AudioProcessor processor;
    corvane::PresetBrowser browser(&processor.presetManager);
    browser.setBounds(0, 0, 652, 435);
    const auto tree = processor.presetManager.getPresetTree();
    const auto user = tree.getChildWithName("f_user");

    for (auto _ : state)
    {
        // Shown: the folder tree with the factory folder selected; then the user folder's
        // table, every preset below it.
        browser.presetTree.setTree(tree);
        browser.presetTable.setTree(user);
        browser.presetTable.selectPreset(processor.presetManager.getCurrentPreset().presetIndex);
        benchmark::DoNotOptimize(browser.presetTable.getNumRows());
    }
    state.counters["rows"] = browser.presetTable.getNumRows();
}

/** A home and a system folder of the benchmark's own, with the presets written as the
    plug-in writes them. */
juce::File makePresetFolders()
{
    const auto root = makeScratchHome("sublane-preset-bench");

    juce::XmlElement xml("sublane2");
    xml.setAttribute("version", "2.1.4");
    xml.setAttribute("author", "Bench");
    xml.setAttribute("description", "A preset among many");
    xml.setAttribute("categories", "Bass, Wide");
    for (const auto* id : {"enable", "frequency", "slope", "midmode", "width", "frequencycut", "phase", "enablewidth",
                           "enablecut", "viewmode", "audition"})
    {
        auto* param = xml.createNewChildElement("PARAM");
        param->setAttribute("id", id);
        param->setAttribute("value", 1.0);
    }
    const auto text = xml.toString();

    const auto factory = root.getChildFile("system/Audio/Presets/Corvane/Sublane 2");
    factory.createDirectory();
    factory.getChildFile("Warm.vpre").replaceWithText(text);

    const auto user = root.getChildFile("home/.config/Audio/Presets/Corvane/Sublane 2");
    for (int f = 0; f < numFolders; ++f)
    {
        const auto folder = user.getChildFile("Folder " + juce::String(f).paddedLeft('0', 3));
        folder.createDirectory();
        for (int p = 0; p < presetsPerFolder; ++p)
            folder.getChildFile("Preset " + juce::String(p).paddedLeft('0', 2) + ".vpre").replaceWithText(text);
    }
    return root;
}
} // namespace

int main(int argc, char** argv)
{
    const auto root = makePresetFolders();
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RegisterBenchmark("presets/10000/scan", scan)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("presets/10000/top_bar_menu", topBarMenu)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("presets/10000/browser_fill", browserFill)->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    root.deleteRecursively();
    return 0;
}
