#include "framework/Settings.h"

#include "framework/SafeXml.h"

#include <cstring>

namespace corvane
{
juce::PropertiesFile::Options Settings::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = {};
    options.filenameSuffix = {};
    options.folderName = {};
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.processLock = nullptr;
    return options;
}

bool Settings::isDamaged(const juce::File& file)
{
    if (!file.exists())
        return false;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return false; // JUCE reads nothing either

    const auto* data = static_cast<const char*>(bytes.getData());
    const auto size = (int) bytes.getSize();
    const auto utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data) ||
                                     juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data));
    if (!utf16)
    {
        // JUCE reads these bytes as they are, as UTF-8, after a byte-order mark.
        const auto start = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(data) ? 3 : 0;
        if (!juce::CharPointer_UTF8::isValidString(data + start, size - start))
            return true;

        // It first reads the document element's start tag from the first 8192 bytes alone:
        // that tag must end well within them.
        constexpr int firstRead = 8000;
        if (size > firstRead)
        {
            int root = start;
            while (root < size &&
                   (data[root] != '<' || (root + 1 < size && (data[root + 1] == '?' || data[root + 1] == '!'))))
                ++root;
            const auto* end = static_cast<const char*>(std::memchr(data + root, '>', (size_t) (size - root)));
            if (end == nullptr || end - data >= firstRead)
                return true;
        }
    }

    juce::String error;
    const auto xml = SafeXml::parse(juce::String::createStringFromData(data, size), &error);
    return xml == nullptr || error.isNotEmpty();
}

juce::File Settings::setAsideIfDamaged(const juce::File& file)
{
    if (!isDamaged(file))
        return {};

    // Never over an earlier copy: each damaged file is kept.
    const auto aside = file.getParentDirectory().getNonexistentChildFile(file.getFileName() + ".damaged", "", false);
    return file.moveFileTo(aside) ? aside : juce::File();
}

bool Settings::reload(juce::PropertiesFile& settings)
{
    if (isDamaged(settings.getFile()))
    {
        juce::Logger::writeToLog("The settings file cannot be read; the settings stay as they are");
        return false;
    }
    return settings.reload();
}

bool Settings::save(juce::PropertiesFile& settings)
{
    const auto file = settings.getFile();
    bool saved = true;
    {
        const juce::ScopedLock sl(settings.getLock());

        // JUCE saves by renaming a new file over the old one, which a writable folder
        // allows even for a read-only file; a file the user made read-only stays as it is.
        if (settings.needsToBeSaved())
            saved = !(file.existsAsFile() && !file.hasWriteAccess()) && settings.save();
    }

    if (saved)
        return true;

    const auto folder = file.getParentDirectory();
    juce::Logger::writeToLog("Unable to save the custom settings...");

    if (!file.existsAsFile())
        juce::Logger::writeToLog("   ...Settings file doesn't exist");
    else if (!file.hasWriteAccess())
        juce::Logger::writeToLog("   ...Settings file has no write access");
    else
        juce::Logger::writeToLog("   ...Settings file has write access");

    if (!folder.isDirectory())
    {
        if (!folder.hasWriteAccess())
            juce::Logger::writeToLog(
                "   ...Parent folder doesn't exist, and cannot be created as we have no write access");
    }
    else if (folder.hasWriteAccess())
        juce::Logger::writeToLog("   ...Parent folder has write access");
    else
        juce::Logger::writeToLog("   ...Parent folder has no write access");

    return false;
}
} // namespace corvane
