/*
 * Checks the parameters a fresh Sublane2AudioProcessor shows a host: their ids, names, ranges,
 * defaults and default texts in creation order, the skew of the frequency ranges, how plain values
 * become display text, how the slope responds to normalised values and typed text, the choice
 * lists, and the bus layouts it accepts. The expectedParameters table drives the first test. The
 * helpers look a parameter up by id and format a plain value as text.
 */
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row of the host's view: start, end and defaultValue are in plain units, and defaultText is
// what getCurrentValueAsText returns before anything is changed.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float start, end, defaultValue;
    const char* defaultText;
};

// The host's view of a fresh instance, in creation order.
const ExpectedParameter expectedParameters[] = {
    {"enable", "Enable", 0, 1, 1, "On"},
    {"frequency", "XOver Frequency", 20, 2000, 80, "80Hz"},
    {"slope", "Filter Slope", 0, 3, 1, "24dB"},
    {"midmode", "Mid Mode", 0, 3, 0, "Stereo"},
    {"width", "Stereo Width", 0, 100, 100, "100%"},
    {"frequencycut", "Cutoff Frequency", 20, 2000, 200, "200Hz"},
    {"phase", "Polarity Invert", 0, 3, 0, "None"},
    {"enablewidth", "Enable Width", 0, 1, 1, "On"},
    {"enablecut", "Enable Cut", 0, 1, 0, "Off"},
    {"viewmode", "View Mode", 0, 1, 0, "Full"},
    {"audition", "Audition Width", 0, 1, 0, "Off"},
};

// Looks the id up in the processor's parameter state. A missing id is reported as a non-fatal
// failure tagged with the id.
juce::RangedAudioParameter& parameter(Sublane2AudioProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
}

// Maps a plain value through the parameter's own range to 0..1 and asks for its text, which is
// what a host shows for that value; for example, slope 1.8 becomes 0.6 and then "36dB".
juce::String textAt(Sublane2AudioProcessor& processor, const char* id, float value)
{
    auto& p = parameter(processor, id);
    return p.getText(p.convertTo0to1(value), 100);
}
} // namespace

TEST(Parameters, FreshInstanceListsElevenInCreationOrder)
{
    Sublane2AudioProcessor processor;
    const auto& params = processor.getParameters();
    // The loop below indexes the table by position, so the count must match its eleven rows.
    ASSERT_EQ(params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE(expected.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->paramID, expected.id);
        EXPECT_EQ(p->getName(100), expected.name);
        EXPECT_EQ(p->getLabel(), "");
        EXPECT_EQ(p->getNormalisableRange().start, expected.start);
        EXPECT_EQ(p->getNormalisableRange().end, expected.end);
        // An interval of 0 keeps every range continuous, even for choice-like parameters such as
        // slope 0..3, whose text comes from rounding; this is why none of them reports itself as
        // discrete or boolean.
        EXPECT_EQ(p->getNormalisableRange().interval, 0.0f);
        // The default is stored normalised; converting it back must give the plain value in the
        // table, e.g. 80 for frequency.
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue(expected.id)->load(), expected.defaultValue);
        EXPECT_EQ(p->getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isDiscrete());
        EXPECT_FALSE(p->isBoolean());
        EXPECT_FALSE(p->isMetaParameter());
        EXPECT_EQ(p->getVersionHint(), 1);
    }
}

TEST(Parameters, FrequenciesUseASquareRootSkew)
{
    Sublane2AudioProcessor processor;

    for (auto* id : {"frequency", "frequencycut"})
    {
        auto& p = parameter(processor, id);
        // With skew 0.5 the proportion is squared before scaling: 0.5 becomes 0.25, so 20 + 1980 ×
        // 0.25 = 515.
        EXPECT_FLOAT_EQ(p.convertFrom0to1(0.5f), 515.0f) << id;
        EXPECT_FLOAT_EQ(p.getNormalisableRange().skew, 0.5f) << id;
    }
    // Width stays linear.
    EXPECT_FLOAT_EQ(parameter(processor, "width").getNormalisableRange().skew, 1.0f);
}

