#pragma once
// Gettext catalogues of the program's texts: the messages a template
// (.pot) lists, a translator's catalogue (.po) read back, and the dialog
// forms rewritten in a catalogue's language.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rescomp {

struct Message {
  std::string context;  // msgctxt, empty for none
  std::string id;       // the English text
  std::string where;    // "#:" reference: file and line
};

// A .po file's translated entries (fuzzy and untranslated ones left out),
// by context and English text, and its "Language:" header.
struct Catalogue {
  std::string language;
  std::map<std::pair<std::string, std::string>, std::string> entries;

  // The translation, or the English text itself.
  const std::string& translate(const std::string& context, const std::string& id) const;
};

Catalogue readCatalogue(const std::string& text, const std::string& where);

// A template listing messages once each, in their first order.
std::string templateText(const std::vector<Message>& messages);

// A form's texts that a user reads (titles, labels, captions).
std::vector<Message> formMessages(const std::string& form, const std::string& where);
// The form with those texts translated.
std::string translateForm(const std::string& form, const Catalogue& catalogue);

// The context of the dialog forms' texts.
inline constexpr const char* kDialogContext = "dialog";

}  // namespace rescomp
