/*
 * These tests check how the Sublane 2 processor saves and restores its state block. The block is
 * four fixed bytes, a 4-byte little-endian text length, the XML text and a closing zero. The
 * helpers at the top read all eleven parameters into a map, so that whole states can be compared.
 * They also build blocks either through corvane::StateBlock::write or byte by byte. The tests
 * cover round trips, the exact layout, hand-written blocks and refused blocks. They also cover
 * random damage, the order of the framework's updater and load/save hooks, and whether a save or
 * restore writes properties on the live tree.
 */
#include "framework/StateBlock.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Parameter ids in the order used for reads. There are eleven, which is the child count that
// BlockLayout expects in a saved tree.
const char* const allIds[] = {"enable", "frequency",   "slope",     "midmode",  "width",   "frequencycut",
                              "phase",  "enablewidth", "enablecut", "viewmode", "audition"};

// Reads the plain (not normalised) value of each id into a map, so two processors compare with a
// single == and a failure prints every value.
std::map<juce::String, float> valuesOf(Sublane2AudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* id : allIds)
        values[id] = processor.parameters.getRawParameterValue(id)->load();
    return values;
}

void set(Sublane2AudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameters.getParameter(id);
    // setValueNotifyingHost takes a 0..1 value, so the plain value is mapped through the
    // parameter's own range first. This goes through the same path a host uses.
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

// Each value differs from the parameter's default, so a restore that fell back to defaults would
// fail the comparisons.
void setNonDefaults(Sublane2AudioProcessor& processor)
{
    set(processor, "enable", 0);
    set(processor, "frequency", 123);
    set(processor, "slope", 3);
    set(processor, "midmode", 2);
    set(processor, "width", 37);
    set(processor, "frequencycut", 45);
    set(processor, "phase", 1);
    set(processor, "enablewidth", 0);
    set(processor, "enablecut", 1);
    set(processor, "viewmode", 1);
    set(processor, "audition", 1);
}

// Produces a correctly framed block from any XML that juce::parseXML accepts, written by the same
// writer the processor uses.
juce::MemoryBlock blockFor(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto xml = juce::parseXML(xmlText);
    corvane::StateBlock::write(*xml, block);
    return block;
}

// A block of the right layout around any text.
juce::MemoryBlock rawBlock(const char* text)
{
    // Builds the frame by hand, so text that the writer would never produce can still be fed in.
    // swapIfBigEndian stores the length little-endian on any host, and the length excludes the
    // closing zero.
    juce::MemoryBlock block("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32) strlen(text));
    block.append(&length, 4);
    block.append(text, strlen(text) + 1);
    return block;
}

juce::MemoryBlock savedState(Sublane2AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}
} // namespace

TEST(State, RoundTripIntoAFreshInstance)
{
    Sublane2AudioProcessor source;
    setNonDefaults(source);
    const auto block = savedState(source);

    Sublane2AudioProcessor restored;
    // Only the block moves between instances, so nothing can leak through shared objects.
    restored.setStateInformation(block.getData(), (int) block.getSize());

    EXPECT_EQ(valuesOf(restored), valuesOf(source));
    // Comparing with a default instance shows the equality above came from the restore, not from
    // both sides being at their defaults.
    EXPECT_NE(valuesOf(restored), valuesOf(*std::make_unique<Sublane2AudioProcessor>()));
    EXPECT_EQ(restored.parameters.state.getType().toString(), "sublane2");
    // A fresh restore leaves no preset_path on the live tree, even though the saved block carries
    // one (see the last test).
    EXPECT_FALSE(restored.parameters.state.hasProperty("preset_path"));
}

TEST(State, BlockLayout)
{
    Sublane2AudioProcessor processor;
    const auto block = savedState(processor);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    const auto size = block.getSize();

    // Nine bytes is the smallest possible frame: four fixed bytes, four length bytes and one
    // closing zero.
    ASSERT_GT(size, 9u);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    // The stored length counts only the text. For a 100-byte text the block is 109 bytes, so the
    // length is size - 9.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), size - 9);
    EXPECT_EQ(bytes[size - 1], 0);

    // A multi-line document: declaration, CR LF line ends, the tree with its version.
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8), (int) size - 9);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<sublane2"));
    EXPECT_TRUE(text.endsWith("</sublane2>\r\n"));
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("version"), "2.1.4");
    // One PARAM child per parameter in allIds.
    EXPECT_EQ(xml->getNumChildElements(), 11);

    for (const auto& line : juce::StringArray::fromLines(text))
        EXPECT_LE(line.length(), 120) << line;
}