TEST(Parameters, ValueTexts)
{
    Sublane2AudioProcessor processor;

    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    // Choice texts come from the rounded value: slope 1.8 rounds to 2 ("36dB") and 1.2 to 1
    // ("24dB"). The two-state parameters switch at 0.5, so enable gives 0.4 "Off" and 0.6 "On".
    const Case cases[] = {
        {"frequency", 80.4f, "80Hz"}, {"frequency", 80.5f, "80Hz"}, // halves go to the even integer
        {"frequency", 81.5f, "82Hz"}, {"frequencycut", 2000.0f, "2000Hz"},
        {"width", 49.6f, "50%"},      {"width", 0.0f, "0%"},
        {"slope", 1.8f, "36dB"},      {"slope", 1.2f, "24dB"},
        {"slope", 3.0f, "48dB"},      {"midmode", 1.0f, "Mid"},
        {"midmode", 2.0f, "Left"},    {"midmode", 3.0f, "Right"},
        {"phase", 3.0f, "Both"},      {"phase", 0.49f, "None"},
        {"enable", 0.4f, "Off"},      {"enable", 0.6f, "On"},
        {"viewmode", 1.0f, "Low"},    {"audition", 1.0f, "On"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(textAt(processor, c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST(Parameters, HostSetsSlopeByNormalisedValueAndText)
{
    Sublane2AudioProcessor processor;
    auto& slope = parameter(processor, "slope");

    // The slope range is linear 0..3, so normalised 0.6 stores 1.8 and normalised 0.4 stores 1.2.
    slope.setValueNotifyingHost(0.6f);
    EXPECT_NEAR(processor.parameters.getRawParameterValue("slope")->load(), 1.8f, 1e-6f);
    EXPECT_EQ(slope.getCurrentValueAsText(), "36dB");

    slope.setValueNotifyingHost(0.4f);
    EXPECT_EQ(slope.getCurrentValueAsText(), "24dB");

    // A typed text is read as its leading number, limited to the range.
    for (auto* typed : {"48dB", "24dB"})
    {
        // "48dB" reads as 48 and "24dB" as 24. Both are above the top of the 0..3 range, so both
        // land on 3 and show "48dB", not the choice whose name was typed.
        slope.setValueNotifyingHost(slope.getValueForText(typed));
        EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue("slope")->load(), 3.0f) << typed;
        EXPECT_EQ(slope.getCurrentValueAsText(), "48dB");
    }
}

TEST(Parameters, ChoiceListsLiveOnTheProcessor)
{
    Sublane2AudioProcessor processor;
    EXPECT_EQ(processor.slopeChoices, juce::StringArray({"12dB", "24dB", "36dB", "48dB"}));
    EXPECT_EQ(processor.midModeChoices, juce::StringArray({"Stereo", "Mid", "Left", "Right"}));
    EXPECT_EQ(processor.phaseChoices, juce::StringArray({"None", "Left", "Right", "Both"}));
    EXPECT_EQ(processor.viewModeChoices, juce::StringArray({"Full", "Low"}));
}

TEST(Parameters, BusLayouts)
{
    Sublane2AudioProcessor processor;
    using Set = juce::AudioChannelSet;

    // Builds a layout with exactly one main input bus and one main output bus.
    auto layout = [](Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add(in);
        l.outputBuses.add(out);
        return l;
    };

    // Matching mono or stereo pairs are accepted; mismatched pairs, disabled buses and
    // three-channel LCR are rejected.
    EXPECT_TRUE(processor.isBusesLayoutSupported(layout(Set::stereo(), Set::stereo())));
    EXPECT_TRUE(processor.isBusesLayoutSupported(layout(Set::mono(), Set::mono())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(Set::mono(), Set::stereo())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(Set::stereo(), Set::mono())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(Set::disabled(), Set::disabled())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(Set::createLCR(), Set::createLCR())));

    // A fresh instance starts with both main buses in stereo.
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ(processor.getName(), "Sublane 2");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
}
