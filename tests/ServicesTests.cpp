#include "ProductInfo.h"
#include "TestSupport.h"
#include "framework/CorvaneLogger.h"
#include "framework/Folders.h"
#include "framework/SafeXml.h"
#include "framework/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using testing_support::CapturingLogger;
using testing_support::runAsNobody;

/** Environment variables set for one test and put back afterwards. */
struct ScopedEnvironment
{
    ~ScopedEnvironment()
    {
        // Latest first, so a variable set twice gets its first value back.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second.has_value() ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }

    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace

TEST(Folders, FollowTheUserAndSystemDataFolders)
{
    const auto user = corvane::Folders::getUserDataFolder();
    EXPECT_EQ(corvane::Folders::getUserPresetFolder(), user.getChildFile("Audio/Presets/Corvane/Sublane 2"));
    EXPECT_EQ(corvane::Folders::getPluginFolder(), user.getChildFile("Corvane/Sublane 2"));
    EXPECT_EQ(corvane::Folders::getSettingsFile().getFileName(), "settings.settings");
    EXPECT_EQ(corvane::Folders::getLogFile(), user.getChildFile("Corvane/Sublane 2/log.log"));
    EXPECT_TRUE(
        corvane::Folders::getFactoryPresetFolder().getFullPathName().endsWith("/Audio/Presets/Corvane/Sublane 2"));
}

TEST(Folders, FactoryPresetsAreFoundInTheFirstDataFolderThatHasThem)
{
    const auto root = juce::File::createTempFile("data");
    const juce::File a = root.getChildFile("a"), b = root.getChildFile("b"), c = root.getChildFile("c");
    for (auto folder : {b, c})
        ASSERT_TRUE(corvane::Folders::presetFolderIn(folder).createDirectory());

    EXPECT_EQ(corvane::Folders::findFactoryPresetFolder({a, b, c}), b.getChildFile("Audio/Presets/Corvane/Sublane 2"));
    EXPECT_EQ(corvane::Folders::findFactoryPresetFolder({c, b}), corvane::Folders::presetFolderIn(c));
    // None has them: the first, for the message that says so.
    EXPECT_EQ(corvane::Folders::findFactoryPresetFolder({a, root}), corvane::Folders::presetFolderIn(a));
    root.deleteRecursively();
}

TEST(Folders, DataFoldersFollowTheSystemFolderThenTheXdgFolders)
{
    ScopedEnvironment environment;
    environment.set("SUBLANE_SYSTEM_DATA_DIR", nullptr);
    environment.set("XDG_DATA_HOME", "/x/home");
    environment.set("XDG_DATA_DIRS", "/x/a:relative/ignored:/x/home:/x/b");
    const juce::Array<juce::File> expected{juce::File(corvane::product::systemDataFolder), juce::File("/x/home"),
                                           juce::File("/x/a"), juce::File("/x/b")};
    EXPECT_EQ(corvane::Folders::getDataFolders(), expected);
    // The manual: first in the common application data folder (/opt on Linux), then in each.
    const auto manual = [](const juce::String& folder)
    { return juce::File(folder).getChildFile("Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf"); };
    EXPECT_EQ(corvane::Folders::getManualPlaces(),
              juce::Array<juce::File>({manual("/opt"), manual(corvane::product::systemDataFolder), manual("/x/home"),
                                       manual("/x/a"), manual("/x/b")}));

    // Unset, the XDG folders are their defaults; a folder comes once, where it comes first.
    environment.set("XDG_DATA_HOME", nullptr);
    environment.set("XDG_DATA_DIRS", nullptr);
    juce::Array<juce::File> expectedDefaults;
    for (const auto* folder : {corvane::product::systemDataFolder, "~/.local/share", "/usr/local/share", "/usr/share"})
        expectedDefaults.addIfNotAlreadyThere(juce::File(folder));
    EXPECT_EQ(corvane::Folders::getDataFolders(), expectedDefaults);

    // The override stands alone, so the tests never look anywhere else.
    environment.set("SUBLANE_SYSTEM_DATA_DIR", "/x/override");
    EXPECT_EQ(corvane::Folders::getDataFolders(), juce::Array<juce::File>({juce::File("/x/override")}));
    EXPECT_EQ(corvane::Folders::getManualPlaces(), juce::Array<juce::File>({manual("/x/override")}));
}

TEST(Folders, TheManualIsLookedForWhereTheInstallPutsIt)
{
    // First at the common application data folder, which is /opt on Linux.
    EXPECT_EQ(corvane::Folders::getManualPath().getFullPathName(), "/opt/Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf");

    const auto root = juce::File::createTempFile("data");
    ScopedEnvironment environment;
    environment.set("SUBLANE_SYSTEM_DATA_DIR", root.getFullPathName().toRawUTF8());
    EXPECT_EQ(corvane::Folders::findManual(), juce::File()) << "none installed";

    const auto manual = root.getChildFile("Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf");
    ASSERT_TRUE(manual.createDirectory());
    EXPECT_EQ(corvane::Folders::findManual(), juce::File()) << "a folder is no manual";
    ASSERT_TRUE(manual.deleteRecursively());
    ASSERT_TRUE(manual.replaceWithText("%PDF-1.7"));
    EXPECT_EQ(corvane::Folders::findManual(), manual);
    root.deleteRecursively();
}

TEST(CorvaneLogger, LineHasTheExactBytes)
{
    const juce::Time time(2024, 2, 5, 14, 7, 9, 0, true); // 5 March 2024, local time
    EXPECT_EQ(corvane::CorvaneLogger::formatLine("ERROR: Couldn't save preset!", time),
              "05/03/2024 14:07:09 ERROR: Couldn't save preset!\r\n");

    juce::TemporaryFile temp;
    const auto file = temp.getFile().getChildFile("sub/folder/log.log");
    ASSERT_TRUE(temp.getFile().createDirectory());
    corvane::CorvaneLogger logger(file);
    EXPECT_TRUE(file.existsAsFile()); // created, with its folders, before anything is logged
    EXPECT_EQ(file.getSize(), 0);

    logger.logMessage(juce::CharPointer_UTF8("caf\xc3\xa9"));
    logger.logMessage("second");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto text = bytes.toString();
    const auto lines = juce::StringArray::fromTokens(text, "\n", "");
    ASSERT_EQ(lines.size(), 3); // two lines and what follows the last line end
    EXPECT_TRUE(lines[0].endsWith(juce::String(juce::CharPointer_UTF8(" caf\xc3\xa9\r"))));
    EXPECT_EQ(lines[0].length(), 20 + 5);
    EXPECT_EQ(lines[0][2], '/');
    EXPECT_EQ(lines[0][13], ':');
    EXPECT_EQ(static_cast<const char*>(bytes.getData())[0] != '\xef', true); // no byte-order mark
    temp.getFile().deleteRecursively();
}

TEST(CorvaneLogger, ConcurrentLoggersWriteOnlyWholeLines)
{
    juce::TemporaryFile temp;
    const auto file = temp.getFile();
    corvane::CorvaneLogger first(file), second(file); // two plug-in instances, one log

    const juce::String longMessage = juce::String::repeatedString("x", 700);
    auto hammer = [&](corvane::CorvaneLogger& logger, const char* tag)
    {
        for (int i = 0; i < 200; ++i)
            logger.logMessage(juce::String(tag) + longMessage + juce::String(i));
    };

    std::thread a(hammer, std::ref(first), "A"), b(hammer, std::ref(second), "B");
    a.join();
    b.join();

    const auto lines = juce::StringArray::fromLines(file.loadFileAsString());
    int whole = 0;
    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;
        const auto message = line.substring(20);
        EXPECT_TRUE((message.startsWith("A") || message.startsWith("B")) && message.contains(longMessage) &&
                    message.length() <= 1 + 700 + 3)
            << line.substring(0, 60);
        ++whole;
    }
    EXPECT_EQ(whole, 400);
}

TEST(Settings, MissingFileGivesTheDefaultsAndAChoiceIsSavedAsXml)
{
    juce::TemporaryFile temp;
    ASSERT_TRUE(temp.getFile().createDirectory());
    const auto file = temp.getFile().getChildFile("settings.settings");

    {
        juce::PropertiesFile settings(file, corvane::Settings::makeOptions());
        EXPECT_EQ(settings.getDoubleValue("scale", 1.0), 1.0);
        EXPECT_EQ(settings.getValue("theme", "Default"), "Default");
        EXPECT_FALSE(file.exists());

        settings.setValue("scale", 1.25);
        CapturingLogger log;
        EXPECT_TRUE(corvane::Settings::save(settings));
        EXPECT_TRUE(log.lines.isEmpty());
    }

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    const auto* value = xml->getChildByName("VALUE");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getStringAttribute("name"), "scale");
    EXPECT_EQ(value->getStringAttribute("val"), "1.25");
    temp.getFile().deleteRecursively();
}

