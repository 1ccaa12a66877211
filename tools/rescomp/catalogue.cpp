#include "catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

namespace rescomp {

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "rescomp: " << message << "\n";
  std::exit(1);
}

// The C escapes a .po string uses.
std::string poUnquote(const std::string& line, const std::string& where) {
  const std::size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open) fail(where + ": expected a quoted string");
  std::string out;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\' || i + 1 >= close) { out += line[i]; continue; }
    const char c = line[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string poQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

// A multi-line text as gettext writes it: an empty first line, then one
// line per line of the text.
std::string poField(const char* keyword, const std::string& text) {
  if (text.find('\n') == std::string::npos || text.find('\n') == text.size() - 1)
    return std::string(keyword) + " " + poQuote(text) + "\n";
  std::string out = std::string(keyword) + " \"\"\n";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    out += poQuote(text.substr(at, end - at)) + "\n";
    at = end;
  }
  return out;
}

struct Entry {
  std::string context, id, str;
  bool fuzzy = false, hasId = false;
};

std::string headerField(const std::string& header, const std::string& name) {
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + ":", 0) == 0) {
      std::size_t from = line.find_first_not_of(' ', name.size() + 1);
      return from == std::string::npos ? std::string() : line.substr(from);
    }
  return {};
}

const std::set<std::string> kFormProperties = {"text", "title", "windowTitle", "toolTip"};

// A text worth translating: words ("OK", "16 bit"), not numbers, signs or
// a placeholder such as "0m 18s" that the program replaces.
bool readable(const std::string& text) {
  int run = 0, longest = 0;
  bool digits = false;
  for (unsigned char c : text) {
    digits = digits || (c >= '0' && c <= '9');
    run = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest >= (digits ? 3 : 2);
}

const std::pair<const char*, const char*> kEntities[] = {
    {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};

std::string xmlDecode(std::string text) {
  for (auto [entity, plain] : kEntities)
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::string(plain).size())
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

std::string xmlEncode(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Calls visit(start, end, text) for each translatable <string> of the form:
// the character range of its content and the decoded text.
template <typename Visit>
void eachFormText(const std::string& form, Visit visit) {
  for (std::size_t at = 0; (at = form.find("<property name=\"", at)) != std::string::npos;) {
    at += 16;
    const std::size_t nameEnd = form.find('"', at);
    if (nameEnd == std::string::npos) return;
    const std::string name = form.substr(at, nameEnd - at);
    const std::size_t close = form.find("</property>", nameEnd);
    const std::size_t open = form.find("<string", nameEnd);
    if (!kFormProperties.count(name) || open == std::string::npos || open > close) continue;
    const std::size_t tagEnd = form.find('>', open);
    if (form.substr(open, tagEnd - open).find("notr=\"true\"") != std::string::npos) continue;
    const std::size_t end = form.find("</string>", tagEnd);
    if (form[tagEnd - 1] == '/' || end == std::string::npos) continue;
    const std::string text = xmlDecode(form.substr(tagEnd + 1, end - tagEnd - 1));
    if (readable(text)) visit(tagEnd + 1, end, text);
  }
}

}  // namespace

const std::string& Catalogue::translate(const std::string& context, const std::string& id) const {
  auto it = entries.find({context, id});
  return it == entries.end() ? id : it->second;
}

Catalogue readCatalogue(const std::string& text, const std::string& where) {
  Catalogue catalogue;
  std::vector<Entry> entries;
  Entry current;
  std::string* field = nullptr;
  auto finish = [&] {
    if (current.hasId) entries.push_back(current);
    current = Entry{};
    field = nullptr;
  };
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::string at = where + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#~", 0) == 0) continue;  // an entry no longer in use
    if (line.rfind("#,", 0) == 0) {
      if (current.hasId) finish();
      current.fuzzy = current.fuzzy || line.find("fuzzy") != std::string::npos;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("msgctxt ", 0) == 0) {
      if (current.hasId) finish();
      current.context = poUnquote(line, at);
      field = &current.context;
    } else if (line.rfind("msgid ", 0) == 0) {
      if (current.hasId) finish();
      current.id = poUnquote(line, at);
      current.hasId = true;
      field = &current.id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      current.str = poUnquote(line, at);
      field = &current.str;
    } else if (line[0] == '"' && field) {
      *field += poUnquote(line, at);
    } else {
      fail(at + ": not a line of a catalogue");
    }
  }
  finish();
  for (const Entry& e : entries) {
    if (e.id.empty() && e.context.empty()) catalogue.language = headerField(e.str, "Language");
    else if (!e.fuzzy && !e.str.empty()) catalogue.entries[{e.context, e.id}] = e.str;
  }
  if (catalogue.language.empty()) fail(where + ": the header names no Language");
  return catalogue;
}

std::string templateText(const std::vector<Message>& messages) {
  std::string out =
      "# The texts of Wavenel that a user reads. Written by rescomp from the\n"
      "# program's resources and by xgettext from its sources: do not edit.\n"
      "#, fuzzy\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: Wavenel\\n\"\n"
      "\"Language: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  std::set<std::pair<std::string, std::string>> seen;
  for (const Message& m : messages) {
    if (!seen.insert({m.context, m.id}).second) continue;
    out += (m.where.find(':') == std::string::npos ? "\n#. " : "\n#: ") + m.where + "\n";
    if (!m.context.empty()) out += "msgctxt " + poQuote(m.context) + "\n";
    out += poField("msgid", m.id);
    out += "msgstr \"\"\n";
  }
  return out;
}

std::vector<Message> formMessages(const std::string& form, const std::string& where) {
  std::vector<Message> out;
  eachFormText(form, [&](std::size_t start, std::size_t, const std::string& text) {
    const int line = 1 + static_cast<int>(std::count(form.begin(), form.begin() + static_cast<long>(start), '\n'));
    out.push_back({kDialogContext, text, where + ":" + std::to_string(line)});
  });
  return out;
}

std::string translateForm(const std::string& form, const Catalogue& catalogue) {
  std::string out;
  std::size_t copied = 0;
  eachFormText(form, [&](std::size_t start, std::size_t end, const std::string& text) {
    out += form.substr(copied, start - copied);
    out += xmlEncode(catalogue.translate(kDialogContext, text));
    copied = end;
  });
  return out + form.substr(copied);
}

}  // namespace rescomp
