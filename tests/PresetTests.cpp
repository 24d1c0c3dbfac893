/*
 * Tests of the preset library and the host's program calls on the plug-in's processor, each on a
 * fresh temporary pair of factory and user preset folders. A processor scans those folders when it
 * is built, so every test writes its preset files first and only then constructs the processor or
 * a library of its own. The helpers write preset XML, read and set parameters by real value, and
 * list presets as "name@index" so that one comparison checks both order and index. Some tests
 * drive the processor from a second thread, and some run checks as an unprivileged user through
 * runAsNobody, whose lambdas report with integer status codes.
 */
#include "TestSupport.h"
#include "framework/Folders.h"
#include "framework/StateBlock.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>

using corvane::Preset;
using corvane::PresetManager;
using testing_support::CapturingLogger;
using testing_support::runAsNobody;

namespace
{
// Factory and user preset folders in a temporary folder, where a new processor finds them.
struct PresetFolders : testing_support::TemporaryHome
{
    // Processors and libraries built while an instance lives find its factory() and user()
    // folders, so each test keeps its own files apart from every other test's.
    PresetFolders() : TemporaryHome("sublane-presets") {}
};

// A preset file with a few parameter values, as the plug-in writes them.
juce::File writePresetFile(const juce::File& file, std::map<juce::String, float> values = {},
                           const juce::String& categories = "", const juce::String& rootTag = "sublane2")
{
    // The root tag is the plug-in's own by default; the foreign-root test passes another tag to
    // show that loading does not depend on the root's name.
    juce::XmlElement xml(rootTag);
    // The version attribute the files carry; one test rewrites this exact text to make an older
    // file.
    xml.setAttribute("version", "2.1.4");
    xml.setAttribute("author", "Tester");
    // The description comes from the file name, so "B.vpre" reads "About B", as the scan test
    // expects.
    xml.setAttribute("description", "About " + file.getFileNameWithoutExtension());
    xml.setAttribute("categories", categories);
    // std::map iterates by key, so the PARAM elements come out sorted by id whatever order the
    // caller wrote them in.
    for (const auto& [id, value] : values)
    {
        auto* param = xml.createNewChildElement("PARAM");
        param->setAttribute("id", id);
        param->setAttribute("value", value);
    }
    // Creating the parent first lets callers pass paths such as "Bass/X.vpre" into sub-folders
    // that do not exist yet.
    file.getParentDirectory().createDirectory();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions that
    // return void, and this one returns the file.
    EXPECT_TRUE(file.replaceWithText(xml.toString()));
    return file;
}

float value(Sublane2AudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue(id)->load();
}

void set(Sublane2AudioProcessor& processor, const char* id, float v)
{
    // setValueNotifyingHost takes a normalised value, so the real value is converted through the
    // parameter's own range first.
    auto* p = processor.parameters.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(v));
}

juce::StringArray namesOf(const juce::Array<Preset>& presets)
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add(preset.name + "@" + juce::String(preset.presetIndex));
    return names;
}

// Records the names that listeners hear, in call order, so tests can tell which loads and saves
// were really announced.
struct CountingListener final : PresetManager::Listener
{
    void presetSaved(const Preset& preset) override { saved.add(preset.name); }
    void presetLoaded(const Preset& preset) override { loaded.add(preset.name); }
    juce::StringArray saved, loaded;
};
} // namespace

// Index 0 is the built-in "Initial Patch", then factory files, then user files, and within each
// folder its files come before its sub-folders. Names are ordered so that "B" comes before "a".
// "Loud.VPRE" is left out because the extension is matched with its case.
TEST(PresetLibrary, ScanOrdersFactoryThenUserWithFoldersAfterPresets)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("B.vpre"));
    writePresetFile(folders.factory().getChildFile("a.vpre"));
    writePresetFile(folders.factory().getChildFile("Bass/X.vpre"));
    writePresetFile(folders.user().getChildFile("Mine.vpre"));
    writePresetFile(folders.user().getChildFile("My Bass/Deep.vpre"));
    writePresetFile(folders.user().getChildFile("my_bass/Deeper.vpre")); // shares the node of "My Bass"
    writePresetFile(folders.user().getChildFile("Loud.VPRE"));           // not a preset where case matters

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;

    // Mine (user folder) comes before Deep and Deeper (user sub-folder); Loud.VPRE is missing from
    // the list.
    EXPECT_EQ(namesOf(library.getPresets()),
              juce::StringArray({"Initial Patch@0", "B@1", "a@2", "X@3", "Mine@4", "Deep@5", "Deeper@6"}));
    EXPECT_TRUE(library.hasFactoryPresets());
    EXPECT_TRUE(processor.toastManager.toasts.isEmpty());

    const auto presets = library.getPresets();
    // X lies in a factory sub-folder and still counts as a factory preset.
    EXPECT_TRUE(presets[0].factory && presets[3].factory);
    EXPECT_FALSE(presets[4].factory);
    // The built-in entry has no file, so its path is empty and its author is the built-in one.
    EXPECT_EQ(presets[0].path, "");
    EXPECT_EQ(presets[0].author, "Corvane");
    EXPECT_EQ(presets[1].author, "Tester");
    EXPECT_EQ(presets[1].description, "About B");
    EXPECT_EQ(presets[3].path, folders.factory().getChildFile("Bass/X.vpre").getFullPathName());

    const auto tree = library.getPresetTree();
    // The tree's root holds exactly two folder nodes, factory and then user.
    ASSERT_EQ(tree.getNumChildren(), 2);
    EXPECT_EQ(tree.getChild(0).getType().toString(), "f_factory");
    EXPECT_EQ(tree.getChild(0)["folder_name"].toString(), "Factory");
    // A folder node's type is "f_" and its name in lower case with spaces turned into underscores,
    // so "Bass" becomes "f_bass"; "My Bass" and "my_bass" both give "f_my_bass", which is why they
    // share a node.
    EXPECT_EQ(tree.getChild(0).getChild(3).getType().toString(), "f_bass");
    // The tree's preset node carries the same index as the flat list, so the tree and the list
    // point at the same entries.
    EXPECT_EQ((int) tree.getChild(0).getChild(3).getChild(0)["preset_index"], 3);

    const auto user = tree.getChild(1);
    EXPECT_EQ(user.getType().toString(), "f_user");
    ASSERT_EQ(user.getNumChildren(), 2); // Mine, then the one shared folder node
    EXPECT_EQ(user.getChild(1).getType().toString(), "f_my_bass");
    EXPECT_EQ(user.getChild(1).getNumChildren(), 2);
    // Which of the two spellings names the shared node is left open, so either one is accepted.
    EXPECT_TRUE(juce::StringArray({"My Bass", "my_bass"}).contains(user.getChild(1)["folder_name"].toString()));

    // The first entry is current after construction.
    EXPECT_EQ(library.getCurrentPreset().name, "Initial Patch");
    // The host sees every list entry as a program, the built-in one included: 1 + 3 factory + 3
    // user = 7.
    EXPECT_EQ(processor.getNumPrograms(), 7);
    EXPECT_EQ(processor.getProgramName(3), "X");
}

