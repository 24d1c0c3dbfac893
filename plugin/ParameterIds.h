#pragma once

/** IDs of the plug-in's parameters, as stored in states and presets. */
namespace ParameterIds
{
inline constexpr const char* enable = "enable";
inline constexpr const char* frequency = "frequency";
inline constexpr const char* slope = "slope";
inline constexpr const char* midMode = "midmode";
inline constexpr const char* width = "width";
inline constexpr const char* frequencyCut = "frequencycut";
inline constexpr const char* phase = "phase";
inline constexpr const char* enableWidth = "enablewidth";
inline constexpr const char* enableCut = "enablecut";
inline constexpr const char* viewMode = "viewmode";
inline constexpr const char* audition = "audition";
} // namespace ParameterIds
