// sublane2-gallery [--manual] OUTPUT_FOLDER
//
// Writes PNG pictures of every widget of the interface, in each theme, in the states that
// change its drawing, at scale 1 and 2, named "<widget>-<state>-<theme>@<scale>x.png".
// With --manual only the displays and the editor's views, at scale 2, for the user manual.
// The pictures are drawn by JUCE's software renderer. Hovered pictures need the real mouse
// over a window, so they are made only where there is a display (run under xvfb-run).
#include "CorvaneBinary.h"
#include "OrvoBinary.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/ModalWindow.h"
#include "framework/ParameterLabelSlider.h"
#include "framework/ToastManager.h"
#include "plugin/FilterGraph.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "plugin/Sublane2AudioProcessorEditor.h"
#include "tools/DesktopSupport.h"
#include "tools/ScratchHome.h"
#include "uilib/BetterTextButton.h"
#include "uilib/ColourIds.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"
#include "uilib/IconButton.h"
#include "uilib/Panel.h"
#include "uilib/ParameterChoiceButtons.h"
#include "uilib/TooltipPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
const char* const themes[] = {"Default", "Light", "Neon"};

/** The look-and-feel's popup-menu drawing: the kinds of item a menu has. */
class MenuPicture final : public juce::Component
{
public:
    // The picture is exactly as tall as its stacked items plus a border above and below, with a
    // fixed width of 180. The heights come from the look-and-feel that is the default while the
    // picture is built, which is the theme's own during a gallery pass.
    MenuPicture()
    {
        // The fields are text, separator, active, highlighted, ticked and subMenu, in that order.
        // Each row turns on the one flag its text names, the fourth row is a separator with no
        // text, and the last row is the only inactive one.
        items = {{"Factory Preset", false, true, false, false, false},
                 {"Highlighted", false, true, true, false, false},
                 {"Ticked", false, true, false, true, false},
                 {"", true, true, false, false, false},
                 {"User", false, true, false, false, true},
                 {"Inactive", false, false, false, false, false}};
        // With a border of 5 the height starts at 10 and grows by each item's ideal height.
        int height = 2 * border;
        for (const auto& item : items)
            height += itemHeight(item);
        setSize(180, height);
    }

    // The background covers the whole component. Each item is then drawn in its own area, moved so
    // that the look-and-feel draws it from a zero origin.
    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = getLookAndFeel();
        lookAndFeel.drawPopupMenuBackground(g, getWidth(), getHeight());
        int y = border;
        for (const auto& item : items)
        {
            // The area leaves the border on both sides. Its height comes from the same itemHeight
            // the constructor summed, so the last item ends one border above the bottom edge.
            const juce::Rectangle<int> area(border, y, getWidth() - 2 * border, itemHeight(item));
            // setOrigin adds to the current origin, so without this restore each item would also
            // be shifted by every earlier item's y.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(area.getPosition());
            // No shortcut text, icon or text colour is passed, so only the look-and-feel's own
            // defaults show.
            lookAndFeel.drawPopupMenuItem(g, area.withZeroOrigin(), item.separator, item.active, item.highlighted,
                                          item.ticked, item.subMenu, item.text, {}, nullptr, nullptr);
            y += area.getHeight();
        }
    }

private:
    struct Item
    {
        juce::String text;
        bool separator, active, highlighted, ticked, subMenu;
    };

    // The look-and-feel reports the ideal size of the item. The -1 means no fixed standard item
    // height is given, and the reported width is dropped because the picture's width is fixed.
    int itemHeight(const Item& item) const
    {
        int width = 0, height = 0;
        getLookAndFeel().getIdealPopupMenuItemSize(item.text, item.separator, -1, width, height);
        return height;
    }

    // The margin between the menu's background edge and its items, used in both the constructor
    // and paint.
    static constexpr int border = 5;
    std::vector<Item> items;
};

/** Window parts and the tree view's open and closed marks, drawn by the look-and-feel. */
class PartsPicture final : public juce::Component
{
public:
    // Every part in paint is placed at fixed coordinates that fit inside this 200 by 60 area.
    PartsPicture() { setSize(200, 60); }

    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = getLookAndFeel();
        g.fillAll(findColour(orvo::panelColourId));
        // The two boxes sit side by side at x 10 and x 40. The fourth argument is false for the
        // first box and true for the second, which gives the closed mark and then the open one.
        lookAndFeel.drawTreeviewPlusMinusBox(g, {10.0f, 20.0f, 20.0f, 20.0f}, {}, false, false);
        lookAndFeel.drawTreeviewPlusMinusBox(g, {40.0f, 20.0f, 20.0f, 20.0f}, {}, true, false);
        {
            juce::Graphics::ScopedSaveState state(g);
            // The second setOrigin below adds to this one, so the second resizer lands at 110,20.
            // That resizer is drawn with its first flag set to true.
            g.setOrigin(80, 20);
            lookAndFeel.drawCornerResizer(g, 20, 20, false, false);
            g.setOrigin(30, 0);
            lookAndFeel.drawCornerResizer(g, 20, 20, true, false);
        }
        // The block above has already restored the origin, so the frame's origin of 140,10 counts
        // from the component's corner. The frame's 50 by 40 size ends at 190,50, inside the
        // picture.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(140, 10);
        lookAndFeel.drawResizableFrame(g, 50, 40, {});
    }
};

