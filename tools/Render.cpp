// sublane2-render: runs audio files through the plug-in's processor, offline.
//
//   sublane2-render [options] -o OUT INPUT...
//
// With one input OUT is the output file; with several, OUT is a folder and every output
// takes its input's name with the extension .wav. Files are processed in parallel.
#include "framework/Folders.h"
#include "framework/ParameterText.h"
#include "framework/SafeXml.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>
#include <cstring>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
// Exit statuses as the usage text lists them. main returns exitBadUsage for every UsageError,
// wherever it is thrown.
constexpr int exitBadUsage = 2; // the command line asks for something impossible
constexpr int exitFailed = 1;   // a file could not be read, processed or written

// Printed to stdout for -h or --help, and to stderr when the tool is run with no arguments at all.
const char* const usage = R"(usage: sublane2-render [options] -o OUT INPUT...

Runs WAV, AIFF or FLAC files (mono or stereo) through Sublane 2 and writes WAV files.
With one INPUT, OUT is the output file; with several, OUT is a folder (made when missing)
and each output takes its input's name with the extension .wav.

options:
  -o, --output OUT      the output file or folder
  --preset NAME         a factory or user preset by name, or the path of a .vpre file
  --set ID=VALUE        a parameter value in its own units ("frequency=120", "width=50%")
                        or one of its value texts ("slope=48dB", "midmode=Mid",
                        "enable=Off"); applied after the preset; may be repeated
  --block N             samples per processed block (default 512)
  --keep-bit-depth      write the input's bit depth instead of 32-bit float
  --overwrite           replace output files that exist
  --list-presets        list the presets and exit
  --list-parameters     list the parameters with their ranges and exit
  --manual              print where the user manual is installed and exit
  --generate-demo FILE  write an 8-second stereo demo signal with a wide low end and
                        sub-sonic rumble, to try the plug-in on, and exit
  -h, --help            show this text

exit status: 0 done, 1 a file could not be read or written, 2 a bad command line
)";

// The command line as given. Paths are already resolved against the working directory, but only
// the block size has been checked.
struct Options
{
    juce::File output;
    juce::Array<juce::File> inputs;
    juce::String preset;
    juce::StringArray settings;
    juce::File demo;
    // The default named in the usage text. prepareToPlay receives this size, and render never
    // passes a longer block.
    int blockSize = 512;
    bool keepBitDepth = false, overwrite = false, listPresets = false, listParameters = false, manual = false,
         help = false;
};

// Thrown by argument parsing, by the checks in run, by resolveSettings and by writeDemo. main
// catches it, prints the message and exits with exitBadUsage.
struct UsageError
{
    juce::String message;
};

Options parseArguments(const juce::StringArray& args)
{
    Options options;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the argument after the option as its value and advances the loop index, so the
        // value is not also read as an input. An option in last place throws instead.
        auto next = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };

        if (arg == "-o" || arg == "--output")
            options.output = cwd.getChildFile(next());
        else if (arg == "--preset")
            options.preset = next();
        else if (arg == "--set")
            options.settings.add(next());
        else if (arg == "--block")
        {
            const auto text = next();
            options.blockSize = text.getIntValue();
            // getIntValue alone would read leading digits and ignore the rest, so every character
            // is checked as well. "0" fails the lower bound, "1e3" fails the digit check, and an
            // empty text reads as 0, which the lower bound rejects.
            if (!text.containsOnly("0123456789") || options.blockSize < 1 || options.blockSize > 65536)
                throw UsageError{"--block takes a number of samples from 1 to 65536, not \"" + text + "\""};
        }
        else if (arg == "--generate-demo")
            options.demo = cwd.getChildFile(next());
        else if (arg == "--keep-bit-depth")
            options.keepBitDepth = true;
        else if (arg == "--overwrite")
            options.overwrite = true;
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (arg == "--list-parameters")
            options.listParameters = true;
        else if (arg == "--manual")
            options.manual = true;
        else if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg.startsWith("-") && arg != "-")
            throw UsageError{"unknown option " + arg};
        else
            options.inputs.add(cwd.getChildFile(arg));
    }

    return options;
}

