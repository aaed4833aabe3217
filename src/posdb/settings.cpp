#include "posdb/settings.h"

#include <cstring>
#include <string>

#include "platform/small_file.h"
#include "platform/unicode.h"
#include "pugixml.hpp"
#include "texts/texts.h"

namespace terazi {

const char kPosSettingsPath[] =
    "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt";

namespace {

const char kElementName[] = "ConnectionString";
const char kStartTag[] = "<ConnectionString>";
const char kEndTag[] = "</ConnectionString>";

// Declaration, comments, processing instructions and a doctype become nodes
// of their own; whitespace inside elements is kept as text. The document is
// read as a fragment so that text or a second element beside the root shows
// up, which pugixml otherwise drops silently; IsWellFormedDocument rejects
// those. Line ends are read as XML reads them: CR LF and a lone CR give LF.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
    pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata |
    pugi::parse_fragment;

bool IsXmlSpace(const char* text) {
  for (; *text != '\0'; ++text) {
    if (std::strchr(" \t\r\n", *text) == nullptr) return false;
  }
  return true;
}

// Whitespace between top-level nodes exists only because the document is read
// as a fragment; it is no node of the document.
bool IsTopLevelSpace(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata && IsXmlSpace(node.value());
}

// What pugixml accepts beyond XML's rules for the document level: text or
// CDATA beside the root, no root or several, a declaration that is not the
// very first thing, a doctype after the root. A settings file like that is
// malformed, as it is for the POS suite.
bool IsWellFormedDocument(const pugi::xml_document& doc) {
  int elements = 0;
  bool first = true;
  for (pugi::xml_node node : doc.children()) {
    switch (node.type()) {
      case pugi::node_pcdata:
        if (!IsXmlSpace(node.value())) return false;
        break;
      case pugi::node_cdata:
        return false;
      case pugi::node_declaration:
        if (!first) return false;
        break;
      case pugi::node_doctype:
        if (elements > 0) return false;
        break;
      case pugi::node_element:
        ++elements;
        break;
      default:
        break;
    }
    first = false;
  }
  return elements == 1;
}

// An element written exactly "<ConnectionString>": that name, no attribute
// (a namespace declaration is one), and content. pugixml keeps no trace of
// how an element without content was written, so "<ConnectionString/>" and
// "<ConnectionString></ConnectionString>" both count as the empty-element
// form, the form in which an XML serialiser writes an element without
// content.
bool IsMatch(const pugi::xml_node& node) {
  return node.type() == pugi::node_element &&
         std::strcmp(node.name(), kElementName) == 0 &&
         !node.first_attribute() && node.first_child();
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string* out) : out_(out) {}
  void write(const void* data, size_t size) override {
    out_->append(static_cast<const char*>(data), size);
  }

 private:
  std::string* out_;
};

// The element's content as the POS suite reads it: text and CDATA as their
// characters (escapes decoded), child elements, comments and processing
// instructions as their XML markup, nothing trimmed.
std::string ContentOf(const pugi::xml_node& element) {
  std::string value;
  StringWriter writer(&value);
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      value += child.value();
    } else {
      child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
  }
  return value;
}

// One pass from the left, leaving alone what the removals join together.
std::string RemoveAll(const std::string& text, const std::string& pattern) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(pattern, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    pos = hit + pattern.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// The node after `node` in document order, staying within the tree below
// `start`; an empty node at the end. Walks the tree's own links, so the
// nesting depth costs neither stack nor memory.
pugi::xml_node NextInWalk(pugi::xml_node node, const pugi::xml_node& start) {
  if (pugi::xml_node child = node.first_child()) return child;
  while (node != start) {
    if (pugi::xml_node sibling = node.next_sibling()) return sibling;
    node = node.parent();
  }
  return pugi::xml_node();
}

}  // namespace

std::string FindConnectionString(std::string_view xml_bytes) {
  PosSettings settings;
  FindConnectionString(xml_bytes, &settings);
  return settings.connection_string;
}

void FindConnectionString(std::string_view xml_bytes, PosSettings* settings) {
  settings->connection_string.clear();
  settings->detail.clear();
  settings->problem = SettingsProblem::kNone;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(
      xml_bytes.data(), xml_bytes.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed || !IsWellFormedDocument(doc)) {
    settings->problem = SettingsProblem::kNotXml;
    return;
  }

  pugi::xml_node start;
  bool declared = false;
  int index = 0;
  for (pugi::xml_node node : doc.children()) {
    if (IsTopLevelSpace(node)) continue;
    if (index == 0) declared = node.type() == pugi::node_declaration;
    if (index++ == 1) {
      start = node;
      break;
    }
  }

  // The last match in walk order wins, so only that one is read out.
  pugi::xml_node last_match;
  for (pugi::xml_node node = start; node; node = NextInWalk(node, start)) {
    if (IsMatch(node)) last_match = node;
  }
  if (!last_match) {
    // Without a declaration the search begins after the root element, which
    // is where a file written by hand most often goes wrong: the element may
    // well be there, and the missing line is what to mend.
    settings->problem = declared ? SettingsProblem::kNoConnectionString
                                 : SettingsProblem::kNoDeclaration;
    return;
  }
  settings->connection_string =
      RemoveAll(RemoveAll(ContentOf(last_match), kStartTag), kEndTag);
  if (Utf8ToU32(settings->connection_string).size() <
      kMinServerConnectionChars) {
    settings->problem = SettingsProblem::kTooShort;
  }
}