// Categories are split on commas, trimmed and sorted: "Pad, bass,Lead" gives Lead, Pad, bass
// (upper case first). "a,,b" keeps its empty entry, which sorts first, and an empty attribute
// gives an empty list.
TEST(PresetLibrary, CategoriesAreTrimmedAndSorted)
{
    PresetFolders folders;
    writePresetFile(folders.user().getChildFile("1.vpre"), {}, "Pad, bass,Lead");
    writePresetFile(folders.user().getChildFile("2.vpre"), {}, "a,,b");
    writePresetFile(folders.user().getChildFile("3.vpre"), {}, "");

    Sublane2AudioProcessor processor;
    const auto presets = processor.presetManager.getPresets();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0].categories, juce::StringArray({"Lead", "Pad", "bass"}));
    EXPECT_EQ(presets[1].categories, juce::StringArray({"", "a", "b"}));
    EXPECT_TRUE(presets[2].categories.isEmpty());
}

// With no factory file, a toast and an error log line report it, and the first user preset takes
// index 0.
TEST(PresetLibrary, WithoutFactoryPresetsTheFirstUserPresetLeadsYetIndexZeroIsTheInitialState)
{
    PresetFolders folders;
    writePresetFile(folders.user().getChildFile("Narrow.vpre"), {{"width", 20.0f}});

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;

    EXPECT_FALSE(library.hasFactoryPresets());
    ASSERT_EQ(processor.toastManager.toasts.size(), 1);
    EXPECT_EQ(processor.toastManager.toasts[0]->message, "No factory presets found! Please reinstall the plugin.");
    // The log line is written with a CRLF ending.
    EXPECT_TRUE(processor.logger.getLogFile().loadFileAsString().endsWith(
        " ERROR: No factory presets found! Please reinstall the plugin.\r\n"));

    EXPECT_EQ(library.getPresetByIndex(0).name, "Narrow");
    set(processor, "width", 55.0f);
    library.loadPreset(0);
    // 100 is neither Narrow's 20 nor the 55 set just before: loading index 0 restores the state
    // captured at construction, while the current preset's name becomes Narrow.
    EXPECT_EQ(value(processor, "width"), 100.0f); // the state captured at construction
    EXPECT_EQ(library.getCurrentPreset().name, "Narrow");

    // A library that never captured an initial state loads index 0 from its file.
    PresetManager uncaptured(processor, processor.parameters, nullptr, nullptr);
    uncaptured.factoryFolder = folders.factory();
    uncaptured.userFolder = folders.user();
    uncaptured.loadPresets();
    uncaptured.loadPreset(0);
    EXPECT_EQ(value(processor, "width"), 20.0f);
    EXPECT_EQ(uncaptured.getCurrentPreset().name, "Narrow");
}

TEST(PresetLibrary, LoadingAppliesValuesAndTellsListenersOnlyAfterARealApply)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("Cut.vpre"), {{"frequencycut", 45.0f}, {"enablecut", 1.0f}});
    // Malformed XML is still listed by its file name, and "Broken" sorts before "Cut", giving it
    // index 1.
    folders.factory().getChildFile("Broken.vpre").replaceWithText("<sublane2 this is not xml");

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;
    CountingListener listener;
    library.addListener(&listener);
    ASSERT_EQ(namesOf(library.getPresets()), juce::StringArray({"Initial Patch@0", "Broken@1", "Cut@2"}));

    // A real apply updates the values, the current preset, the host's current program and the
    // listeners, all at once.
    library.loadPreset(2);
    EXPECT_NEAR(value(processor, "frequencycut"), 45.0f, 0.01f);
    EXPECT_EQ(value(processor, "enablecut"), 1.0f);
    EXPECT_EQ(library.getCurrentPreset().name, "Cut");
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(listener.loaded, juce::StringArray({"Cut"}));

    // An unreadable file becomes current and applies nothing.
    library.loadPreset(1);
    EXPECT_EQ(library.getCurrentPreset().name, "Broken");
    EXPECT_NEAR(value(processor, "frequencycut"), 45.0f, 0.01f);
    EXPECT_EQ(listener.loaded.size(), 1);

    // Past the end or negative: nothing changes.
    for (int index : {3, 100, -1})
    {
        library.loadPreset(index);
        EXPECT_EQ(library.getCurrentPreset().name, "Broken") << index;
    }
    EXPECT_EQ(listener.loaded.size(), 1);

    // Index 0 brings back the initial state.
    library.loadPreset(0);
    EXPECT_EQ(value(processor, "enablecut"), 0.0f);
    EXPECT_EQ(listener.loaded, juce::StringArray({"Cut", "Initial Patch"}));
    library.removeListener(&listener);
}

// A file whose root tag is not the plug-in's own still applies its values, and the live state
// keeps the plug-in's root type, so a saved block can be restored.
TEST(PresetLibrary, AForeignRootTagAppliesItsValuesAndKeepsTheStateRestorable)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("Old.vpre"), {{"width", 25.0f}, {"midmode", 1.0f}}, "",
                    "MARLOSTATE");

    juce::MemoryBlock block;
    {
        Sublane2AudioProcessor processor;
        processor.presetManager.loadPreset(1);
        EXPECT_EQ(value(processor, "width"), 25.0f);
        EXPECT_EQ(processor.parameters.state.getType().toString(), "sublane2");
        // The block is saved while "Old" is current; a fresh processor restores both the values
        // and the current preset's name from it.
        processor.getStateInformation(block);
    }

    Sublane2AudioProcessor restored;
    restored.setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(value(restored, "width"), 25.0f);
    EXPECT_EQ(value(restored, "midmode"), 1.0f);
    EXPECT_EQ(restored.presetManager.getCurrentPreset().name, "Old");
    // The restore leaves no "preset_path" property behind on the live tree.
    EXPECT_FALSE(restored.parameters.state.hasProperty("preset_path"));
}