//==============================================================================
// The processor's settings for every file: the preset, then the --set values. They are
// checked once here, then applied to each file's processor the same way, so every file
// is processed exactly as a processor set up by hand would process it.
struct Settings
{
    // Set only when the preset name matches a listed preset. The file below is tried only when no
    // listed preset matches.
    int presetIndex = -1;  // a listed preset
    juce::File presetFile; // or a file from anywhere
    // Parameter IDs paired with values in their own units, in command-line order. A repeated ID is
    // applied twice, so the later value wins.
    std::vector<std::pair<juce::String, float>> values;

    // Must run before prepareToPlay, as run calls it, so that each processor starts with its final
    // settings.
    void applyTo(Sublane2AudioProcessor& processor) const
    {
        // The preset is loaded first so that the --set values override anything it sets.
        if (presetIndex >= 0)
            processor.presetManager.loadPreset(presetIndex);
        else if (presetFile != juce::File())
            processor.presetManager.loadPresetFile(presetFile);

        for (const auto& [id, value] : values)
        {
            auto* parameter = processor.parameters.getParameter(id);
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
        }
    }
};

// Checks everything on a throwaway processor before any output is opened, so a misspelt preset or
// value fails the run before work starts. Each check that fails throws UsageError.
Settings resolveSettings(const Options& options)
{
    Settings settings;
    Sublane2AudioProcessor processor;

    if (options.preset.isNotEmpty())
    {
        // When more than one listed preset shares the name, the first in getPresets order wins.
        for (const auto& preset : processor.presetManager.getPresets())
            if (preset.name == options.preset)
            {
                settings.presetIndex = preset.presetIndex;
                break;
            }

        const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile(options.preset);
        // A path is only considered when the name ends in .vpre, so a missing listed preset
        // without that extension is reported as "no preset", not as a missing file.
        if (settings.presetIndex < 0 && options.preset.endsWithIgnoreCase(".vpre") && asFile.existsAsFile())
        {
            // The file is parsed once here only to reject unreadable XML early; applyTo loads it
            // again for each processor.
            if (corvane::SafeXml::parse(asFile) == nullptr)
                throw UsageError{"the preset file " + asFile.getFullPathName() + " cannot be read"};
            settings.presetFile = asFile;
        }

        if (settings.presetIndex < 0 && settings.presetFile == juce::File())
            throw UsageError{"no preset \"" + options.preset + "\" (see --list-presets)"};
    }

    for (const auto& setting : options.settings)
    {
        if (!setting.containsChar('='))
            throw UsageError{"--set takes ID=VALUE, not \"" + setting + "\""};

        // The ID is trimmed, but the value text is passed to the parser exactly as given after the
        // first '='.
        const auto id = setting.upToFirstOccurrenceOf("=", false, false).trim();
        const auto parsed =
            corvane::ParameterText::parse(processor, id, setting.fromFirstOccurrenceOf("=", false, false));
        if (!parsed.ok)
            throw UsageError{parsed.error + " (see --list-parameters)"};

        settings.values.emplace_back(id, parsed.value);
    }

    return settings;
}

//==============================================================================
struct Job
{
    // One input file and everything needed to render it. The main thread sets it up, one worker
    // renders it, and the main thread reads it again after the join.
    juce::File input, output;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<Sublane2AudioProcessor> processor;

    // Atomic because the worker adds to it while the main thread reads it for the progress bar.
    std::atomic<juce::int64> samplesDone{0};
    // Written by the worker and read only after every worker has been joined. An error left empty
    // means the output was put in place.
    juce::String error, summary;
};

// The checks go from most to least specific, so the reason printed is the first one that applies.
juce::String describeUnreadable(const juce::File& file)
{
    if (!file.exists())
        return "no such file";
    if (file.isDirectory())
        return "is a folder";
    if (!juce::FileInputStream(file).openedOk())
        return "cannot be read";
    return "not a WAV, AIFF or FLAC file";
}

