#include "dialog_script.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace rescomp {

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "rescomp: " << message << "\n";
  std::exit(1);
}

// One widget of the form: its class, the id the dialog finds it by
// (the "controlId" property) and its text or title.
struct Widget {
  std::string cls;
  std::optional<std::uint32_t> id;
  std::string text;
  bool ownerDrawn = false;
  bool rightAligned = false;  // a label's text against its right edge
  bool iconView = false;      // a list showing icons rather than lines
  int depth = 0;
  int row = -1;  // the horizontal layout the widget sits in, or -1
  // Where the template places it (the "dialogRect" property): x, y,
  // width, height in dialog units, relative to its page; -1 when unset.
  std::array<int, 4> rect{-1, -1, -1, -1};
  bool placed() const { return rect[2] >= 0 && rect[3] >= 0; }
};

struct ControlKind {
  const char* windowClass;
  std::uint32_t style;
  int height;  // dialog units
};

// Window styles, as numbers: the script includes no headers.
constexpr std::uint32_t kTabStop = 0x00010000, kGroup = 0x00020000, kVScroll = 0x00200000, kBorder = 0x00800000;
constexpr std::uint32_t kRightText = 0x2;  // SS_RIGHT
// An icon list: LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE.
constexpr ControlKind kIconList = {"SysListView32", kTabStop | kBorder | 0x10C, 48};
// A list of lines with small icons: LVS_REPORT | LVS_SINGLESEL |
// LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, one column.
constexpr ControlKind kLineList = {"SysListView32", kTabStop | kBorder | 0x400D, 48};

// Qt widget classes and the Win32 controls that take their place.
const std::map<std::string, ControlKind> kControls = {
    {"QPushButton", {"Button", kTabStop | 0x0, 14}},             // BS_PUSHBUTTON
    {"QCheckBox", {"Button", kTabStop | 0x3, 10}},               // BS_AUTOCHECKBOX
    {"QRadioButton", {"Button", kTabStop | 0x9, 10}},            // BS_AUTORADIOBUTTON
    {"QGroupBox", {"Button", 0x7, 10}},                          // BS_GROUPBOX
    {"QLabel", {"Static", 0x0, 10}},                             // SS_LEFT
    {"QComboBox", {"ComboBox", kTabStop | kVScroll | 0x3, 80}},  // CBS_DROPDOWNLIST
    {"QListView", kLineList},
    {"QListWidget", {"ListBox", kTabStop | kVScroll | kBorder | 0x1, 48}},
    {"QTreeWidget", {"SysListView32", kTabStop | kBorder | 0x1, 96}},     // LVS_REPORT
    {"QSlider", {"msctls_trackbar32", kTabStop, 14}},
    {"QTabWidget", {"SysTabControl32", kTabStop, 240}},
    // ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY; a rich edit control for texts with formatting
    {"QTextEdit", {"RichEdit20W", kTabStop | kVScroll | kBorder | 0x844, 60}},
    {"QTextBrowser", {"Edit", kTabStop | kVScroll | kBorder | 0x844, 60}},
};
constexpr std::uint32_t kOwnerDraw = 0xB;

