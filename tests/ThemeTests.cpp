/*
 * Checks how the look-and-feel turns theme documents into colours: loadTheme fills the colour ids
 * from a named built-in document, and getThemeColour resolves one dotted key through the
 * document's colours section, either as a literal or as a "$name" variable with an optional
 * brighter or darker modifier. The builtInThemes table pairs each key with its colour id and its
 * expected colour in each theme, and several tests walk it in the same order. Each failure must
 * give a fixed fallback colour for its kind plus exactly one log line, which CapturingLogger
 * collects.
 */
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/Toast.h"
#include "uilib/ColourIds.h"
#include "uilib/GonioMeter.h"

#include <gtest/gtest.h>

using corvane::CorvaneLookAndFeel;
using testing_support::CapturingLogger;

namespace
{
// The colour a built-in theme gets for a key its document lacks; the table holds it for exactly
// those entries, and "a.missing" below expects the same value.
constexpr juce::uint32 green = 0xff008000;

// The 27 keys with their colours in "Default", "Light" and "Neon".
struct KeyColours
{
    const char* key;
    int colourId;
    // Expected ARGB for each theme, indexed like the names array in the first test: 0 Default, 1
    // Light, 2 Neon.
    juce::uint32 argb[3];
};

// Holds 27 rows, and AThemeNameInAnotherCaseIsNoTheme expects that same number of log lines, so a
// new row means changing that count too.
const KeyColours builtInThemes[] = {
    {"background.background", orvo::backgroundColourId, {0xFF171B1F, 0xFFD1D1D1, 0xFF111111}},
    {"background.panel", orvo::panelColourId, {0xFF32363A, 0xFFE1E1E1, 0xFF1C1C1C}},
    {"elements.element", orvo::elementColourId, {0xFF2F3337, 0xFFDFDFDF, 0xFF1C1C1C}},
    {"elements.elementborder", orvo::elementBorderColourId, {0xFF23272B, 0xFF727272, 0xFFCCCCCC}},
    {"elements.disabledelement", orvo::disabledElementColourId, {0xFF282C30, 0xFFA1A1A1, 0xFF1C1C1C}},
    {"elements.disabledelementborder", orvo::disabledElementBorderColourId, {0xFF23272B, 0xFF666666, 0xFF777777}},
    {"text.text", orvo::textColourId, {0xFF8E8E8E, 0xFF3B3B3B, 0xFFCCCCCC}},
    {"text.highlightedtext", orvo::highlightedTextColourId, {0xFFD5D5D5, 0xFF3B3B3B, 0xFFCCCCCC}},
    {"text.disabledtext", orvo::disabledTextColourId, {0xFF575757, 0xFF666666, 0xFF777777}},
    {"text.pluginname", orvo::pluginNameColourId, {0xFFFFFFFF, 0xFF222222, 0xFFCCCCCC}},
    {"slider.knob", orvo::sliderKnobColourId, {0xFF2F3337, 0xFFDFDFDF, 0xFF1C1C1C}},
    {"slider.ring", orvo::sliderRingColourId, {0xFF2F3337, 0xFFDFDFDF, 0xFF1C1C1C}},
    {"slider.dot", orvo::sliderDotColourId, {0xFF8E8E8E, 0xFFDFDFDF, 0xFF7D3DDC}},
    {"slider.track", orvo::sliderTrackColourId, {0xFF3470B7, 0xFF2FC29D, 0xFF7D3DDC}},
    {"slider.trackbackground", orvo::sliderTrackBackgroundColourId, {0xFF23272B, 0xFF727272, 0xFF111111}},
    {"theme.primary", orvo::primaryColourId, {0xFF3470B7, 0xFF2FC29D, 0xFF7D3DDC}},
    {"theme.secondary", orvo::secondaryColourId, {0xFFE03C26, 0xFF2FA2C2, green}},
    {"theme.tertiary", orvo::tertiaryColourId, {0xFFE531E9, 0xFF80CE45, green}},
    {"theme.warning", orvo::warningColourId, {0xFFE0624C, 0xFFE0624C, 0xFFFF2255}},
    {"correlationmeter.inphase", orvo::correlationInPhaseColourId, {0xFF3470B7, 0xFF5BC95E, 0xFF7D3DDC}},
    {"correlationmeter.outofphase", orvo::correlationOutOfPhaseColourId, {0xFF941C1C, 0xFF3B3B3B, 0xFFDC3C63}},
    {"correlationmeter.middle", orvo::correlationMiddleColourId, {0xFF2D2D2D, 0xFFD1D1D1, 0xFF111111}},
    {"flock.predator", orvo::flockPredatorColourId, {0xFFAA4500, green, green}},
    {"pianoroll.blackrow", orvo::pianoRollBlackRowColourId, {0xFF171B1F, green, green}},
    {"pianoroll.whiterow", orvo::pianoRollWhiteRowColourId, {0xFF282B2F, green, green}},
    {"pianoroll.blackkey", orvo::pianoRollBlackKeyColourId, {0xFF1C1C1C, 0xFF000000, 0xFF1C1C1C}},
    {"pianoroll.whitekey", orvo::pianoRollWhiteKeyColourId, {0xFFC2B8B8, 0xFFFFFFFF, 0xFFCCCCCC}},
};

juce::String missingKeyLine(const char* key)
{
    // Compared for equality with logged lines, so this text, spacing included, has to stay
    // identical to what getThemeColour writes.
    return "Unable to find the  colour '" + juce::String(key) + "' section in theme file";
}

// A look-and-feel holding a theme document of the test's own.
juce::Colour resolve(const char* document, const char* key, juce::StringArray& log)
{
    CorvaneLookAndFeel lookAndFeel;
    lookAndFeel.theme = juce::JSON::parse(document);
    // The logger starts only after construction and assignment, so log receives just the lines
    // written by this one lookup; assigning theme directly also means loadTheme never runs.
    CapturingLogger capture;
    const auto colour = lookAndFeel.getThemeColour(key);
    log = capture.getLines();
    return colour;
}
} // namespace