// Copies the bundled factory folder from the source directory named by the build macro, so this
// test checks the shipped presets themselves.
TEST(PresetLibrary, TheFactoryBankLoadsWithItsValues)
{
    PresetFolders folders;
    ASSERT_TRUE(juce::File(SUBLANE_SOURCE_DIR "/presets/factory").copyDirectoryTo(folders.factory()));

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;
    CountingListener listener;
    library.addListener(&listener);

    const auto presets = library.getPresets();
    // At least 13 list entries, the built-in one included.
    ASSERT_GE(presets.size(), 13);
    // The loop starts at 1 because the built-in entry has no file, no categories and no
    // description; each real load is announced once, giving size - 1 loads in all.
    for (int i = 1; i < presets.size(); ++i)
    {
        const auto& preset = presets.getReference(i);
        EXPECT_EQ(preset.author, "Corvane") << preset.name;
        EXPECT_TRUE(preset.description.isNotEmpty()) << preset.name;
        EXPECT_FALSE(preset.categories.isEmpty()) << preset.name;
        library.loadPreset(i);
    }
    EXPECT_EQ(listener.loaded.size(), presets.size() - 1);

    // Loads a preset by its name, and fails the test when no preset has that name.
    auto load = [&](const juce::String& name)
    {
        for (const auto& preset : presets)
            if (preset.name == name)
                return library.loadPreset(preset.presetIndex);
        FAIL() << name;
    };
    load("Vinyl Mono Below 100 Hz");
    EXPECT_EQ(value(processor, "midmode"), 1.0f);
    EXPECT_NEAR(value(processor, "frequency"), 100.0f, 0.01f);
    EXPECT_EQ(value(processor, "enablecut"), 1.0f);
    load("Rumble Cut 48 dB");
    EXPECT_EQ(value(processor, "slope"), 3.0f);
    EXPECT_EQ(value(processor, "enablewidth"), 0.0f);
    library.removeListener(&listener);
}

// Saving writes XML with CRLF line endings, makes a file inside the user folder the current
// preset, tells the host of a program change, and toasts. Saves outside both folders, failed
// writes and empty files behave differently, as the later steps show.
TEST(PresetLibrary, SaveWritesTheFileFormatAndMakesTheFileCurrent)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("Any.vpre"));

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;
    set(processor, "width", 42.0f);

    // A host save leaves "preset_path" on the live tree; the file must not carry it.
    juce::MemoryBlock block;
    processor.getStateInformation(block);

    // Records whether the last change notification the processor sent to the host marked a program
    // change.
    struct HostListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            programChanged = details.programChanged;
        }
        bool programChanged = false;
    } host;
    processor.addListener(&host);
    CountingListener listener;
    library.addListener(&listener);

    CapturingLogger log;
    ASSERT_TRUE(library.checkUserFolder()); // as the save dialog does when it opens
    const auto file = folders.user().getChildFile("Wide Pads.vpre");
    // createPresetText takes author, description and categories in that order; the file keeps the
    // categories as typed, while the listed preset holds them trimmed and sorted.
    ASSERT_TRUE(library.writePreset(file, library.createPresetText("Me", "Pads & more", "Pad, Wide")));

    const auto text = file.loadFileAsString();
    // The XML declaration is followed by a blank line, and the version attribute comes first on
    // the root.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<sublane2 version=\"2.1.4\""));
    // The ampersand of the description is escaped in the attribute.
    EXPECT_TRUE(text.contains("author=\"Me\" description=\"Pads &amp; more\""));
    EXPECT_TRUE(text.contains("categories=\"Pad, Wide\">"));
    EXPECT_FALSE(text.contains("preset_path"));
    // Together with the next check, every line ends in CRLF: no doubled CR, and as many CRs as
    // LFs.
    EXPECT_FALSE(text.contains("\r\r"));
    EXPECT_EQ(text.removeCharacters("\r").length() + text.retainCharacters("\r").length(), text.length());
    EXPECT_EQ(text.retainCharacters("\r").length(), text.retainCharacters("\n").length());
    EXPECT_NE((juce::uint8) text[0], 0xef); // no byte-order mark

    EXPECT_EQ(library.getCurrentPreset().name, "Wide Pads");
    EXPECT_EQ(library.getCurrentPreset().categories, juce::StringArray({"Pad", "Wide"}));
    // The new file takes index 2: Initial Patch is 0, Any is 1, and the user's Wide Pads comes
    // after the factory's.
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_TRUE(host.programChanged);
    EXPECT_EQ(listener.saved, juce::StringArray({"Wide Pads"}));
    EXPECT_EQ(processor.toastManager.toasts.getLast()->message, "Preset saved");

    // Loading it back gives the saved value.
    set(processor, "width", 90.0f);
    library.loadPreset(2);
    EXPECT_EQ(value(processor, "width"), 42.0f);

    // Outside both folders: written, but not listed and not current, and not announced
    // as a saved preset the user could find in the list.
    const auto outside = folders.root.getChildFile("elsewhere/Out.vpre");
    outside.getParentDirectory().createDirectory();
    // Empty author, description and categories still give a writable preset text.
    ASSERT_TRUE(library.writePreset(outside, library.createPresetText("", "", "")));
    EXPECT_TRUE(outside.existsAsFile());
    // Still three entries: the outside file is not scanned into the list.
    EXPECT_EQ(library.getNumPresets(), 3);
    EXPECT_EQ(library.getCurrentPreset().name, "Wide Pads");
    // The outside save shows a notice toast naming the full path instead of the usual "Preset
    // saved".
    EXPECT_EQ(processor.toastManager.toasts.getLast()->kind, corvane::Toast::notice);
    EXPECT_TRUE(processor.toastManager.toasts.getLast()->message.contains(outside.getFullPathName()));

    // A file that cannot be written: the list and the current preset stay.
    EXPECT_FALSE(library.writePreset(file.getChildFile("under a file.vpre"), "x"));
    EXPECT_EQ(processor.toastManager.toasts.getLast()->message, "Couldn't save preset!");
    EXPECT_TRUE(log.getLines().contains("ERROR: Couldn't save preset!"));
    EXPECT_EQ(listener.saved.size(), 2);

    // A cancelled dialog: nothing.
    EXPECT_FALSE(library.writePreset(juce::File(), "x"));
    library.removeListener(&listener);
    processor.removeListener(&host);
}

