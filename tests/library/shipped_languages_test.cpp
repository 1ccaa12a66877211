// Every shipped language as its user meets it, in the usage text and the
// dialog; and the module beside the program that overrides them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/texts.h"
#include "library_fixture.h"
#include "shell/option_table.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::TempDir;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The texts a user reads in the program's own dialog forms.
std::vector<std::string> formTexts(const std::string& form) {
  std::vector<std::string> out;
  static const std::regex kText(R"re(<property name="(text|title)"><string>([^<]*)</string>)re");
  for (std::sregex_iterator it(form.begin(), form.end(), kText), end; it != end; ++it) {
    std::string text = (*it)[2];
    for (auto [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
      text = std::regex_replace(text, std::regex(entity), plain);
    if (std::regex_search(text, std::regex("[A-Za-z]{2}")) && !std::regex_search(text, std::regex("[0-9]")))
      out.push_back(text);
  }
  return out;
}

struct Shipped {
  const char* code;
  const char* locale;       // a user's LANG
  const char* usage;        // the usage text's first word
  const char* settingsTab;  // string 390
  const char* windSpeed;    // a label of the Options page
};
const Shipped kShipped[] = {
    {"de", "de_DE.UTF-8", "Aufruf:", "Einstellungen", "Windstärke"},
    {"es", "es_ES.UTF-8", "Uso:", "Configuración", "Fuerza del viento"},
    {"fr", "fr_FR.UTF-8", "Usage :", "Paramètres", "Force du vent"},
    {"it", "it_IT.UTF-8", "Uso:", "Impostazioni", "Forza del vento"},
    {"ja", "ja_JP.UTF-8", "使い方:", "設定", "風の強さ"},
    {"nl", "nl_NL.UTF-8", "Gebruik:", "Instellingen", "Windkracht"},
    {"pl", "pl_PL.UTF-8", "Użycie:", "Ustawienia", "Siła wiatru"},
    {"pt_BR", "pt_BR.UTF-8", "Uso:", "Configurações", "Força do vento"},
    {"ru", "ru_RU.UTF-8", "Использование:", "Параметры", "Сила ветра"},
    {"zh_CN", "zh_CN.UTF-8", "用法：", "设置", "风力"},
};

class ShippedLanguagesTest : public ::testing::Test {
 protected:
  void TearDown() override { initTexts(fs::path(), {}); }
  TempDir dir;
};

TEST_F(ShippedLanguagesTest, EachSpeaksItsUsersLanguageInTheUsageAndTheDialogLeavingNothingInEnglish) {
  initTexts(WAVENEL_PROGRAM_DIR, {});
  std::vector<std::string> codes;
  for (const LanguageChoice& choice : availableLanguages()) codes.push_back(choice.code);
  std::vector<std::string> catalogues;
  for (const auto& entry : fs::directory_iterator(WAVENEL_CATALOGUE_DIR))
    if (entry.path().extension() == ".po") catalogues.push_back(entry.path().stem().string());
  std::sort(catalogues.begin(), catalogues.end());
  EXPECT_EQ(codes, catalogues) << "a catalogue without its module, or a module without its catalogue";
  ASSERT_EQ(codes.size(), std::size(kShipped));

  std::vector<std::string> english;
  for (int form = 230; form <= 235; ++form)
    if (auto bytes = programModule().find("DIALOG", static_cast<std::uint32_t>(form)))
      for (const std::string& t : formTexts(std::string(bytes->begin(), bytes->end()))) english.push_back(t);
  ASSERT_GT(english.size(), 15u);
  // The mode buttons are labelled from the mode tables, not the form.
  for (const auto& row : kWindModes) english.push_back(row.label);
  for (const auto& row : kViewModes) english.push_back(row.label);

  for (const Shipped& l : kShipped) {
    SCOPED_TRACE(l.code);
    // The locale alone picks the language.
    const fs::path out = dir.path() / (std::string(l.code) + ".txt");
    ChildProcess help({WAVENEL_BINARY, "--help"},
                      {.changes = {{"LANG", l.locale}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt},
                                   {"LANGUAGE", std::nullopt}},
                       .output = out});
    ASSERT_EQ(help.wait(), 0);
    const std::string usage = fileText(out);
    EXPECT_EQ(usage.rfind(l.usage, 0), 0u) << usage;

    initTexts(WAVENEL_PROGRAM_DIR, {l.code});
    ASSERT_EQ(textLanguage(), l.code);
    for (const OptionSpec& o : kLongOptions) {
      EXPECT_STRNE(translated(o.help), o.help);
      EXPECT_NE(usage.find(translated(o.help)), std::string::npos) << o.name;
    }
    for (const SwitchSpec& s : kWindowsSwitches) EXPECT_NE(usage.find(translated(s.help)), std::string::npos) << s.form;

    EXPECT_EQ(text(390, "Settings"), l.settingsTab);
    for (const std::string& t : english) EXPECT_TRUE(isTranslated("dialog", t.c_str())) << t;
    auto options = languageModule().find("DIALOG", 231);
    ASSERT_TRUE(options);
    const std::string form(options->begin(), options->end());
    EXPECT_NE(form.find(l.windSpeed), std::string::npos);
    EXPECT_EQ(form.find(">Wind Speed<"), std::string::npos);
  }
}

// The words are read before the language is known; their mistakes are told
// in the user's language all the same, the usage after an unknown option too.
TEST_F(ShippedLanguagesTest, MistakesInTheWordsAreToldInTheUsersLanguage) {
  struct Case {
    std::vector<std::string> words;
    const char* says;
  };
  const Case cases[] = {
      {{"--wind", "nonsense"}, "wavenel: --wind \"nonsense\": keiner der Werte "},
      {{"--delay", "0"}, "wavenel: --delay \"0\": keine ganze Zahl von Sekunden von 1 bis 3600\n"},
      {{"--frobnicate"}, "wavenel: unbekannte Option \u201e--frobnicate\u201c\nAufruf:"},
      {{"--view"}, "wavenel: --view braucht einen der Werte "},
      // The language asked for before the mistake comes before the locale's.
      {{"--language", "fr", "--delay", "0"},
       "wavenel: --delay \"0\": n\u2019est pas un nombre entier de secondes entre 1 et 3600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    const fs::path errors = dir.path() / "errors.txt";
    std::vector<std::string> argv{WAVENEL_BINARY};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    ChildProcess run(argv, {.changes = {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", std::nullopt},
                                        {"LC_MESSAGES", std::nullopt}, {"LANGUAGE", std::nullopt}},
                            .output = dir.path() / "output.txt", .errors = errors});
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(fileText(errors).rfind(c.says, 0), 0u) << fileText(errors);
    fs::remove(errors);
  }
}

// A module named FLAGS_Language beside the program comes before any
// language of the user's.
TEST_F(ShippedLanguagesTest, AnExplicitModuleBesideTheProgramOverridesTheUsersLanguage) {
  fs::create_directories(dir.path() / "languages");
  fs::copy_file(fs::path(WAVENEL_PROGRAM_DIR) / "languages" / "de.so", dir.path() / "languages" / "de.so");
  initTexts(dir.path(), {"de_AT"});
  EXPECT_EQ(textLanguage(), "de");
  EXPECT_EQ(text(391, "Flags"), "Flaggen");
  fs::copy_file(fs::path(WAVENEL_TEST_LANGUAGE_DIR) / "FLAGS_Language.so", dir.path() / "FLAGS_Language.so");
  initTexts(dir.path(), {"de_AT"});
  EXPECT_EQ(textLanguage(), "");
  EXPECT_EQ(productTitle(), "Drapeaux");
  EXPECT_EQ(text(391, "Flags"), "Flags");  // the test module lacks it: the program's English
}


// Flag names in the user's language: the word list's other languages hold
// the names they translate, and a name without a translation, the facts
// and an old archive with English alone stay English.
class FlagNamesTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    initTexts(fs::path(), {});
    test::LibraryTest::TearDown();
  }
  std::string titleIn(const char* language, std::int32_t id) {
    initTexts(WAVENEL_PROGRAM_DIR, {language});
    CatalogRecord* record = findRecord(id);
    if (!record) return "none";
    record->title = nullptr;  // built anew in this language
    return recordTitle(*record);
  }
};