/** A folder tree as the preset browser shows one. */
class TreeItem final : public juce::TreeViewItem
{
public:
    // Only the folder flag decides whether the tree draws an open or closed mark for the item.
    TreeItem(juce::String itemName, bool folder) : name(std::move(itemName)), isFolder(folder) {}

    // Every item the gallery builds is a folder, so even a folder with no children, such as
    // "Basics", shows a mark.
    bool mightContainSubItems() override { return isFolder; }
    int getItemHeight() const override { return 22; }

    // A selected row is filled with the primary colour of the owning tree. The name is drawn 4 px
    // in from the left and ends in an ellipsis when the row is too narrow.
    void paintItem(juce::Graphics& g, int width, int height) override
    {
        // getOwnerView is used without a check, so this relies on the item being painted only
        // while it belongs to a tree.
        if (isSelected())
            g.fillAll(getOwnerView()->findColour(orvo::primaryColourId));
        g.setColour(getOwnerView()->findColour(orvo::textColourId));
        g.setFont(juce::Font(15.0f));
        g.drawText(name, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }

private:
    juce::String name;
    bool isFolder;
};

/** The test signals the displays are shown with. */
class SignalSource
{
public:
    // Every kind is built from the same 80 Hz sine and the same noise generators. They differ only
    // in how the left and right samples are formed.
    enum Kind
    {
        silence,
        monoSine,
        wide,
        outOfPhase,
        pinkNoise
    };

    // The rate sets the sine's phase step per sample. It should match the rate the processor is
    // prepared with.
    SignalSource(Kind signalKind, double rate) : kind(signalKind), sampleRate(rate) {}

    // The method writes channels 0 and 1, so the buffer needs at least two channels. The phase and
    // the noise filters carry over between calls, so frames filled one after another join without
    // a jump.
    void fill(juce::AudioBuffer<float>& buffer)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            // The sine peaks at ±0.5. Its phase advances for every kind, silence included.
            const auto sine = 0.5f * (float) std::sin(phase);
            // The step is 2π·80/rate, so at 48000 Hz one period lasts 600 samples and a
            // 1600-sample frame holds about 2.67 cycles. The fmod keeps the phase within [0, 2π)
            // however long the source runs.
            phase = std::fmod(phase + juce::MathConstants<double>::twoPi * 80.0 / sampleRate,
                              juce::MathConstants<double>::twoPi);
            float left = 0.0f, right = 0.0f;
            switch (kind)
            {
                case silence:
                    break;
                case monoSine:
                    // The two channels are identical, so the signal is fully correlated.
                    left = right = sine;
                    break;
                case wide:
                    // A mono bass under a wide, decorrelated top.
                    left = 0.6f * sine + 0.25f * pink(0) + 0.1f * white();
                    // Each channel has its own pink lane and its own white draw, so only the sine
                    // is shared between them.
                    right = 0.6f * sine + 0.25f * pink(1) + 0.1f * white();
                    break;
                case outOfPhase:
                    // The right channel is the exact inverse of the left.
                    left = sine;
                    right = -sine;
                    break;
                case pinkNoise:
                    // Only lane 0 is used and both channels get the same value, so this is mono
                    // noise.
                    left = right = 0.5f * pink(0);
                    break;
            }
            buffer.setSample(0, n, left);
            buffer.setSample(1, n, right);
        }
    }

private:
    // nextFloat gives values in [0, 1), which this maps to [-1, 1).
    float white() { return random.nextFloat() * 2.0f - 1.0f; }

    // Paul Kellet's economical pink filter on white noise.
    float pink(int lane)
    {
        // Each lane keeps its own three filter states, and every call draws a fresh white sample.
        // The two lanes therefore never share noise.
        auto& b = state[lane];
        const auto w = white();
        b[0] = 0.99765f * b[0] + w * 0.0990460f;
        b[1] = 0.96300f * b[1] + w * 0.2965164f;
        b[2] = 0.57000f * b[2] + w * 1.0526913f;
        return 0.2f * (b[0] + b[1] + b[2] + w * 0.1848f);
    }

    Kind kind;
    double sampleRate;
    double phase = 0.0;
    // The fixed seed makes every source of the same kind and rate produce the same samples, so the
    // pictures repeat from run to run.
    juce::Random random{3};
    // The filter states start at zero, so the pink noise starts from rest.
    float state[2][3] = {};
};

// Pairs a signal kind with the name that becomes the state part of the display pictures' file
// names.
struct Signal
{
    SignalSource::Kind kind;
    const char* name;
};

// drawDisplays runs each of these with a fresh processor, in this order.
const Signal signals[] = {{SignalSource::silence, "silence"},
                          {SignalSource::monoSine, "mono-sine"},
                          {SignalSource::wide, "wide-mix"},
                          {SignalSource::outOfPhase, "out-of-phase"},
                          {SignalSource::pinkNoise, "pink-noise"}};

// Holds the output folder, the display and manual flags, the current theme and its lowercased
// name, and a count of files written.
class Gallery
{
public:
    Gallery(juce::File outputFolder, bool withDisplay, bool forManual)
        : folder(std::move(outputFolder)), display(withDisplay), manual(forManual)
    {
    }