// Out-of-range program names come back empty; each one logs an error, and the toast holds the
// latest index.
TEST(PresetLibrary, InvalidIndicesGiveADefaultPresetAndAMessage)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("One.vpre"));
    Sublane2AudioProcessor processor;

    CapturingLogger log;
    EXPECT_EQ(processor.getProgramName(9), "");
    EXPECT_EQ(processor.getProgramName(-3), "");
    EXPECT_EQ(processor.toastManager.toasts.getLast()->message, "Invalid preset index: -3");
    EXPECT_EQ(log.getLines(), juce::StringArray({"ERROR: Invalid preset index: 9", "ERROR: Invalid preset index: -3"}));

    // Without a toast manager the message goes to the log.
    PresetManager bare(processor, processor.parameters, nullptr, nullptr);
    EXPECT_EQ(bare.getPresetByIndex(0).name, "");
    EXPECT_EQ(bare.getPresetByIndex(4).presetIndex, 0);
    EXPECT_EQ(log.getLines()[log.getLines().size() - 1], "ERROR: Invalid preset to get by index: 4");
}

// The first check creates the missing user folder and logs one line; a second check on the
// existing folder logs nothing.
TEST(PresetLibrary, UserFolderCheck)
{
    PresetFolders folders;
    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;

    {
        CapturingLogger log;
        ASSERT_FALSE(folders.user().exists());
        EXPECT_TRUE(library.checkUserFolder());
        EXPECT_TRUE(folders.user().isDirectory());
        EXPECT_EQ(log.getLines(),
                  juce::StringArray({"Creating user preset folder: " + folders.user().getFullPathName()}));
        EXPECT_TRUE(library.checkUserFolder()); // exists now: nothing to say
        EXPECT_EQ(log.getLines().size(), 1);
    }

    // As an unprivileged user: an existing folder without write access, and a folder that
    // cannot be created below a maker's folder without write access.
    const auto locked = folders.root.getChildFile("locked");
    const auto readOnlyUser = locked.getChildFile("Presets/Corvane/Sublane 2");
    readOnlyUser.createDirectory();
    const auto lockedMaker = folders.root.getChildFile("locked maker/Presets/Corvane");
    lockedMaker.createDirectory();
    // Every folder on the way is first made 0755 so that the unprivileged user can reach it; the
    // comma runs both calls for each folder.
    for (auto folder : {folders.root, locked, locked.getChildFile("Presets"), locked.getChildFile("Presets/Corvane"),
                        readOnlyUser, folders.root.getChildFile("locked maker"), lockedMaker.getParentDirectory()})
        folder.setExecutePermission(true), chmod(folder.getFullPathName().toRawUTF8(), 0755);
    // Only then are write rights taken away from the folder and from the maker folder and its
    // parent.
    chmod(readOnlyUser.getFullPathName().toRawUTF8(), 0555);
    chmod(lockedMaker.getFullPathName().toRawUTF8(), 0555);
    chmod(lockedMaker.getParentDirectory().getFullPathName().toRawUTF8(), 0555);

    // The lambda returns a distinct non-zero code for each check that fails, and 0 when all of
    // them pass.
    const auto status = runAsNobody(
        [&]
        {
            CapturingLogger log;
            PresetManager manager(processor, processor.parameters, nullptr, nullptr);

            manager.userFolder = readOnlyUser;
            // An existing but unwritable folder still passes the check; it only logs one error
            // naming the folder.
            if (!manager.checkUserFolder())
                return 1;
            if (log.getLines() !=
                juce::StringArray({"ERROR: Unable to write to user preset folder: " + readOnlyUser.getFullPathName()}))
                return 2;

            log.lines.clear();
            manager.userFolder = lockedMaker.getChildFile("Sublane 2");
            // A folder that cannot be created fails the check with four log lines: the second says
            // it could not be created, and the last two name the two folders lacking write rights;
            // the first line's text is not checked.
            if (manager.checkUserFolder())
                return 3;
            const auto lines = log.getLines();
            if (lines.size() != 4 || !lines[1].startsWith("ERROR: Unable to create user preset folder: ") ||
                lines[2] != "ERROR: No permission to write to top-level presets folder: " +
                                lockedMaker.getParentDirectory().getFullPathName() ||
                lines[3] !=
                    "ERROR: No permission to write to exisitng Corvane preset folder: " + lockedMaker.getFullPathName())
                return 4;
            return 0;
        });
    EXPECT_EQ(status, 0);
}

// A restored state brings back the program it names without reloading its file, and for about a
// second after the restore the host's program changes are ignored.
TEST(HostPrograms, StateRestoreFollowsThePresetAndHoldsOffProgramChangesForASecond)
{
    PresetFolders folders;
    for (auto* name : {"A", "B", "C", "D"})
        writePresetFile(folders.factory().getChildFile(juce::String(name) + ".vpre"), {{"width", 10.0f}});

    juce::MemoryBlock block;
    {
        Sublane2AudioProcessor saving;
        // Program 2 is B (A is 1); width is then moved to 66, so the block names B but holds 66.
        saving.setCurrentProgram(2);
        set(saving, "width", 66.0f);
        saving.getStateInformation(block);
    }

    Sublane2AudioProcessor processor;
    processor.setStateInformation(block.getData(), (int) block.getSize());
    // The restore selects program 2 and keeps the block's 66 rather than B's stored 10.
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_FALSE(processor.parameters.state.hasProperty("preset_path"));

    processor.setCurrentProgram(3); // right after the restore: dropped
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(value(processor, "width"), 66.0f);

    // Past the one-second hold, program 3 is applied and brings its file's width of 10.
    juce::Thread::sleep(1100);
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_EQ(value(processor, "width"), 10.0f);

    // A block saved while "Initial Patch" was current names no file: the first entry.
    Sublane2AudioProcessor initial;
    juce::MemoryBlock initialBlock;
    initial.getStateInformation(initialBlock);
    processor.setStateInformation(initialBlock.getData(), (int) initialBlock.getSize());
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}