TEST(Themes, BuiltInThemesResolveEveryKeyAndLogOnlyTheMissingOnes)
{
    const char* names[] = {"Default", "Light", "Neon"};
    const juce::StringArray expectedLog[] = {
        {},
        {missingKeyLine("flock.predator"), missingKeyLine("pianoroll.blackrow"), missingKeyLine("pianoroll.whiterow")},
        {missingKeyLine("theme.secondary"), missingKeyLine("theme.tertiary"), missingKeyLine("flock.predator"),
         missingKeyLine("pianoroll.blackrow"), missingKeyLine("pianoroll.whiterow")},
    };

    // t indexes names, expectedLog and each row's argb together.
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(names[t]);
        CorvaneLookAndFeel lookAndFeel;
        CapturingLogger log;
        // Loaded while the logger is live, so every line the load writes ends up in log.
        lookAndFeel.loadTheme(names[t]);

        // themeName keeps the requested name rather than the document's own "name" member: Neon's
        // document calls itself "Night City".
        EXPECT_EQ(lookAndFeel.themeName, names[t]);
        // Every row is checked, including the ones the theme lacks, which must come out as green.
        for (const auto& entry : builtInThemes)
            EXPECT_EQ(lookAndFeel.findColour(entry.colourId).getARGB(), entry.argb[t]) << entry.key;
        // Whole-array equality also checks order, so the lines must come in the table's key order;
        // Default lacks no key and logs nothing.
        EXPECT_EQ(log.getLines(), expectedLog[t]);
    }
}

TEST(Themes, DocumentsKeepTheirMemberOrder)
{
    // Relies on JSON::parse keeping members in document order inside the DynamicObject;
    // getDynamicObject() is dereferenced unchecked, so the parsed value must be an object.
    auto memberNames = [](const juce::var& object)
    {
        juce::StringArray names;
        for (const auto& property : object.getDynamicObject()->getProperties())
            names.add(property.name.toString());
        return names.joinIntoString(",");
    };

    const auto defaultTheme = juce::JSON::parse(CorvaneLookAndFeel::getThemeDocument("Default"));
    EXPECT_EQ(memberNames(defaultTheme), "version,name,variables,colours");
    EXPECT_EQ(memberNames(defaultTheme["colours"]),
              "theme,background,text,elements,slider,pianoroll,correlationmeter,flock");
    EXPECT_EQ(defaultTheme["name"].toString(), "Default");

    // Light and Neon hold their piano keys as top-level whitekey and blackkey sections and have no
    // flock section, unlike Default.
    for (const auto* name : {"Light", "Neon"})
    {
        const auto theme = juce::JSON::parse(CorvaneLookAndFeel::getThemeDocument(name));
        EXPECT_EQ(memberNames(theme["colours"]),
                  "theme,background,text,elements,slider,whitekey,blackkey,correlationmeter");
    }
    EXPECT_EQ(juce::JSON::parse(CorvaneLookAndFeel::getThemeDocument("Neon"))["name"].toString(), "Night City");
}

