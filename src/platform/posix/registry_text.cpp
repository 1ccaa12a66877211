#include "platform/posix/registry_text.h"

#include <cstdint>
#include <cstdio>

namespace wavenel::registry_text {
namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER\\";
// Never a byte of UTF-8: marks the odd last byte of a UTF-16 file.
constexpr unsigned char kOddByte = 0xFF;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
  const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

// The code point of the UTF-8 sequence at text[at] and its length; a byte
// that starts no whole sequence stands for itself.
std::pair<std::uint32_t, std::size_t> nextCodePoint(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80                  ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length <= 1 || at + length > text.size()) return {lead, 1};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {lead, 1};
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  return {cp, length};
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t next = unitAt(i + 2);
      if (next >= 0xDC00 && next < 0xE000) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(out, unit);  // a lone surrogate too, so that it is written back as it was
  }
  if (i < bytes.size()) {
    out += static_cast<char>(kOddByte);
    out += bytes[i];
  }
  return out;
}

std::string encodeUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  appendUnit(out, 0xFEFF, bigEndian);
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) == kOddByte && at + 2 == text.size()) {
      out += text[at + 1];
      break;
    }
    const auto [cp, length] = nextCodePoint(text, at);
    at += length;
    if (cp < 0x10000) {
      appendUnit(out, cp, bigEndian);
    } else {
      appendUnit(out, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
      appendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian);
    }
  }
  return out;
}

// "text" with \\ and \" escapes, from text[at]; at ends past the quote.
std::optional<std::string> parseQuoted(std::string_view line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string out;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return out;
    }
    if (c == '\\' && at + 1 < line.size()) c = line[++at];
    out += c;
  }
  return std::nullopt;
}

std::optional<std::vector<unsigned char>> parseHex(std::string_view text) {
  std::vector<unsigned char> bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    if (i + 1 >= text.size()) return std::nullopt;
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    i += 2;
  }
  return bytes;
}

// Where a value line's data starts ("Name"=...), if it is one.
std::optional<std::size_t> dataStart(std::string_view line, std::string* name = nullptr) {
  std::size_t at = 0;
  auto quoted = parseQuoted(line, at);
  if (!quoted || at >= line.size() || line[at] != '=') return std::nullopt;
  if (name) *name = std::move(*quoted);
  return at + 1;
}

// hex: and the typed hex(N): values go on over lines ending in a backslash.
bool startsHexValue(std::string_view line) {
  const auto at = dataStart(line);
  return at && line.substr(*at, 3) == "hex" && *at + 3 < line.size() && (line[*at + 3] == ':' || line[*at + 3] == '(');
}

std::optional<RegistryValue> parseData(std::string_view data) {
  std::size_t at = 0;
  if (!data.empty() && data[0] == '"') {
    auto text = parseQuoted(data, at);
    if (!text) return std::nullopt;
    return RegistryValue::string(*text);
  }
  if (data.substr(0, 4) != "hex:") return std::nullopt;
  auto bytes = parseHex(data.substr(4));
  if (!bytes) return std::nullopt;
  return RegistryValue::binary(std::move(*bytes));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Sorts one logical line into its entry; inKey tells whether the lines
// before it were in a key of the current user.
void classify(Entry& entry, const std::string& logical, bool& inKey) {
  if (logical.size() >= 2 && logical.front() == '[' && logical.back() == ']') {
    entry.kind = Entry::Kind::Key;
    const std::string_view path = std::string_view(logical).substr(1, logical.size() - 2);
    const std::string_view root = kRoot;
    inKey = path.size() > root.size() && equalsIgnoringCase(path.substr(0, root.size()), root);
    if (inKey) entry.path = std::string(path.substr(root.size()));
    return;
  }
  const auto at = inKey ? dataStart(logical, &entry.name) : std::nullopt;
  if (!at) return;
  entry.kind = Entry::Kind::Value;
  entry.value = parseData(std::string_view(logical).substr(*at));
}

std::string_view withoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

DecodedFile decodeFile(std::string_view bytes) {
  const auto starts = [&](const char* bom) { return bytes.size() >= 2 && bytes.substr(0, 2) == std::string_view(bom, 2); };
  if (starts("\xFF\xFE")) return {decodeUtf16(bytes.substr(2), false), Encoding::Utf16Le};
  if (starts("\xFE\xFF")) return {decodeUtf16(bytes.substr(2), true), Encoding::Utf16Be};
  return {std::string(bytes), Encoding::Bytes};
}

std::string encodeFile(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::Bytes) return std::string(text);
  return encodeUtf16(text, encoding == Encoding::Utf16Be);
}

std::vector<Entry> parseEntries(std::string_view text) {
  std::vector<Entry> entries;
  bool inKey = false, continuing = false;
  std::string logical;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
    at += line.size();
    std::string_view content = withoutLineEnd(line);
    if (continuing) {
      content.remove_prefix(std::min(content.find_first_not_of(" \t"), content.size()));
      entries.back().raw += line;
    } else {
      entries.push_back({});
      entries.back().raw = line;
      logical.clear();
    }
    continuing = !content.empty() && content.back() == '\\' && (continuing || startsHexValue(content));
    if (continuing) content.remove_suffix(1);
    logical += content;
    if (!continuing) classify(entries.back(), logical, inKey);
  }
  if (continuing) classify(entries.back(), logical, inKey);  // the file ended inside a value
  return entries;
}

std::string lineEndOf(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end != std::string_view::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

std::string keyText(const std::string& path, const std::string& eol) { return "[" + std::string(kRoot) + path + "]" + eol; }

// Hex values wrap after about 76 columns with a trailing backslash.
std::string valueText(const std::string& name, const RegistryValue& value, const std::string& eol) {
  if (value.type == RegistryValue::Type::String)
    return quoted(name) + "=" + quoted(std::string(value.data.begin(), value.data.end())) + eol;
  std::string out = quoted(name) + "=hex:";
  std::size_t column = out.size();
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", value.data[i]);
    out += b;
    column += 2;
    if (i + 1 < value.data.size()) {
      out += ',';
      ++column;
      if (column > 74) {
        out += "\\" + eol + "  ";
        column = 2;
      }
    }
  }
  return out + eol;
}

}  // namespace wavenel::registry_text
