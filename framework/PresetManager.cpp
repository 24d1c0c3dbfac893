#include "framework/PresetManager.h"

#include "ProductInfo.h"
#include "framework/CorvaneProcessor.h"
#include "framework/SafeXml.h"
#include "framework/ToastManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace corvane
{
namespace
{
    const juce::String initialPatchName = "Initial Patch";

    // Made once: an identifier made from text looks the text up in JUCE's shared pool, under
    // its lock, and a scan of thousands of presets would do that hundreds of thousands of times.
    const juce::Identifier presetType{"preset"};
    const juce::Identifier nameProperty{"name"}, presetIndexProperty{"preset_index"}, factoryProperty{"factory"},
        authorProperty{"author"}, categoriesProperty{"categories"}, pathProperty{"path"},
        descriptionProperty{"description"}, folderNameProperty{"folder_name"};
    const juce::String presetExtension = ".vpre";

    // Only names ending in exactly ".vpre" are listed, so a file chosen without it, or
    // with it in other letters, gets it.
    juce::File withPresetExtension(const juce::File& file)
    {
        if (file.getFileName().endsWith(presetExtension))
            return file;
        if (file.hasFileExtension(presetExtension))
            return file.withFileExtension(presetExtension);
        return file.getSiblingFile(file.getFileName() + presetExtension);
    }

    juce::Identifier folderType(const juce::String& name)
    {
        return "f_" + name.replace(" ", "_").toLowerCase();
    }

    juce::StringArray splitCategories(const juce::String& text)
    {
        juce::StringArray categories;
        if (text.isEmpty())
            return categories;

        categories.addTokens(text, ",", "");
        categories.trim();
        categories.sort(false);
        return categories;
    }

    Preset presetFromNode(const juce::ValueTree& node)
    {
        Preset preset;
        preset.name = node[nameProperty].toString();
        preset.presetIndex = (int) node[presetIndexProperty];
        preset.factory = (bool) node[factoryProperty];
        preset.author = node[authorProperty].toString();
        preset.categories = splitCategories(node[categoriesProperty].toString());
        preset.path = node[pathProperty].toString();
        preset.description = node[descriptionProperty].toString();
        return preset;
    }

    // A preset's name is its file name without ".vpre".
    juce::String presetName(const juce::File& file)
    {
        return file.getFileName().dropLastCharacters(presetExtension.length());
    }

    // A property of the state tree the root element of a preset file converts into, read
    // without building the tree: the first attribute of that name, or of that name behind
    // "base64:" holding the bytes it encodes; void when there is none.
    juce::var readStateProperty(const juce::XmlElement& xml, const juce::Identifier& property)
    {
        for (int i = 0; i < xml.getNumAttributes(); ++i)
        {
            const auto name = xml.getAttributeName(i);
            if (name.startsWith("base64:"))
            {
                juce::MemoryBlock bytes;
                if (bytes.fromBase64Encoding(xml.getAttributeValue(i)))
                {
                    if (name.substring(7) == property.toString())
                        return juce::var(std::move(bytes));
                    continue;
                }
            }
            if (name == property.toString())
                return xml.getAttributeValue(i);
        }
        return {};
    }

    // Whether these bytes are UTF-8 that JUCE's strings hold as they are. JUCE sizes a string
    // by decoding its bytes and then copies them all, and reads them again the same way, so
    // a name in another encoding (a Latin-1 "à ", say) would overrun the string's memory.
    bool isPlainUtf8(const char* bytes) noexcept
    {
        const auto length = std::strlen(bytes);
        return juce::CharPointer_UTF8::isValidString(bytes, (int) length) &&
               juce::CharPointer_UTF8::getBytesRequiredFor(juce::CharPointer_UTF8(bytes)) == length;
    }

    // The folder with every link resolved, so that a link back to a folder being walked is
    // recognised whatever way it is written; empty when that path cannot be held.
    juce::String canonicalPath(const juce::File& folder)
    {
        char resolved[PATH_MAX];
        if (realpath(folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return folder.getFullPathName();
        return isPlainUtf8(resolved) ? juce::String(juce::CharPointer_UTF8(resolved)) : juce::String();
    }

    struct FolderEntry
    {
        juce::File file;
        bool isFolder;
    };

    // A folder's entries, read with the system's calls: JUCE's own iterator makes every name
    // a string before anything can look at it. Names that are not plain UTF-8 are left out.
    // Links are followed, as JUCE does.
    std::vector<FolderEntry> listFolder(const juce::File& folder)
    {
        std::vector<FolderEntry> entries;
        const auto path = folder.getFullPathName();
        auto* dir = opendir(path.toRawUTF8());
        if (dir == nullptr)
            return entries;

        while (const auto* entry = readdir(dir))
        {
            const auto* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (!isPlainUtf8(name))
                continue;

            const auto file = folder.getChildFile(juce::String(juce::CharPointer_UTF8(name)));
            struct stat info;
            const auto isFolder = stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR(info.st_mode);
            entries.push_back({file, isFolder});
        }
        closedir(dir);
        return entries;
    }

    // Every preset file below the folder, through sub-folders and links to folders, each
    // folder once however many links lead to it (links that branch and meet again would
    // otherwise multiply the walk), and never into a folder that holds the one being walked:
    // a link back to a parent, or to "/", would lead back here.
    void findPresetFiles(const juce::File& folder, std::vector<juce::String>& walking, std::set<juce::String>& walked,
                         juce::Array<juce::File>& files)
    {
        const auto canonical = canonicalPath(folder);
        if (canonical.isEmpty())
            return;
        const auto holds = [&canonical](const juce::String& inner)
        { return inner == canonical || canonical == "/" || inner.startsWith(canonical + "/"); };
        if (std::any_of(walking.begin(), walking.end(), holds) || !walked.insert(canonical).second)
            return;

        walking.push_back(canonical);
        for (const auto& entry : listFolder(folder))
        {
            if (entry.isFolder)
                findPresetFiles(entry.file, walking, walked, files);
            else if (entry.file.getFileName().matchesWildcard("*.vpre", !juce::File::areFileNamesCaseSensitive()))
                files.add(entry.file);
        }
        walking.pop_back();
    }

    struct NodeOrder
    {
        static int compareElements(const juce::ValueTree& a, const juce::ValueTree& b)
        {
            return PresetManager::comparePresetNodes(a, b);
        }
    };

    void sortFolder(juce::ValueTree& node)
    {
        NodeOrder order;
        node.sort(order, nullptr, true);

        for (auto child : node)
            if (!child.hasType(presetType))
                sortFolder(child);
    }

    // Depth first, each node's children in tree order: the index order of the list.
    void collectPresets(juce::ValueTree node, juce::Array<Preset>& presets)
    {
        if (node.hasType(presetType))
        {
            node.setProperty(presetIndexProperty, presets.size(), nullptr);
            presets.add(presetFromNode(node));
            return;
        }

        for (const auto& child : node)
            collectPresets(child, presets);
    }
} // namespace

PresetManager::PresetManager(CorvaneProcessor& owner, juce::AudioProcessorValueTreeState& state, ToastManager* toasts,
                             PresetUpdater* updater)
    : processor(owner), parameters(state), toastManager(toasts), presetUpdater(updater)
{
}

PresetManager::~PresetManager()
{
    cancelPendingUpdate();
}

//==============================================================================
void PresetManager::loadPresets()
{
    // Built off the lock and swapped in, so readers never see a half-built list.
    juce::ValueTree tree("presets");
    tree.appendChild(scanFolder(factoryFolder, "Factory"), nullptr);
    tree.appendChild(scanFolder(userFolder, "User"), nullptr);

    juce::Array<Preset> list;
    collectPresets(tree, list);

    const juce::ScopedLock sl(lock);
    presetTree = tree;
    presets.swapWith(list);
}

juce::ValueTree PresetManager::scanFolder(const juce::File& folder, const juce::String& label)
{
    juce::ValueTree node(folderType(label));
    node.setProperty(folderNameProperty, label, nullptr);

    if (folder.isDirectory())
    {
        juce::Array<juce::File> files;
        std::vector<juce::String> walking;
        std::set<juce::String> walked;
        findPresetFiles(folder, walking, walked, files);

        if (folder == factoryFolder)
        {
            juce::ValueTree initialPatch(presetType);
            initialPatch.setProperty(nameProperty, initialPatchName, nullptr);
            initialPatch.setProperty(authorProperty, "Corvane", nullptr);
            initialPatch.setProperty(factoryProperty, true, nullptr);
            initialPatch.setProperty(descriptionProperty, "A blank patch", nullptr);
            initialPatch.setProperty(categoriesProperty, "Tools", nullptr);
            initialPatch.setProperty(presetIndexProperty, 0, nullptr);
            node.appendChild(initialPatch, nullptr);
        }

        const auto isFactory = label == "Factory";

        for (const auto& file : files)
        {
            auto cursor = node;

            const auto pieces = juce::StringArray::fromTokens(file.getRelativePathFrom(folder), "/", "");
            for (int i = 0; i < pieces.size(); ++i)
            {
                // Only the last piece names the file: a folder named like a preset stays a folder.
                const auto& piece = pieces.getReference(i);
                if (i == pieces.size() - 1 && piece.endsWith(".vpre"))
                {
                    juce::ValueTree preset(presetType);
                    preset.setProperty(pathProperty, file.getFullPathName(), nullptr);
                    preset.setProperty(nameProperty, presetName(file), nullptr);
                    preset.setProperty(factoryProperty, isFactory, nullptr);

                    if (isFactory)
                        foundFactoryPresets = true;

                    if (const auto xml = SafeXml::parse(file))
                        for (const auto& property : {authorProperty, categoriesProperty, descriptionProperty})
                            preset.setProperty(property, readStateProperty(*xml, property), nullptr);

                    cursor.appendChild(preset, nullptr);
                    continue;
                }

                auto child = cursor.getChildWithName(folderType(piece));
                if (!child.isValid())
                {
                    child = juce::ValueTree(folderType(piece));
                    cursor.appendChild(child, nullptr);
                }
                child.setProperty(folderNameProperty, piece, nullptr);
                cursor = child;
            }
        }
    }

    sortFolder(node);
    return node;
}

Preset PresetManager::presetFromTreeNode(const juce::ValueTree& node)
{
    return presetFromNode(node);
}

int PresetManager::comparePresetNodes(const juce::ValueTree& a, const juce::ValueTree& b)
{
    const auto aInitial = a[nameProperty].toString() == initialPatchName;
    const auto bInitial = b[nameProperty].toString() == initialPatchName;
    if (aInitial != bInitial)
        return aInitial ? -1 : 1;

    const auto aPreset = a.hasType(presetType), bPreset = b.hasType(presetType);
    if (aPreset && bPreset)
        return a[nameProperty].toString().compare(b[nameProperty].toString());
    if (aPreset != bPreset)
        return aPreset ? -1 : 1;

    return a[folderNameProperty].toString().compare(b[folderNameProperty].toString());
}

//==============================================================================
void PresetManager::loadPreset(int presetIndex)
{
    const auto isInitialPatch = presetIndex == 0;
    processor.aboutToLoadState(true, isInitialPatch);

    std::unique_ptr<juce::XmlElement> xml;
    juce::File file;
    Preset loaded;
    {
        const juce::ScopedLock sl(lock);
        if (presetIndex >= presets.size())
            return;

        if (isInitialPatch)
        {
            currentPreset = presets.getReference(0);
            if (initialState != nullptr)
                xml = std::make_unique<juce::XmlElement>(*initialState);
        }

        if (xml == nullptr)
            for (const auto& preset : presets)
                if (preset.presetIndex == presetIndex)
                {
                    currentPreset = preset;
                    file = juce::File(preset.path);
                }

        loaded = currentPreset;
    }

    if (xml == nullptr && file != juce::File())
        xml = SafeXml::parse(file);

    // An unreadable file is still the current preset; nothing is applied.
    if (xml == nullptr)
        return;

    apply(*xml);

    notifyListeners(Notification::loaded, loaded);
    processor.stateLoaded(true, isInitialPatch);
}

void PresetManager::apply(juce::XmlElement& xml)
{
    xml.setTagName(xml.getTagName().toLowerCase());
    if (xml.hasTagName("marlostate"))
        xml.setTagName("marlo");

    const juce::ScopedLock sl(processor.getStateLock());
    auto tree = juce::ValueTree::fromXml(xml);

    if (presetUpdater != nullptr)
        presetUpdater->update(tree);

    processor.keepOnlyFiniteValues(tree);

    // The values are applied under the state's own type: a live tree that took a foreign
    // root tag would make every state the host saves unreadable.
    if (!tree.hasType(CorvaneProcessor::getStateType()))
    {
        juce::ValueTree retyped(CorvaneProcessor::getStateType());
        retyped.copyPropertiesAndChildrenFrom(tree, nullptr);
        tree = retyped;
    }

    parameters.replaceState(tree);
}

bool PresetManager::loadPresetFile(const juce::File& file)
{
    const auto xml = SafeXml::parse(file);
    if (xml == nullptr)
        return false;

    processor.aboutToLoadState(true, false);
    apply(*xml);
    processor.stateLoaded(true, false);
    return true;
}

//==============================================================================
juce::String PresetManager::createPresetText(const juce::String& author, const juce::String& description,
                                             const juce::String& categories)
{
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return {};

    xml->removeAttribute("preset_path");
    xml->setAttribute("version", product::version); // a loaded old preset keeps its own until saved
    xml->setAttribute("author", author);
    xml->setAttribute("description", description);
    xml->setAttribute("categories", categories);
    return xml->toString();
}

void PresetManager::promptUserToSave(const juce::String& name, const juce::String& author,
                                     const juce::String& description, const juce::String& categories)
{
    processor.aboutToSaveState(true, false);
    const auto text = createPresetText(author, description, categories);

    if (fileDialogOverride)
    {
        fileDialogOverride(getSuggestedPresetFile(name),
                           [this, text](const juce::File& chosen) { writePreset(chosen, text); });
        return;
    }

    fileChooser =
        std::make_unique<juce::FileChooser>("Choose the location to save...", getSuggestedPresetFile(name), "*.vpre");

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync(flags, [this, text](const juce::FileChooser& chooser)
                             { writePreset(chooser.getResult(), text); });
}

juce::File PresetManager::getSuggestedPresetFile(const juce::String& name) const
{
    // Without a name the dialog simply opens in the user folder.
    if (name.isEmpty())
        return userFolder;

    // Linux file dialogs never add an extension, so the suggestion carries it.
    const auto suggested = name.endsWith(presetExtension) ? name : name + presetExtension;
    return juce::File(userFolder.getFullPathName() + "/" + suggested);
}

bool PresetManager::writePreset(const juce::File& chosen, const juce::String& text)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    // The dialog warned about overwriting only the name the user chose, not the one with
    // the extension added, so an existing preset of that name is never replaced.
    const auto file = withPresetExtension(chosen);
    if (file != chosen && file.exists())
    {
        showError("Preset not saved: " + file.getFullPathName() + " exists already");
        return false;
    }

    if (!file.replaceWithText(text))
    {
        showError("Couldn't save preset!");
        return false;
    }

    loadPresets();

    Preset saved;
    bool listed = false;
    {
        const juce::ScopedLock sl(lock);
        for (const auto& preset : presets)
            if (preset.path == file.getFullPathName())
            {
                currentPreset = preset;
                listed = true;
                break;
            }
        saved = currentPreset;
    }

    processor.stateSaved(true, false);
    processor.updateHostDisplay();

    // A file outside both preset folders is written but never listed: say so rather
    // than announce a preset the user cannot find.
    if (toastManager != nullptr)
    {
        if (listed)
            toastManager->show("Preset saved", Toast::success, true);
        else
            toastManager->show("Preset written to " + file.getFullPathName() +
                                   ", outside the preset folders, so it is not in the preset list",
                               Toast::notice, true);
    }

    notifyListeners(Notification::saved, saved);
    return true;
}

void PresetManager::captureInitialState()
{
    processor.aboutToSaveState(true, true);
    auto state = parameters.copyState();
    state.setProperty("version", product::version, nullptr);
    auto xml = std::shared_ptr<juce::XmlElement>(state.createXml());
    {
        const juce::ScopedLock sl(lock);
        initialState = std::move(xml);
    }
    processor.stateSaved(true, true);
}

bool PresetManager::checkUserFolder()
{
    const auto path = userFolder.getFullPathName();

    if (userFolder.exists())
    {
        if (!userFolder.hasWriteAccess())
            showError("Unable to write to user preset folder: " + path);
        return true;
    }

    juce::Logger::writeToLog("Creating user preset folder: " + path);
    const auto created = userFolder.createDirectory();
    if (created.wasOk())
        return true;

    showError("Unable to create user preset folder: " + created.getErrorMessage());

    const auto topLevel = userFolder.getParentDirectory().getParentDirectory();
    if (!topLevel.hasWriteAccess())
        showError("No permission to write to top-level presets folder: " + topLevel.getFullPathName());

    const auto maker = userFolder.getParentDirectory();
    if (maker.exists() && !maker.hasWriteAccess())
        showError("No permission to write to exisitng Corvane preset folder: " + maker.getFullPathName());

    return false;
}

//==============================================================================
Preset PresetManager::getPresetByIndex(int presetIndex) const
{
    {
        const juce::ScopedLock sl(lock);

        if (presetIndex == 0)
            return presets.isEmpty() ? Preset{} : presets.getReference(0);

        for (const auto& preset : presets)
            if (preset.presetIndex == presetIndex)
                return preset;
    }

    if (toastManager != nullptr)
        toastManager->show("Invalid preset index: " + juce::String(presetIndex), 0, true);
    else
        juce::Logger::writeToLog("ERROR: Invalid preset to get by index: " + juce::String(presetIndex));

    return {};
}

Preset PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl(lock);
    return currentPreset;
}

int PresetManager::getNumPresets() const
{
    const juce::ScopedLock sl(lock);
    return presets.size();
}

juce::ValueTree PresetManager::getPresetTree() const
{
    const juce::ScopedLock sl(lock);
    return presetTree;
}

juce::Array<Preset> PresetManager::getPresets() const
{
    const juce::ScopedLock sl(lock);
    return presets;
}

void PresetManager::followPresetPath(const juce::String& path)
{
    const juce::ScopedLock sl(lock);

    for (const auto& preset : presets)
        if (preset.path == path)
        {
            currentPreset = preset;
            return;
        }

    currentPreset = presets.isEmpty() ? Preset{} : presets.getReference(0);
}

void PresetManager::showError(const juce::String& message) const
{
    if (toastManager != nullptr)
        toastManager->show(message, 0, true);
    else
        juce::Logger::writeToLog("ERROR: " + message);
}

//==============================================================================
void PresetManager::notifyListeners(Notification kind, const Preset& preset)
{
    // Listeners are components; a load on a host's thread reaches them on the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        !juce::MessageManager::existsAndIsCurrentThread())
    {
        {
            const juce::ScopedLock sl(pendingLock);
            pendingNotifications.push_back({kind, preset});
        }
        triggerAsyncUpdate();
        return;
    }

    callListeners(kind, preset);
}

void PresetManager::handleAsyncUpdate()
{
    std::vector<std::pair<Notification, Preset>> due;
    {
        const juce::ScopedLock sl(pendingLock);
        due.swap(pendingNotifications);
    }

    for (const auto& [kind, preset] : due)
        callListeners(kind, preset);
}

void PresetManager::callListeners(Notification kind, const Preset& preset)
{
    if (kind == Notification::saved)
        listeners.call([&preset](Listener& l) { l.presetSaved(preset); });
    else
        listeners.call([&preset](Listener& l) { l.presetLoaded(preset); });
}
} // namespace corvane
