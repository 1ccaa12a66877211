#include "dialog/rtf_reader.h"

#include <charconv>
#include <cstdlib>

namespace wavenel {
namespace {

struct GroupState {
  bool bold = false;
  int firstIndent = 0;
  int leftIndent = 0;
  bool skipped = false;  // inside a destination whose text is not shown
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) {}

  RtfDocument read() {
    while (pos_ < in_.size()) step();
    if (!blank(paragraph_)) endParagraph();
    return std::move(doc_);
  }

 private:
  void step() {
    char c = in_[pos_++];
    if (c == '{') {
      stack_.push_back(state_);
    } else if (c == '}') {
      // An unbalanced closing brace is ignored rather than ending the text.
      if (!stack_.empty()) {
        state_ = stack_.back();
        stack_.pop_back();
      }
    } else if (c == '\\') {
      control();
    } else if (c != '\r' && c != '\n') {
      append(std::string(1, c));
    }
  }

  void control() {
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (!isLetter(c)) {
      ++pos_;
      symbol(c);
      return;
    }
    std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    std::string_view word = in_.substr(start, pos_ - start);
    bool hasValue = false;
    int value = 0;
    std::size_t valueStart = pos_;
    if (pos_ < in_.size() && (in_[pos_] == '-' || isDigit(in_[pos_]))) {
      ++pos_;
      while (pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
      auto result = std::from_chars(in_.data() + valueStart, in_.data() + pos_, value);
      hasValue = result.ec == std::errc();
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    word_(word, hasValue, value);
  }

  void symbol(char c) {
    if (c == '\\' || c == '{' || c == '}') {
      append(std::string(1, c));
    } else if (c == '\'') {
      int high = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
      int low = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
      if (high < 0 || low < 0) return;
      pos_ += 2;
      append(std::string(1, static_cast<char>(high * 16 + low)));
    } else if (c == '~') {
      append("\xA0");
    } else if (c == '*') {
      state_.skipped = true;
    } else if (c == '\r' || c == '\n') {
      endParagraph();
    }
  }

  void word_(std::string_view word, bool hasValue, int value) {
    if (word == "b") state_.bold = !hasValue || value != 0;
    else if (word == "par") endParagraph();
    else if (word == "tab") append("\t");
    else if (word == "fi") state_.firstIndent = value;
    else if (word == "li") state_.leftIndent = value;
    else if (word == "deftab" && value > 0) doc_.defaultTab = value;
    else if (word == "pard") state_.firstIndent = state_.leftIndent = 0;
    else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict")
      state_.skipped = true;
  }

  void append(const std::string& text) {
    if (state_.skipped) return;
    std::vector<RtfRun>& runs = paragraph_.runs;
    if (runs.empty() || runs.back().bold != state_.bold) runs.push_back({"", state_.bold});
    runs.back().text += text;
  }

  // The paragraph takes the indents in force where it ends, as RTF does.
  static bool blank(const RtfParagraph& p) {
    for (const RtfRun& r : p.runs)
      if (r.text.find_first_not_of(" ") != std::string::npos) return false;
    return true;
  }

  void endParagraph() {
    paragraph_.firstIndent = state_.firstIndent;
    paragraph_.leftIndent = state_.leftIndent;
    doc_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  GroupState state_;
  std::vector<GroupState> stack_;
  RtfParagraph paragraph_;
  RtfDocument doc_;
};

}  // namespace

RtfDocument readRtf(std::string_view rtf) { return Reader(rtf).read(); }

}  // namespace wavenel