// A host thread keeps reading program counts, names and the current program, and every 16 rounds
// saves and restores the state, while this thread loads presets and saves files.
TEST(HostPrograms, HostThreadsReadProgramsWhileTheLibraryRescansAndSaves)
{
    PresetFolders folders;
    for (int i = 0; i < 8; ++i)
        writePresetFile(folders.factory().getChildFile("P" + juce::String(i) + ".vpre"), {{"width", (float) i}});

    Sublane2AudioProcessor processor;
    std::atomic<bool> running{true};

    std::thread host(
        [&]
        {
            juce::MemoryBlock block;
            for (int i = 0; running.load(); ++i)
            {
                const auto count = processor.getNumPrograms();
                // jmax(1, count) keeps the modulo from dividing by zero should the count read 0,
                // and the outer jmax keeps the index from going negative.
                juce::ignoreUnused(processor.getProgramName(juce::jmax(0, i % juce::jmax(1, count))));
                juce::ignoreUnused(processor.getCurrentProgram());
                if (i % 16 == 0)
                {
                    processor.getStateInformation(block);
                    processor.setStateInformation(block.getData(), (int) block.getSize());
                }
            }
        });

    auto& library = processor.presetManager;
    ASSERT_TRUE(library.checkUserFolder());
    for (int i = 0; i < 40; ++i)
    {
        library.loadPreset(1 + i % 8);
        // Only three distinct file names are used, so 40 saves create three files and then
        // overwrite them.
        library.writePreset(folders.user().getChildFile("Saved " + juce::String(i % 3) + ".vpre"),
                            library.createPresetText("", "", ""));
    }
    running = false;
    host.join();

    // 1 built-in + 8 factory + 3 saved user files = 12.
    EXPECT_EQ(library.getNumPresets(), 12);
}

// A name without the ".vpre" extension gets one added before writing, so the file is listed and
// becomes current.
TEST(PresetLibrary, ANameChosenWithoutTheExtensionIsSavedAsAListedPreset)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("Any.vpre"));
    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;
    ASSERT_TRUE(library.checkUserFolder());

    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // What Linux file dialogs hand back when the user types a bare name.
    const Case cases[] = {{"Wide Pads", "Wide Pads.vpre"},
                          {"Loud.VPRE", "Loud.vpre"},
                          {"Kick.v2", "Kick.v2.vpre"},
                          {"Sub/Deep.vpre", "Sub/Deep.vpre"}};

    for (const auto& c : cases)
    {
        // The "Sub/" case needs its folder before the write.
        folders.user().getChildFile(c.chosen).getParentDirectory().createDirectory();
        ASSERT_TRUE(library.writePreset(folders.user().getChildFile(c.chosen), library.createPresetText("", "", "")));
        const auto written = folders.user().getChildFile(c.written);
        EXPECT_TRUE(written.existsAsFile()) << c.chosen;
        EXPECT_EQ(library.getCurrentPreset().path, written.getFullPathName()) << c.chosen;
        EXPECT_EQ(processor.toastManager.toasts.getLast()->message, "Preset saved") << c.chosen;
    }
    // The bare name itself never appears as a file.
    EXPECT_FALSE(folders.user().getChildFile("Wide Pads").exists());

    // The dialog suggests the name with its extension, in the user folder.
    const auto widePads = folders.user().getChildFile("Wide Pads.vpre");
    // The suggested file adds the extension only when it is missing.
    EXPECT_EQ(library.getSuggestedPresetFile("Wide Pads"), widePads);
    EXPECT_EQ(library.getSuggestedPresetFile("Wide Pads.vpre"), widePads);

    // "Wide Pads" once more: the dialog asked about overwriting "Wide Pads", not the
    // existing "Wide Pads.vpre", which therefore stays as it was.
    const auto before = widePads.loadFileAsString();
    EXPECT_FALSE(library.writePreset(folders.user().getChildFile("Wide Pads"), library.createPresetText("B", "", "")));
    EXPECT_EQ(widePads.loadFileAsString(), before);
    EXPECT_EQ(processor.toastManager.toasts.getLast()->kind, corvane::Toast::error);
    EXPECT_TRUE(processor.toastManager.toasts.getLast()->message.endsWith(" exists already"));

    // Chosen by its full name, the dialog has asked, and the file is replaced.
    EXPECT_TRUE(library.writePreset(widePads, library.createPresetText("B", "", "")));
    EXPECT_NE(widePads.loadFileAsString(), before);
}

// A loaded older file puts its own version into the live state, yet new preset text always carries
// the current version.
TEST(PresetLibrary, SavedPresetsCarryTheCurrentVersionAfterAnOldOneWasLoaded)
{
    PresetFolders folders;
    auto old = writePresetFile(folders.factory().getChildFile("Old.vpre"), {{"width", 25.0f}});
    // Rewrites the version attribute to an older value.
    old.replaceWithText(old.loadFileAsString().replace("version=\"2.1.4\"", "version=\"1.0.0\""));

    Sublane2AudioProcessor processor;
    processor.presetManager.loadPreset(1);
    ASSERT_EQ(value(processor, "width"), 25.0f);
    // The live state keeps the loaded file's version.
    EXPECT_EQ(processor.parameters.state["version"].toString(), "1.0.0");

    const auto xml = juce::parseXML(processor.presetManager.createPresetText("", "", ""));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("version"), "2.1.4");
}