// The form's widgets in document order, read with just enough XML: the
// forms are written by us and use no entities but the five predefined.
std::vector<Widget> readWidgets(const std::string& form, const std::string& where) {
  std::vector<Widget> widgets;
  std::vector<std::string> elements;     // open elements
  std::vector<std::size_t> openWidgets;  // indices into widgets
  std::string property;                  // a widget's property being read
  std::vector<int> layouts;              // open layouts: serial, or -1 when not horizontal
  int serial = 0;
  auto attribute = [](const std::string& tag, const std::string& name) {
    std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::string();
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
  };
  auto decode = [](std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto [entity, plain] : kEntities)
      for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), plain);
    return text;
  };
  for (std::size_t i = 0; (i = form.find('<', i)) != std::string::npos;) {
    std::size_t end = form.find('>', i);
    if (end == std::string::npos) fail(where + ": unterminated tag");
    std::string tag = form.substr(i, end - i + 1);
    std::size_t next = form.find('<', end);
    std::string text = next == std::string::npos ? std::string() : form.substr(end + 1, next - end - 1);
    i = end + 1;
    if (tag[1] == '?' || tag[1] == '!') continue;
    bool closing = tag[1] == '/', selfClosing = tag[tag.size() - 2] == '/';
    const std::size_t from = closing ? 2 : 1;
    std::string name = tag.substr(from, tag.find_first_of(" />", from) - from);
    if (closing) {
      if (elements.empty() || elements.back() != name) fail(where + ": mismatched </" + name + ">");
      elements.pop_back();
      if (name == "widget") openWidgets.pop_back();
      if (name == "layout") layouts.pop_back();
      if (name == "property" && !elements.empty() && elements.back() == "widget") property.clear();
      continue;
    }
    const bool widgetProperty = name == "property" && !elements.empty() && elements.back() == "widget";
    if (name == "widget") {
      Widget w;
      w.cls = attribute(tag, "class");
      w.depth = static_cast<int>(openWidgets.size());
      w.row = layouts.empty() ? -1 : layouts.back();
      widgets.push_back(w);
      openWidgets.push_back(widgets.size() - 1);
    } else if (name == "layout" && !selfClosing) {
      layouts.push_back(attribute(tag, "class") == "QHBoxLayout" ? serial++ : -1);
    } else if (widgetProperty) {
      property = attribute(tag, "name");
    } else if (!openWidgets.empty() && !property.empty() && elements.size() >= 2 && elements.back() == "property" &&
               elements[elements.size() - 2] == "widget") {
      Widget& w = widgets[openWidgets.back()];
      if (property == "controlId" && name == "number") w.id = static_cast<std::uint32_t>(std::stoul(text));
      if ((property == "text" || property == "title") && name == "string") w.text = decode(text);
      if (property == "ownerDrawn" && name == "bool") w.ownerDrawn = text == "true";
      if (property == "alignment" && name == "set") w.rightAligned = text.find("AlignRight") != std::string::npos;
      if (property == "viewMode" && name == "enum") w.iconView = text.find("IconMode") != std::string::npos;
    } else if (!openWidgets.empty() && property == "dialogRect" && elements.size() >= 3 && elements.back() == "rect") {
      static const char* const kFields[] = {"x", "y", "width", "height"};
      for (int k = 0; k < 4; ++k)
        if (name == kFields[k]) widgets[openWidgets.back()].rect[static_cast<std::size_t>(k)] = std::stoi(text);
    }
    if (!selfClosing) elements.push_back(name);
  }
  if (!elements.empty()) fail(where + ": unclosed <" + elements.back() + ">");
  return widgets;
}

}  // namespace

std::string rcString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else { char buf[8]; std::snprintf(buf, sizeof buf, "\\%03o", c); out += buf; }
  }
  return out + "\"";
}

namespace {

// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT for the
// frame, WS_CHILD | DS_CONTROL | DS_SETFONT for a page.
constexpr std::uint32_t kFrameStyle = 0x80C800C0u, kPageStyle = 0x40000440u;

std::string header(std::uint32_t id, bool frame, int cx, int cy) {
  std::string out = std::to_string(id) + " DIALOGEX 0, 0, " + std::to_string(cx) + ", " + std::to_string(cy) + "\n";
  out += "STYLE " + std::to_string(frame ? kFrameStyle : kPageStyle) + "\n";
  if (frame) out += "CAPTION \"\"\n";
  return out + "FONT 8, \"MS Sans Serif\"\nBEGIN\n";
}

// A form that places its controls: each where its dialogRect says, the
// template as large as the form's own. Every radio button that follows
// another starts no group, so each run of them is one choice; every other
// control starts one.
std::string placedScript(const std::vector<Widget>& widgets, std::uint32_t id, bool frame, const std::string& where) {
  const Widget& root = widgets.front();
  std::string controls;
  bool afterRadio = false;
  for (std::size_t i = 1; i < widgets.size(); ++i) {
    const Widget& w = widgets[i];
    auto found = kControls.find(w.cls);
    if (found == kControls.end()) {
      if (w.id) fail(where + ": control " + std::to_string(*w.id) + " is a " + w.cls + ", which has no Win32 control");
      continue;  // a plain container
    }
    if (!w.placed()) {
      if (w.id || !w.text.empty()) fail(where + ": a " + w.cls + " has no dialogRect");
      continue;
    }
    const ControlKind& kind = w.iconView ? kIconList : found->second;
    std::uint32_t style = w.ownerDrawn ? (kTabStop | kOwnerDraw) : kind.style;
    if (w.rightAligned && w.cls == "QLabel") style |= kRightText;
    const bool radio = !w.ownerDrawn && w.cls == "QRadioButton";
    if (!(radio && afterRadio)) style |= kGroup;
    afterRadio = radio;
    controls += "  CONTROL " + rcString(w.text) + ", " + (w.id ? std::to_string(*w.id) : std::string("-1")) + ", " +
                rcString(kind.windowClass) + ", " + std::to_string(style);
    for (int v : w.rect) controls += ", " + std::to_string(v);
    controls += "\n";
  }
  return header(id, frame, root.rect[2], root.rect[3]) + controls + "END\n";
}

}  // namespace