    // Each theme gets a fresh look-and-feel, made the default before any component of that pass is
    // created. The default is reset to null before the local look-and-feel is destroyed at the end
    // of the loop body, so nothing is left pointing at it.
    void run()
    {
        for (const auto* theme : themes)
        {
            corvane::CorvaneLookAndFeel lookAndFeel;
            lookAndFeel.loadTheme(theme);
            juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
            currentTheme = theme;
            themeName = juce::String(theme).toLowerCase();

            // In manual mode the single widgets are skipped, and write keeps only the scale-2
            // pictures.
            if (!manual)
                drawWidgets();
            drawDisplays();
            drawEditors();
            drawEditorOverlays();
            drawPresetViews();

            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        }
        // The count is one per file, so outside manual mode each picture counts twice, once per
        // scale.
        std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
    }

private:
    void drawWidgets()
    {
        // The processor's parameter state is what the parameter-bound widgets below attach to.
        Sublane2AudioProcessor processor;
        auto& state = processor.parameters;

        // Panels
        {
            orvo::Panel panel;
            panel.setName("Low Width");
            panel.setSize(430, 160);
            write(panel, "panel", "named");
            panel.setEnabled(false);
            write(panel, "panel", "named-disabled");
            // The panel is enabled again before its name is cleared, so the unnamed picture shows
            // it enabled.
            panel.setEnabled(true);
            panel.setName({});
            write(panel, "panel", "unnamed");

            orvo::TooltipPanel tooltips;
            // 652 is the width of the editor used for the modal and toast pictures.
            tooltips.setSize(652, 30);
            tooltips.tooltipLabel.setText("Crossover Frequency: The crossover frequency for the low width band",
                                          juce::dontSendNotification);
            write(tooltips, "tooltip-panel", "text");
        }

        // Buttons
        {
            orvo::BetterTextButton button;
            button.setButtonText("Audition");
            button.setSize(90, 24);
            // This writes off, off-disabled, on and on-disabled, plus off-hovered and on-hovered
            // when there is a display.
            writeStates(button, "text-button", true);

            // The icon is drawn from SVG data embedded in the binary.
            orvo::IconButton icon(CorvaneBinary::poweroff_svg, (size_t) CorvaneBinary::poweroff_svgSize);
            icon.setSize(30, 30);
            writeStates(icon, "icon-button", true);

            writeIconStrip();

            // The row is bound to the "slope" parameter and shows the processor's slope choices.
            // The two rows differ only in their size, which is why they get different state names.
            orvo::ParameterChoiceButtons slope("slope", state, processor.slopeChoices);
            slope.setSize(240, 22);
            writeEnabledStates(slope, "choice-row", "horizontal");
            orvo::ParameterChoiceButtons mode("midmode", state, processor.midModeChoices);
            mode.setSize(79, 80);
            writeEnabledStates(mode, "choice-row", "vertical");
        }

        // Knobs and linear sliders
        {
            // The knob is bound to the "frequency" parameter of the shared processor.
            corvane::ParameterLabelSlider knob("Frequency", "frequency", state);
            knob.makeTextBoxEditable();
            knob.setSize(60, 95);
            // Positions are given as proportions of the slider's travel and turned into values by
            // the slider itself. 0.5 therefore means the middle of the travel, whatever the range
            // or skew.
            for (const auto& [position, value] : {std::pair{"min", 0.0}, {"mid", 0.5}, {"max", 1.0}})
            {
                // The notification is sent synchronously, so anything attached to the slider has
                // updated before the picture is taken.
                knob.slider.setValue(knob.slider.proportionOfLengthToValue(value), juce::sendNotificationSync);
                writeEnabledStates(knob, "knob", position);
            }
            // The hovered picture uses 0.6, unlike the three positions above. The point {30, 33}
            // lies within the knob's 60 by 95 bounds.
            knob.slider.setValue(knob.slider.proportionOfLengthToValue(0.6), juce::sendNotificationSync);
            writeHovered(knob, "knob", "hovered", {30, 33});

            struct Linear
            {
                const char* name;
                juce::Slider::SliderStyle style;
                int width, height;
            };
            // Each entry gives a name, a style and a size. The two-value style is set through its
            // minimum and maximum values rather than a single value.
            for (const auto& linear : {Linear{"horizontal", juce::Slider::LinearHorizontal, 200, 30},
                                       Linear{"vertical", juce::Slider::LinearVertical, 30, 160},
                                       Linear{"two-value", juce::Slider::TwoValueHorizontal, 200, 30}})
            {
                // This is a plain slider with no parameter or text box, ranging from 0 to 1.
                juce::Slider slider(linear.style, juce::Slider::NoTextBox);
                slider.setRange(0.0, 1.0);
                if (linear.style == juce::Slider::TwoValueHorizontal)
                    slider.setMinAndMaxValues(0.25, 0.7, juce::dontSendNotification);
                else
                    slider.setValue(0.6, juce::dontSendNotification);
                slider.setSize(linear.width, linear.height);
                writeEnabledStates(slider, "linear-slider", linear.name);
            }

            // Thumbs without arrows, as a theme whose dot matches its knob draws them.
            juce::Slider plain(juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
            plain.setRange(0.0, 1.0);
            plain.setMinAndMaxValues(0.25, 0.7, juce::dontSendNotification);
            // The knob colour is looked up through the current theme, so the dot matches the knob
            // in every theme.
            plain.setColour(orvo::sliderDotColourId, plain.findColour(orvo::sliderKnobColourId));
            plain.setSize(200, 30);
            write(plain, "linear-slider", "two-value-without-arrows");
        }

        // Combo box, label, text editor, scroll bars
        {
            juce::ComboBox box;
            // Item ids start at 1, so selecting id 1 shows "Default".
            box.addItemList({"Default", "Light", "Neon"}, 1);
            box.setSelectedId(1, juce::dontSendNotification);
            box.setSize(150, 24);
            writeEnabledStates(box, "combo-box", "closed");
            // The text is not one of the items, so the box shows it as free text, longer than its
            // 150 px width.
            box.setText("A preset name far too long for the box", juce::dontSendNotification);
            write(box, "combo-box", "long-text");

            MenuPicture menu;
            write(menu, "popup-menu", "items");

            juce::Label label({}, "Crossover");
            label.setSize(120, 24);
            writeEnabledStates(label, "label", "default-font");
            // The larger font comes with a larger size so that the text still fits.
            label.setFont(juce::Font(19.0f));
            label.setSize(160, 34);
            write(label, "label", "height-19");

            juce::TextEditor editor;
            editor.setText("Wide Pads");
            editor.setSize(180, 26);
            writeEnabledStates(editor, "text-editor", "unfocused");
            // Focus needs a window on the desktop, so this picture is made only where there is a
            // display.
            writeFocused(editor, "text-editor", "focused");

            // The constructor's flag is true for vertical. The thumb covers 20 to 50 of the 0 to
            // 100 range, a start of 20 and a size of 30. Auto-hide is turned off so the bar is
            // always drawn.
            juce::ScrollBar vertical(true), horizontal(false);
            for (auto* bar : {&vertical, &horizontal})
            {
                bar->setRangeLimits(0.0, 100.0);
                bar->setCurrentRange(20.0, 30.0);
                bar->setAutoHide(false);
            }
            vertical.setSize(12, 160);
            horizontal.setSize(160, 12);
            write(vertical, "scroll-bar", "vertical");
            write(horizontal, "scroll-bar", "horizontal");

            PartsPicture parts;
            write(parts, "window-parts", "tree-marks-resizer-frame");

            // The root lives on the stack, while each child made with new is owned by the item it
            // is added to.
            juce::TreeView tree;
            TreeItem root("Presets", true);
            auto* factory = new TreeItem("Factory", true);
            auto* user = new TreeItem("User", true);
            root.addSubItem(factory);
            root.addSubItem(user);
            factory->addSubItem(new TreeItem("Basics", true));
            factory->addSubItem(new TreeItem("Mastering", true));
            user->addSubItem(new TreeItem("Mine", true));
            tree.setRootItem(&root);
            // With the root hidden, the two top folders appear as the first rows. Opening the root
            // shows them, opening "Factory" shows its two sub-folders, and "User" stays closed.
            tree.setRootItemVisible(false);
            root.setOpen(true);
            factory->setOpen(true);
            // The second argument deselects every other item, so only "Factory" is highlighted.
            factory->setSelected(true, true);
            tree.setSize(200, 120);
            settle([] { return true; }); // the tree lays out its rows asynchronously
            write(tree, "tree-view", "folders");
            // The tree is declared before the root, so it would outlive the root. Clearing the
            // root here keeps the tree from pointing at a destroyed item.
            tree.setRootItem(nullptr);
        }

        // Modal window and toasts, at the editor's size
        {
            corvane::ModalWindow modal;
            // The modal takes the editor's size. Its 300 px wide content starts at x 176, leaving
            // 176 px on each side of the 652 px width.
            modal.setSize(652, 503);
            modal.contentBounds = {176, 150, 300, 200};
            modal.panel.setName("Modal Window");
            modal.panel.setBounds(modal.contentBounds);
            writeOver(modal, "modal-window", "open");

            corvane::ToastManager toasts;
            toasts.show("Invalid preset index: 42", 0, true);
            toasts.show("Preset saved", 1, true);
            toasts.show("A notice long enough to be cut short with an ellipsis at the right end of its bar, where the "
                        "dismiss button sits, because it never wraps onto a second line",
                        2, true);
            juce::Component editor;
            editor.setSize(652, 503);
            // The toast manager is placed over the full 652 by 503 area. addChildComponent leaves
            // its own visibility as it was.
            editor.addChildComponent(toasts);
            toasts.setBounds(editor.getLocalBounds());
            writeOver(editor, "toasts", "error-success-notice");
        }
    }

    /** The displays at the editor's sizes, fed by the processor with real signals. */
    void drawDisplays()
    {
        for (const auto& signal : signals)
        {
            // A fresh processor for each signal keeps the previous signal's history out of the
            // displays.
            Sublane2AudioProcessor processor;
            // The plain value is converted through the parameter's own range before it is set, so
            // the ids must exist in the processor's parameters.
            auto set = [&](const char* id, float value)
            {
                auto* parameter = processor.parameters.getParameter(id);
                parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
            };
            set("enablecut", 1.0f);
            set("frequencycut", 40.0f);
            set("slope", 1.0f);
            set("enablewidth", 1.0f);
            set("frequency", 200.0f);
            constexpr double sampleRate = 48000.0;
            processor.prepareToPlay(sampleRate, 512);
            // The displays are switched on so that the feeds passed to the meters below receive
            // data.
            processor.setDisplaysActive(true);

            FilterGraph graph(processor);
            graph.setSize(440, 247);
            orvo::GonioMeter goniometer(&processor.goniometerFeed);
            goniometer.setSize(159, 159);
            orvo::CorrelationMeter correlation(&processor.correlationFeed);
            correlation.setSize(169, 33);
            const std::pair<juce::Component*, const char*> displays[] = {
                {&graph, "filter-graph"}, {&goniometer, "goniometer"}, {&correlation, "correlation-meter"}};

            // Two seconds of the signal, 30 frames a second, each followed by the displays'
            // timer work and a paint, as in the editor: the analyser's smoothing settles.
            SignalSource source(signal.kind, sampleRate);
            // 48000 / 30 gives 1600 samples per channel. Sixty such frames make 96000 samples,
            // which is two seconds at this rate.
            juce::AudioBuffer<float> frame(2, (int) sampleRate / 30);
            juce::MidiBuffer midi;
            for (int n = 0; n < 60; ++n)
            {
                source.fill(frame);
                processor.processBlock(frame, midi);
                for (const auto& [display, name] : displays)
                {
                    // Only displays that are timers get a callback, called directly instead of
                    // through the message loop. For any other display the cast yields null.
                    if (auto* timer = dynamic_cast<juce::Timer*>(display))
                        timer->timerCallback();
                    // The scale-1 snapshot runs the display's paint as the editor would. The image
                    // itself is thrown away.
                    juce::ignoreUnused(snapshot(*display, 1));
                }
            }

            for (const auto& [display, name] : displays)
            {
                write(*display, name, signal.name);
                // Only the wide mix also gets disabled pictures, one for each of the three
                // displays. The graph's flags and each display's enabled state are restored before
                // the next write.
                if (signal.kind == SignalSource::wide)
                {
                    // As the editor shows a disabled graph: without its curves.
                    display->setEnabled(false);
                    graph.showCut = graph.showWidth = false;
                    write(*display, name, juce::String(signal.name) + "-disabled");
                    graph.showCut = graph.showWidth = true;
                    display->setEnabled(true);
                }
            }
        }
    }

    /** The whole plug-in editor, as the host opens it, in the states a user meets, with the
        displays fed by a wide mix. */
    void drawEditors()
    {
        struct State
        {
            const char* name;
            // These values are set before the editor is created, so it opens already showing them.
            std::vector<std::pair<const char*, float>> parameters;
        };
        // "default" changes nothing and shows the processor as it starts.
        const State states[] = {{"default", {}},
                                {"low-cut-on", {{"enablecut", 1.0f}, {"frequencycut", 40.0f}, {"slope", 1.0f}}},
                                {"disabled", {{"enable", 0.0f}}},
                                {"sections-off", {{"enablewidth", 0.0f}, {"enablecut", 0.0f}}},
                                {"audition", {{"audition", 1.0f}}},
                                {"mid-mode", {{"midmode", 1.0f}}}};

        for (const auto& state : states)
        {
            // A fresh processor for each state keeps one state's parameters from leaking into the
            // next.
            Sublane2AudioProcessor processor;
            // The editor takes its theme from the settings, as the user chooses it.
            processor.settings.setValue("theme", currentTheme);
            processor.settings.saveIfNeeded();
            constexpr double sampleRate = 48000.0;
            processor.prepareToPlay(sampleRate, 512);
            for (const auto& [id, value] : state.parameters)
            {
                auto* parameter = processor.parameters.getParameter(id);
                parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
            }

            // created owns the editor. The reference cast throws if the processor made an editor
            // of any other type.
            std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditor());
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            SignalSource source(SignalSource::wide, sampleRate);
            juce::AudioBuffer<float> frame(2, (int) sampleRate / 30);
            juce::MidiBuffer midi;
            for (int n = 0; n < 60; ++n)
            {
                // A frame of audio, then the displays' timer work and a paint, as in use.
                source.fill(frame);
                processor.processBlock(frame, midi);
                // The two meters' timers are called directly, while the filter graph does its work
                // when painted through a discarded snapshot.
                editor.goniometer.timerCallback();
                editor.correlationMeter.timerCallback();
                juce::ignoreUnused(snapshot(editor.filterGraph, 1));
            }
            // Waiting for nothing still runs 50 ms of messages, so pending asynchronous repaints
            // and layout finish before the picture.
            settle([] { return true; });
            write(editor, "editor", state.name);
            // The editor is destroyed here, before the processor it was made from.
            created.reset();
        }
    }

