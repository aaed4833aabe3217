#include "posdb/odbc_string.h"

#include "platform/message_text.h"
#include "posdb/ascii.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// A value of the settings shown in a message is cut to this many
// characters: enough to recognise it, never a screenful.
constexpr size_t kShownValueChars = 60;

constexpr size_t kMaxDriverNameBytes = 255;

}  // namespace

// The key is spelled as unixODBC spells it: it compares keys with
// strcasecmp, which in a Turkish locale does not match "Driver" ('i' is not
// the lower case of 'I' there). Callers write the other keys in the driver's
// own spelling for the same reason.
void OdbcStringBuilder::AddDriver(const std::string& name) {
  if (!status_.ok()) return;
  if (name.find_first_of(std::string("};\0", 3)) != std::string::npos) {
    status_ = Status::Error("the ODBC driver name holds '}', ';' or a NUL");
    return;
  }
  if (name.size() > kMaxDriverNameBytes) {
    status_ = Status::Error("the ODBC driver name \"" +
                            TextForMessage(name, kShownValueChars) +
                            "\" is too long");
    return;
  }
  Append("DRIVER", "{" + name + "}");
}

void OdbcStringBuilder::Add(const std::string& key, const std::string& value) {
  if (!status_.ok()) return;
  if (key.find_first_of("={}") != std::string::npos) {
    status_ =
        Status::Error("a key of the connection string holds '=' or a brace");
    return;
  }
  if (value.find('\0') != std::string::npos) {
    status_ = Status::Error("the value of " + key + " holds a NUL character");
    return;
  }
  const bool has_semicolon = value.find(';') != std::string::npos;
  if (form_ == ValueForm::kPlain) {
    if (has_semicolon || (!value.empty() && value.front() == '{')) {
      status_ = Status::Error("the value of " + key +
                              " holds ';' or starts with '{', which this "
                              "driver cannot take");
      return;
    }
    Append(key, value);
    return;
  }
  if (has_semicolon ||
      (!value.empty() && (value.front() == '{' || IsAsciiSpace(value.front()) ||
                          IsAsciiSpace(value.back())))) {
    if (value.find('}') == std::string::npos) {
      Append(key, "{" + value + "}");
    } else if (form_ == ValueForm::kBracedDoubled) {
      std::string written = "{";
      for (char c : value) {
        written += c;
        if (c == '}') written += '}';
      }
      Append(key, written + "}");
    } else {
      status_ = Status::Error(FillText(kValueWithBraceRefused, {key}));
    }
    return;
  }
  Append(key, value);
}

void OdbcStringBuilder::Append(const std::string& key,
                               const std::string& written) {
  if (!text_.empty()) text_ += ';';
  text_ += key;
  text_ += '=';
  text_ += written;
}

Status OdbcStringBuilder::Finish(std::string* out) const {
  if (!status_.ok()) return status_;
  *out = text_;
  if (form_ != ValueForm::kPlain && !out->empty() && out->back() == '}') {
    *out += ';';
  }
  return Status();
}

}  // namespace terazi