std::string dialogScript(const std::string& form, std::uint32_t id, const std::string& where) {
  std::vector<Widget> widgets = readWidgets(form, where);
  if (widgets.empty()) fail(where + ": no widget");
  const Widget& root = widgets.front();
  if (root.id != id) fail(where + ": the form's controlId is not " + std::to_string(id));
  // The frame is the form that holds the pages' tab control.
  bool frame = false;
  for (const Widget& w : widgets) frame = frame || w.cls == "QTabWidget";
  if (root.placed()) return placedScript(widgets, id, frame, where);

  // The controls top to bottom, each on its own row, indented by its
  // nesting; the forms' layouts are Qt's, the ids and texts are what the
  // dialog's logic relies on.
  // The controls in rows, top to bottom, indented by their nesting; the
  // widgets of one horizontal layout share a row. The forms' exact layout
  // is Qt's; the ids, classes and texts are what the dialog relies on.
  struct Placed {
    const Widget* widget;
    const ControlKind* kind;
  };
  std::vector<std::vector<Placed>> rows;
  for (std::size_t i = 1; i < widgets.size(); ++i) {
    const Widget& w = widgets[i];
    auto kind = kControls.find(w.cls);
    if (kind == kControls.end()) {
      if (w.id) fail(where + ": control " + std::to_string(*w.id) + " is a " + w.cls + ", which has no Win32 control");
      continue;  // a plain container
    }
    if (!w.id && w.text.empty()) continue;
    if (rows.empty() || w.row < 0 || rows.back().back().widget->row != w.row) rows.emplace_back();
    rows.back().push_back({&w, &kind->second});
  }
  // The frame's tab control takes the height its rows leave.
  constexpr int kMargin = 7, kGap = 3, kFrameWidth = 466, kFrameHeight = 281;
  auto advance = [](const Placed& p) { return p.widget->cls == "QComboBox" ? 14 : p.kind->height; };
  int fixed = kMargin * 2;
  for (const auto& row : rows) {
    int tallest = 0;
    for (const Placed& p : row)
      if (p.widget->cls != "QTabWidget") tallest = std::max(tallest, advance(p));
    fixed += tallest + kGap;
  }
  const int tabHeight = std::max(40, kFrameHeight - fixed);

  std::string controls;
  int y = kMargin, width = 0;
  const int rowWidth = frame ? kFrameWidth - 2 * kMargin : 300;
  for (const auto& row : rows) {
    const int depth = row.front().widget->depth;
    const int x = kMargin + 6 * (depth - 1), cx = rowWidth - 6 * (depth - 1);
    const int n = static_cast<int>(row.size()), each = (cx - 4 * (n - 1)) / n;
    int tallest = 0;
    for (int k = 0; k < n; ++k) {
      const Widget& w = *row[k].widget;
      const int cy = w.cls == "QTabWidget" ? tabHeight : row[k].kind->height;
      const std::uint32_t style = w.ownerDrawn ? (kTabStop | kOwnerDraw) : row[k].kind->style;
      controls += "  CONTROL " + rcString(w.text) + ", " + (w.id ? std::to_string(*w.id) : std::string("-1")) + ", " +
                  rcString(row[k].kind->windowClass) + ", " + std::to_string(style) + ", " +
                  std::to_string(x + k * (each + 4)) + ", " + std::to_string(y) + ", " + std::to_string(each) + ", " +
                  std::to_string(cy) + "\n";
      // A drop-down list's height is its open list's; its row is a button's.
      tallest = std::max(tallest, w.cls == "QTabWidget" ? tabHeight : advance(row[k]));
    }
    y += tallest + kGap;
    width = std::max(width, x + cx + kMargin);
  }
  // The frame keeps its published size; the pages grow to their controls.
  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, or
  // WS_CHILD | DS_CONTROL | DS_SETFONT.
  const int cx = frame ? kFrameWidth : width, cy = frame ? kFrameHeight : y + kMargin - kGap;
  return header(id, frame, cx, cy) + controls + "END\n";
}

}  // namespace rescomp