// The samples a FLAC file's frames hold, counted from their headers without decoding (the
// library JUCE reads FLAC with); -1 when the file cannot be opened.
juce::int64 countFlacSamples(const juce::File& input)
{
    // Deletes the decoder on every return path, including the early returns below.
    struct Decoder
    {
        FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
        ~Decoder()
        {
            if (d != nullptr)
                FLAC__stream_decoder_delete(d);
        }
    } decoder;
    if (decoder.d == nullptr)
        return -1;

    // The callbacks do nothing, because only frame headers are wanted and no audio is needed.
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*)
    { return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE; };
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    if (FLAC__stream_decoder_init_file(decoder.d, input.getFullPathName().toRawUTF8(), write, nullptr, error,
                                       nullptr) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return -1;

    juce::int64 samples = 0;
    // Sums the block size of each frame that is skipped. For example, ten frames of 4096 samples
    // count as 40960 samples.
    if (FLAC__stream_decoder_process_until_end_of_metadata(decoder.d))
    {
        for (;;)
        {
            if (!FLAC__stream_decoder_skip_single_frame(decoder.d))
                break;
            // Skipping also returns true at the end of the stream, so the state is checked before
            // the frame is counted. States from OGG_ERROR upward are the decoder's error states.
            const auto state = FLAC__stream_decoder_get_state(decoder.d);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state >= FLAC__STREAM_DECODER_OGG_ERROR)
                break;
            samples += (juce::int64) FLAC__stream_decoder_get_blocksize(decoder.d);
        }
    }
    FLAC__stream_decoder_finish(decoder.d);
    return samples;
}

// The channel count a WAV or AIFF header declares, read before JUCE reads the file: its WAV
// reader lays out the channels of a count in the thousands past the speakers it knows (a
// damaged "fmt " chunk does that). 0 when the file is neither or has no such chunk.
int declaredChannels(const juce::File& input)
{
    juce::FileInputStream stream(input);
    if (!stream.openedOk())
        return 0;

    const auto is = [](const char* bytes, const char* name) { return std::memcmp(bytes, name, 4) == 0; };
    char header[12];
    // The first 12 bytes are the container ID, its size and the form type, which together tell WAV
    // from AIFF.
    if (stream.read(header, 12) != 12)
        return 0;
    const auto wave = (is(header, "RIFF") || is(header, "RF64") || is(header, "BW64")) && is(header + 8, "WAVE");
    const auto aiff = is(header, "FORM") && (is(header + 8, "AIFF") || is(header + 8, "AIFC"));
    if (!wave && !aiff)
        return 0;

    // Chunk by chunk, each padded to an even size, until the format chunk.
    for (int chunks = 0; chunks < 1000 && !stream.isExhausted(); ++chunks)
    {
        char chunk[8];
        if (stream.read(chunk, 8) != 8)
            return 0;
        // Chunk sizes are little-endian in WAV and big-endian in AIFF, matching the rest of each
        // format.
        const auto size = wave ? juce::ByteOrder::littleEndianInt(chunk + 4) : juce::ByteOrder::bigEndianInt(chunk + 4);
        if (is(chunk, wave ? "fmt " : "COMM"))
        {
            char fields[4];
            if (stream.read(fields, 4) != 4)
                return 0;
            // WAV: the format tag, then the channels; AIFF: the channels first.
            return wave ? juce::ByteOrder::littleEndianShort(fields + 2) : juce::ByteOrder::bigEndianShort(fields);
        }
        // Skips the chunk body plus its pad byte, so a size of 7 advances 8 bytes. A position that
        // cannot be set ends the search with 0.
        if (!stream.setPosition(stream.getPosition() + (juce::int64) size + (size & 1)))
            return 0;
    }
    // Zero is no objection: the caller then lets JUCE's reader decide about the file.
    return 0;
}