TEST(Settings, FailedSavesExplainThemselvesInTheLog)
{
    struct Case
    {
        const char* what;
        bool fileExists, fileWritable, folderExists, folderWritable;
        juce::StringArray expected;
    };

    const Case cases[] = {
        {"read-only file, writable folder",
         true,
         false,
         true,
         true,
         {"Unable to save the custom settings...", "   ...Settings file has no write access",
          "   ...Parent folder has write access"}},
        {"no file, read-only folder",
         false,
         false,
         true,
         false,
         {"Unable to save the custom settings...", "   ...Settings file doesn't exist",
          "   ...Parent folder has no write access"}},
        {"no file, no folder under a read-only folder",
         false,
         false,
         false,
         false,
         {"Unable to save the custom settings...", "   ...Settings file doesn't exist",
          "   ...Parent folder doesn't exist, and cannot be created as we have no write access"}},
    };

    for (const auto& c : cases)
    {
        juce::TemporaryFile temp;
        const auto root = temp.getFile();
        ASSERT_TRUE(root.createDirectory());
        chmod(root.getFullPathName().toRawUTF8(), 0755);
        const auto folder = c.folderExists ? root.getChildFile("plugin") : root.getChildFile("missing/plugin");
        const auto locked = c.folderExists ? folder : root.getChildFile("missing");

        ASSERT_TRUE(locked.createDirectory());
        chmod(locked.getFullPathName().toRawUTF8(), 0755);
        const auto file = folder.getChildFile("settings.settings");
        if (c.fileExists)
        {
            ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES/>"));
            chmod(file.getFullPathName().toRawUTF8(), c.fileWritable ? 0666 : 0444);
        }
        if (!c.folderExists)
            folder.getParentDirectory().deleteRecursively(); // "missing" is gone...
        const auto guard = c.folderExists ? folder : root;
        chmod(guard.getFullPathName().toRawUTF8(), c.folderWritable ? 0777 : 0555); // ...under a locked root

        const auto result = runAsNobody(
            [&]
            {
                juce::PropertiesFile settings(file, corvane::Settings::makeOptions());
                settings.setValue("theme", "Neon");
                CapturingLogger log;
                const auto saved = corvane::Settings::save(settings);
                if (log.lines != c.expected)
                    std::fprintf(stderr, "%s\n", log.lines.joinIntoString(" | ").toRawUTF8());
                return !saved && log.lines == c.expected ? 0 : 1;
            });
        EXPECT_EQ(result, 0) << c.what;

        chmod(guard.getFullPathName().toRawUTF8(), 0755);
        root.deleteRecursively();
    }
}

