// A minimal LV2 host on lilv, as LV2 hosts apply presets: for every preset of the plug-in
// that lilv finds on LV2_PATH, a fresh instance gets the preset through
// lilv_state_restore, then saves its state through the state interface. One line per preset:
//
//     PRESET-URI <tab> LABEL <tab> SAVED-STATE-STRING
//
//   sublane_lv2_preset_host PLUGIN-URI
//
// Exit status 0 when every preset could be applied and saved, 1 otherwise, 2 for a bad
// command line. It uses no JUCE, so the plug-in's own code runs only inside the plug-in.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Assigns URIDs by position: the first URI mapped gets 1, the next 2, and a repeated URI gets its
// earlier number. So 0, which LV2 reserves for failure, is never returned. Lookup is a linear scan
// over all mapped URIs.
struct UridMap
{
    std::vector<std::string> uris;

    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*>(handle)->uris;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& uris = static_cast<UridMap*>(handle)->uris;
        // Any URID outside 1 to the number of mapped URIs, including 0, unmaps to nullptr.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }
};

// Holds the single state property to capture: its key URID, the atom string type it must have, and
// the text captured.
struct SavedState
{
    LV2_URID key = 0, stringType = 0;
    std::string text;
};

// Called by the plug-in's save for each property it stores. Only a string under saved.key is kept,
// cut at the first NUL within size. Every call reports success, so ignored properties do not fail
// the save.
LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& saved = *static_cast<SavedState*>(handle);
    if (key == saved.key && type == saved.stringType)
        saved.text.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
    return LV2_STATE_SUCCESS;
}

// Port values carried by a preset are discarded; only the saved state string is printed.
void ignorePortValue(const char*, void*, const void*, uint32_t, uint32_t) {}

std::string asString(const LilvNode* node)
{
    // A missing node, such as a preset without a label, prints as an empty field.
    return node != nullptr ? lilv_node_as_string(node) : "";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s PLUGIN-URI\n", argv[0]);
        return 2;
    }

    UridMap uridMap;
    LV2_URID_Map map{&uridMap, UridMap::map};
    LV2_URID_Unmap unmap{&uridMap, UridMap::unmap};

    // What JUCE's wrapper asks of a host: a bounded block length it is told in advance.
    const int32_t blockLength = 512;
    // Minimum and maximum block length both point at the same 512. The list ends with an entry
    // whose fields are all zero, marking its end.
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, map.map(map.handle, LV2_BUF_SIZE__minBlockLength),
                                           sizeof(int32_t), map.map(map.handle, LV2_ATOM__Int), &blockLength},
                                          {LV2_OPTIONS_INSTANCE, 0, map.map(map.handle, LV2_BUF_SIZE__maxBlockLength),
                                           sizeof(int32_t), map.map(map.handle, LV2_ATOM__Int), &blockLength},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // Bounded block length is a flag feature and carries no data.
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // This null-terminated list is passed to instantiation, restore and save alike.
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};

    std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world(lilv_world_new(), lilv_world_free);
    lilv_world_load_all(world.get());

    auto* pluginUri = lilv_new_uri(world.get(), argv[1]);
    const auto* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), pluginUri);
    lilv_node_free(pluginUri);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "no plug-in %s on LV2_PATH\n", argv[1]);
        return 1;
    }

    auto* presetClass = lilv_new_uri(world.get(), LV2_PRESETS__Preset);
    auto* labelProperty = lilv_new_uri(world.get(), LILV_NS_RDFS "label");
    // Presets are the resources lilv finds related to the plug-in with the preset class.
    auto* presets = lilv_plugin_get_related(plugin, presetClass);
    int failures = 0;

    LILV_FOREACH(nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get(presets, i);
        // Loads the preset's own resource, so its label and state are in the world before they are
        // read.
        lilv_world_load_resource(world.get(), preset);
        auto* label = lilv_world_get(world.get(), preset, labelProperty, nullptr);

        auto* state = lilv_state_new_from_world(world.get(), &map, preset);
        // Each preset gets a fresh instance at 48 kHz, so no state carries over from the previous
        // preset.
        auto* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
        const auto* interface = instance != nullptr
                                    ? static_cast<const LV2_State_Interface*>(
                                          lilv_instance_get_extension_data(instance, LV2_STATE__interface))
                                    : nullptr;
        SavedState saved;
        // The key to capture is the plug-in URI followed by ":StateString", and it must be stored
        // with the atom string type.
        saved.key = map.map(map.handle, (std::string(argv[1]) + ":StateString").c_str());
        saved.stringType = map.map(map.handle, LV2_ATOM__String);

        if (state == nullptr || interface == nullptr)
        {
            std::fprintf(stderr, "%s: %s\n", asString(preset).c_str(),
                         state == nullptr ? "no state" : "no instance with a state interface");
            ++failures;
        }
        else
        {
            // The preset's state is restored first and then saved back, so the printed text is the
            // plug-in's own view of the applied preset.
            lilv_state_restore(state, instance, ignorePortValue, nullptr, 0, features);
            interface->save(lilv_instance_get_handle(instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                            features);
            std::printf("%s\t%s\t%s\n", asString(preset).c_str(), asString(label).c_str(), saved.text.c_str());
        }

        if (instance != nullptr)
            lilv_instance_free(instance);
        if (state != nullptr)
            lilv_state_free(state);
        lilv_node_free(label);
    }

    lilv_nodes_free(presets);
    lilv_node_free(labelProperty);
    lilv_node_free(presetClass);
    // Any preset without state or without an instance offering the state interface makes the exit
    // status 1.
    return failures == 0 ? 0 : 1;
}
