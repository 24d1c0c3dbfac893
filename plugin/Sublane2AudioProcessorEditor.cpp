/*
 * Builds the editor's controls, binds each to its parameter, sets their tooltips, and places them
 * at fixed coordinates in layoutContent. The constructor registers the editor as a listener on the
 * nine watched parameters and switches the processor's displays on. parameterChanged only raises
 * the atomic statesStale flag, and the 30 Hz timer on the message thread clears it and calls
 * updateEnabledStates, which recomputes every enabled state and the graph's two curve flags. The
 * destructor undoes these steps, with the timer stopped first.
 */
#include "plugin/Sublane2AudioProcessorEditor.h"

#include "CorvaneBinary.h"
#include "plugin/ParameterIds.h"

namespace
{
// The parameters whose values decide which controls are enabled.
const char* const watchedParameters[] = {ParameterIds::enable,      ParameterIds::frequency, ParameterIds::frequencyCut,
                                         ParameterIds::slope,       ParameterIds::midMode,   ParameterIds::width,
                                         ParameterIds::enableWidth, ParameterIds::enableCut, ParameterIds::audition};

// Pairs tooltips with buttons by index and stops at the shorter list, so missing entries leave
// buttons without a tooltip and extra entries are ignored.
void setButtonTooltips(orvo::ParameterChoiceButtons& group, const juce::StringArray& tooltips)
{
    for (int i = 0; i < group.buttons.size() && i < tooltips.size(); ++i)
        group.buttons[i]->setTooltip(tooltips[i]);
}
} // namespace