// Loads made on another thread apply their values at once, but their listeners hear only once the
// message loop runs; loads made on the message thread are announced straight away.
TEST(PresetLibrary, ListenersHearOfLoadsOnTheMessageThread)
{
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("A.vpre"), {{"width", 11.0f}});
    writePresetFile(folders.factory().getChildFile("B.vpre"), {{"width", 22.0f}});
    Sublane2AudioProcessor processor;

    struct ThreadListener final : PresetManager::Listener
    {
        void presetLoaded(const Preset& preset) override
        {
            const juce::ScopedLock sl(lock);
            // " off" is added when a call arrives away from the message thread, so the expected
            // lists also prove where each call ran.
            heard.add(preset.name + (juce::MessageManager::getInstance()->isThisTheMessageThread() ? "" : " off"));
        }
        juce::StringArray get() const
        {
            const juce::ScopedLock sl(lock);
            return heard;
        }
        juce::CriticalSection lock;
        juce::StringArray heard;
    } listener;
    processor.presetManager.addListener(&listener);

    // A host's program changes on its own thread.
    std::thread host([&] { processor.setCurrentProgram(1), processor.setCurrentProgram(2); });
    host.join();
    EXPECT_EQ(value(processor, "width"), 22.0f); // applied at once
    EXPECT_TRUE(listener.get().isEmpty());       // told on the message thread

    // Pumping the message loop delivers the two queued announcements, in load order.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return listener.get().size() == 2; }));
    EXPECT_EQ(listener.get(), juce::StringArray({"A", "B"}));

    // On the message thread the listeners hear at once.
    processor.setCurrentProgram(1);
    EXPECT_EQ(listener.get(), juce::StringArray({"A", "B", "A"}));
    processor.presetManager.removeListener(&listener);
}

// A width value that does not parse as a finite number is skipped on every path into the
// processor, while the good frequency beside it in the same preset still applies.
TEST(PresetLibrary, ValuesThatAreNoFiniteNumberLeaveTheirParameterAsItWas)
{
    PresetFolders folders;
    const char* const damaged[] = {"nan", "inf", "-inf", "", "wide", "-nan", "1e999", "+-5"};

    // The damaged "width" next to a good "frequency", as a state tree's XML. The good value
    // has a decimal point, which must read the same under a host's comma-decimal locale.
    auto treeText = [](const char* width)
    {
        return juce::String("<sublane2 version=\"2.1.4\" author=\"\" description=\"\" categories=\"\">"
                            "<PARAM id=\"width\" value=\"") +
               width + "\"/><PARAM id=\"frequency\" value=\"321.5\"/></sublane2>";
    };
    ASSERT_TRUE(folders.factory().createDirectory());
    for (int i = 0; i < (int) std::size(damaged); ++i)
        folders.factory().getChildFile("Damaged " + juce::String(i) + ".vpre").replaceWithText(treeText(damaged[i]));

    using Path = std::function<void(Sublane2AudioProcessor&, int)>;
    // The four paths by which a stored tree reaches the processor: a host state block, a library
    // load, a host program change and a direct file load.
    const std::pair<const char*, Path> paths[] = {
        {"host state",
         [&](Sublane2AudioProcessor& p, int i)
         {
             juce::MemoryBlock block;
             corvane::StateBlock::write(*juce::parseXML(treeText(damaged[i])), block);
             p.setStateInformation(block.getData(), (int) block.getSize());
         }},
        {"preset load", [](Sublane2AudioProcessor& p, int i) { p.presetManager.loadPreset(1 + i); }},
        {"host program", [](Sublane2AudioProcessor& p, int i) { p.setCurrentProgram(1 + i); }},
        {"preset file", [&](Sublane2AudioProcessor& p, int i)
         { p.presetManager.loadPresetFile(folders.factory().getChildFile("Damaged " + juce::String(i) + ".vpre")); }},
    };

    // The destructor puts the C locale back even when an ASSERT leaves the test early.
    const struct RestoreLocale
    {
        ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
    } restoreLocale;

    // Each case runs under the C locale and under a comma-decimal locale, where "321.5" must still
    // parse as 321.5.
    for (const auto* locale : {"C", "de_DE.UTF-8"})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " (tools/install-deps.sh --tests makes it)";
        for (const auto& [what, apply] : paths)
            for (int i = 0; i < (int) std::size(damaged); ++i)
            {
                Sublane2AudioProcessor processor;
                // One built-in entry plus one file per damaged value.
                ASSERT_EQ(processor.getNumPrograms(), 1 + (int) std::size(damaged));
                set(processor, "width", 37.0f);

                apply(processor, i);

                EXPECT_EQ(value(processor, "width"), 37.0f) << locale << ", " << what << ": \"" << damaged[i] << "\"";
                EXPECT_NEAR(value(processor, "frequency"), 321.5f, 0.01f)
                    << locale << ", " << what << ": \"" << damaged[i] << "\"";

                // What is saved afterwards holds only numbers (a parameter at its default
                // may be saved without a value).
                juce::MemoryBlock saved;
                processor.getStateInformation(saved);
                const auto xml = corvane::StateBlock::read(saved.getData(), (int) saved.getSize());
                ASSERT_NE(xml, nullptr);
                // A missing value attribute reads as the 0.0 default, which is finite, so
                // parameters saved without a value still pass.
                for (const auto* param : xml->getChildIterator())
                    EXPECT_TRUE(std::isfinite(param->getDoubleAttribute("value", 0.0)))
                        << what << ": " << param->getStringAttribute("id");
            }
    }
}

