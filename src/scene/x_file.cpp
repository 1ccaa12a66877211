#include "scene/x_file.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/resource_module.h"

namespace wavenel {
namespace {

// The standard retained-mode templates.
const char* const kStandardTemplates[] = {
    "Header", "Vector", "Coords2d", "Matrix4x4", "ColorRGBA", "ColorRGB", "IndexedColor", "Boolean", "Boolean2d",
    "MaterialWrap", "TextureFilename", "Material", "MeshFace", "MeshFaceWraps", "MeshTextureCoords",
    "MeshMaterialList", "MeshNormals", "MeshVertexColors", "Mesh", "FrameTransformMatrix", "Frame", "FloatKeys",
    "TimedFloatKeys", "AnimationKey", "AnimationOptions", "Animation", "AnimationSet", "InlineData", "Url",
    "ProgressiveMesh", "Guid", "StringProperty", "PropertyBag", "ExternalVisual", "RightHanded"};

constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kMaxTokens = std::size_t{1} << 24;  // beyond this a file is refused
constexpr int kMaxDepth = 64;                             // nesting of objects

enum class Tok { Name, String, Number, OBrace, CBrace, Separator, Guid, Template, Other };

struct Token {
  Tok kind = Tok::Other;
  std::string text;  // Name, String
  double value = 0;  // Number
};

// Every number of a .x file is a DWORD or a float: a value that is not
// finite or lies beyond a float's range is malformed (strtod takes "inf"
// and "-nan", and a 64-bit binary file can hold anything).
bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// ---- text tokens

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

bool textTokens(std::string_view s, std::vector<Token>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '{' || c == '}') {
      out.push_back({c == '{' ? Tok::OBrace : Tok::CBrace});
      ++i;
    } else if (c == ',' || c == ';') {
      out.push_back({Tok::Separator});
      ++i;
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      out.push_back({Tok::String, std::string(s.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (c == '<') {
      const std::size_t end = s.find('>', i + 1);
      if (end == std::string_view::npos) return false;
      out.push_back({Tok::Guid});
      i = end + 1;
    } else if (nameStart(c)) {
      std::size_t end = i;
      while (end < s.size() && nameChar(s[end])) ++end;
      std::string word(s.substr(i, end - i));
      out.push_back({word == "template" ? Tok::Template : Tok::Name, word});
      i = end;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const std::string number(s.substr(i, std::min<std::size_t>(64, s.size() - i)));
      char* end = nullptr;
      const double v = std::strtod(number.c_str(), &end);
      if (end == number.c_str() || !fitsFloat(v)) return false;
      out.push_back({Tok::Number, {}, v});
      i += std::size_t(end - number.c_str());
    } else if (std::strchr("[]()<>.", c)) {
      out.push_back({Tok::Other});
      ++i;
    } else {
      return false;
    }
    if (out.size() > kMaxTokens) return false;
  }
  return true;
}

// ---- binary tokens

class BinaryReader {
 public:
  BinaryReader(std::span<const std::uint8_t> b, bool doubles) : b_(b), doubles_(doubles) {}
  bool done() const { return at_ >= b_.size(); }
  bool u16(std::uint16_t& v) { return take(&v, 2); }
  bool u32(std::uint32_t& v) { return take(&v, 4); }
  bool bytes(std::size_t n, std::string* into) {
    if (n > b_.size() - at_) return false;
    if (into) into->assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool real(double& v) {
    if (doubles_) return take(&v, 8);
    float f = 0;
    if (!take(&f, 4)) return false;
    v = f;
    return true;
  }
  std::size_t left() const { return b_.size() - at_; }
  bool doubles() const { return doubles_; }

 private:
  bool take(void* v, std::size_t n) {
    if (n > b_.size() - at_) return false;
    std::memcpy(v, b_.data() + at_, n);
    at_ += n;
    return true;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool doubles_;
};

bool binaryList(BinaryReader& r, bool floats, std::vector<Token>& out) {
  std::uint32_t count = 0;
  if (!r.u32(count) || count > r.left() / (floats && r.doubles() ? 8 : 4)) return false;
  for (std::uint32_t k = 0; k < count; ++k) {
    double v = 0;
    if (floats) {
      if (!r.real(v) || !fitsFloat(v)) return false;
    } else {
      std::uint32_t n = 0;
      if (!r.u32(n)) return false;
      v = n;
    }
    out.push_back({Tok::Number, {}, v});
  }
  return true;
}

bool binaryTokens(BinaryReader& r, std::vector<Token>& out) {
  while (!r.done()) {
    std::uint16_t t = 0;
    if (!r.u16(t)) return false;
    std::uint32_t n = 0;
    switch (t) {
      case 1:  // name
      case 2: {  // string, then its terminator token
        Token token{t == 1 ? Tok::Name : Tok::String};
        if (!r.u32(n) || !r.bytes(n, &token.text)) return false;
        token.text = token.text.c_str();  // up to a terminating zero
        if (t == 2) {
          std::uint16_t end = 0;
          if (!r.u16(end)) return false;
        }
        out.push_back(std::move(token));
        break;
      }
      case 3:  // integer
        if (!r.u32(n)) return false;
        out.push_back({Tok::Number, {}, double(n)});
        break;
      case 5:  // guid
        if (!r.bytes(16, nullptr)) return false;
        out.push_back({Tok::Guid});
        break;
      case 6:
      case 7:
        if (!binaryList(r, t == 7, out)) return false;
        break;
      case 10: out.push_back({Tok::OBrace}); break;
      case 11: out.push_back({Tok::CBrace}); break;
      case 19:
      case 20: out.push_back({Tok::Separator}); break;
      case 31: out.push_back({Tok::Template}); break;
      default:
        if ((t >= 12 && t <= 18) || (t >= 40 && t <= 53)) {
          out.push_back({Tok::Other});
          break;
        }
        return false;
    }
    if (out.size() > kMaxTokens) return false;
  }
  return true;
}

// ---- objects

class ObjectParser {
 public:
  explicit ObjectParser(const std::vector<Token>& t) : t_(t) {
    for (const char* name : kStandardTemplates) known_.insert(lower(name));
  }

  Status parse(std::vector<XDataObject>& out) {
    while (at_ < t_.size()) {
      const Token& token = t_[at_];
      if (token.kind == Tok::Template) {
        if (!skipTemplate()) return kXFileBadValue;
      } else if (token.kind == Tok::Name) {
        ++at_;
        XDataObject object;
        if (!parseObject(token.text, object, 0)) return kXFileBadValue;
        out.push_back(std::move(object));
      } else if (token.kind == Tok::Separator) {
        ++at_;
      } else {
        return kXFileBadValue;
      }
    }
    return S_OK;
  }

 private:
  static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  bool is(Tok kind) const { return at_ < t_.size() && t_[at_].kind == kind; }

  bool skipTemplate() {
    ++at_;
    if (!is(Tok::Name)) return false;
    known_.insert(lower(t_[at_++].text));
    if (!is(Tok::OBrace)) return false;
    for (int depth = 0; at_ < t_.size(); ++at_) {
      if (t_[at_].kind == Tok::OBrace) ++depth;
      if (t_[at_].kind == Tok::CBrace && --depth == 0) {
        ++at_;
        return true;
      }
    }
    return false;
  }

  bool parseReference(XDataObject& ref) {
    ++at_;  // {
    if (!is(Tok::Name)) return false;
    ref.name = t_[at_++].text;
    if (is(Tok::Guid)) ++at_;
    if (!is(Tok::CBrace)) return false;
    ++at_;
    return true;
  }

  bool parseObject(const std::string& type, XDataObject& o, int depth) {
    if (depth > kMaxDepth || !known_.count(lower(type))) return false;
    o.type = type;
    if (is(Tok::Name)) o.name = t_[at_++].text;
    if (is(Tok::Guid)) ++at_;
    if (!is(Tok::OBrace)) return false;
    ++at_;
    while (at_ < t_.size()) {
      const Token& token = t_[at_];
      switch (token.kind) {
        case Tok::Number: o.numbers.push_back(token.value), ++at_; break;
        case Tok::String: o.strings.push_back(token.text), ++at_; break;
        case Tok::Separator: ++at_; break;
        case Tok::CBrace: ++at_; return true;
        case Tok::OBrace: {
          XDataObject ref;
          if (!parseReference(ref)) return false;
          o.children.push_back(std::move(ref));
          break;
        }
        case Tok::Name: {
          ++at_;
          XDataObject child;
          if (!parseObject(token.text, child, depth + 1)) return false;
          o.children.push_back(std::move(child));
          break;
        }
        default: return false;
      }
    }
    return false;  // no closing brace
  }

  const std::vector<Token>& t_;
  std::size_t at_ = 0;
  std::set<std::string> known_;
};

}  // namespace

Status parseXFile(std::span<const std::uint8_t> bytes, std::vector<XDataObject>& topLevel) {
  topLevel.clear();
  if (bytes.size() < kHeaderBytes) return kXFileBadFile;
  const std::string_view header(reinterpret_cast<const char*>(bytes.data()), kHeaderBytes);
  if (header.substr(0, 4) != "xof " || header.substr(4, 4) != "0302") return kXFileBadFile;
  const std::string_view format = header.substr(8, 4), floatSize = header.substr(12, 4);
  if (floatSize != "0032" && floatSize != "0064") return kXFileBadFile;
  std::vector<Token> tokens;
  const std::span<const std::uint8_t> body = bytes.subspan(kHeaderBytes);
  bool ok = false;
  if (format == "txt ") {
    ok = textTokens(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), tokens);
  } else if (format == "bin ") {
    BinaryReader reader(body, floatSize == "0064");
    ok = binaryTokens(reader, tokens);
  } else {
    return kXFileBadFile;  // compressed files are not read
  }
  if (!ok) return kXFileBadValue;
  std::vector<XDataObject> objects;
  if (Status s = ObjectParser(tokens).parse(objects); s < 0) return s;
  topLevel = std::move(objects);
  return S_OK;
}

const XDataObject* findXObject(const std::vector<XDataObject>& objects, const std::string& name) {
  for (const XDataObject& o : objects) {
    if (!o.isReference() && !o.name.empty() && equalsIgnoringCase(o.name, name)) return &o;
    if (const XDataObject* inner = findXObject(o.children, name)) return inner;
  }
  return nullptr;
}

}  // namespace wavenel