// The meters are given pointers to the processor's feeds and the graph a reference to the
// processor, so the processor must outlive the editor; both enable switches use the same power
// icon data.
Sublane2AudioProcessorEditor::Sublane2AudioProcessorEditor(Sublane2AudioProcessor& p)
    : corvane::CorvaneEditor(p), audioProcessor(p), goniometer(&p.goniometerFeed), correlationMeter(&p.correlationFeed),
      crossoverSlider("Freq", ParameterIds::frequency, p.parameters),
      slopeButtons(ParameterIds::slope, p.parameters, p.slopeChoices),
      midModeButtons(ParameterIds::midMode, p.parameters, p.midModeChoices),
      phaseButtons(ParameterIds::phase, p.parameters, p.phaseChoices),
      viewModeButtons(ParameterIds::viewMode, p.parameters, p.viewModeChoices),
      widthSlider("Width", ParameterIds::width, p.parameters),
      cutoffSlider("Cutoff", ParameterIds::frequencyCut, p.parameters), filterGraph(p),
      enableWidthButton(CorvaneBinary::poweroff_svg, (size_t) CorvaneBinary::poweroff_svgSize),
      enableCutButton(CorvaneBinary::poweroff_svg, (size_t) CorvaneBinary::poweroff_svgSize),
      auditionButton(CorvaneBinary::headphones_svg, (size_t) CorvaneBinary::headphones_svgSize)
{
    // The displays read what the audio thread hands them only while an editor shows them.
    audioProcessor.setDisplaysActive(true);

    addAndMakeVisible(goniometer);
    goniometer.setTooltip("Goniometer: A Lissajous figure showing the phase difference of the signal");
    addAndMakeVisible(correlationMeter);
    correlationMeter.setTooltip("Correlation: The phase correlation. -1 is out of phase, +1 is in phase (mono), and "
                                "the centre is wide stereo");

    widthPanel.setName("Low Width");
    addAndMakeVisible(widthPanel);
    cutPanel.setName("Low Cut");
    addAndMakeVisible(cutPanel);

    addAndMakeVisible(crossoverSlider);
    crossoverSlider.makeTextBoxEditable();
    addAndMakeVisible(cutoffSlider);
    cutoffSlider.makeTextBoxEditable();
    addAndMakeVisible(slopeButtons);
    addAndMakeVisible(midModeButtons);
    addAndMakeVisible(widthSlider);
    widthSlider.makeTextBoxEditable();
    addAndMakeVisible(phaseButtons);

    // Each pair is a label member and its text, so the four labels are set up identically; the
    // label pointers are copied, and the labels themselves are the members.
    for (auto [label, text] : {std::pair{&slopeLabel, "Slope"}, std::pair{&modeLabel, "Mode"},
                               std::pair{&phaseLabel, "Flip Phase"}, std::pair{&viewLabel, "View"}})
    {
        label->setText(text, juce::dontSendNotification);
        label->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(*label);
    }

    addAndMakeVisible(filterGraph);
    filterGraph.setTooltip("Graph: Shows the low cut filter slope in blue, and the width crossover in grey");

    // The destructor walks the same array, so every listener added here is also removed.
    for (const auto* id : watchedParameters)
        audioProcessor.parameters.addParameterListener(id, this);

    crossoverSlider.setTooltip("Crossover Frequency: The crossover frequency for the low width band");
    cutoffSlider.setTooltip("Cutoff Frequency: The cutoff frequency for the low cut filter");
    setButtonTooltips(midModeButtons, {"Stereo: The low frequencies are in stereo with an adjustable width",
                                       "Mid: The low frequencies are mono, mixing the left and right channels",
                                       "Left: The low frequencies are mono, using the left channel only",
                                       "Right: The low frequencies are mono, using the right channel only"});
    setButtonTooltips(phaseButtons,
                      {"None: No phase filp", "Left: Invert the phase of the left channel",
                       "Right: Invert the phase of the right channel", "Both: Invert the phase of the both channels"});
    widthSlider.setTooltip("Width: The width of the signal when in stereo mode. 0% is mono, and 100% is the "
                           "original signal");
    setButtonTooltips(slopeButtons, {"12dB: The low cut filter uses a soft 12dB slope",
                                     "24dB: The low cut filter uses a medium 24dB slope",
                                     "36dB: The low cut filter uses a steep 36dB slope",
                                     "48dB: The low cut filter uses a very steep 48dB slope"});
    addAndMakeVisible(viewModeButtons);
    setButtonTooltips(viewModeButtons, {"Full: The Gonio and Correlation meters show the full spectrum",
                                        "Low: The Gonio and Correlation meters show the low signal only"});

    // JUCE's attachments forward a host's automation from the audio thread by posting a
    // message; that is JUCE's own and is used as it is.
    const struct
    {
        orvo::IconButton& button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment;
        const char* parameterID;
        const char* tooltip;
    } switches[] = {{enableWidthButton, enableWidthAttachment, ParameterIds::enableWidth, "Enable the width section"},
                    {enableCutButton, enableCutAttachment, ParameterIds::enableCut, "Enable the cut section"},
                    {auditionButton, auditionAttachment, ParameterIds::audition, "Audition the low width section"}};
    // Each entry bundles a button with its attachment slot, parameter and tooltip, so the three
    // switches are built by one loop and a fourth needs only a new row.
    for (const auto& s : switches)
    {
        addAndMakeVisible(s.button);
        s.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(audioProcessor.parameters,
                                                                                              s.parameterID, s.button);
        // Shows the parameter's current state at once; dontSendNotification keeps this from acting
        // as a click that the attachment would send back to the parameter.
        s.button.setToggleState(isOn(s.parameterID), juce::dontSendNotification);
        s.button.setClickingTogglesState(true);
        s.button.setTooltip(s.tooltip);
    }

    // statesStale starts false, so without this call the controls would keep their default enabled
    // states until the first parameter change.
    updateEnabledStates();
    startTimerHz(30);

    setSize(editorWidth, editorHeight);

    // The editor has one size, scaled as a whole. Hosts' window sizes come back through
    // JUCE's wrappers divided by the scale and rounded (755 / 1.5 gives 504), so the size is
    // held where a wrapper asks for it through the constrainer.
    setResizeLimits(editorWidth, editorHeight, editorWidth, editorHeight);
}

Sublane2AudioProcessorEditor::~Sublane2AudioProcessorEditor()
{
    // Stopping the timer and removing the listeners leaves nothing that can call into this editor
    // after it is gone.
    stopTimer();
    for (const auto* id : watchedParameters)
        audioProcessor.parameters.removeParameterListener(id, this);
    // With no editor showing the displays, the audio thread stops feeding them.
    audioProcessor.setDisplaysActive(false);
}

