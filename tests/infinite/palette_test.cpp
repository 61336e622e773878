// The palette texts and their parsing.

#include "infinite/palette.h"

#include <gtest/gtest.h>

namespace infinite_test {
namespace {

// Runs literal texts through the colour parser and compares the result with exact floats: a digit
// pair becomes its value over 255, so 5B gives 91/255, while a short form doubles each digit, so A
// counts as AA, 170/255. The palette texts then go through the same parser.
TEST(HtmlColor, ParsesTheFormsOfTheHexTexts) {
    struct Case {
        const char* text;
        engine::Color color;
    };
    for (const Case& c : {Case{"#FF5B00", {1.0f, 91.0f / 255.0f, 0.0f, 1.0f}},
                          {"#ff5b00", {1.0f, 91.0f / 255.0f, 0.0f, 1.0f}},
                          {"#000000", {0.0f, 0.0f, 0.0f, 1.0f}},
                          {"#FFFFFF80", {1.0f, 1.0f, 1.0f, 128.0f / 255.0f}},
                          {"#F0A", {1.0f, 0.0f, 170.0f / 255.0f, 1.0f}},
                          {"#F0A8", {1.0f, 0.0f, 170.0f / 255.0f, 136.0f / 255.0f}}}) {
        const auto parsed = vantorra::ParseHtmlColor(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.color) << c.text;
    }
    for (const char* bad : {"", "#", "FF5B00", "#FF5B0", "#GG0000", "#FF5B00FF00", "# FF5B00"})
        EXPECT_FALSE(vantorra::ParseHtmlColor(bad)) << '"' << bad << '"';
}

// The entries are stored without the leading hash, which the parser requires, so callers have to
// put it in front.
TEST(HtmlColor, EveryPaletteEntryParses) {
    for (const auto& palette : vantorra::InfinitePalettes())
        for (const std::string& text : palette) EXPECT_TRUE(vantorra::ParseHtmlColor("#" + text)) << text;
}

}  // namespace
}  // namespace infinite_test