TEST_F(FlagNamesTest, ANameShowsInTheLanguageOfTheTextsAndEnglishWhereItHasNone) {
  pack::ArchiveWriter w;
  w.head("Flags");
  w.flag({16, 0, "CAN-National.png", "a", "a", "b", {{1000, 31600}}});
  w.flag({20, 0, "BMU-Territory.png", "a", "a", "b", {{1000, 32000}, {1009, 32009}}});
  w.flag({21, 0, "SCO.png", "a", "a", "b", {{1000, 32100}}});
  w.words({word(1000, "Name"), word(31600, "Canada"), word(32000, "Bermuda"),
           word(32009, "Territory of the United Kingdom"), word(32100, "Scotland")});
  w.words({{1, 0, 0, "Deutsch"}, {1, 1, 0, "de"}, {1, 31600, 2, "Kanada"}, {1, 32000, 2, "Bermuda"}});
  w.words({{2, 0, 0, "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}, {2, 1, 0, "ru"},
           {2, 31600, 2, "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xB4\xD0\xB0"}});
  load(w.archive());
  EXPECT_EQ(titleIn("de", 16), "Kanada");
  EXPECT_EQ(titleIn("ru", 16), "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xB4\xD0\xB0");  // Канада
  EXPECT_EQ(titleIn("de", 20), "Bermuda (Territory of the United Kingdom)");  // the status stays English
  EXPECT_EQ(titleIn("de", 21), "Scotland");  // no German name: the English one
  EXPECT_EQ(titleIn("fr", 16), "Canada");    // no French names at all
  EXPECT_EQ(titleIn("en", 16), "Canada");
  // The facts are read in English whatever the language.
  EXPECT_STREQ(lookupWord(31600), "Canada");
}

TEST_F(FlagNamesTest, AnArchiveOfEnglishAloneStillReadsInAnyLanguage) {
  pack::ArchiveWriter w;
  w.head("Flags");
  w.flag({16, 0, "CAN-National.png", "a", "a", "b", {{1000, 31600}}});
  w.words({word(0, "English"), word(31600, "Canada")});
  load(w.archive());
  EXPECT_EQ(catalog().words.languageOf("de"), -1);
  EXPECT_EQ(titleIn("de", 16), "Canada");
}

TEST_F(FlagNamesTest, TheDeliveredArchiveNamesTheFlagsInTheShippedLanguages) {
  loadArchive(WAVENEL_BINARY);  // the archive rides at the end of the program
  const std::pair<const char*, const char*> names[] = {
      {"de", "Kanada"},
      {"fr", "Canada"},
      {"pt_BR", "Canad\xC3\xA1"},
      {"ru", "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xB4\xD0\xB0"},
      {"ja", "\xE3\x82\xAB\xE3\x83\x8A\xE3\x83\x80"},
      {"zh_CN", "\xE5\x8A\xA0\xE6\x8B\xBF\xE5\xA4\xA7"},
  };
  for (const auto& [language, name] : names) EXPECT_EQ(titleIn(language, 250), name) << language;
}

}  // namespace
}  // namespace wavenel