void Sublane2AudioProcessorEditor::layoutContent()
{
    // Coordinates are in the fixed 652 by 503 design size: the width panel spans x 0 to 430 and
    // the cut panel 430 to 652, both from y 287 down to 473.
    widthPanel.setBounds(0, 287, 430, 186);
    cutPanel.setBounds(430, 287, 222, 186);
    goniometer.setBounds(25, 45, 159, 159);
    correlationMeter.setBounds(20, 220, 169, 33);
    filterGraph.setBounds(206, 38, 440, 247);
    crossoverSlider.setBounds(23, 355, 60, 95);
    widthSlider.setBounds(220, 355, 60, 95);
    cutoffSlider.setBounds(454, 355, 60, 95);
    slopeLabel.setBounds(539, 345, 79, 30);
    slopeButtons.setBounds(539, 375, 79, 80);
    modeLabel.setBounds(109, 345, 79, 30);
    midModeButtons.setBounds(109, 375, 79, 80);
    phaseLabel.setBounds(312, 345, 79, 30);
    phaseButtons.setBounds(312, 375, 79, 80);
    auditionButton.setBounds(354, 302, 25, 20);
    enableWidthButton.setBounds(384, 302, 25, 20);
    enableCutButton.setBounds(607, 302, 25, 20);
    viewLabel.setBounds(20, 260, 34, 20);
    viewModeButtons.setBounds(70, 260, 120, 20);
}

// The id and value are ignored because updateEnabledStates rereads all nine parameters anyway.
void Sublane2AudioProcessorEditor::parameterChanged(const juce::String&, float)
{
    // Host automation calls this on the audio thread: nothing is posted from here.
    statesStale.store(true, std::memory_order_release);
}

void Sublane2AudioProcessorEditor::timerCallback()
{
    // exchange reads and clears the flag in one step, so a change marked between the read and the
    // clear is not lost; any number of changes within one 33 ms tick cause a single update. The
    // acquire pairs with the release in parameterChanged.
    if (statesStale.exchange(false, std::memory_order_acquire))
        updateEnabledStates();
}

bool Sublane2AudioProcessorEditor::isOn(const char* parameterID) const
{
    // A switch counts as on when its raw value rounds to a non-zero integer: 0.4 gives 0 (off),
    // 0.6 gives 1 (on).
    return juce::roundToInt(audioProcessor.parameters.getRawParameterValue(parameterID)->load()) != 0;
}

void Sublane2AudioProcessorEditor::updateEnabledStates()
{
    // e is the master switch, w and c the width and cut section switches, and a audition.
    const auto e = isOn(ParameterIds::enable), w = isOn(ParameterIds::enableWidth), c = isOn(ParameterIds::enableCut),
               a = isOn(ParameterIds::audition);
    // Choice index 0 is "Stereo", the first of midModeChoices; only then does the width amount
    // have an effect.
    const auto stereo =
        juce::roundToInt(audioProcessor.parameters.getRawParameterValue(ParameterIds::midMode)->load()) == 0;

    // The meters, the view selector, the width panel and its switch depend only on the master
    // switch.
    for (auto* component : std::initializer_list<juce::Component*>{&goniometer, &correlationMeter, &viewLabel,
                                                                   &viewModeButtons, &widthPanel, &enableWidthButton})
        component->setEnabled(e);
    // The width section's controls also need the width switch.
    for (auto* component : std::initializer_list<juce::Component*>{&crossoverSlider, &midModeButtons, &modeLabel,
                                                                   &phaseButtons, &phaseLabel, &auditionButton})
        component->setEnabled(e && w);
    widthSlider.setEnabled(e && w && stereo);
    // Audition greys out the cut panel, its switch, the cutoff slider and the slope label.
    cutPanel.setEnabled(e && !a);
    enableCutButton.setEnabled(e && !a);
    cutoffSlider.setEnabled(e && c && !a);
    slopeLabel.setEnabled(e && c && !a);
    slopeButtons.setEnabled(e && c);
    // The graph stays enabled while either curve is shown.
    filterGraph.setEnabled(e && (c || w));

    filterGraph.showCut = e && c;
    filterGraph.showWidth = e && w;
}