// Texts whose end JUCE's XML reader stepped over, found by fuzzing (under AddressSanitizer
// each read past the end of its buffer, which is what this test is for there): they parse
// to nothing or to the element they open, and the reading stops.
TEST(SafeXml, DamagedTextEndsTheReading)
{
    const char* const texts[] = {
        "<a b=\"",
        "<a>&",
        "<a>&#x",
        "<a>&#12",
        "<a><!--",
        "<a><![CDATA[",
        "<PROPERTIES><VALUE namu=\"sc`vl e\"al=\"0\x0e\x35\"/><PROPERTIES><<VALUE name=\"the",
        "<sublane2>\r\n  <PARAM =\"Mono below 120 Hz for id=\"fdense",
    };
    for (const auto* text : texts)
    {
        // What the reader makes of it is the element the text opens, if anything.
        const auto xml = corvane::SafeXml::parse(juce::String::fromUTF8(text));
        if (xml != nullptr)
        {
            EXPECT_TRUE(juce::String(text).startsWith("<" + xml->getTagName())) << text;
        }
    }

    // Refused: an instruction followed by text inside an element (JUCE's reader loops for
    // ever on it), and an element naming an attribute twice (it changes when read and
    // written back). The declaration and comments are read as before.
    for (const auto* text : {"<a><?x?>b</a>", "<a b=\"1\" b=\"2\"/>", "<a><c b=\"1\" b=\"2\"/></a>"})
    {
        juce::String error;
        EXPECT_EQ(corvane::SafeXml::parse(juce::String(text), &error), nullptr) << text;
        EXPECT_TRUE(error.isNotEmpty()) << text;
    }
    EXPECT_NE(corvane::SafeXml::parse(juce::String("<?xml version=\"1.0\"?><!-- c --><a><!-- d -->b</a>")), nullptr);

    // Bytes that are no UTF-8 are read as Windows-1252, as JUCE reads such files.
    juce::TemporaryFile temp;
    const char bytes[] = "<a b=\"caf\xe9\"/>";
    ASSERT_TRUE(temp.getFile().replaceWithData(bytes, sizeof(bytes) - 1));
    const auto xml = corvane::SafeXml::parse(temp.getFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("b"), juce::String(juce::CharPointer_UTF8("caf\xc3\xa9")));
}