PosSettings ReadPosSettings(const std::string& native_path) {
  PosSettings settings;
  std::string bytes;
  SmallFileProblem problem = SmallFileProblem::kNone;
  // A POS that saves its settings in place leaves them half-written for a
  // moment, and one that saves them by delete and rename leaves no file:
  // read like that they would send the run to the local database, which may
  // hold an old copy of the prices.
  // A read that succeeds was the last one searched, so `settings` holds
  // what its bytes gave.
  const Status read = ReadSettledSmallFile(
      native_path, kMaxPosSettingsBytes,
      [&settings](const std::string& read_bytes) {
        FindConnectionString(read_bytes, &settings);
        return settings.server_mode();
      },
      &bytes, &problem);
  if (read.ok()) return settings;
  settings = PosSettings();
  switch (problem) {
    case SmallFileProblem::kMissing:
      settings.problem = SettingsProblem::kMissing;
      return settings;
    case SmallFileProblem::kFolder:
      settings.detail = kSettingsFolder;
      break;
    case SmallFileProblem::kNotRegular:
      settings.detail = kSettingsNotRegular;
      break;
    case SmallFileProblem::kTooLarge:
      settings.detail = FillText(
          kSettingsTooLarge,
          {{"boyut", std::to_string(kMaxPosSettingsBytes / (1024 * 1024))}});
      break;
    case SmallFileProblem::kNone:
    case SmallFileProblem::kUnreadable:
    case SmallFileProblem::kHeld:
      // What to mend where the platform knows it, in the words of a file
      // that could not be written; else the system's own words ("Permission
      // denied"), without the number, shown as the system's.
      if (read.cause() == Status::Cause::kHeld) {
        settings.detail = kReasonHeld;
        break;
      }
      if (read.cause() == Status::Cause::kAccessDenied) {
        settings.detail = kReasonAccessDenied;
        break;
      }
      settings.detail = FillText(
          kSystemSays,
          {{"metin",
            read.description().empty() ? read.message() : read.description()}});
      break;
  }
  settings.problem = SettingsProblem::kUnreadable;
  return settings;
}

namespace {

// {durum} of the settings texts: what is wrong, and the detail after it.
std::string SettingsState(const PosSettings& settings) {
  std::string what;
  switch (settings.problem) {
    case SettingsProblem::kNone:
      return "";
    case SettingsProblem::kMissing:
      what = kSettingsMissing;
      break;
    case SettingsProblem::kUnreadable:
      what = kSettingsUnreadable;
      break;
    case SettingsProblem::kNotXml:
      what = kSettingsNotXml;
      break;
    case SettingsProblem::kNoConnectionString:
      what = kSettingsNoConnectionString;
      break;
    case SettingsProblem::kNoDeclaration:
      what = kSettingsNoDeclaration;
      break;
    case SettingsProblem::kTooShort:
      what = kSettingsTooShort;
      break;
  }
  if (!settings.detail.empty()) what += " (" + settings.detail + ")";
  return what;
}

}  // namespace

std::string SettingsProblemMessage(const PosSettings& settings) {
  if (settings.problem == SettingsProblem::kNone) return "";
  return FillText(kSettingsNote, {{"yol", kPosSettingsPath},
                                  {"durum", SettingsState(settings)}});
}

std::string LocalConnectFailedHeadline(const PosSettings& settings) {
  switch (settings.problem) {
    case SettingsProblem::kNone:
      return kConnectFailedMessage;
    case SettingsProblem::kMissing:
      return FillText(kLocalConnectFailedNoSettings,
                      {{"yol", kPosSettingsPath}});
    case SettingsProblem::kUnreadable:
    case SettingsProblem::kNotXml:
    case SettingsProblem::kNoConnectionString:
    case SettingsProblem::kNoDeclaration:
    case SettingsProblem::kTooShort:
      break;
  }
  return FillText(
      kLocalConnectFailedBadSettings,
      {{"yol", kPosSettingsPath}, {"durum", SettingsState(settings)}});
}

std::string SettingsWarning(const PosSettings& settings) {
  if (settings.problem == SettingsProblem::kNone ||
      settings.problem == SettingsProblem::kMissing) {
    return "";
  }
  return FillText(kSettingsWarning, {{"yol", kPosSettingsPath},
                                     {"durum", SettingsState(settings)}});
}

}  // namespace terazi