bool isUncompressed(const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

// The sample formats JUCE's WAV and AIFF readers convert. Others they read as silence or,
// below 8 bits, divide by their zero bytes per frame.
bool hasReadableSampleFormat(const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;
    if (!isUncompressed(reader))
        return true;
    // For example, 12-bit integer or 16-bit float samples are refused, while 24-bit integer and
    // 32-bit float samples pass. Formats other than WAV and AIFF are not checked here.
    return reader.usesFloatingPointData ? bits == 32 || bits == 64
                                        : bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// JUCE's readers fill a shortfall of samples with silence, and a damaged header would be
// rendered into hours of it. WAV and AIFF hold their samples uncompressed, so the file must
// be as large as the samples its header announces; a FLAC file's frames must hold them.
bool claimsMoreThanItHolds(const juce::AudioFormatReader& reader, const juce::File& input)
{
    if (reader.getFormatName() == "FLAC file")
    {
        // A file that cannot be opened again holds nothing that can be counted either.
        const auto counted = countFlacSamples(input);
        // Fails when the header's length exceeds the samples the frames actually hold, or when the
        // file cannot be counted at all.
        return counted < 0 || reader.lengthInSamples > counted;
    }
    if (!isUncompressed(reader))
        return false;

    // The whole file size, headers included, bounds the frames. For example, stereo 24-bit audio
    // uses 6 bytes per frame, so a 600000-byte file may claim at most 100000 samples. jmax keeps
    // the division defined when bits per sample are below 8.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64)(reader.bitsPerSample / 8);
    return reader.lengthInSamples > input.getSize() / juce::jmax((juce::int64) 1, bytesPerFrame);
}

juce::String formatSeconds(double seconds)
{
    // Two decimals below ten seconds and one above, so 3.456 gives "3.46 s" and 12.34 gives "12.3
    // s".
    return juce::String(seconds, seconds < 10.0 ? 2 : 1) + " s";
}

// Reads, processes and writes one file; the output appears only when complete.
void render(Job& job, int blockSize, bool keepBitDepth)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto& reader = *job.reader;
    auto& processor = *job.processor;
    const auto channels = (int) reader.numChannels;

    // The audio is written to a temporary file next to the target. Every early return leaves the
    // target untouched, and the temporary is deleted when this object goes away.
    juce::TemporaryFile temporary(job.output);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
        {
            job.error = "cannot write beside " + job.output.getFullPathName();
            return;
        }

        juce::WavAudioFormat wav;
        // With --keep-bit-depth an 8-bit input gives an 8-bit WAV; otherwise output is always
        // 32-bit float.
        const auto bits = keepBitDepth ? (int) reader.bitsPerSample : 32;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), reader.sampleRate, (unsigned int) channels, bits, {}, 0));
        // On failure the stream is still owned by its unique_ptr, which closes it on return.
        if (writer == nullptr)
        {
            job.error = "cannot write a " + juce::String(bits) + "-bit WAV file";
            return;
        }
        stream.release(); // the writer owns it now

        // The buffer is allocated once at full size. setSize below keeps that allocation and only
        // shortens the last block.
        juce::AudioBuffer<float> buffer(channels, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
        {
            // The last block takes whatever remains. With a block of 512 and 1000 samples, the
            // blocks are 512 and then 488.
            const auto length = (int) juce::jmin((juce::int64) blockSize, reader.lengthInSamples - position);
            buffer.setSize(channels, length, false, false, true);

            // The left channel is always read, and the right channel only for stereo files,
            // matching the buffer's channel count.
            if (!reader.read(&buffer, 0, length, position, true, channels > 1))
            {
                job.error = "read error at sample " + juce::String(position);
                return;
            }

            // Processes the buffer in place with an empty MIDI buffer, so the peak and the file
            // reflect the processed output.
            processor.processBlock(buffer, midi);

            for (int c = 0; c < channels; ++c)
                peak = juce::jmax(peak, buffer.getMagnitude(c, 0, length));

            if (!writer->writeFromAudioSampleBuffer(buffer, 0, length))
            {
                job.error = "write error (disk full?)";
                return;
            }
            job.samplesDone += length;
        }

        // The flush is checked so that a late write failure is still reported. reset then closes
        // the file before the temporary is moved.
        if (!writer->flush())
        {
            job.error = "write error (disk full?)";
            return;
        }
        writer.reset();

        // Example: 30 s of audio rendered in 2 s reads "30.0 s, peak …, 2.00 s, 15.0x real time".
        // A time measured as 0 shows 0.0x.
        const auto seconds = (double) reader.lengthInSamples / reader.sampleRate;
        const auto taken = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        job.summary = job.output.getFileName() + ": " + formatSeconds(seconds) + ", peak " +
                      (peak > 0.0f ? juce::String(juce::Decibels::gainToDecibels(peak), 1) + " dBFS" : "silent") +
                      ", " + formatSeconds(taken) + ", " + juce::String(taken > 0.0 ? seconds / taken : 0.0, 1) +
                      "x real time";
    }

    // This runs after the block above has closed the writer, so the finished file is complete
    // before it replaces the target.
    if (!temporary.overwriteTargetFileWithTemporary())
        job.error = "cannot move the finished file into place";
}

