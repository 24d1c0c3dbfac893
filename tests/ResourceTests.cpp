/*
 * Checks the resources embedded in the two generated binary namespaces: the name and
 * original-filename tables and their order, lookup by name and what a miss returns, and the
 * rendering of every icon and font. The `icons` table drives the icon test. Each row pairs an
 * embedded SVG with the viewBox width it must declare. The fonts are checked by loading them
 * through JUCE. The SemiBold font present in both namespaces must be byte-identical.
 */
#include "CorvaneBinary.h"
#include "OrvoBinary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// One embedded SVG: its bytes and byte count, a label for failure traces, and the viewBox width it
// must declare.
struct Icon
{
    const char* data;
    int size;
    const char* name;
    // Only the width varies between icons, because the test expects every viewBox to be 512 high.
    int viewBoxWidth;
};

// Covers both namespaces; Orvo rows carry an "orvo" prefix so that traces for same-named icons
// such as plus and minus can be told apart.
const Icon icons[] = {
    {CorvaneBinary::chevronleft_svg, CorvaneBinary::chevronleft_svgSize, "chevronleft", 320},
    {CorvaneBinary::chevronright_svg, CorvaneBinary::chevronright_svgSize, "chevronright", 320},
    {CorvaneBinary::cog_svg, CorvaneBinary::cog_svgSize, "cog", 512},
    {CorvaneBinary::lockopen_svg, CorvaneBinary::lockopen_svgSize, "lockopen", 576},
    {CorvaneBinary::lock_svg, CorvaneBinary::lock_svgSize, "lock", 448},
    {CorvaneBinary::poweroff_svg, CorvaneBinary::poweroff_svgSize, "poweroff", 512},
    {CorvaneBinary::question_svg, CorvaneBinary::question_svgSize, "question", 384},
    {CorvaneBinary::save_svg, CorvaneBinary::save_svgSize, "save", 448},
    {CorvaneBinary::syncalt_svg, CorvaneBinary::syncalt_svgSize, "syncalt", 512},
    {CorvaneBinary::headphones_svg, CorvaneBinary::headphones_svgSize, "headphones", 512},
    {CorvaneBinary::wavesquaresolid_svg, CorvaneBinary::wavesquaresolid_svgSize, "wavesquaresolid", 640},
    {CorvaneBinary::pause_svg, CorvaneBinary::pause_svgSize, "pause", 320},
    {CorvaneBinary::shuffle_svg, CorvaneBinary::shuffle_svgSize, "shuffle", 512},
    {CorvaneBinary::arrowssplit_svg, CorvaneBinary::arrowssplit_svgSize, "arrowssplit", 512},
    {CorvaneBinary::plus_svg, CorvaneBinary::plus_svgSize, "plus", 448},
    {CorvaneBinary::minus_svg, CorvaneBinary::minus_svgSize, "minus", 448},
    {CorvaneBinary::magnifyingglass_svg, CorvaneBinary::magnifyingglass_svgSize, "magnifyingglass", 512},
    {OrvoBinary::plus_svg, OrvoBinary::plus_svgSize, "orvo plus", 448},
    {OrvoBinary::tablelist_svg, OrvoBinary::tablelist_svgSize, "orvo tablelist", 512},
    {OrvoBinary::check_svg, OrvoBinary::check_svgSize, "orvo check", 448},
    {OrvoBinary::expand_svg, OrvoBinary::expand_svgSize, "orvo expand", 448},
    {OrvoBinary::folder_svg, OrvoBinary::folder_svgSize, "orvo folder", 512},
    {OrvoBinary::minus_svg, OrvoBinary::minus_svgSize, "orvo minus", 448},
    {OrvoBinary::paintbrush_svg, OrvoBinary::paintbrush_svgSize, "orvo paintbrush", 576},
    {OrvoBinary::pencil_svg, OrvoBinary::pencil_svgSize, "orvo pencil", 512},
};
} // namespace

