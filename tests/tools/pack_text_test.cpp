// The archive builder's text forms: code page 1252 and the display forms of figures.
#include "flagpack/pack_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace wavenel::pack {
namespace {

TEST(PackTextTest, Cp1252KeepsWesternLettersAndRefusesOthers) {
  struct Case {
    const char* utf8;
    std::optional<std::string> cp1252;
  } cases[] = {
      {"Canada", "Canada"},
      {"\xC3\x85land", "\xC5land"},  // Åland
      {"Cura\xC3\xA7"
       "ao",
       "Cura\xE7"
       "ao"},                        // Curaçao
      {"\xE2\x82\xAC 5", "\x80 5"},  // the euro sign has its own byte
      {"\xC5\xBD"
       "abljak",
       "\x8E"
       "abljak"},                                  // Ž
      {"\xE6\x97\xA5\xE6\x9C\xAC", std::nullopt},  // 日本
      {"Nuku\xCA\xBB"
       "alofa",
       std::nullopt},  // ʻ
  };
  for (const Case& c : cases) EXPECT_EQ(toCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(PackTextTest, LossyCp1252ReplacesWhatDoesNotFit) {
  EXPECT_EQ(toCp1252Lossy("Nuku\xCA\xBB"
                          "alofa"),
            "Nuku'alofa");
  struct Case {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"H\xC3\xA0 N\xE1\xBB\x99i", "H\xE0 Noi"},                      // Hà Nội
      {"Vietnamese \xC4\x91\xE1\xBB\x93ng", "Vietnamese dong"},          // đồng
      {"\xE1\xBB\xB2\xE1\xBB\xB3", "Yy"},                               // the last run, capital then small
      {"Bra\xC8\x99ov", "Brasov"},                                       // ș
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz"},                           // Łódź: ó is in the code page
      {"\xC4\x80\xC5\xBF", "As"},                                        // both ends of Latin Extended-A
      {"\xE6\x97\xA5", "?"},                                             // no Latin form at all
  };
  for (const Case& c : cases) EXPECT_EQ(toCp1252Lossy(c.utf8), c.cp1252) << c.utf8;
}

TEST(PackTextTest, RatioIsTheSmallestFractionOfHeightToWidth) {
  struct Case {
    double width, height;
    const char* ratio;
  } cases[] = {{9600, 4800, "1:2"},  {320, 320, "1:1"},  {900, 600, "2:3"},   {7410, 3900, "10:19"},
               {1400, 550, "11:28"}, {1000, 600, "3:5"}, {900.5, 600, "2:3"}, {1000, 537, "22:41"}};
  for (const Case& c : cases) EXPECT_EQ(formatRatio(c.width, c.height), c.ratio) << c.width << "x" << c.height;
}

TEST(PackTextTest, AreaAndCoordinatesInTheirDisplayForms) {
  EXPECT_EQ(formatArea(9984670), "9,984,670 km\xB2");
  EXPECT_EQ(formatArea(1000), "1,000 km\xB2");
  EXPECT_EQ(formatArea(0.44), "0.44 km\xB2");
  EXPECT_EQ(areaText("130279"), "130,279 km\xB2");
  EXPECT_EQ(areaText("1723337 665384"), "1,723,337 km\xB2 (665,384 sq mi)");
  EXPECT_EQ(areaText("177 68"), "177 km\xB2 (68 sq mi)");
  EXPECT_THROW(areaText("about 177"), std::invalid_argument);
  EXPECT_EQ(formatCoordinates(60, -95),
            "60\xB0"
            "00'N 95\xB0"
            "00'W");
  EXPECT_EQ(formatCoordinates(-0.5, 103.8),
            "0\xB0"
            "30'S 103\xB0"
            "48'E");
}

}  // namespace
}  // namespace wavenel::pack
