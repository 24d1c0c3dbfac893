// The offline renderer as a user runs it, compiled into this target with its `main`
// renamed. Two targets share this file:
//  - SUBLANE_FUZZ_ARGUMENTS: any command line (the bytes split at line ends) over a short
//    input file; names that would reach outside the run's folder are left out;
//  - otherwise: any bytes as an input file (WAV, AIFF or FLAC by the first byte), rendered
//    to "out.wav". Exit status 0 leaves a readable output; anything else leaves none. Its
//    seeds, in tests/fuzz/seeds/audio, are short files in every format and layout the
//    renderer reads, written by JUCE's writers, each after the byte that picks its extension.
#include "FuzzSupport.h"
#include "framework/Folders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <unistd.h>
#include <vector>

int sublaneRenderMain(int argc, char** argv);

namespace
{
// A tenth of a second of stereo noise, the input of every command line; written afresh
// before each run, so every finding replays on its own whatever earlier runs wrote.
const juce::MemoryBlock& inputFile()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::AudioBuffer<float> noise(2, 4800);
        juce::Random random(7);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < noise.getNumSamples(); ++n)
                noise.setSample(c, n, random.nextFloat() - 0.5f);
        juce::MemoryBlock block;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
                new juce::MemoryOutputStream(block, false), 48000.0, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer(noise, 0, noise.getNumSamples());
        }
        return block;
    }();
    return bytes;
}

juce::File runFolder()
{
    static const juce::File folder = []
    {
        const auto work = fuzz_support::prepareProcess().getChildFile("render");
        work.createDirectory();
        return work;
    }();
    folder.getChildFile("in.wav").replaceWithData(inputFile().getData(), inputFile().getSize());
    return folder;
}

int render(const std::vector<std::string>& args)
{
    std::vector<std::string> storage{"sublane2-render"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return sublaneRenderMain((int) storage.size(), argv.data());
}

/** Everything but the input goes after each run. */
void clearOutputs(const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName() != "in.wav")
            entry.getFile().deleteRecursively();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = runFolder();
    if (chdir(folder.getFullPathName().toRawUTF8()) != 0)
        fuzz_support::fail("cannot enter the run's folder");

#if SUBLANE_FUZZ_ARGUMENTS
    // The bytes as they come, line by line, as a shell would hand them over: the renderer
    // checks that they are text itself.
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
        {
            args.push_back(current);
            current.clear();
        }
        else
            current += (char) data[i];
    }
    if (!current.empty())
        args.push_back(current);
    if (args.size() > 12)
        return -1;
    for (const auto& arg : args)
        if (arg.find('/') != std::string::npos || arg.find("..") != std::string::npos ||
            arg.find('\0') != std::string::npos || (!arg.empty() && arg[0] == '~'))
            return -1; // the run writes only in its own folder
    render(args);
#else
    if (size < 1)
        return -1;
    const char* const extensions[] = {".wav", ".aiff", ".flac"};
    const auto input = folder.getChildFile(juce::String("input") + extensions[data[0] % 3]);
    input.replaceWithData(data + 1, size - 1);
    const auto status = render({"--overwrite", "-o", "out.wav", input.getFileName().toStdString()});
    const auto output = folder.getChildFile("out.wav");
    if (status == 0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(output));
        if (reader == nullptr)
            fuzz_support::fail("the renderer reported success without a readable output");
    }
    else if (output.exists())
        fuzz_support::fail("a failed render left an output");
#endif

    clearOutputs(folder);
    corvane::Folders::getLogFile().deleteFile();
    return 0;
}