TEST(HostPrograms, HostStateCallsAndPresetCopiesRunTogether)
{
    // Host state saves and restores on one thread, preset loads and copies of the state
    // on another, with no pause between calls. Any write to the live tree outside the
    // parameter state's own lock meets a copy of it here; ThreadSanitizer sees most such
    // runs, though JUCE's reference-counted names order the threads now and then, so
    // State.SavesAndRestoresNeverWriteTheLiveTree checks the same rule on every run.
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("A.vpre"), {{"width", 5.0f}});
    writePresetFile(folders.factory().getChildFile("B.vpre"), {{"width", 6.0f}});
    Sublane2AudioProcessor processor;
    processor.setCurrentProgram(1);

    juce::MemoryBlock block;
    processor.getStateInformation(block); // names "A.vpre" as the current preset

    constexpr int rounds = 2000;
    std::atomic<int> ready{0};
    // A two-thread barrier: each thread counts itself in and spins until both have arrived, so the
    // two loops overlap from their first round.
    const auto startTogether = [&ready]
    {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
    };

    std::thread host(
        [&]
        {
            startTogether();
            juce::MemoryBlock saved;
            for (int i = 0; i < rounds; ++i)
            {
                processor.getStateInformation(saved);
                processor.setStateInformation(block.getData(), (int) block.getSize());
            }
        });

    startTogether();
    int copies = 0;
    for (int i = 0; i < rounds; ++i)
    {
        // Every 64 rounds a real load alternates between A and B, so the state is written while
        // the host thread copies it.
        if (i % 64 == 0)
            processor.presetManager.loadPreset(1 + (i / 64) % 2);
        // Each round's preset text must hold parameters, so copies ends equal to rounds only if
        // every copy was complete.
        copies += processor.presetManager.createPresetText("", "", "").contains("<PARAM") ? 1 : 0;
        // Capturing the initial state copies the live tree once more, alongside the host's saves
        // and restores.
        processor.presetManager.captureInitialState();
    }
    host.join();

    EXPECT_EQ(copies, rounds);
    // After all the restores, no "preset_path" is left on the live tree.
    EXPECT_FALSE(processor.parameters.state.hasProperty("preset_path"));
}

namespace
{
/** The library's tree as text: folders as "name[...]", presets by name with ":author" when
    the file gave one. */
juce::String describeTree(const juce::ValueTree& node)
{
    // Preset nodes show name and, when present, ":author"; a file that could not be read has no
    // author.
    if (node.hasType("preset"))
    {
        const auto author = node["author"].toString();
        return node["name"].toString() + (author.isEmpty() ? "" : ":" + author);
    }

    juce::StringArray children;
    for (const auto& child : node)
        children.add(describeTree(child));
    const auto inside = children.joinIntoString(",");
    // The root "presets" node has no brackets, so the result reads like "Factory[Initial
    // Patch:…,Warm:Tester],User[…]".
    return node.hasType("presets") ? inside : node["folder_name"].toString() + "[" + inside + "]";
}

/** Scans the test's folders with a library of its own, as a new instance does. */
juce::String scanAndDescribe(Sublane2AudioProcessor& processor, corvane::ToastManager& toasts)
{
    // A library of its own with the test's toast manager; its folders must be set before
    // loadPresets scans them.
    PresetManager library(processor, processor.parameters, &toasts, nullptr);
    library.factoryFolder = corvane::Folders::getFactoryPresetFolder();
    library.userFolder = corvane::Folders::getUserPresetFolder();
    library.loadPresets();

    // The list is the tree's presets in order.
    const auto presets = library.getPresets();
    // Each list entry's presetIndex must equal its position, or the result names the first entry
    // out of order.
    for (int i = 0; i < presets.size(); ++i)
        if (presets[i].presetIndex != i)
            return "index " + juce::String(i) + " out of order";
    return describeTree(library.getPresetTree());
}
} // namespace

// The scan must reach the end of this chain in bounded time and list the preset at its end only
// once.
TEST(PresetLibrary, FoldersReachedByManyLinksAreWalkedOnce)
{
    // Thirty folders, each with two links to the next: walked along every path, the last
    // folder would be reached 2^30 times.
    PresetFolders folders;
    writePresetFile(folders.factory().getChildFile("Warm.vpre"));
    const auto chain = folders.root.getChildFile("chain");
    for (int i = 0; i < 30; ++i)
    {
        // Folder i holds two links, "a" and "b", both pointing to folder i + 1.
        const auto here = chain.getChildFile(juce::String(i)), next = chain.getChildFile(juce::String(i + 1));
        ASSERT_TRUE(here.createDirectory());
        for (const auto* link : {"a", "b"})
            ASSERT_EQ(
                symlink(next.getFullPathName().toRawUTF8(), here.getChildFile(link).getFullPathName().toRawUTF8()), 0);
    }
    writePresetFile(chain.getChildFile("30/Deep.vpre"));
    folders.user().createDirectory();
    // The user folder's "Chain" link leads into the start of the chain.
    ASSERT_EQ(symlink(chain.getChildFile("0").getFullPathName().toRawUTF8(),
                      folders.user().getChildFile("Chain").getFullPathName().toRawUTF8()),
              0);

    Sublane2AudioProcessor processor;
    const auto presets = processor.presetManager.getPresets();
    // Initial Patch, Warm and a single Deep: the folder reached by every path is listed once.
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[2].name, "Deep");
}