// A settings file JUCE's reader would run past is put aside before JUCE reads it; the
// defaults apply, the log says where the file went, and a later damaged file is not read.
TEST(Settings, ADamagedFileIsSetAsideAndNeverRead)
{
    const auto file = corvane::Folders::getSettingsFile();
    const auto aside = file.getSiblingFile("settings.settings.damaged");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const char damaged[] = "<PROPERTIES><VALUE name=\"scale\" val=\"2.0\"/><VALUE name=\"the\xfa\xfa";
    ASSERT_TRUE(file.replaceWithData(damaged, sizeof(damaged) - 1));
    EXPECT_TRUE(corvane::Settings::isDamaged(file));

    EXPECT_EQ(corvane::Settings::setAsideIfDamaged(file), aside);
    EXPECT_FALSE(file.exists());
    juce::MemoryBlock kept;
    ASSERT_TRUE(aside.loadFileAsData(kept));
    EXPECT_EQ(kept, juce::MemoryBlock(damaged, sizeof(damaged) - 1));

    // As JUCE reads them: a byte-order mark is fine; a start tag running past the bytes JUCE
    // reads first is not, nor is a file in another encoding.
    const std::string good = "<PROPERTIES><VALUE name=\"scale\" val=\"1.25\"/></PROPERTIES>";
    const struct
    {
        const char* what;
        std::string bytes;
        bool damaged;
    } files[] = {
        {"a byte-order mark", "\xef\xbb\xbf" + good, false},
        {"a long file", good + std::string(9000, ' '), false},
        {"a start tag past 8000 bytes", "<PROPERTIES padding=\"" + std::string(9000, 'x') + "\"/>", true},
        {"Latin-1", "<PROPERTIES><VALUE name=\"theme\" val=\"N\xe9on\"/></PROPERTIES>", true},
    };
    for (const auto& f : files)
    {
        ASSERT_TRUE(file.replaceWithData(f.bytes.data(), f.bytes.size()));
        EXPECT_EQ(corvane::Settings::isDamaged(file), f.damaged) << f.what;
    }

    // A good file is read; a damaged one written over it later leaves the values alone.
    ASSERT_TRUE(
        file.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scale\" val=\"1.25\"/></PROPERTIES>"));
    EXPECT_FALSE(corvane::Settings::isDamaged(file));
    juce::PropertiesFile settings(file, corvane::Settings::makeOptions());
    EXPECT_EQ(settings.getValue("scale"), "1.25");
    ASSERT_TRUE(file.replaceWithData(damaged, sizeof(damaged) - 1));
    CapturingLogger log;
    EXPECT_FALSE(corvane::Settings::reload(settings));
    EXPECT_EQ(settings.getValue("scale"), "1.25");
    EXPECT_EQ(log.getLines(), juce::StringArray("The settings file cannot be read; the settings stay as they are"));

    file.deleteFile();
    aside.deleteFile();
}
