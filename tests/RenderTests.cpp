/*
 * Runs the command-line renderer as a separate program on real files in a scratch folder, and
 * checks its exit codes, printed lines and written audio. The expected audio comes from a
 * Sublane2AudioProcessor driven block by block in this process with the same settings, and outputs
 * are compared bit for bit, except a 24-bit output, which is checked to within one step. render
 * starts the program with JUCE strings and captures what it prints; renderBytes passes raw byte
 * arguments through posix_spawn and sends the output to a log file. Damaged inputs are made by
 * writing a good file and then cutting or patching its bytes.
 */
#include "TestSupport.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

namespace
{
// A scratch folder of real files, and the renderer run as a user runs it.
struct RenderFixture : testing::Test
{
    // Each test gets its own folder, and everything in it is removed when the test ends.
    RenderFixture() { folder.createDirectory(); }
    ~RenderFixture() override { folder.deleteRecursively(); }

    struct Run
    {
        int exitCode;
        juce::String output;
    };

    /** The renderer run with arguments as raw bytes, which JUCE's strings cannot carry;
        what it prints goes to `log`. */
    Run renderBytes(std::vector<std::string> args, const juce::File& log)
    {
        // The program's path comes first, as argv[0]; posix_spawn also uses it as the file to run.
        args.insert(args.begin(), SUBLANE_RENDER_PATH);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // posix_spawn needs the argument list to end with a null pointer.
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output opens on the log file, truncated each time, so the log holds only this
        // run's output.
        posix_spawn_file_actions_addopen(&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Standard error is copied from the descriptor just opened, so it must follow the open;
        // both streams then land in one log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const auto spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        if (spawned == 0)
            waitpid(pid, &status, 0);
        // A child that did not exit normally (for example, one killed by a signal) gives -1 rather
        // than a status.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, log.loadFileAsString()};
    }

    Run render(juce::StringArray args)
    {
        args.insert(0, SUBLANE_RENDER_PATH);
        juce::ChildProcess process;
        // Both streams are captured into one output, so a test can find a message whichever stream
        // it was printed on.
        EXPECT_TRUE(process.start(args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = process.readAllProcessOutput();
        // readAllProcessOutput returns once the output closes; the wait lets the exit code settle
        // before it is read.
        process.waitForProcessToFinish(60000);
        return {(int) process.getExitCode(), output};
    }

    // The extension picks the format: .flac and .aiff get their own writers, and any other name is
    // written as WAV.
    juce::File write(const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0,
                     int bits = 32)
    {
        const auto file = folder.getChildFile(name);
        std::unique_ptr<juce::AudioFormat> format;
        if (name.endsWith(".flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else if (name.endsWith(".aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format->createWriterFor(stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        EXPECT_NE(writer, nullptr);
        // The writer now owns the stream, so the unique_ptr lets go to avoid a second delete. The
        // writer closes the file when it is destroyed at the end of this function.
        stream.release();
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
        return file;
    }

    // A file that cannot be read gives an empty buffer, which then fails every identical()
    // comparison instead of crashing the test.
    static juce::AudioBuffer<float> read(const juce::File& file, int* bits = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        if (reader == nullptr)
            return {};
        if (bits != nullptr)
            *bits = (int) reader->bitsPerSample;
        // The buffer takes the file's own channel count and length, so a mono file reads back as
        // one channel.
        juce::AudioBuffer<float> audio((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // level scales samples into [-0.5, 0.5). That puts the peak just under 20·log10(0.5) ≈ -6.02
    // dBFS, which is why the first test expects "peak -6.0 dBFS".
    static juce::AudioBuffer<float> noise(int channels, int samples, float level = 0.5f)
    {
        // The fixed seed makes every call with the same shape return the same noise.
        juce::Random random(11);
        juce::AudioBuffer<float> audio(channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < samples; ++n)
                audio.setSample(c, n, level * (random.nextFloat() * 2 - 1));
        return audio;
    }

    // The processor in this process, set up as the renderer sets up its own.
    static juce::AudioBuffer<float> process(juce::AudioBuffer<float> audio,
                                            const std::function<void(Sublane2AudioProcessor&)>& setUp,
                                            int blockSize = 512)
    {
        // The layout must match the file's channel count before setUp and prepareToPlay, just as
        // it is for the renderer.
        Sublane2AudioProcessor processor;
        const auto set = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        processor.setBusesLayout(layout);
        setUp(processor);
        // The rate is 48000 Hz, the default that write() uses for every file these tests render.
        processor.prepareToPlay(48000.0, blockSize);

        juce::MidiBuffer midi;
        // The last block may be short: 48000 samples in blocks of 512 make 93 full blocks (47616
        // samples) and a final block of 384.
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin(blockSize, audio.getNumSamples() - start);
            // The view points into audio's own channels at an offset, so processing happens in
            // place. The parameter was taken by value, so the caller's buffer is left unchanged.
            juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor.processBlock(view, midi);
        }
        return audio;
    }

    static bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // A difference in shape means not identical, so an empty buffer from read() never matches
        // real audio.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()))
                return false;
        return true;
    }

    static void set(Sublane2AudioProcessor& processor, const char* id, float value)
    {
        auto* p = processor.parameters.getParameter(id);
        // The plain value is converted to the normalised 0..1 range that setValueNotifyingHost
        // takes; for example, frequencycut 150 becomes its position within the parameter's range.
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    // This member initialiser runs before the constructor body, so the folder's path is known when
    // createDirectory is called.
    juce::File folder = testing_support::makeTemporaryFolder("sublane-render");
};
} // namespace

TEST_F(RenderFixture, DisabledIsBitIdenticalToTheInput)
{
    const auto in = noise(2, 30000);
    const auto input = write("in.wav", in);
    const auto out = folder.getChildFile("new folder/out.wav"); // made when missing
    const auto run = render({"--set", "enable=Off", "-o", out.getFullPathName(), input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // 30000 samples at 48000 Hz last 0.625 s, so the line begins with "0.6".
    EXPECT_TRUE(run.output.startsWith("out.wav: 0.6")) << run.output;
    EXPECT_TRUE(run.output.contains(" s, peak -6.0 dBFS, ")) << run.output;
    EXPECT_TRUE(run.output.contains("x real time")) << run.output;
    // With enable off, the file written must hold exactly the samples that went in.
    EXPECT_TRUE(identical(read(out), in));
}

TEST_F(RenderFixture, APresetAndSettingsGiveTheProcessorsOutputWhateverTheBlockSize)
{
    // The factory bank where the renderer, like the plug-in, looks for it.
    const auto factory = juce::File(juce::SystemStats::getEnvironmentVariable("SUBLANE_SYSTEM_DATA_DIR", {}))
                             .getChildFile("Audio/Presets/Corvane/Sublane 2");
    // The factory presets are copied to where the renderer looks, so that --preset can find the
    // bank by name.
    ASSERT_TRUE(juce::File(SUBLANE_SOURCE_DIR "/presets/factory").copyDirectoryTo(factory));

    const auto in = noise(2, 48000);
    const auto input = write("in.wav", in);
    const auto expected = process(in,
                                  [&](Sublane2AudioProcessor& p)
                                  {
                                      for (const auto& preset : p.presetManager.getPresets())
                                          if (preset.name == "Tighter Kick and Bass")
                                              p.presetManager.loadPreset(preset.presetIndex);
                                      set(p, "width", 10.0f);
                                  });
    // The expected output must differ from the input; otherwise a renderer that passed audio
    // through untouched would pass this test.
    EXPECT_FALSE(identical(expected, in));

    // Block sizes below, at and above the reference 512 must all give identical output, so the
    // result cannot depend on where blocks split.
    for (auto* block : {"512", "64", "4096"})
    {
        const auto out = folder.getChildFile(juce::String("out") + block + ".wav");
        const auto run = render({"--preset", "Tighter Kick and Bass", "--set", "width=10", "--block", block, "-o",
                                 out.getFullPathName(), input.getFullPathName()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(identical(read(out), expected)) << block;
    }
    // Going three levels up from the bank (past Corvane and Presets) reaches the Audio folder
    // under the data directory, which this test created.
    factory.getParentDirectory().getParentDirectory().getParentDirectory().deleteRecursively();
}

TEST_F(RenderFixture, MonoAndFlacInputsKeepTheirLayoutAndBitDepthOnRequest)
{
    const auto mono = noise(1, 20000);
    const auto monoFile = write("mono.wav", mono);
    // The value is given with its unit, "150 Hz"; the expectation sets the plain number 150.
    auto run = render({"--set", "enablecut=On", "--set", "frequencycut=150 Hz", "-o",
                       folder.getChildFile("mono-out.wav").getFullPathName(), monoFile.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto monoExpected = process(mono,
                                      [](Sublane2AudioProcessor& p)
                                      {
                                          set(p, "enablecut", 1.0f);
                                          set(p, "frequencycut", 150.0f);
                                      });
    EXPECT_TRUE(identical(read(folder.getChildFile("mono-out.wav")), monoExpected));

    // FLAC, 24 bits: the renderer processes what it decodes.
    const auto flac = write("in.flac", noise(2, 20000), 48000.0, 24);
    // The expectation is built from the decoded FLAC samples, because those are what the renderer
    // processes.
    const auto decoded = read(flac);
    run = render({"--set", "midmode=mid", "--keep-bit-depth", "-o",
                  folder.getChildFile("flac-out.wav").getFullPathName(), flac.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int bits = 0;
    const auto flacOut = read(folder.getChildFile("flac-out.wav"), &bits);
    EXPECT_EQ(bits, 24);
    const auto flacExpected = process(decoded, [](Sublane2AudioProcessor& p) { set(p, "midmode", 1.0f); });
    ASSERT_EQ(flacOut.getNumSamples(), flacExpected.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < flacOut.getNumSamples(); n += 97)
            EXPECT_NEAR(flacOut.getSample(c, n), flacExpected.getSample(c, n), 1.0f / (1 << 23));
}

TEST_F(RenderFixture, SeveralInputsGoToAFolderInParallel)
{
    // Given several inputs, -o names a folder, and each output is named after its input with a
    // .wav extension.
    juce::StringArray args{"--set", "width=0", "-o", folder.getChildFile("outs").getFullPathName()};
    for (int i = 0; i < 5; ++i)
        args.add(
            write("take " + juce::String(i) + (i % 2 ? ".wav" : ".flac"), noise(2, 10000), 48000.0, i % 2 ? 32 : 16)
                .getFullPathName());

    const auto run = render(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int i = 0; i < 5; ++i)
    {
        const auto out = folder.getChildFile("outs/take " + juce::String(i) + ".wav");
        EXPECT_EQ(read(out).getNumSamples(), 10000) << out.getFileName();
        EXPECT_TRUE(run.output.contains(out.getFileName() + ": ")) << run.output;
    }
}

TEST_F(RenderFixture, BadInputsAreRefusedAndLeaveNoOutput)
{
    const auto good = write("good.wav", noise(2, 1000));
    const auto threeChannels = write("three.wav", noise(3, 1000));
    // The file is named .wav but holds text, so the refusal cannot come from the file name alone.
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("not audio");
    const auto existing = folder.getChildFile("existing.wav");
    existing.replaceWithText("keep me");
    // Found by fuzzing: a header announcing more samples than the file holds; JUCE reads
    // silence for the rest, and an announced five hours became a 7 GB output.
    const auto truncated = folder.getChildFile("truncated.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(good.loadFileAsData(bytes));
        // Keeping half the bytes leaves the header's 1000 frames announced while only about half
        // of them remain in the file.
        ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    }
    const auto truncatedAiff = folder.getChildFile("truncated.aiff");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(write("whole.aiff", noise(2, 1000), 48000.0, 16).loadFileAsData(bytes));
        // The whole file is deleted again so that only the inputs listed in the cases stay in the
        // folder.
        folder.getChildFile("whole.aiff").deleteFile();
        ASSERT_TRUE(truncatedAiff.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    }
    // The same in FLAC, whose size gives no bound: a 535-byte file announcing four hours
    // became a 2.7 GB output. Its frames are counted.
    // Found by fuzzing: an AIFF header naming 0-bit samples made JUCE's reader divide by
    // its zero bytes per frame.
    const auto zeroBits = folder.getChildFile("zero-bits.aiff");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(write("whole.aiff", noise(1, 1000), 48000.0, 16).loadFileAsData(bytes));
        folder.getChildFile("whole.aiff").deleteFile();
        auto* data = static_cast<char*>(bytes.getData());
        const std::string_view text(data, bytes.getSize());
        const auto comm = text.find("COMM");
        ASSERT_NE(comm, std::string_view::npos);
        data[comm + 14] = data[comm + 15] = 0; // the sample size, after channels and frames
        ASSERT_TRUE(zeroBits.replaceWithData(bytes.getData(), bytes.getSize()));
    }
    // Found by fuzzing: a WAV header declaring 65,534 channels took JUCE's reader past the
    // speakers it knows.
    const auto manyChannels = folder.getChildFile("many-channels.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(good.loadFileAsData(bytes));
        auto* data = static_cast<char*>(bytes.getData());
        const auto fmt = std::string_view(data, bytes.getSize()).find("fmt ");
        ASSERT_NE(fmt, std::string_view::npos);
        // The channels, little-endian after the chunk's size and the format tag.
        data[fmt + 10] = (char) 0xfe;
        data[fmt + 11] = (char) 0xff;
        ASSERT_TRUE(manyChannels.replaceWithData(bytes.getData(), bytes.getSize()));
    }
    const auto truncatedFlac = folder.getChildFile("truncated.flac");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(write("whole.flac", noise(2, 30000), 48000.0, 24).loadFileAsData(bytes));
        ASSERT_TRUE(truncatedFlac.replaceWithData(bytes.getData(), bytes.getSize() / 2));
        // As with the AIFF, the whole file is removed, which keeps the folder count at nine below.
        folder.getChildFile("whole.flac").deleteFile();
    }

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    const auto out = folder.getChildFile("out.wav").getFullPathName();
    // Problems in reading an input exit with 1; bad options, values, presets and output paths exit
    // with 2.
    const Case cases[] = {
        {{"-o", out, folder.getChildFile("missing.wav").getFullPathName()}, 1, "no such file"},
        {{"-o", out, text.getFullPathName()}, 1, "not a WAV, AIFF or FLAC file"},
        {{"-o", out, threeChannels.getFullPathName()}, 1, "3 channels (mono or stereo only)"},
        {{"-o", out, truncated.getFullPathName()}, 1, "header promises more audio than the file holds"},
        {{"-o", out, truncatedAiff.getFullPathName()}, 1, "header promises more audio than the file holds"},
        {{"-o", out, truncatedFlac.getFullPathName()}, 1, "header promises more audio than the file holds"},
        {{"-o", out, zeroBits.getFullPathName()}, 1, "0-bit samples (8, 16, 24 or 32 only)"},
        {{"-o", out, manyChannels.getFullPathName()}, 1, "65534 channels (mono or stereo only)"},
        {{"--preset", "No Such Preset", "-o", out, good.getFullPathName()}, 2, "no preset \"No Such Preset\""},
        {{"--set", "loudness=3", "-o", out, good.getFullPathName()}, 2, "unknown parameter \"loudness\""},
        {{"--set", "frequency=5000", "-o", out, good.getFullPathName()}, 2, "out of range for frequency"},
        {{"--set", "slope=60dB", "-o", out, good.getFullPathName()}, 2, "\"60dB\" is not a value of slope"},
        {{"--set", "width", "-o", out, good.getFullPathName()}, 2, "--set takes ID=VALUE"},
        {{"--set", "width=nan", "-o", out, good.getFullPathName()}, 2, "\"nan\" is not a number for width"},
        {{"--set", "frequency=inf", "-o", out, good.getFullPathName()}, 2, "\"inf\" is not a number for frequency"},
        {{"--set", "frequencycut=-inf Hz", "-o", out, good.getFullPathName()}, 2, "is not a number for frequencycut"},
        {{"--set", "width=", "-o", out, good.getFullPathName()}, 2, "\"\" is not a number for width"},
        {{"--set", "slope=nan", "-o", out, good.getFullPathName()}, 2, "\"nan\" is not a value of slope"},
        {{"-o", good.getFullPathName(), good.getFullPathName()}, 2, "is an input"},
        {{"-o", existing.getFullPathName(), good.getFullPathName()}, 2, "exists (use --overwrite"},
        {{"--block", "0", "-o", out, good.getFullPathName()}, 2, "--block takes"},
        {{"--bogus", "-o", out, good.getFullPathName()}, 2, "unknown option --bogus"},
        {{good.getFullPathName()}, 2, "no output given"},
    };

    for (const auto& c : cases)
    {
        const auto run = render(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.joinIntoString(" ") << "\n" << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << c.args.joinIntoString(" ") << "\n" << run.output;
        // No refused run may leave even a partial out.wav behind.
        EXPECT_FALSE(folder.getChildFile("out.wav").exists()) << c.args.joinIntoString(" ");
    }

    EXPECT_EQ(existing.loadFileAsString(), "keep me");
    // Nine inputs remain: good, three, notes, existing, truncated.wav, truncated.aiff, zero-bits,
    // many-channels and truncated.flac. Each whole.* file was deleted, and out.wav never appeared.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 9); // the inputs: no temporary files either

    // Asked to, it replaces the existing file.
    EXPECT_EQ(render({"--overwrite", "-o", existing.getFullPathName(), good.getFullPathName()}).exitCode, 0);
    EXPECT_EQ(read(existing).getNumSamples(), 1000);
}

// Found by fuzzing: JUCE's strings read past the end of broken UTF-8, and an overlong
// form of a zero byte ends the decoded text early. Such arguments are refused before JUCE
// reads them; a name in UTF-8 beyond ASCII renders.
TEST_F(RenderFixture, ArgumentsThatAreNotUtf8AreRefused)
{
    const auto input = write("good.wav", noise(2, 1000));
    const std::string inputPath = input.getFullPathName().toStdString();
    const std::string outFolder = folder.getFullPathName().toStdString() + "/";
    // The log sits beside the folder rather than inside it, so the folder keeps exactly one file,
    // good.wav, in the count below.
    const auto log = folder.getParentDirectory().getChildFile(folder.getFileName() + "-log.txt");

    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        // An output name in Latin-1, as a file name in another encoding reaches a program.
        {{"-o", outFolder + "caf\xe9.wav", inputPath}, "argument 2 is not UTF-8 text"},
        {{"-o", outFolder + "out.wav", "--set", "width=\xc0\x80", inputPath}, "argument 4 is not UTF-8 text"},
        {{"-o", outFolder + "out\xc0\x80.wav", inputPath}, "argument 2 is not UTF-8 text"},
        {{"-o", outFolder + "out.wav", inputPath + "\xff"}, "argument 3 is not UTF-8 text"},
    };
    for (const auto& c : cases)
    {
        const auto run = renderBytes(c.args, log);
        EXPECT_EQ(run.exitCode, 2) << c.message << "\n" << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        // A refused run creates nothing in the folder; only the input remains.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << c.message;
    }

    // An output name that is valid multi-byte UTF-8 must render normally.
    const auto run = renderBytes({"-o", outFolder + "caf\xc3\xa9 \xe2\x80\x94 out.wav", inputPath}, log);
    // The log lies outside the folder that the fixture deletes, so it has to be removed here.
    log.deleteFile();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The name is decoded as UTF-8 so that JUCE builds the same path the renderer was given in
    // bytes.
    EXPECT_EQ(read(folder.getChildFile(juce::CharPointer_UTF8("caf\xc3\xa9 \xe2\x80\x94 out.wav"))).getNumSamples(),
              1000);
}

TEST_F(RenderFixture, APresetFileWithAValueThatIsNoNumberKeepsThatParametersDefault)
{
    const auto in = noise(2, 20000);
    const auto input = write("in.wav", in);
    const auto preset = folder.getChildFile("damaged.vpre");
    // Both width entries, nan and inf, are not numbers, so width keeps its default, while
    // frequency and midmode take effect.
    preset.replaceWithText("<sublane2 version=\"2.1.4\"><PARAM id=\"width\" value=\"nan\"/>"
                           "<PARAM id=\"frequency\" value=\"321\"/><PARAM id=\"midmode\" value=\"1\"/>"
                           "<PARAM id=\"width\" value=\"inf\"/></sublane2>");

    const auto out = folder.getChildFile("out.wav");
    const auto run =
        render({"--preset", preset.getFullPathName(), "-o", out.getFullPathName(), input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Only frequency and midmode are set, so the expectation leaves width at its default as well.
    const auto expected = process(in,
                                  [](Sublane2AudioProcessor& p)
                                  {
                                      set(p, "frequency", 321.0f);
                                      set(p, "midmode", 1.0f);
                                  });
    EXPECT_TRUE(identical(read(out), expected));
}