// Each case builds an unusual user folder, and the scan must finish, list exactly the expected
// tree, log nothing and toast nothing.
TEST(PresetLibrary, HostileFoldersAreScannedToTheEndListingWhatCanBeListedWithoutAWord)
{
    // Written with the system's calls, so the name's bytes stay as they are.
    const auto rawFileAt = [](const std::string& path)
    {
        // The raw file has an author but no description or categories.
        const std::string text = "<?xml version=\"1.0\"?>\n<sublane2 author=\"Raw\"><PARAM id=\"width\" value=\"7\"/>"
                                 "</sublane2>\n";
        const auto fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t) text.size());
        close(fd);
    };
    const auto rawFile = [&](const juce::File& folder, const std::string& name)
    {
        folder.createDirectory();
        rawFileAt(folder.getFullPathName().toStdString() + "/" + name);
    };

    struct Case
    {
        const char* what;
        std::function<void(const juce::File& user)> make;
        juce::String expectedUser; // the user folder's node
        bool asNobody = false;
    };
    juce::StringArray manyFolders;
    // The expected tree for the 10,000-preset case; padding such as "Folder 007" and "Preset 03"
    // makes the text order match the number order.
    for (int f = 0; f < 200; ++f)
    {
        juce::StringArray presets;
        for (int p = 0; p < 50; ++p)
            presets.add("Preset " + juce::String(p).paddedLeft('0', 2) + ":Tester");
        manyFolders.add("Folder " + juce::String(f).paddedLeft('0', 3) + "[" + presets.joinIntoString(",") + "]");
    }

    const Case cases[] = {
        {"a file nobody may read",
         [](const juce::File& user)
         {
             writePresetFile(user.getChildFile("Open.vpre"));
             // Mode 0 makes this file unreadable, so it is listed by name alone; the case runs as
             // the unprivileged user so that the mode takes effect.
             chmod(writePresetFile(user.getChildFile("Locked.vpre")).getFullPathName().toRawUTF8(), 0);
         },
         "User[Locked,Open:Tester]", true},
        {"folders named like presets",
         [](const juce::File& user)
         {
             // A folder named "Deep.vpre" is walked as a folder, the empty "Empty.vpre" folder is
             // not listed, and the file Top comes before the folder.
             writePresetFile(user.getChildFile("Deep.vpre/Inner.vpre"));
             user.getChildFile("Empty.vpre").createDirectory();
             writePresetFile(user.getChildFile("Top.vpre"));
         },
         "User[Top:Tester,Deep.vpre[Inner:Tester]]"},
        {"links back to a parent and to itself",
         [](const juce::File& user)
         {
             writePresetFile(user.getChildFile("Bass/Deep.vpre"));
             writePresetFile(user.getChildFile("Top.vpre"));
             // "Up" and "Home" lead back to folders already on the way and are not followed;
             // "Self.vpre" links to itself and is listed by name alone.
             ASSERT_EQ(symlink("..", user.getChildFile("Bass/Up").getFullPathName().toRawUTF8()), 0);
             ASSERT_EQ(symlink(user.getFullPathName().toRawUTF8(),
                               user.getChildFile("Bass/Home").getFullPathName().toRawUTF8()),
                       0);
             ASSERT_EQ(symlink("Self.vpre", user.getChildFile("Self.vpre").getFullPathName().toRawUTF8()), 0);
         },
         "User[Self,Top:Tester,Bass[Deep:Tester]]"},
        // A folder that holds the user folder would lead back into it: not followed, and
        // what else it holds is not listed either.
        {"links to the root of the file system and to a folder holding the user folder",
         [](const juce::File& user)
         {
             writePresetFile(user.getChildFile("Top.vpre"));
             writePresetFile(user.getParentDirectory().getSiblingFile("Other Maker/Beside.vpre"));
             ASSERT_EQ(symlink("/", user.getChildFile("Everything").getFullPathName().toRawUTF8()), 0);
             ASSERT_EQ(symlink(user.getParentDirectory().getParentDirectory().getFullPathName().toRawUTF8(),
                               user.getChildFile("Above").getFullPathName().toRawUTF8()),
                       0);
         },
         "User[Top:Tester]"},
        // JUCE's strings overrun their memory on names that are not UTF-8 (its own directory
        // iterator writes past a string's end on some): such names are left out.
        {"names in another encoding than UTF-8",
         [&](const juce::File& user)
         {
             rawFile(user, "Clavecin \xe0 cordes.vpre");
             rawFile(user, "\x80.vpre");
             rawFile(user, "\xc0x.vpre");
             rawFile(user, "Caf\xe9 \xff.vpre");
             writePresetFile(user.getChildFile("Plain.vpre"));
             const auto folder = user.getFullPathName().toStdString() + "/Caf\xe0 ";
             ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
             const auto other = user.getFullPathName().toStdString() + "/Ann\xe9"
                                                                       "e";
             ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
             rawFileAt(other + "/Inner.vpre");
             rawFile(juce::File(user.getFullPathName() + "/Bass"), "Deep \xf0 .vpre");
             // A link of a plain name to a folder whose own name is such a name.
             const auto elsewhere = user.getParentDirectory().getFullPathName().toStdString() + "/Caf\xe0 ";
             ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
             rawFileAt(elsewhere + "/In.vpre");
             ASSERT_EQ(symlink(elsewhere.c_str(), user.getChildFile("Linked").getFullPathName().toRawUTF8()), 0);
         },
         "User[Plain:Tester]"},
        {"10,000 presets in 200 folders",
         [](const juce::File& user)
         {
             // One template file is written and its text appended into every new file, and the
             // template is removed afterwards so that it is not listed.
             const auto text = writePresetFile(user.getChildFile("template")).loadFileAsString();
             for (int f = 0; f < 200; ++f)
             {
                 const auto folder = user.getChildFile("Folder " + juce::String(f).paddedLeft('0', 3));
                 folder.createDirectory();
                 for (int p = 0; p < 50; ++p)
                     ASSERT_TRUE(folder.getChildFile("Preset " + juce::String(p).paddedLeft('0', 2) + ".vpre")
                                     .appendText(text, false, false));
             }
             user.getChildFile("template").deleteFile();
         },
         "User[" + manyFolders.joinIntoString(",") + "]"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetFolders folders;
        writePresetFile(folders.factory().getChildFile("Warm.vpre"));
        c.make(folders.user());
        // An ASSERT that failed inside make() only left that lambda, so the test stops here
        // itself.
        if (testing::Test::HasFatalFailure())
            return;
        // Every case has the same factory part: the built-in entry and Warm.
        const auto expected = "Factory[Initial Patch:Corvane,Warm:Tester]," + c.expectedUser;

        Sublane2AudioProcessor processor;
        corvane::ToastManager toasts;
        if (!c.asNobody)
        {
            CapturingLogger log;
            EXPECT_EQ(scanAndDescribe(processor, toasts), expected);
            EXPECT_TRUE(log.getLines().isEmpty()) << log.getLines().joinIntoString("\n");
        }
        else
        {
            // Each folder from the user folder up to above the root is opened to 0755 so the
            // unprivileged user can reach the files.
            for (auto folder = folders.user(); folder != folders.root.getParentDirectory();
                 folder = folder.getParentDirectory())
                chmod(folder.getFullPathName().toRawUTF8(), 0755);
            // The unprivileged run writes the tree it found and its log lines here, so that a
            // failing expectation can show them.
            const auto report = folders.root.getParentDirectory().getNonexistentChildFile("scan", ".txt");
            EXPECT_EQ(runAsNobody(
                          [&]
                          {
                              CapturingLogger log;
                              const auto described = scanAndDescribe(processor, toasts);
                              (void) report.replaceWithText(described + "\n" + log.getLines().joinIntoString("\n"));
                              return described == expected && log.getLines().isEmpty() ? 0 : 1;
                          }),
                      0)
                << report.loadFileAsString();
            report.deleteFile();
        }
        // The factory folder holds Warm in every case, so no toast at all may appear.
        EXPECT_TRUE(toasts.toasts.isEmpty());
    }
}