TEST(State, AFrozenBlockWrittenByHandKeepsLoading)
{
    // Written from the format description, not by this code.
    const char text[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                        "<sublane2 version=\"2.1.4\">\r\n"
                        "  <PARAM id=\"frequency\" value=\"250.0\"/>\r\n"
                        "  <PARAM id=\"midmode\" value=\"1.0\"/>\r\n"
                        "  <PARAM id=\"enablecut\" value=\"1.0\"/>\r\n"
                        "</sublane2>\r\n";
    juce::MemoryBlock block;
    const juce::uint8 header[] = {0x56, 0x43, 0x32, 0x21};
    block.append(header, 4);
    const auto length = (juce::uint32)(sizeof(text) - 1);
    // The length is written out little-endian by hand, independent of the code under test. The
    // upper two bytes are zero because this text is far shorter than 65536 bytes.
    const juce::uint8 lengthBytes[] = {(juce::uint8) length, (juce::uint8)(length >> 8), 0, 0};
    block.append(lengthBytes, 4);
    block.append(text, sizeof(text)); // includes the trailing zero

    Sublane2AudioProcessor processor;
    set(processor, "width", 30);
    processor.setStateInformation(block.getData(), (int) block.getSize());
    const auto values = valuesOf(processor);
    EXPECT_FLOAT_EQ(values.at("frequency"), 250.0f);
    EXPECT_FLOAT_EQ(values.at("midmode"), 1.0f);
    EXPECT_FLOAT_EQ(values.at("enablecut"), 1.0f);
    // A restore replaces the whole state rather than merging into it.
    EXPECT_FLOAT_EQ(values.at("width"), 100.0f); // absent from the block: back to its default
}

TEST(State, ForeignBlocksChangeNothing)
{
    Sublane2AudioProcessor source;
    setNonDefaults(source);
    const auto good = savedState(source);
    const auto* goodBytes = static_cast<const char*>(good.getData());

    // Overwrites bytes 4 to 7 (the length field) of a copy of the good block, in host byte order.
    auto withLength = [&](juce::uint32 length)
    {
        juce::MemoryBlock b(good);
        b.copyFrom(&length, 4, 4);
        return b;
    };
    // Only the first byte changes, so the rest of the frame and the text stay valid.
    auto withMagic = [&]
    {
        juce::MemoryBlock b(good);
        b[0] = 'X';
        return b;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // Each case stands for one way a block can be refused: frame size, magic, length, parse, root
    // tag, or a tree that would not save back the same.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than nine bytes", juce::MemoryBlock(goodBytes, 5)},
        {"exactly eight bytes", juce::MemoryBlock(goodBytes, 8)},
        {"wrong magic", withMagic()},
        {"stored length 0", withLength(0)},
        {"stored length negative as int", withLength(0x80000000u)},
        {"stored length past the end of a cut block", juce::MemoryBlock(goodBytes, good.getSize() / 2)},
        {"text that does not parse",
         rawBlock("<sublane2 version=\"2.1.4><PARAM id=\"width\" value=\"3\"/></sublane2>")},
        {"text that is not XML", rawBlock("width=3")},
        {"another root tag", blockFor("<marlo version=\"2.1.4\"><PARAM id=\"width\" value=\"3\"/></marlo>")},
        {"root tag with a suffix", blockFor("<sublane2x><PARAM id=\"width\" value=\"3\"/></sublane2x>")},
        // Found by fuzzing: a UTF-8 lead byte at the end of the text made JUCE's XML reader
        // step over the terminating zero and read on past the end.
        {"broken UTF-8", rawBlock("<sublane2><PARAM id=\"width\" value=\"3\"/>\xff")},
        // Also found by fuzzing: JUCE reads the first of two same-named attributes and
        // saves the last, so the project would change on its next save.
        // And an element name in an overlong UTF-8 form, which JUCE reads but writes back
        // otherwise: the host's next save would have lost the state.
        {"a state that does not read back the same",
         rawBlock("<sublane2><PARAM id=\"midmode\" value=\"1\"/><PAR\xc0\xb2 id=\"width\" value=\"3\"/></sublane2>")},
        {"an attribute named twice",
         rawBlock("<sublane2><PARAM id=\"frequency\" value=\"150\" value=\"1\"/></sublane2>")},
    };

    // Each case gets a new processor with two values moved off their defaults, so both "changed"
    // and "reset to defaults" count as failures.
    for (const auto& c : cases)
    {
        Sublane2AudioProcessor target;
        set(target, "width", 12);
        set(target, "frequency", 1500);
        const auto before = valuesOf(target);

        target.setStateInformation(c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ(valuesOf(target), before) << c.what;
        EXPECT_EQ(target.parameters.state.getType().toString(), "sublane2") << c.what;
        // Even a refused block counts as a restore attempt, so the restore time is expected to be
        // set.
        EXPECT_NE(target.getLastStateRestoreTime(), 0u) << c.what;
    }
}

TEST(State, StoredLengthPastTheEndReadsWhatIsThere)
{
    Sublane2AudioProcessor source;
    set(source, "width", 42);
    auto block = savedState(source);
    const juce::uint32 huge = 0x7fffffff;
    // Only the length field is wrong here. Unlike the cut block among the foreign cases, the whole
    // text is still present, and it is expected to load.
    block.copyFrom(&huge, 4, 4);

    Sublane2AudioProcessor target;
    target.setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ(target.parameters.getRawParameterValue("width")->load(), 42.0f);
}

TEST(State, RootTagDifferingOnlyInCaseIsAccepted)
{
    // Only the case of the root tag differs, and the block still loads.
    const auto block = blockFor("<SubLane2 version=\"2.1.4\"><PARAM id=\"width\" value=\"25\"/></SubLane2>");
    Sublane2AudioProcessor processor;
    processor.setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue("width")->load(), 25.0f);
}

namespace
{
// A product with its own updater and hooks, to watch the framework's order of work.
struct RecordingUpdater final : corvane::PresetUpdater
{
    // Edits the tree it is given and returns a different tree. The test then shows that the edited
    // input, not the return value, becomes the state.
    juce::ValueTree update(juce::ValueTree state) override
    {
        seen = state;
        // ValueTree copies share one underlying tree, so this property set is visible through
        // every handle to it.
        state.setProperty("migrated", true, nullptr);
        return juce::ValueTree("ignored");
    }
    juce::ValueTree seen;
};

struct RecordingProcessor final : corvane::CorvaneProcessor
{
    explicit RecordingProcessor(RecordingUpdater& u)
        : corvane::CorvaneProcessor(BusesProperties()
                                        .withInput("Input", juce::AudioChannelSet::stereo())
                                        .withOutput("Output", juce::AudioChannelSet::stereo()),
                                    &u)
    {
        addParameterFloat("gain", "Gain", 0, 10, 1, "", 1, true);
        // The test checks right after construction that this product's state tree is also named
        // sublane2.
        createStateTree();
    }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processAudioBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void aboutToSaveState(bool p, bool i) override { log.add("aboutToSave " + flags(p, i)); }
    void stateSaved(bool p, bool i) override { log.add("saved " + flags(p, i)); }
    void aboutToLoadState(bool p, bool i) override { log.add("aboutToLoad " + flags(p, i)); }
    void stateLoaded(bool p, bool i) override { log.add("loaded " + flags(p, i)); }
    void parameterChanged(const juce::String& id, float v) override { log.add(id + "=" + juce::String(v)); }

    // Packs the two hook flags into two digits. For example, p = true and i = false gives "10".
    static juce::String flags(bool p, bool i) { return juce::String((int) p) + juce::String((int) i); }
    juce::StringArray log;
};
} // namespace

TEST(State, UpdaterEditsTheVeryTreeThatIsAppliedAndHooksRunInOrder)
{
    RecordingUpdater updater;
    RecordingProcessor processor(updater);
    EXPECT_EQ(processor.parameters.state.getType().toString(), "sublane2");

    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // A plain host save runs exactly these two hooks, with both flags false.
    EXPECT_EQ(processor.log, juce::StringArray({"aboutToSave 00", "saved 00"}));

    processor.log.clear();
    const auto edited = blockFor("<sublane2><PARAM id=\"gain\" value=\"7.5\"/></sublane2>");
    processor.setStateInformation(edited.getData(), (int) edited.getSize());

    // Parameter callbacks arrive between aboutToLoad and loaded, so the loaded hook sees the new
    // values.
    EXPECT_EQ(processor.log, juce::StringArray({"aboutToLoad 00", "gain=7.5", "loaded 00"}));
    EXPECT_TRUE(processor.parameters.state.getProperty("migrated"));
    // The live state is the very tree the updater edited, not a copy of it.
    EXPECT_TRUE(updater.seen == processor.parameters.state);

    // A foreign block runs no hook.
    processor.log.clear();
    const auto foreign = blockFor("<other/>");
    processor.setStateInformation(foreign.getData(), (int) foreign.getSize());
    // The root tag is checked before any hook runs.
    EXPECT_TRUE(processor.log.isEmpty());
}

TEST(State, RandomAndMutatedBlocksNeverCrashOrLeaveTheRange)
{
    Sublane2AudioProcessor source;
    setNonDefaults(source);
    const auto good = savedState(source);

    const auto goodText =
        juce::String::fromUTF8(static_cast<const char*>(good.getData()) + 8, (int) good.getSize() - 9);

    Sublane2AudioProcessor target;
    juce::Random random(20261212);

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock block;

        // One round in three uses 0 to 63 random bytes. Half of those, when at least four bytes
        // long, get the real magic so the parser goes further in.
        if (round % 3 == 0)
        {
            block.setSize((size_t) random.nextInt(64));
            random.fillBitsRandomly(block.getData(), block.getSize());
            if (block.getSize() >= 4 && random.nextBool())
                block.copyFrom("VC2!", 0, 4);
        }
        else
        {
            // The other rounds apply 1 to 8 random mutations to a copy of the good block.
            block = good;
            const int mutations = 1 + random.nextInt(8);
            for (int m = 0; m < mutations; ++m)
            {
                // The block never becomes empty, since truncation keeps at + 1 bytes and rawBlock
                // adds a zero, so nextInt always gets a positive bound.
                const auto at = (size_t) random.nextInt((int) block.getSize());
                switch (random.nextInt(4))
                {
                    case 3:
                    {
                        // A value that is no finite number, as damaged projects hold them.
                        const char* const damaged[] = {"nan", "inf", "-inf", "", "x", "NaN", "1e999"};
                        auto text = goodText;
                        // Searches from a random start. If no value attribute follows that point,
                        // the block stays as it is.
                        const auto valueAt = text.indexOf(random.nextInt(juce::jmax(1, text.length())), "value=\"");
                        if (valueAt >= 0)
                        {
                            // Seven is the length of value=" itself. For value="250.0" starting at
                            // 40, start is 47 and end is 52, so five characters are replaced.
                            const auto start = valueAt + 7;
                            const auto end = text.indexOfChar(start, '"');
                            text = text.replaceSection(start, juce::jmax(0, end - start), damaged[random.nextInt(7)]);
                            // The block is rebuilt from the clean text, so earlier mutations in
                            // this round are dropped.
                            block = rawBlock(text.toRawUTF8());
                        }
                        break;
                    }
                    case 0:
                        block[at] = (char) random.nextInt(256);
                        break;
                    case 1:
                        // Truncates the block right after byte at.
                        block.setSize(at + 1);
                        break;
                    default:
                        // Inserts the first 0 to 8 characters of this string at position at.
                        block.insert("\"<>/9e99-", (size_t) random.nextInt(9), at);
                        break;
                }
            }
        }

        // The same target is reused over all rounds, so a bad value left by one round would also
        // break later checks.
        target.setStateInformation(block.getData(), (int) block.getSize());

        for (auto* id : allIds)
        {
            auto* p = target.parameters.getParameter(id);
            const auto value = target.parameters.getRawParameterValue(id)->load();
            // Every value must be finite and inside its parameter's range after every kind of
            // input.
            ASSERT_TRUE(std::isfinite(value)) << id;
            ASSERT_GE(value, p->getNormalisableRange().start) << id;
            ASSERT_LE(value, p->getNormalisableRange().end) << id;
        }
    }
}

