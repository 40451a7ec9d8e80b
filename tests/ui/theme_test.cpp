/*
 * Pins the theme's lookups by name: numbers, colours, texts and paddings read from the tables, and
 * the default property sets and style sheet built from them. The tests call static functions and
 * create no widget, so they need no application object. A lookup either returns a value of the
 * requested kind or throws an error carrying the name.
 */
#include <gtest/gtest.h>

#include "ui/theme/theme.h"

namespace quelt {
namespace {

TEST(Theme, PaddingFactoriesBuildAFreshRecordOnEveryLookup) {
    Padding first = Theme::padding("modal_padding");
    const Padding second = Theme::padding("modal_padding");
    EXPECT_EQ(first, second);
    // Changing one record must reach neither the other one nor the table, so a caller may adjust
    // what it got.
    first.left = 99;
    EXPECT_EQ(second.left, 24);
    EXPECT_EQ(Theme::padding("modal_padding").left, 24);
    EXPECT_EQ(Theme::padding("modal_title_padding"), (Padding{20, 20, 20, 0}));
}

TEST(Theme, ReadsTableValuesByName) {
    EXPECT_EQ(Theme::number("text_size_large"), 14);
    EXPECT_EQ(Theme::number("footer_height"), 50);
    EXPECT_EQ(Theme::color("primary"), QColor("#17C3A2"));
    EXPECT_EQ(Theme::color("color_red"), QColor("#F44336"));
    EXPECT_EQ(Theme::color("color_transparent").alpha(), 0);
    EXPECT_EQ(Theme::text("modal_actions_alignment"), "end");
}

TEST(Theme, OpacityReplacesWhateverOpacityTheColourHad) {
    const QColor half = Theme::op(0.5, "primary");
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
    // rgb() leaves the alpha out, so this compares red, green and blue alone.
    EXPECT_EQ(half.rgb(), Theme::color("primary").rgb());
    // The new 0.2 replaces the 0.5 already there; multiplying the two would give 0.1.
    EXPECT_NEAR(Theme::op(0.2, half).alphaF(), 0.2, 0.01);
}

TEST(Theme, IconButtonHoverUsesTwiceTheHoverOpacity) {
    const auto set = Defaults::iconbutton();
    // Two times a hover opacity of 0.12.
    EXPECT_NEAR(property_color(set, "bgcolor_hovered").alphaF(), 0.24, 0.01);
}

TEST(Theme, DefaultSetsFollowTheTables) {
    const auto field = Defaults::textfield();
    // Fields and drop-downs share the control height, so they line up beside each other.
    EXPECT_EQ(property_number(field, "height", 0), Theme::number("control_height"));
    EXPECT_EQ(property_number(Defaults::dropdown(), "height", 0), Theme::number("control_height"));
    EXPECT_TRUE(property_flag(field, "filled", false));
    EXPECT_EQ(std::get<Padding>(field.at("content_padding")), Padding::symmetric(12, 12));
    EXPECT_EQ(std::get<Padding>(Defaults::alertdialog().at("content_padding")), Padding::all(24));
}

TEST(Theme, AnUnknownNameFailsWithItsName) {
    try {
        Theme::value("primery");
        FAIL() << "no error";
    } catch (const ThemeValueMissing& e) {
        EXPECT_STREQ(e.what(), "Theme value 'primery' is not defined");
    }
    // A name of the wrong kind is the same misspelling.
    EXPECT_THROW(Theme::number("primary"), ThemeValueMissing);
    // The name exists, but as the number 50, so asking for a padding throws as well.
    EXPECT_THROW(Theme::padding("footer_height"), ThemeValueMissing);
}

TEST(Theme, StyleSheetCarriesThePalette) {
    const QString sheet = Theme::style_sheet();
    EXPECT_TRUE(sheet.contains("QToolTip"));
    EXPECT_TRUE(sheet.contains(css(Theme::color("text_color"))));
}

}  // namespace
}  // namespace quelt
