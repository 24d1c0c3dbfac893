// Throughput of sublane2-render as a multiple of real time: 60-second stereo 48 kHz
// files, one alone and eight at once, everything on (48 dB cut, width, mode).
#include "tools/ScratchHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
// Each input holds 48000 × 60 = 2,880,000 frames per channel.
constexpr double rate = 48000.0, seconds = 60.0;

// The inputs are built once per process through the function-local static; every later call
// returns the same folder.
const juce::File& folder()
{
    static const auto files = []
    {
        auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("sublane-render-bench");
        dir.createDirectory();
        juce::AudioBuffer<float> audio(2, (int) (rate * seconds));
        juce::Random random(5);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < audio.getNumSamples(); ++n)
                audio.setSample(c, n, 0.5f * (random.nextFloat() * 2 - 1));

        for (int i = 0; i < 8; ++i)
        {
            const auto file = dir.getChildFile("in" + juce::String(i) + ".wav");
            // An input that already exists is kept as it is, so it is not rewritten.
            if (file.existsAsFile())
                continue;
            auto stream = file.createOutputStream();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, 2, 32, {}, 0));
            // The writer owns the stream from here, so the unique_ptr lets go of it without
            // deleting it.
            stream.release();
            writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
        }
        return dir;
    }();
    return files;
}

void renderFiles(benchmark::State& state)
{
    const auto numFiles = (int) state.range(0);
    // SUBLANE_RENDER_PATH comes from the build; the options come first, then -o with its target,
    // then the inputs.
    juce::StringArray args{SUBLANE_RENDER_PATH,
                           "--overwrite",
                           "--set",
                           "enablecut=On",
                           "--set",
                           "slope=48dB",
                           "--set",
                           "midmode=Stereo",
                           "--set",
                           "width=50",
                           "-o"};
    // One input renders to a single file, several to the outs folder.
    const auto out = folder().getChildFile(numFiles == 1 ? "out.wav" : "outs");
    args.add(out.getFullPathName());
    for (int i = 0; i < numFiles; ++i)
        args.add(folder().getChildFile("in" + juce::String(i) + ".wav").getFullPathName());

    // Each iteration renders numFiles × 60 seconds of audio; eight files taking 40 s of wall time
    // give 480 / 40 = 12 times real time.
    for (auto _ : state)
    {
        juce::ChildProcess process;
        // A start failure, a timeout after 600000 ms (ten minutes) or a nonzero exit code marks
        // the run as failed.
        if (!process.start(args, 0) || !process.waitForProcessToFinish(600000) || process.getExitCode() != 0)
            state.SkipWithError("the renderer failed");
    }

    // Seconds of audio per second of wall time.
    state.counters["x_real_time"] =
        benchmark::Counter(numFiles * seconds, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

int main(int argc, char** argv)
{
    // The renderer reads no preset or setting of the user's and writes no log there.
    const auto home = makeScratchHome("sublane-render-bench-home");
    // Lives until main returns, after the files are deleted.
    juce::ScopedJuceInitialiser_GUI juce;
    // Writing the inputs here keeps that work out of every measurement.
    folder();

    // The rendering runs in a child process, so wall time is measured rather than this process's
    // CPU time; each benchmark runs for at least three seconds.
    for (int files : {1, 8})
        benchmark::RegisterBenchmark(("render/60s_stereo_48k/files:" + std::to_string(files)).c_str(), renderFiles)
            ->Arg(files)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    folder().deleteRecursively();
    home.deleteRecursively();
    return 0;
}
