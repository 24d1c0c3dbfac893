#include "framework/PresetBrowser.h"

namespace corvane
{
PresetBrowser::PresetBrowser(PresetManager* library) : presetManager(library) {}

PresetBrowser::~PresetBrowser() = default;
} // namespace corvane