// Bass notes whose two channels are a quarter cycle apart (a wide, mono-unsafe low end),
// rumble at 12 Hz, and a stereo chord above the bass.
int writeDemo(const juce::File& file)
{
    // Eight seconds at 48 kHz gives 384000 stereo samples, written as 24-bit WAV.
    constexpr double rate = 48000.0, twoPi = juce::MathConstants<double>::twoPi;
    const int length = (int) (8 * rate);
    juce::AudioBuffer<float> audio(2, length);
    // Each of the four notes lasts two seconds, because the index is the whole number of 2-second
    // spans modulo 4, so the 8 seconds play each note once.
    const double notes[] = {55.0, 55.0, 65.41, 49.0};
    const double chord[] = {220.0, 277.18, 329.63, 440.0};

    for (int n = 0; n < length; ++n)
    {
        const auto t = n / rate;
        // The position within each half-second, from 0 to 1. It drives an exponential decay that
        // restarts the bass level twice a second.
        const auto beat = std::fmod(t, 0.5) / 0.5;
        const auto bassFrequency = notes[(int) (t / 2.0) % 4];
        const auto bass = 0.45 * std::exp(-3.0 * beat);
        const auto rumble = 0.1 * std::sin(twoPi * 12.0 * t);

        // Sine on the left and cosine on the right put the bass a quarter cycle apart. The worst
        // case is 0.45 bass plus 0.1 rumble plus four chord tones of 0.05, which is 0.75, so the
        // signal stays below full scale.
        double left = bass * std::sin(twoPi * bassFrequency * t) + rumble;
        double right = bass * std::cos(twoPi * bassFrequency * t) + rumble;
        for (int k = 0; k < 4; ++k)
        {
            left += 0.05 * std::sin(twoPi * chord[k] * t + k);
            // The right channel's chord is detuned by 0.3% and has different phase offsets, which
            // makes the upper part wide as well.
            right += 0.05 * std::sin(twoPi * chord[k] * 1.003 * t + 2 * k);
        }

        audio.setSample(0, n, (float) left);
        audio.setSample(1, n, (float) right);
    }

    juce::TemporaryFile temporary(file);
    {
        auto stream = temporary.getFile().createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            stream != nullptr ? wav.createWriterFor(stream.get(), rate, 2, 24, {}, 0) : nullptr);
        if (writer == nullptr)
            throw UsageError{"cannot write " + file.getFullPathName()};
        stream.release();
        writer->writeFromAudioSampleBuffer(audio, 0, length);
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        throw UsageError{"cannot write " + file.getFullPathName()};

    std::cout << file.getFullPathName() << ": 8 s demo signal\n";
    return 0;
}

// Progress is counted in samples over all files, so long files weigh more. A total of 0 shows
// 100%. At 40%, 12 of the 30 cells are filled.
void drawProgress(const std::vector<std::unique_ptr<Job>>& jobs, juce::int64 total, int filesDone)
{
    juce::int64 done = 0;
    for (const auto& job : jobs)
        done += job->samplesDone.load();

    const auto fraction = total > 0 ? (double) done / (double) total : 1.0;
    const int width = 30, filled = (int) (fraction * width);
    std::cerr << "\r[" << std::string((size_t) filled, '#') << std::string((size_t) (width - filled), '.') << "] "
              << juce::roundToInt(fraction * 100.0) << "%  " << filesDone << "/" << jobs.size() << " files"
              << std::flush;
}

