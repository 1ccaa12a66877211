// Which language the texts come in: the locale's rules, the order in which
// modules are looked for, the stored choice.

#include <gtest/gtest.h>

#include <map>

#include "library/languages.h"
#include "platform/user_languages.h"

namespace wavenel {
namespace {

TEST(LanguagesTest, TheEnvironmentNamesTheLanguagesAsGettextReadsIt) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> languages;
  };
  const Case cases[] = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP.UTF-8"}}, {"ja_JP"}},
      {{{"LANG", "pt_BR.UTF-8"}, {"LANGUAGE", "nl:pl_PL"}}, {"nl", "pl_PL", "pt_BR"}},
      // A C locale is English whatever LANGUAGE asks; so is none at all.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, {}},
      {{{"LANGUAGE", "de"}}, {}},
      // Empty variables count as unset; a malformed entry is passed over.
      {{{"LC_ALL", ""}, {"LANG", "sr_RS@latin"}, {"LANGUAGE", "::x1:ru"}}, {"ru", "sr_RS"}},
  };
  for (const Case& c : cases) {
    const auto languages = environmentLanguages([&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(languages, c.languages) << (c.env.count("LANG") ? c.env.at("LANG") : "");
  }
}

TEST(LanguagesTest, CodesAreNormalisedAndEnglishEndsTheSearch) {
  EXPECT_EQ(languageCode("pt-br"), "pt_BR");
  EXPECT_EQ(languageCode("zh_CN.GB18030"), "zh_CN");
  EXPECT_EQ(languageCode("de"), "de");
  EXPECT_EQ(languageCode("C"), std::nullopt);
  EXPECT_EQ(languageCode("../de"), std::nullopt);
  EXPECT_EQ(languageCode("de_DEU"), std::nullopt);

  EXPECT_EQ(languageSearchOrder({"pt_BR", "de_AT", "de", "fr"}),
            (std::vector<std::string>{"pt_BR", "pt", "de_AT", "de", "fr"}));
  EXPECT_EQ(languageSearchOrder({"nl", "en_GB", "fr"}), (std::vector<std::string>{"nl"}));
}

TEST(LanguagesTest, AStoredLanguageRoundTripsThroughOneNumber) {
  for (const char* code : {"de", "pt_BR", "zh_CN", "ast"}) EXPECT_EQ(unpackLanguage(packLanguage(code)), code);
  EXPECT_EQ(packLanguage(""), 0);
  EXPECT_EQ(unpackLanguage(0), "");
  EXPECT_EQ(packLanguage("ast_ES"), 0);  // does not fit: the system's language stands
  EXPECT_EQ(unpackLanguage(0x3F3F3F3F), "");  // a hand-edited value that names no language
}

}  // namespace
}  // namespace wavenel