TEST(Themes, FailuresGiveSignalColoursAndOneLogLineEach)
{
    // One colours section "a" with one value for each failure kind, and two variables:
    // "background" with six hex digits and "broken" with five.
    const auto* withVariables = R"({"variables": {"background": "171B1F", "broken": "12345"},
        "colours": {"a": {"literal": "#3470B7", "long": "FF3470B7", "empty": "", "trailing": "3470B7 brighter",
                          "unknown": "$nothing", "brokenvar": "$broken darker 0", "blue": "$nothing darker 1"}}})";
    // References with no variables section, so every "$" lookup fails at the section level,
    // whether or not a modifier follows.
    const auto* withoutVariables = R"({"colours": {"a": "$background", "b": "$background brighter 1"}})";

    struct Case
    {
        const char* document;
        const char* key;
        juce::uint32 argb;
        const char* logLine;
    };
    // Each row gives the document, key, expected colour and single log line. "a" alone names an
    // object, not a string, and counts as missing. Literals must be six bare hex digits, so a "#"
    // prefix, eight digits, an empty value and a trailing modifier all count as invalid. An
    // unknown variable is reported without its "$", a broken one by its value "12345", and an
    // unparseable document like a missing colours section.
    const Case cases[] = {
        {withVariables, "a.missing", 0xff008000, "Unable to find the  colour 'a.missing' section in theme file"},
        {withVariables, "a", 0xff008000, "Unable to find the  colour 'a' section in theme file"},
        {withVariables, "a.literal", 0xffffa500, "The colour '#3470B7' appears to be invalid"},
        {withVariables, "a.long", 0xffffa500, "The colour 'FF3470B7' appears to be invalid"},
        {withVariables, "a.empty", 0xffffa500, "The colour '' appears to be invalid"},
        {withVariables, "a.trailing", 0xffffa500, "The colour '3470B7 brighter' appears to be invalid"},
        {withVariables, "a.unknown", 0xff0000ff, "Unable to find variable 'nothing' in theme file"},
        {withVariables, "a.brokenvar", 0xffffa500, "The colour '12345' appears to be invalid"},
        // The fallback colours take the modifier as well.
        {withVariables, "a.blue", juce::Colour(0xff0000ff).darker(1.0f).getARGB(),
         "Unable to find variable 'nothing' in theme file"},
        {withoutVariables, "a", 0xffff0000, "Unable to find the theme variables section in theme file"},
        {withoutVariables, "b", juce::Colour(0xffff0000).brighter(1.0f).getARGB(),
         "Unable to find the theme variables section in theme file"},
        {R"({"variables": {}})", "a", 0xffffff00, "Unable to find the theme colours section in theme file"},
        {"not json", "a", 0xffffff00, "Unable to find the theme colours section in theme file"},
    };

    for (const auto& c : cases)
    {
        juce::StringArray log;
        EXPECT_EQ(resolve(c.document, c.key, log).getARGB(), c.argb) << c.key;
        // juce::StringArray(c.logLine) is a one-element array, so exactly one line is required per
        // failure.
        EXPECT_EQ(log, juce::StringArray(c.logLine)) << c.key;
    }
}

TEST(Themes, ReferencesAndModifiers)
{
    const auto background = juce::Colour(0xff171b1f);
    struct Case
    {
        const char* reference;
        juce::uint32 argb;
    };
    // "brighter 0.08" turns 171B1F into 282B2F, which is Default's pianoroll.whiterow beside its
    // blackrow 171B1F. A modifier without an amount uses 0.4, and "darker 0" changes nothing. An
    // unknown modifier, the empty modifier from a double blank, a non-numeric amount and a doubled
    // "$" all give the plain variable colour.
    const Case cases[] = {
        {"$background brighter 0.08", 0xff282b2f},
        {"$background brighter", background.brighter(0.4f).getARGB()},
        {"$background darker", background.darker(0.4f).getARGB()},
        {"$background darker 0", 0xff171b1f},
        {"$background dimmer 0.5", 0xff171b1f},
        {"$background  brighter", 0xff171b1f}, // two blanks: an empty modifier
        {"$background brighter lots", 0xff171b1f},
        {"$$background", 0xff171b1f},
        {"$background", 0xff171b1f},
    };

    for (const auto& c : cases)
    {
        // Builds a one-key document around the reference; the reference is pasted in unescaped, so
        // it must not contain a quote.
        const auto document =
            juce::String(R"({"variables": {"background": "171B1F"}, "colours": {"x": ")") + c.reference + "\"}}";
        juce::StringArray log;
        EXPECT_EQ(resolve(document.toRawUTF8(), "x", log).getARGB(), c.argb) << c.reference;
        // None of these forms counts as a failure, so none may log.
        EXPECT_TRUE(log.isEmpty()) << c.reference;
    }
}