    /** The editor under what opens over it: the settings dialog, the preset selector's
        menu (under a display), and the two toasts of a missing manual (an error and a
        notice). */
    void drawEditorOverlays()
    {
        // The lambda writes the current theme into the settings before the editor is created, so
        // the editor opens in that theme. The caller owns the editor it returns.
        const auto openEditor = [this](Sublane2AudioProcessor& processor)
        {
            processor.settings.setValue("theme", currentTheme);
            processor.settings.saveIfNeeded();
            return std::unique_ptr<juce::AudioProcessorEditor>(processor.createEditor());
        };

        {
            Sublane2AudioProcessor processor;
            auto created = openEditor(processor);
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            // The settings button's click handler is called directly, as if the button had been
            // pressed.
            editor.topBar.buttonClicked(&editor.topBar.settingsButton);
            // Waits at most a second for the dialog to become visible.
            settle([&] { return editor.settingsModal.isVisible(); });
            write(editor, "editor", "settings-dialog");
        }
        // A menu places itself on the display's area: only where there is a display.
        if (display)
        {
            Sublane2AudioProcessor processor;
            // A preset is loaded first, so the selector shows a loaded preset.
            processor.presetManager.loadPreset(2);
            auto created = openEditor(processor);
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            editor.topBar.presetSelector.showPopup();
            // The menu counts as open once a visible direct child of the editor is named "menu".
            const auto menuOpen = [&]
            {
                for (auto* child : editor.getChildren())
                    if (child->getName() == "menu" && child->isVisible())
                        return true;
                return false;
            };
            settle(menuOpen);
            write(editor, "editor", "preset-menu");
            juce::PopupMenu::dismissAllActiveMenus();
            // The menu is dismissed and gone before this processor and editor are destroyed.
            settle([&] { return !menuOpen(); });
        }
        {
            Sublane2AudioProcessor processor;
            auto created = openEditor(processor);
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            // The manual is not installed here: an error toast and a notice with the path.
            editor.topBar.openFile = [](const juce::File&) { return false; };
            editor.topBar.buttonClicked(&editor.topBar.manualButton);
            // Waits until the manager holds the two toasts.
            settle([&] { return processor.toastManager.toasts.size() == 2; });
            write(editor, "editor", "toasts");
        }
    }