TEST(State, SavesAndRestoresNeverWriteTheLiveTree)
{
    // The live tree may be copied on other threads under the parameter state's own lock
    // (a preset save, the initial state): nothing else may change it behind that lock.
    struct Watcher final : juce::ValueTree::Listener
    {
        // The listener is removed in the destructor, before the reference it holds goes away.
        explicit Watcher(juce::ValueTree& t) : tree(t) { tree.addListener(this); }
        ~Watcher() override { tree.removeListener(this); }
        void valueTreePropertyChanged(juce::ValueTree& changed, const juce::Identifier& property) override
        {
            // Only properties set on the root itself count, not changes in child trees.
            if (changed == tree)
                writes.add(property.toString());
        }
        juce::ValueTree& tree;
        juce::StringArray writes;
    };

    Sublane2AudioProcessor processor;
    setNonDefaults(processor);
    Watcher watcher(processor.parameters.state);

    const auto saved = savedState(processor);
    const auto xml = corvane::StateBlock::read(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    // The saved block carries preset_path, yet the live tree has none. The save therefore adds it
    // to a copy.
    EXPECT_TRUE(xml->hasAttribute("preset_path"));
    EXPECT_EQ(xml->getStringAttribute("version"), "2.1.4");

    const auto withPath = blockFor("<sublane2 version=\"1.0.0\" preset_path=\"/somewhere/A.vpre\">"
                                   "<PARAM id=\"width\" value=\"20\"/></sublane2>");
    processor.setStateInformation(withPath.getData(), (int) withPath.getSize());
    EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue("width")->load(), 20.0f);
    // An incoming preset_path is applied without being stored on the live tree.
    EXPECT_FALSE(processor.parameters.state.hasProperty("preset_path"));

    // Further paths that copy the live tree: another save, preset text, and the initial-state
    // capture.
    juce::ignoreUnused(savedState(processor), processor.presetManager.createPresetText("a", "b", "c"));
    processor.presetManager.captureInitialState();

    EXPECT_TRUE(watcher.writes.isEmpty()) << watcher.writes.joinIntoString(", ");
}
