#include "library/texts.h"
#include "platform/codepage.h"

#include <cstring>
#include <string>

#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "library_fixture.h"

namespace wavenel::test {
namespace {

class TextsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    initTexts(dir.path());  // no language module there
  }
  void TearDown() override {
    initTexts(dir.path());
    LibraryTest::TearDown();
  }
};

TEST_F(TextsTest, PlaceholdersExpandByTheirRules) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"#0Wavenel#", "Wavenel"},
      {"Issue ## 5", "Issue # 5"},
      {"#0Wavenel##5", "Wavenel#5"},        // the character after the closing '#' is copied unexamined
      {"#xTitle# ok", "Wavenel ok"},         // a letter selects slot 0
      {"#3Other# end", " end"},              // slots 1-9 are empty
      {"About #0Wavenel", "About Wavenel"},  // no closing '#': the text ends
      {"trailing #", "trailing "},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_STREQ(getText(c.source, 0, nullptr), c.expected) << c.source;
}

TEST_F(TextsTest, LookupOrderIsLanguageModuleProgramThenDefault) {
  EXPECT_FALSE(hasLanguageModule());
  EXPECT_EQ(productTitle(), "Wavenel");
  EXPECT_EQ(text(358, "x"), "Wavenel");
  EXPECT_EQ(text(390, "x"), "Settings");
  EXPECT_EQ(text(65000, "Fallback #0T#"), "Fallback Wavenel");

  initTexts(WAVENEL_TEST_LANGUAGE_DIR);
  ASSERT_TRUE(hasLanguageModule());
  EXPECT_EQ(productTitle(), "Drapeaux");
  EXPECT_EQ(text(358, "x"), "Drapeaux");
  EXPECT_EQ(text(301, "x"), "Impossible d'\xC3\xA9" "crire les r\xC3\xA9glages.");  // UTF-8, as the module holds it
  EXPECT_EQ(text(390, "x"), "Settings");  // only in the program
  EXPECT_EQ(text(0, "#0W#"), "Drapeaux");
}

TEST_F(TextsTest, ExpandedTextsNeverOverrunTheirBuffer) {
  std::string longText(2000, 'a');
  char buffer[kTextBufferSize + 8];
  std::memset(buffer, 'Z', sizeof buffer);
  getText(longText.c_str(), 0, buffer);
  EXPECT_EQ(std::strlen(buffer), kTextBufferSize - 1);
  EXPECT_EQ(buffer[kTextBufferSize], 'Z');
}

class RecordTextsTest : public TextsTest {
 protected:
  void SetUp() override {
    TextsTest::SetUp();
    pack::ArchiveWriter w;
    w.words({{0, 1000, 1, "Name"}, {0, 1002, 1, "Capital"}, {0, 1009, 1, "Status"},
             word(31600, "The National Flag of Canada"), word(31602, "Ottawa"), word(2000, "Bermuda"),
             word(2009, "Territory of the United Kingdom"), word(3000, "C\xF4te d'Ivoire"),  // code page 1252
             word(3001, std::string(140, '\xE9'))});
    w.flag({16, 0, "CAN-National.png", "a", "a", "b", {{1000, 31600}, {1002, 31602}}});
    w.flag({20, 0, "BMU-Territory.png", "a", "a", "b", {{1009, 2009}, {1000, 2000}}});
    w.flag({21, 0, "X.png", "a", "a", "b", {{1000, 99}}});  // a word without text
    w.flag({22, 0, "CIV.png", "a", "a", "b", {{1000, 3000}}});
    w.flag({23, 0, "Long.png", "a", "a", "b", {{1000, 3001}, {1009, 3000}}});
    load(w.archive());
  }
};

TEST_F(RecordTextsTest, TitlesShowTheStatusOfTerritories) {
  EXPECT_STREQ(recordTitle(*findRecord(16)), "The National Flag of Canada");
  EXPECT_STREQ(recordTitle(*findRecord(20)), "Bermuda (Territory of the United Kingdom)");
  EXPECT_STREQ(recordTitle(*findRecord(21)), "");
  const char* kept = recordTitle(*findRecord(16));
  EXPECT_EQ(recordTitle(*findRecord(16)), kept);
}

// A title is built from the archive's code page 1252 once and kept in
// UTF-8, which everything that shows it takes as it is; the stored form
// keeps the archive's bytes and length.
TEST_F(RecordTextsTest, TitlesAreUtf8AndTheStoredFormCodePage1252) {
  EXPECT_STREQ(recordTitle(*findRecord(22)), "C\xC3\xB4te d'Ivoire");
  EXPECT_EQ(storedTitle(*findRecord(22)), "C\xF4te d'Ivoire");
  // 140 letters and a status, cut to 149 bytes in the code page.
  EXPECT_EQ(storedTitle(*findRecord(23)).size(), 149u);
  const std::string shown = recordTitle(*findRecord(23));
  EXPECT_EQ(shown, cp1252ToUtf8(storedTitle(*findRecord(23))));
  EXPECT_EQ(shown.size(), 149u + 141);  // each é and the ô take one byte more
}

TEST_F(RecordTextsTest, InformationIsRtfWithOneFieldPerLine) {
  EXPECT_STREQ(recordInformation(*findRecord(16)),
               "{\\rtf \\deftab360 \\fi-360\\li360 "
               "\\b  Name:\\b0  \\par \\tab The National Flag of Canada\\par"
               "\\b  Capital:\\b0  \\par \\tab Ottawa\\par"
               "} ");
  CatalogRecord photo;
  EXPECT_STREQ(recordInformation(photo), "{\\rtf \\deftab360 \\fi-360\\li360 } ");
}

// The Flags page asks on every click; the pool must not fill up.
TEST_F(RecordTextsTest, RepeatedInformationRequestsReuseTheRecordsBlock) {
  CatalogRecord& r = *findRecord(16);
  recordInformation(r);
  std::size_t blocks = textPool().blockCount();
  for (int i = 0; i < 3 * static_cast<int>(TextPool::kMaxBlocks); ++i) recordInformation(r);
  EXPECT_EQ(textPool().blockCount(), blocks);
}

TEST_F(RecordTextsTest, OverlongInformationIsCutButStaysClosed) {
  pack::ArchiveWriter w;
  std::vector<pack::Pair> pairs(20, {1002, 5000});
  w.words({word(5000, std::string(120, 'x'))});
  w.flag({30, 0, "Y.png", "a", "a", "b", pairs});
  load(w.archive());
  std::string info = recordInformation(*findRecord(30));
  EXPECT_EQ(info.size(), 999u);
  EXPECT_EQ(info.substr(info.size() - 2), "} ");
}

}  // namespace
}  // namespace wavenel::test