    /** The editor with the preset browser open on the factory folder and on a user
        sub-folder, and with the save dialog filled in. */
    void drawPresetViews()
    {
        // The lambda loads every preset whose name matches, so with duplicate names the last match
        // wins, and with no match no preset is loaded. It then sets the theme and creates the
        // editor.
        const auto openEditor = [this](Sublane2AudioProcessor& processor, const juce::String& current)
        {
            for (const auto& preset : processor.presetManager.getPresets())
                if (preset.name == current)
                    processor.presetManager.loadPreset(preset.presetIndex);
            processor.settings.setValue("theme", currentTheme);
            processor.settings.saveIfNeeded();
            return std::unique_ptr<juce::AudioProcessorEditor>(processor.createEditor());
        };

        {
            Sublane2AudioProcessor processor;
            // The browser is shown with a factory preset loaded.
            auto created = openEditor(processor, "Mono Below 80 Hz");
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            editor.presetBrowser.setVisible(true);
            settle([] { return true; }); // the tree lays out its rows asynchronously
            write(editor, "editor", "preset-browser-factory");
        }
        {
            Sublane2AudioProcessor processor;
            // A few presets of the user's own, in folders, as the save dialog writes them.
            auto& library = processor.presetManager;
            // Each path is relative to the user folder. The paths with slashes give sub-folders up
            // to two levels deep.
            const struct
            {
                const char* path;
                const char* categories;
                const char* description;
            } userPresets[] = {
                {"Mastering.vpre", "Master", "Gentle cut for the mix bus"},
                {"My Mixes/Bass Bus.vpre", "Bass,Mono", "Mono lows for the bass bus, with a soft low cut"},
                {"My Mixes/Vocal Air.vpre", "Vocal", "Clears the rumble under a vocal"},
                {"My Mixes/Drums/Wide Room.vpre", "Drums,Room", "Keeps the room wide above the kick"},
            };
            for (const auto& preset : userPresets)
            {
                const auto file = library.userFolder.getChildFile(preset.path);
                // The parent folder is created first so that the file can be written into it.
                file.getParentDirectory().createDirectory();
                // Each file holds the text the library builds from its row's description and
                // comma-separated categories.
                file.replaceWithText(library.createPresetText("Corvane", preset.description, preset.categories));
            }
            // Reloading lets the library see the files just written.
            library.loadPresets();

            auto created = openEditor(processor, "Bass Bus");
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            auto& browser = editor.presetBrowser;
            browser.setVisible(true);
            auto* root = browser.presetTree.treeView.getRootItem();
            // The root's second sub-item is opened, and then its first sub-item is opened and
            // selected. Each step is skipped when that item is missing, and the picture is written
            // either way.
            if (auto* user = root != nullptr ? root->getSubItem(1) : nullptr)
            {
                user->setOpen(true);
                if (auto* mixes = user->getSubItem(0))
                {
                    mixes->setOpen(true);
                    mixes->setSelected(true, true);
                }
            }
            settle([] { return true; });
            write(editor, "editor", "preset-browser-user-folder");

            // Gone again, so every other picture of every theme shows the same list.
            created.reset();
            // The files go only after the editor is reset, so nothing still shows them when they
            // are deleted.
            library.userFolder.getChildFile("Mastering.vpre").deleteFile();
            library.userFolder.getChildFile("My Mixes").deleteRecursively();
        }
        {
            Sublane2AudioProcessor processor;
            // The dialog is opened over the editor with a loaded preset named "Initial Patch".
            auto created = openEditor(processor, "Initial Patch");
            auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);
            auto& dialog = editor.savePresetModal;
            dialog.setVisible(true);
            dialog.nameEditor.setText("Night Bass");
            dialog.descriptionEditor.setText("A mono low end under a wide top");
            dialog.categoriesEditor.setText("Bass,Mono");
            dialog.authorEditor.setText("Corvane");
            settle([] { return true; });
            write(editor, "editor", "save-preset-dialog");
        }
    }

    /** Every CorvaneBinary icon on a button, off and on. */
    void writeIconStrip()
    {
        struct Strip final : juce::Component
        {
            // The strip owns every button it creates through this array.
            juce::OwnedArray<orvo::IconButton> buttons;
        } strip;

        for (int i = 0; i < CorvaneBinary::namedResourceListSize; ++i)
        {
            const auto* name = CorvaneBinary::namedResourceList[i];
            // Only resources whose original file name ends in ".svg" become buttons.
            if (!juce::String(CorvaneBinary::originalFilenames[i]).endsWith(".svg"))
                continue;
            int size = 0;
            // The size is filled in by the lookup.
            const auto* data = CorvaneBinary::getNamedResource(name, size);
            for (const auto on : {false, true})
            {
                auto* button = strip.buttons.add(new orvo::IconButton(data, (size_t) size));
                button->setToggleState(on, juce::dontSendNotification);
                strip.addAndMakeVisible(button);
                // Buttons are added in pairs, so (size - 1) / 2 is the pair's column. The first
                // pair gives 0 for both, and the next pair, at sizes 3 and 4, gives 1. Off buttons
                // sit in the row at y 0 and on buttons in the row at y 34, with a 4 px gap after
                // each 30 px button.
                button->setBounds((strip.buttons.size() - 1) / 2 * 34, on ? 34 : 0, 30, 30);
            }
        }
        // The width is the number of pairs times 34, so five icons give 170 px. The height of 64
        // is the 34 px row step plus one 30 px button.
        strip.setSize(strip.buttons.size() / 2 * 34, 64);
        write(strip, "icon-button", "all-icons");
    }

    /** Off and on, each enabled and disabled, and hovered. */
    void writeStates(juce::Button& button, const juce::String& widget, bool hover)
    {
        for (const auto on : {false, true})
        {
            button.setToggleState(on, juce::dontSendNotification);
            writeEnabledStates(button, widget, on ? "on" : "off");
            if (hover)
                writeHovered(button, widget, on ? "on-hovered" : "off-hovered", button.getLocalBounds().getCentre());
        }
        // The button is left off, as the pictures after it expect.
        button.setToggleState(false, juce::dontSendNotification);
    }

    void writeEnabledStates(juce::Component& component, const juce::String& widget, const juce::String& state)
    {
        write(component, widget, state);
        component.setEnabled(false);
        write(component, widget, state + "-disabled");
        // Re-enabling assumes the component was enabled on entry, so it leaves as it came.
        component.setEnabled(true);
    }

    /** With the real mouse over `point` of the component, in a window on the desktop. */
    void writeHovered(juce::Component& component, const juce::String& widget, const juce::String& state,
                      juce::Point<int> point)
    {
        if (!display)
            return;

        showInWindow(component,
                     [&](juce::Component& window)
                     {
                         // The events the display would send for the main mouse, handed to the
                         // window's peer as JUCE's own event loop does.
                         auto move = [&](juce::Point<float> position)
                         {
                             // The modifiers are empty, so this is a move with no button held.
                             window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                                                position, {}, juce::MouseInputSource::defaultPressure,
                                                                juce::MouseInputSource::defaultOrientation,
                                                                juce::Time::currentTimeMillis());
                         };
                         // The component sits at 20,20 in the window, so the knob's point {30, 33}
                         // becomes {50, 53} in window coordinates.
                         move(window.getLocalPoint(&component, point).toFloat());
                         // Passing true also counts the mouse over a child, as with the slider
                         // inside the knob.
                         settle([&] { return component.isMouseOverOrDragging(true); });
                         write(component, widget, state);
                         // Moving the mouse outside the window ends the hover before the component
                         // is taken out of the window.
                         move({-50.0f, -50.0f});
                         settle([&] { return !component.isMouseOverOrDragging(true); });
                     });
    }

    /** With the keyboard focus, in a window on the desktop. */
    void writeFocused(juce::Component& component, const juce::String& widget, const juce::String& state)
    {
        if (!display)
            return;

        showInWindow(component,
                     [&](juce::Component&)
                     {
                         // Taking the keyboard focus needs the component on screen, which
                         // showInWindow provides.
                         component.grabKeyboardFocus();
                         settle([&] { return component.hasKeyboardFocus(true); });
                         write(component, widget, state);
                     });
    }

    /** Runs `inWindow` while the component sits in a window on the desktop, then takes it
        out again. */
    void showInWindow(juce::Component& component, const std::function<void(juce::Component& window)>& inWindow)
    {
        desktop_support::ignoreXErrorsAsJuceDoes();
        // The display's own pointer is parked away from the window, so that it sends nothing.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1250.0f, 1000.0f});
        // The window is a plain component put on the desktop with no style flags. It adds a 20 px
        // margin on every side of the component, hence the extra 40 in each dimension.
        juce::Component window;
        window.setOpaque(true);
        window.setBounds(100, 100, component.getWidth() + 40, component.getHeight() + 40);
        window.addAndMakeVisible(component);
        component.setTopLeftPosition(20, 20);
        window.addToDesktop(0);
        window.setVisible(true);
        // The peer is needed before the mouse events can be sent to it.
        settle([&] { return window.isShowing() && window.getPeer() != nullptr; });
        inWindow(window);
        // The component is removed explicitly before the window goes out of scope. It is moved
        // back to 0,0 so it leaves as it came.
        window.removeChildComponent(&component);
        component.setTopLeftPosition(0, 0);
    }

    /** Runs the message loop until `done`, at most a second, then a little longer so that
        repaints and timers settle. */
    template <typename Condition> static void settle(Condition done)
    {
        // The condition is checked before each message, for at most a second. After that, 50 ms
        // more of messages always run, even when the condition held from the start.
        const auto end = juce::Time::getMillisecondCounter() + 1000;
        while (!done() && juce::Time::getMillisecondCounter() < end)
            runMessages();
        for (const auto until = juce::Time::getMillisecondCounter() + 50; juce::Time::getMillisecondCounter() < until;)
            runMessages();
    }

    static void runMessages()
    {
        // The argument makes the call return at once. When nothing was dispatched it returns
        // false, and the 1 ms sleep keeps the loop from spinning.
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }

    /** Widgets that cover an editor: drawn over the page colour. */
    void writeOver(juce::Component& component, const juce::String& widget, const juce::String& state)
    {
        struct Page final : juce::Component
        {
            // The page is filled with the theme's background colour. Each component passed to
            // writeOver is first given the page's size, so the fill covers the whole area behind
            // it.
            void paint(juce::Graphics& g) override { g.fillAll(findColour(orvo::backgroundColourId)); }
        } background;
        background.setSize(component.getWidth(), component.getHeight());
        // The component becomes the page's child, so the page's paint draws both. It is removed
        // again afterwards so that it can be used on its own.
        background.addAndMakeVisible(component);
        write(background, widget, state);
        background.removeChildComponent(&component);
    }

    void write(juce::Component& component, const juce::String& widget, const juce::String& state)
    {
        for (const auto scale : {1, 2})
        {
            if (manual && scale != 2)
                continue;
            const auto image = snapshot(component, scale);
            const auto file =
                folder.getChildFile(widget + "-" + state + "-" + themeName + "@" + juce::String(scale) + "x.png");
            // juce::FileOutputStream writes at the end of an existing file, so the old picture is
            // deleted first.
            file.deleteFile();
            juce::FileOutputStream stream(file);
            // A file that cannot be opened or written ends the whole run with exit code 1.
            if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                std::exit(1);
            }
            ++written;
        }
    }

    static juce::Image snapshot(juce::Component& component, int scale)
    {
        // A widget stands on the panel colour, as in the editor, with a small margin.
        constexpr int border = 6;
        const auto bounds = component.getLocalBounds();
        // The image is the component plus a 6 px margin on each side, times the scale. A 60 by 95
        // knob at scale 2 gives 144 by 214 pixels.
        juce::Image image(juce::Image::ARGB, (bounds.getWidth() + 2 * border) * scale,
                          (bounds.getHeight() + 2 * border) * scale, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        // The scale is applied before the origin, so the 6 px margin becomes 12 pixels at scale 2.
        g.addTransform(juce::AffineTransform::scale((float) scale));
        // The colour is looked up from the component, so it follows the theme and any colour set
        // on the component itself.
        g.fillAll(component.findColour(orvo::panelColourId));
        g.setOrigin(border, border);
        // The true argument ignores the component's alpha level when painting.
        component.paintEntireComponent(g, true);
        return image;
    }

    juce::File folder;
    bool display, manual;
    juce::String currentTheme, themeName;
    int written = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Manual mode needs exactly two arguments, the first being "--manual". Otherwise exactly one
    // argument, the folder, is accepted.
    const auto manual = argc == 3 && juce::String(argv[1]) == "--manual";
    if (argc != 2 && !manual)
    {
        std::cerr << "usage: sublane2-gallery [--manual] OUTPUT_FOLDER\n";
        return 2;
    }

    // The folder is always the last argument. A relative path is resolved against the current
    // directory.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[argc - 1]);
    // Creating a folder that already exists counts as success here.
    if (!output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    // The gallery never touches the user's presets, settings or log.
    const auto home =
        makeScratchHome("sublane-gallery", juce::File(SUBLANE_SOURCE_DIR).getChildFile("presets/factory"));
    {
        // JUCE is set up inside this block so that it is shut down before the scratch home is
        // deleted.
        juce::ScopedJuceInitialiser_GUI juce;
        // Both a DISPLAY variable and a primary display are needed before the hover and focus
        // pictures are attempted.
        const auto display = std::getenv("DISPLAY") != nullptr &&
                             juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        if (!display)
            std::cout << "no display: hovered and focused pictures are left out (run under xvfb-run)\n";
        Gallery(output, display, manual).run();
    }
    home.deleteRecursively();
    return 0;
}
