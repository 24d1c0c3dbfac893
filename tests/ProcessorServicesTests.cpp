// The services every plug-in instance carries, seen from the files a user finds.
#include "TestSupport.h"
#include "framework/Settings.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The plug-in's folder under the test's home, written out rather than asked of the code.
juce::File pluginFolder()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {})).getChildFile(".config/Corvane/Sublane 2");
}
} // namespace

TEST(ProcessorServices, SettingsAreSavedToThePluginFoldersSettingsFile)
{
    const auto file = pluginFolder().getChildFile("settings.settings");
    file.deleteFile();

    {
        Sublane2AudioProcessor processor;
        EXPECT_EQ(processor.settings.getFile(), file);
        processor.settings.setValue("scale", 1.25);
        ASSERT_TRUE(corvane::Settings::save(processor.settings));
    }

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr) << file.getFullPathName();
    const auto* value = xml->getChildByAttribute("name", "scale");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getStringAttribute("val"), "1.25");

    // A theme chosen by editing the file reaches the next instance.
    xml->createNewChildElement("VALUE")->setAttribute("name", "theme");
    xml->getChildByAttribute("name", "theme")->setAttribute("val", "Neon");
    ASSERT_TRUE(xml->writeTo(file));
    Sublane2AudioProcessor next;
    EXPECT_EQ(next.settings.getValue("theme", "Default"), "Neon");
    EXPECT_EQ(next.settings.getDoubleValue("scale", 1.0), 1.25);
    file.deleteFile();
}

// A settings file that JUCE's reader would run past (found by fuzzing) is set aside before
// an instance reads it: the defaults apply and the log says where the file went.
TEST(ProcessorServices, ADamagedSettingsFileIsSetAsideWithALogLine)
{
    const auto file = pluginFolder().getChildFile("settings.settings");
    const auto aside = pluginFolder().getChildFile("settings.settings.damaged");
    const auto log = pluginFolder().getChildFile("log.log");
    ASSERT_TRUE(pluginFolder().createDirectory());
    const char damaged[] = "<PROPERTIES><VALUE name=\"scale\" val=\"2.0\"/><VALUE name=\"theme\" val=\"Ne";
    ASSERT_TRUE(file.replaceWithData(damaged, sizeof(damaged) - 1));
    log.deleteFile();

    {
        Sublane2AudioProcessor processor;
        EXPECT_FALSE(processor.settings.containsKey("scale"));
        EXPECT_EQ(processor.settings.getValue("theme", "Default"), "Default");
    }

    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(aside.existsAsFile());
    EXPECT_TRUE(log.loadFileAsString().contains("The settings file could not be read; it was kept as " +
                                                aside.getFullPathName() + " and the default settings apply"));
    aside.deleteFile();
}

TEST(ProcessorServices, TheLogKeepsWorkingWhileAnyInstanceLives)
{
    const auto log = pluginFolder().getChildFile("log.log");

    auto first = std::make_unique<Sublane2AudioProcessor>();
    auto second = std::make_unique<Sublane2AudioProcessor>();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), &second->logger);

    // Closing the instance whose logger is current hands the log to the other one.
    second.reset();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), &first->logger);
    juce::Logger::writeToLog("after the second closed");
    EXPECT_TRUE(log.loadFileAsString().endsWith("after the second closed\r\n"));

    // Closing an older instance leaves the current logger alone.
    auto third = std::make_unique<Sublane2AudioProcessor>();
    first.reset();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), &third->logger);
    juce::Logger::writeToLog("after the first closed");
    EXPECT_TRUE(log.loadFileAsString().endsWith("after the first closed\r\n"));

    // With the last one gone there is no logger left to point at.
    third.reset();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);

    // A logger someone else installed stays installed.
    auto instance = std::make_unique<Sublane2AudioProcessor>();
    {
        testing_support::CapturingLogger capture;
        instance.reset();
        EXPECT_EQ(juce::Logger::getCurrentLogger(), &capture);
    }
}