// The informational options are handled in this order, each returning before inputs are looked at.
// Only a real render reaches the output checks.
int run(const Options& options)
{
    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    if (options.demo != juce::File())
        return writeDemo(options.demo);

    if (options.manual)
    {
        // Found as the editor's manual button finds it.
        const auto manual = corvane::Folders::findManual();
        if (manual == juce::File())
        {
            std::cerr << "the manual is not installed (looked for "
                      << corvane::Folders::getManualPath().getFullPathName() << " and in the data folders)\n";
            return exitFailed;
        }
        std::cout << manual.getFullPathName() << "\n";
        return 0;
    }

    if (options.listParameters)
    {
        Sublane2AudioProcessor processor;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
                std::cout << corvane::ParameterText::describe(processor, withId->paramID) << "\n";
        return 0;
    }

    if (options.listPresets)
    {
        Sublane2AudioProcessor processor;
        auto& library = processor.presetManager;
        for (const auto& preset : library.getPresets())
            std::cout << (preset.factory ? "factory  " : "user     ") << preset.name
                      << (preset.path.isNotEmpty() ? "  (" + preset.path + ")" : juce::String()) << "\n";
        if (!library.hasFactoryPresets())
            std::cout << "(no factory presets in " << library.factoryFolder.getFullPathName() << ")\n";
        return 0;
    }

    if (options.inputs.isEmpty())
        throw UsageError{"no input files"};
    if (options.output == juce::File())
        throw UsageError{"no output given (-o OUT)"};

    // Outputs: one file, or one file per input in a folder.
    std::vector<std::unique_ptr<Job>> jobs;
    // Folder mode depends only on the number of inputs. A single input writes straight to OUT, and
    // OUT is rejected below if it is an existing folder.
    const auto toFolder = options.inputs.size() > 1;
    if (toFolder && options.output.existsAsFile())
        throw UsageError{"with several inputs the output must be a folder: " + options.output.getFullPathName()};

    for (const auto& input : options.inputs)
    {
        auto job = std::make_unique<Job>();
        job->input = input;
        job->output =
            toFolder ? options.output.getChildFile(input.getFileNameWithoutExtension() + ".wav") : options.output;

        // These output checks all run before any input is opened, so a clash stops the run before
        // anything is read or written.
        if (options.inputs.contains(job->output))
            throw UsageError{"the output " + job->output.getFullPathName() + " is an input"};
        for (const auto& other : jobs)
            if (other->output == job->output)
                throw UsageError{"two inputs would write " + job->output.getFullPathName()};
        if (job->output.exists() && !options.overwrite)
            throw UsageError{job->output.getFullPathName() + " exists (use --overwrite to replace it)"};
        if (job->output.isDirectory())
            throw UsageError{job->output.getFullPathName() + " is a folder"};

        jobs.push_back(std::move(job));
    }

    // Resolved only after the output checks, so a bad command line is reported before preset files
    // are parsed.
    const auto settings = resolveSettings(options);

    // Every input must be readable before anything is written.
    juce::AudioFormatManager formats;
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    formats.registerFormat(new juce::FlacAudioFormat(), false);

    bool inputsOk = true;
    juce::int64 totalSamples = 0;
    for (auto& job : jobs)
    {
        // A header declaring more than two channels is refused before JUCE's reader is built.
        // Folders skip the header check and fall through to describeUnreadable.
        const auto declared = job->input.isDirectory() ? 0 : declaredChannels(job->input);
        if (declared <= 2 && !job->input.isDirectory())
            job->reader.reset(formats.createReaderFor(job->input));

        // The checks run in order, so each input records only its first problem.
        if (declared > 2)
            job->error = juce::String(declared) + " channels (mono or stereo only)";
        else if (job->reader == nullptr)
            job->error = describeUnreadable(job->input);
        else if (job->reader->numChannels < 1 || job->reader->numChannels > 2)
            job->error = juce::String(job->reader->numChannels) + " channels (mono or stereo only)";
        else if (job->reader->lengthInSamples < 0 || job->reader->sampleRate <= 0)
            job->error = "no usable audio";
        else if (!hasReadableSampleFormat(*job->reader))
            job->error = juce::String(job->reader->bitsPerSample) + "-bit samples (8, 16, 24 or 32 only)";
        else if (claimsMoreThanItHolds(*job->reader, job->input))
            job->error = "damaged: its header promises more audio than the file holds";

        // Every input is checked and each failure is printed before the run stops, so one run
        // reports all bad files at once.
        if (job->error.isNotEmpty())
        {
            std::cerr << "sublane2-render: " << job->input.getFullPathName() << ": " << job->error << "\n";
            inputsOk = false;
        }
        else
            totalSamples += job->reader->lengthInSamples;
    }
    if (!inputsOk)
        return exitFailed;

    // In single-file mode the output's parent folder is created, and in folder mode OUT itself.
    if (const auto outputFolder = toFolder ? options.output : options.output.getParentDirectory();
        !outputFolder.createDirectory())
    {
        std::cerr << "sublane2-render: cannot make the folder " << outputFolder.getFullPathName() << "\n";
        return exitFailed;
    }

    // Processors are made and set up here, on the main thread, where the plug-in's
    // framework expects them; the workers only process.
    for (auto& job : jobs)
    {
        job->processor = std::make_unique<Sublane2AudioProcessor>();
        auto& processor = *job->processor;
        // The buses match the file, so a mono file is processed with a mono input and a mono
        // output.
        const auto set =
            job->reader->numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        processor.setBusesLayout(layout);
        settings.applyTo(processor);
        processor.prepareToPlay(job->reader->sampleRate, options.blockSize);
    }

    // Each worker claims the next unclaimed index. The post-increment hands each job to exactly
    // one worker, and indices past the end stop the worker.
    std::atomic<size_t> nextJob{0};
    std::atomic<int> filesDone{0};
    auto worker = [&]
    {
        for (auto i = nextJob++; i < jobs.size(); i = nextJob++)
        {
            render(*jobs[i], options.blockSize, options.keepBitDepth);
            ++filesDone;
        }
    };

    // Between one worker and one per job, capped at the CPU count.
    const auto numWorkers = (size_t) juce::jlimit(1, (int) jobs.size(), juce::SystemStats::getNumCpus());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < numWorkers; ++i)
        workers.emplace_back(worker);

    // Without a terminal there is no progress bar to draw: the workers are simply awaited.
    const auto showProgress = isatty(STDERR_FILENO) != 0;
    // The bar is redrawn every 100 ms until every job has been counted as done.
    while (showProgress && filesDone.load() < (int) jobs.size())
    {
        drawProgress(jobs, totalSamples, filesDone.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& thread : workers)
        thread.join();
    // Sixty spaces cover the longest bar line before the results are printed.
    if (showProgress)
        std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;

    // Results and errors are printed in input order once every worker has finished. A single
    // failed file makes the status 1.
    int status = 0;
    for (auto& job : jobs)
    {
        if (job->error.isNotEmpty())
        {
            std::cerr << "sublane2-render: " << job->input.getFullPathName() << ": " << job->error << "\n";
            status = exitFailed;
        }
        else
            std::cout << job->summary << "\n";
        // Processors are destroyed here on the main thread, where they were created.
        job->processor.reset();
    }

    return status;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // JUCE's strings read past the end of broken UTF-8 (a file name in another encoding).
        // An overlong form (an encoded zero) is accepted by the check but ends the decoded text early.
        const auto length = std::strlen(argv[i]);
        // Valid bytes are also required to decode to the same length; text that decodes shorter
        // than its byte count is refused too.
        if (!juce::CharPointer_UTF8::isValidString(argv[i], (int) length) ||
            juce::CharPointer_UTF8::getBytesRequiredFor(juce::CharPointer_UTF8(argv[i])) != length)
        {
            std::cerr << "sublane2-render: argument " << i << " is not UTF-8 text\n";
            return exitBadUsage;
        }
        args.add(juce::CharPointer_UTF8(argv[i]));
    }

    // An empty command line is a usage error with status 2, while --help prints the same text with
    // status 0.
    if (args.isEmpty())
    {
        std::cerr << usage;
        return exitBadUsage;
    }

    // Created only after the arguments have passed the check, and before any processor is built.
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        // Any UsageError from parsing or from run, including a demo file that cannot be written,
        // ends with status 2.
        return run(parseArguments(args));
    }
    catch (const UsageError& error)
    {
        std::cerr << "sublane2-render: " << error.message << "\n";
        return exitBadUsage;
    }
}