TEST(Resources, NameTablesInTheirOrder)
{
    // Each resource name is its file name with the hyphens dropped and the dot turned into an
    // underscore, e.g. "Nunito-Bold.ttf" becomes "NunitoBold_ttf"; both tables must list the files
    // in the same order.
    const char* names[] = {"chevronleft_svg",
                           "chevronright_svg",
                           "cog_svg",
                           "lockopen_svg",
                           "lock_svg",
                           "poweroff_svg",
                           "question_svg",
                           "save_svg",
                           "syncalt_svg",
                           "headphones_svg",
                           "wavesquaresolid_svg",
                           "pause_svg",
                           "shuffle_svg",
                           "arrowssplit_svg",
                           "plus_svg",
                           "minus_svg",
                           "magnifyingglass_svg",
                           "NunitoBold_ttf",
                           "NunitoSemiBold_ttf",
                           "Default_json",
                           "Light_json",
                           "Neon_json"};
    const char* files[] = {"chevron-left.svg",
                           "chevron-right.svg",
                           "cog.svg",
                           "lock-open.svg",
                           "lock.svg",
                           "power-off.svg",
                           "question.svg",
                           "save.svg",
                           "sync-alt.svg",
                           "headphones.svg",
                           "wave-square-solid.svg",
                           "pause.svg",
                           "shuffle.svg",
                           "arrows-split.svg",
                           "plus.svg",
                           "minus.svg",
                           "magnifying-glass.svg",
                           "Nunito-Bold.ttf",
                           "Nunito-SemiBold.ttf",
                           "Default.json",
                           "Light.json",
                           "Neon.json"};

    // 22 is 17 icons, 2 fonts and 3 theme files. Asserting it first keeps the loop from reading
    // past either table.
    ASSERT_EQ(CorvaneBinary::namedResourceListSize, 22);
    for (int i = 0; i < 22; ++i)
    {
        EXPECT_STREQ(CorvaneBinary::namedResourceList[i], names[i]);
        EXPECT_STREQ(CorvaneBinary::originalFilenames[i], files[i]);
    }
}

TEST(Resources, LookupByName)
{
    // Starts at -1 so the test can tell that the call wrote the size.
    int size = -1;
    const auto* data = CorvaneBinary::getNamedResource("Default_json", size);
    ASSERT_EQ(data, CorvaneBinary::Default_json);
    EXPECT_EQ(size, CorvaneBinary::Default_jsonSize);
    // The data is followed by a terminating zero byte, and with the length check below it has no
    // zero byte inside, so it can be used as a C string.
    EXPECT_EQ(data[size], '\0');
    EXPECT_EQ((int) std::strlen(data), size);

    // Not found: a file name, another case, an empty name, a null pointer.
    for (const char* name : {"Default.json", "default_json", "", (const char*) nullptr})
    {
        size = -1;
        // The name is streamed only when it is non-null, and "null" is printed in its place
        // otherwise.
        EXPECT_EQ(CorvaneBinary::getNamedResource(name, size), nullptr) << (name != nullptr ? name : "null");
        // Every miss, a null name included, must reset the size to 0.
        EXPECT_EQ(size, 0);
    }

    // Only the hash is compared: "mP" adds to the hash what "lo" does (31 x 1 - 31 = 0).
    EXPECT_EQ(CorvaneBinary::getNamedResource("mPck_svg", size), CorvaneBinary::lock_svg);
    // The colliding name yields lock's size as well as its data, so the whole entry is returned.
    EXPECT_EQ(size, CorvaneBinary::lock_svgSize);

    EXPECT_STREQ(CorvaneBinary::getNamedResourceOriginalFilename("syncalt_svg"), "sync-alt.svg");
    EXPECT_EQ(CorvaneBinary::getNamedResourceOriginalFilename("folder_svg"), nullptr);
    // Unlike getNamedResource, the original-filename lookup rejects the colliding name, so it
    // compares whole names; "folder_svg" exists only in the Orvo namespace and is not found here.
    EXPECT_EQ(CorvaneBinary::getNamedResourceOriginalFilename("mPck_svg"), nullptr);
    EXPECT_EQ(CorvaneBinary::getNamedResourceOriginalFilename(nullptr), nullptr);
}