TEST(Themes, AThemeNameInAnotherCaseIsNoTheme)
{
    // Names match only exactly: a lowercase name, a ".json" suffix and an empty name all count as
    // no theme.
    for (const auto* name : {"neon", "Neon.json", ""})
    {
        CorvaneLookAndFeel lookAndFeel;
        CapturingLogger log;
        lookAndFeel.loadTheme(name);

        // The document stays void, so every lookup fails at the colours-section level, as "not
        // json" does above.
        EXPECT_TRUE(lookAndFeel.theme.isVoid()) << name;
        juce::StringArray expected;
        // One line for each of the 27 table keys, all the same text.
        for (int i = 0; i < 27; ++i)
            expected.add("Unable to find the theme colours section in theme file");
        EXPECT_EQ(log.getLines(), expected) << name;
        // Every id gets the missing-colours-section fallback instead of green.
        for (const auto& entry : builtInThemes)
            EXPECT_EQ(lookAndFeel.findColour(entry.colourId).getARGB(), 0xffffff00) << name << " " << entry.key;
    }
}

TEST(Themes, DerivedColoursFollowTheirSourcesAndReapplyingChangesNothing)
{
    CorvaneLookAndFeel lookAndFeel;
    CapturingLogger log; // "Light" and "Neon" miss a few keys
    lookAndFeel.loadTheme("Light");

    // Colours for toast kinds and for JUCE and library components that loadTheme sets from theme
    // keys rather than reading their own.
    const int derivedIds[] = {corvane::Toast::errorColourId,
                              corvane::Toast::successColourId,
                              corvane::Toast::noticeColourId,
                              corvane::Toast::textColourId,
                              juce::ResizableWindow::backgroundColourId,
                              juce::TextButton::buttonOnColourId,
                              juce::Label::backgroundWhenEditingColourId,
                              juce::PopupMenu::highlightedBackgroundColourId,
                              juce::ScrollBar::thumbColourId,
                              orvo::Panel::backgroundColourId,
                              orvo::Panel::outlineColourId,
                              orvo::GonioMeter::traceColourId};
    // Each opaque value equals a Light key's colour in builtInThemes: 0xFFE0624C is theme.warning
    // for errors, 0xFF2FC29D is theme.primary for success, the button-on colour, the scroll bar
    // thumb and the trace, and 0xFFE1E1E1 is background.panel. The label's editing background is
    // fully transparent.
    const juce::uint32 light[] = {0xFFE0624C, 0xFF2FC29D, 0xFFE1E1E1, 0xFFFFFFFF, 0xFFD1D1D1, 0xFF2FC29D,
                                  0x00000000, 0xFFD1D1D1, 0xFF2FC29D, 0xFFE1E1E1, 0xFFD1D1D1, 0xFF2FC29D};
    for (size_t i = 0; i < std::size(derivedIds); ++i)
        EXPECT_EQ(lookAndFeel.findColour(derivedIds[i]).getARGB(), light[i]) << i;

    // A snapshot of every table id and then every derived id, in a fixed order, so two whole
    // states can be compared.
    auto table = [&]
    {
        std::vector<juce::uint32> colours;
        for (const auto& entry : builtInThemes)
            colours.push_back(lookAndFeel.findColour(entry.colourId).getARGB());
        for (auto id : derivedIds)
            colours.push_back(lookAndFeel.findColour(id).getARGB());
        return colours;
    };

    lookAndFeel.loadTheme("Neon");
    const auto once = table();
    lookAndFeel.loadTheme("Default");
    lookAndFeel.loadTheme("Neon");
    lookAndFeel.loadTheme("Neon");
    // Loading must overwrite everything it sets: Neon after Default, or loaded twice, equals Neon
    // loaded once.
    EXPECT_EQ(table(), once);
}