TEST(Resources, IconsAreOneBlackPathInTheirViewBox)
{
    for (const auto& icon : icons)
    {
        SCOPED_TRACE(icon.name);
        // The byte after the counted data must be a zero terminator, as in the JSON check.
        ASSERT_EQ(icon.data[icon.size], '\0');
        const auto xml = juce::parseXML(juce::String::fromUTF8(icon.data, icon.size));
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("svg"));
        // For example, cog's row gives "0 0 512 512" and pause's gives "0 0 320 512".
        EXPECT_EQ(xml->getStringAttribute("viewBox"), "0 0 " + juce::String(icon.viewBoxWidth) + " 512");
        // Exactly one child element, and it must be a path.
        EXPECT_EQ(xml->getNumChildElements(), 1);
        ASSERT_NE(xml->getChildByName("path"), nullptr);

        const auto drawable = juce::Drawable::createFromSVG(*xml);
        ASSERT_NE(drawable, nullptr);

        // Drawn into a transparent image: something is drawn, and all of it is black.
        juce::Image image(juce::Image::ARGB, 64, 64, true);
        {
            // The Graphics is scoped so that drawing is finished before the pixels are read.
            juce::Graphics g(image);
            // Scales the icon to fit the 64 x 64 image, centred with its aspect ratio kept, at
            // full opacity.
            drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        int covered = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() > 0)
                {
                    ++covered;
                    // Anti-aliased edge pixels with partial alpha must still have zero red, green
                    // and blue.
                    ASSERT_EQ(pixel.getRed() + pixel.getGreen() + pixel.getBlue(), 0) << x << "," << y;
                }
        // More than 200 of the 4096 pixels must be drawn, so a blank or tiny icon fails.
        EXPECT_GT(covered, 200);
    }
}

TEST(Resources, FontsAreNunitoInBothWeights)
{
    struct Font
    {
        const char* data;
        int size;
        const char* style;
    };
    // The Orvo SemiBold entry is checked against the same family and style as Corvane's.
    const Font fonts[] = {{CorvaneBinary::NunitoBold_ttf, CorvaneBinary::NunitoBold_ttfSize, "Bold"},
                          {CorvaneBinary::NunitoSemiBold_ttf, CorvaneBinary::NunitoSemiBold_ttfSize, "SemiBold"},
                          {OrvoBinary::NunitoSemiBold_ttf, OrvoBinary::NunitoSemiBold_ttfSize, "SemiBold"}};

    for (const auto& font : fonts)
    {
        // Every font must begin with these four header bytes before it is handed to the typeface
        // loader.
        EXPECT_EQ(std::memcmp(font.data, "\x00\x01\x00\x00", 4), 0);
        // Builds the typeface from the in-memory bytes, so the family and style come from the
        // file's own tables.
        const auto typeface = juce::Typeface::createSystemTypefaceFor(font.data, (size_t) font.size);
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), "Nunito");
        EXPECT_EQ(typeface->getStyle(), font.style);
    }

    // Sizes are asserted equal first so that the memcmp below never reads past the shorter buffer.
    ASSERT_EQ(CorvaneBinary::NunitoSemiBold_ttfSize, OrvoBinary::NunitoSemiBold_ttfSize);
    EXPECT_EQ(std::memcmp(CorvaneBinary::NunitoSemiBold_ttf, OrvoBinary::NunitoSemiBold_ttf,
                          (size_t) OrvoBinary::NunitoSemiBold_ttfSize),
              0);
}
