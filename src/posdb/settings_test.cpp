/*
 * Tests the POS settings search and the messages built from its result. Most tests are tables of
 * Case rows run through CheckCases, which compares the one-argument FindConnectionString with the
 * expected text. Each table covers one rule: where the search starts, which element matches, which
 * match wins, how its content is read, which documents are refused, and which encodings are read.
 * The file tests write real files and read them back with ReadPosSettings. The message tests set
 * `problem` and `detail` by hand and compare the Turkish lines word for word.
 */
#include "posdb/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/unicode.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Put before a body, this makes the declaration top-level node 0 and the root node 1, where the
// search starts. `kDecl + body` compiles because a char array plus a std::string gives a
// std::string.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// One input and the text it must give. `what` names the row in the failure output.
struct Case {
  const char* what;
  std::string xml;
  std::string expected;
};

// EXPECT_EQ rather than ASSERT_EQ, so one failing row does not hide the rows after it. The message
// prints the row's name and its full input.
void CheckCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(FindConnectionString(c->xml), c->expected)
        << c->what << "\ninput: " << c->xml;
  }
}

// Traces the start rule. Without a declaration, node 0 is the root and there is no node 1, so
// `start` stays empty and nothing is walked. A comment between the declaration and the root
// becomes node 1. It has no children, so NextInWalk ends at once and the root is never seen.
TEST(SettingsTest, StartsAtTopLevelNodeOne) {
  // The match sits two levels below the root, so it is found only when the root itself is the
  // start node.
  const std::string body =
      "<Settings><Db><ConnectionString>Data Source=srv</ConnectionString>"
      "</Db></Settings>";
  const Case cases[] = {
      {"declaration, root, element below it", kDecl + body, "Data Source=srv"},
      {"no declaration: node 1 is the node after the root", body, ""},
      {"comment before the root", "<!-- POS -->" + body, "Data Source=srv"},
      {"doctype before the root", "<!DOCTYPE Settings>" + body,
       "Data Source=srv"},
      {"comment between declaration and root",
       std::string(kDecl) + "<!-- POS -->" + body, ""},
      {"doctype between declaration and root",
       std::string(kDecl) + "<!DOCTYPE Settings>" + body, ""},
      {"processing instruction between declaration and root",
       std::string(kDecl) + "<?pos x?>" + body, ""},
      {"no declaration, comment after the root", body + "<!-- end -->", ""},
      {"the element itself is the root, after a declaration",
       std::string(kDecl) + "<ConnectionString>Server=x</ConnectionString>",
       "Server=x"},
      {"the element itself is the root, no declaration",
       "<ConnectionString>Server=x</ConnectionString>", ""},
      {"whitespace between top-level nodes is no node",
       std::string(kDecl) + "\r\n\r\n  " + body + "\n  <!-- end -->\n",
       "Data Source=srv"},
      {"whitespace between comment and root", "\n<!-- a -->\n\t" + body + "\n",
       "Data Source=srv"},
      {"the start node's siblings are not searched",
       std::string(kDecl) + "<!-- a --><ConnectionString>x</ConnectionString>",
       ""},
  };
  // Both bounds come from the array, so rows can be added without a count.
  CheckCases(std::begin(cases), std::end(cases));
}

// IsMatch compares the name with strcmp. Letter case, a prefix and an extra letter therefore all
// fail, and any attribute, `xmlns` included, rules the element out. Both ways of writing an
// element without content leave it without a first child.
TEST(SettingsTest, OnlyThePlainElementMatches) {
  // Wraps the fragment in a declared root, so the root is node 1 and all of `inner` lies inside
  // the walk.
  auto in_root = [](const std::string& inner) {
    return std::string(kDecl) + "<Settings>" + inner + "</Settings>";
  };
  // "&lt;ConnectionString&gt;" is decoded into text, not an element, and a commented-out element
  // is a comment node. Neither row has an element to match.
  const Case cases[] = {
      {"plain", in_root("<ConnectionString>abc</ConnectionString>"), "abc"},
      {"attribute", in_root("<ConnectionString a=\"1\">abc</ConnectionString>"),
       ""},
      {"default namespace declaration",
       in_root("<ConnectionString xmlns=\"urn:x\">abc</ConnectionString>"), ""},
      {"namespace prefix",
       std::string(kDecl) + "<Settings xmlns:p=\"urn:x\">"
                            "<p:ConnectionString>abc</p:ConnectionString>"
                            "</Settings>",
       ""},
      {"other letter case",
       in_root("<connectionstring>abc</connectionstring>"
               "<CONNECTIONSTRING>abc</CONNECTIONSTRING>"),
       ""},
      {"longer name", in_root("<ConnectionStrings>abc</ConnectionStrings>"),
       ""},
      {"empty-element form", in_root("<ConnectionString/>"), ""},
      {"start and end tag without content",
       in_root("<ConnectionString></ConnectionString>"), ""},
      {"attribute of that name",
       in_root("<Db ConnectionString=\"Server=x\">y</Db>"), ""},
      {"text that looks like the tag", in_root("&lt;ConnectionString&gt;abc"),
       ""},
      {"element inside a comment",
       in_root("<!--<ConnectionString>abc</ConnectionString>-->"), ""},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// `last_match` is overwritten at each match in the walk, so document order decides the winner, not
// depth or length. In the nested row the outer element is visited before its child. The inner one
// therefore wins, and its content alone is read.
TEST(SettingsTest, LastMatchInWalkOrderWins) {
  auto in_root = [](const std::string& inner) {
    return std::string(kDecl) + "<Settings>" + inner + "</Settings>";
  };
  // The empty and the attributed elements fail IsMatch. They never replace an earlier match, so
  // "first" is kept.
  const Case cases[] = {
      {"later one wins even when shorter",
       in_root("<A><ConnectionString>Data Source=srv</ConnectionString></A>"
               "<B><ConnectionString>ab</ConnectionString></B>"),
       "ab"},
      {"a deeper earlier one loses to a later shallow one",
       in_root("<A><B><ConnectionString>deep</ConnectionString></B></A>"
               "<ConnectionString>late</ConnectionString>"),
       "late"},
      {"a later empty element matches nothing, the earlier one stays",
       in_root("<ConnectionString>first</ConnectionString>"
               "<ConnectionString></ConnectionString>"),
       "first"},
      {"a later one with an attribute does not count",
       in_root("<ConnectionString>first</ConnectionString>"
               "<ConnectionString x=\"1\">second</ConnectionString>"),
       "first"},
      {"nested: the inner one",
       in_root("<ConnectionString>outer<ConnectionString>inner"
               "</ConnectionString>tail</ConnectionString>"),
       "inner"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// These rows check the content as ContentOf builds it. Escapes and character references are
// decoded, and edge spaces and line breaks are kept. Only line ends are changed, as XML reads
// them. A two-character text is still returned: the too-short check only sets `problem`.
TEST(SettingsTest, ValueIsTheContentDecodedAndUntrimmed) {
  auto one = [](const std::string& content) {
    return std::string(kDecl) + "<Settings><ConnectionString>" + content +
           "</ConnectionString></Settings>";
  };
  // In the one-pass row the decoded text is "<Connection<ConnectionString>String>". Removing the
  // start tag once leaves "<ConnectionString>", which is not searched again, and no end tag is
  // present. In the CDATA row, removing both tags from "<ConnectionString>x</ConnectionString>y"
  // gives "xy".
  const Case cases[] = {
      {"ampersand decoded", one("Password=Gizli&amp;Sifre"),
       "Password=Gizli&Sifre"},
      {"all predefined escapes and character references",
       one("&lt;&gt;&amp;&quot;&apos;&#x15F;&#305;"), "<>&\"'\xC5\x9F\xC4\xB1"},
      {"UTF-8 text",
       one("User ID=\xC5\x9E"
           "ef"),
       "User ID=\xC5\x9E"
       "ef"},
      {"exactly 2 characters", one("ab"), "ab"},
      {"exactly 3 spaces", one("   "), "   "},
      {"edge spaces kept", one("  Server=x  "), "  Server=x  "},
      {"line breaks kept", one("\n    Data Source=srv;\n    User ID=u\n  "),
       "\n    Data Source=srv;\n    User ID=u\n  "},
      {"CR LF is read as LF, as XML reads line ends", one("a\r\nb\rc"),
       "a\nb\nc"},
      {"CDATA as its text", one("<![CDATA[Password=a&b<c;]]>"),
       "Password=a&b<c;"},
      {"CDATA holding only spaces", one("<![CDATA[   ]]>"), "   "},
      {"child elements, comments and PIs stay markup",
       one("a<b x=\"1\">c&amp;d</b><e/>f<!--g--><?h i?>"),
       "a<b x=\"1\">c&amp;d</b><e/>f<!--g--><?h i?>"},
      {"tags inside the text are removed",
       one("<![CDATA[<ConnectionString>x</ConnectionString>y]]>"), "xy"},
      {"removal is one pass per tag",
       one("&lt;Connection&lt;ConnectionString&gt;String&gt;"),
       "<ConnectionString>"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// In these rows parsing fails, or pugixml accepts something that IsWellFormedDocument refuses.
// That covers text, CDATA or a second element beside the root, a declaration that is not the very
// first node, and a doctype after the root.
TEST(SettingsTest, MalformedDocumentsGiveNothing) {
  // With kDecl in front, this body alone would give "x", so each empty result comes from what a
  // row adds to it.
  const std::string good =
      "<Settings><ConnectionString>x</ConnectionString></Settings>";
  const Case cases[] = {
      {"empty", "", ""},
      {"not XML", "Data Source=srv;User ID=u", ""},
      {"unclosed root",
       std::string(kDecl) + "<Settings><ConnectionString>x</ConnectionString>",
       ""},
      {"mismatched tags",
       std::string(kDecl) +
           "<Settings><ConnectionString>x</Connectionstring></Settings>",
       ""},
      {"text after the root", kDecl + good + "junk", ""},
      {"a second root element", kDecl + good + "<Other/>", ""},
      {"CDATA beside the root", kDecl + good + "<![CDATA[x]]>", ""},
      {"declaration after a comment", "<!-- a -->" + std::string(kDecl) + good,
       ""},
      {"declaration after whitespace", " " + std::string(kDecl) + good, ""},
      {"doctype after the root", kDecl + good + "<!DOCTYPE Settings>", ""},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Builds UTF-16 bytes from UTF-8 for the encoding tests. Each code unit is split into two bytes:
// high byte first for big-endian, low byte first otherwise. For example, "<" (0x003C) becomes 3C
// 00 in little-endian and 00 3C in big-endian.
std::string Utf16Bytes(const std::string& utf8, bool big_endian, bool bom) {
  std::u16string units = Utf8ToUtf16(utf8);
  // U+FEFF as the first unit gives the byte order mark FF FE in little-endian or FE FF in
  // big-endian.
  if (bom) units.insert(units.begin(), u'\xFEFF');
  std::string bytes;
  for (char16_t u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += big_endian ? hi : lo;
    bytes += big_endian ? lo : hi;
  }
  return bytes;
}

// The document is loaded with pugi::encoding_auto. The UTF-16 rows must decode the two-byte
// characters and the "&amp;" to the same UTF-8 `value`. The CR LF between the declaration and the
// root is top-level whitespace, which the start rule skips.
TEST(SettingsTest, ReadsUtf16AndUtf8WithByteOrderMarks) {
  const std::string value = "Data Source=srv;Password=\xC5\x9E\xC4\xB0&x";
  const std::string xml16 =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Settings>"
      "<ConnectionString>Data Source=srv;Password=\xC5\x9E\xC4\xB0&amp;x"
      "</ConnectionString></Settings>\r\n";
  // The BOM-less row leaves the encoding to be inferred from the opening bytes of the declaration
  // alone.
  const Case cases[] = {
      {"UTF-16 LE with BOM", Utf16Bytes(xml16, false, true), value},
      {"UTF-16 BE with BOM", Utf16Bytes(xml16, true, true), value},
      {"UTF-16 LE, no BOM, declaration first", Utf16Bytes(xml16, false, false),
       value},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF" + std::string(kDecl) +
           "<S><ConnectionString>Data Source=srv;Password=\xC5\x9E\xC4\xB0"
           "&amp;x</ConnectionString></S>",
       value},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Each level is one element, so the walk and the content copy must both cope with a tree 100000
// levels deep.
TEST(SettingsTest, DeepNestingIsWalkedWithoutRecursion) {
  const int kDepth = 100000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  // The match at the bottom of the tree.
  EXPECT_EQ(
      FindConnectionString(std::string(kDecl) + open +
                           "<ConnectionString>deep</ConnectionString>" + close),
      "deep");
  // The match above a deep tree, which becomes part of its value.
  const std::string value =
      FindConnectionString(std::string(kDecl) + "<S><ConnectionString>" + open +
                           "x" + close + "</ConnectionString></S>");
  // `format_raw` adds no indentation or line breaks. The value is therefore the markup exactly as
  // written: 300000 bytes of "<a>", one "x", and 400000 bytes of "</a>", 700001 bytes in all.
  EXPECT_EQ(value.size(), open.size() + 1 + close.size());
  // The content starts with the outermost child element, printed as markup.
  EXPECT_EQ(value.compare(0, 6, "<a><a>"), 0);
  // No match anywhere: the whole tree is walked and the document destroyed.
  EXPECT_EQ(FindConnectionString(std::string(kDecl) + open + close), "");
}

// Pins the path used in every message to the literal that the tests below spell out.
TEST(SettingsTest, PathIsTheSuitesOwn) {
  EXPECT_STREQ(kPosSettingsPath,
               "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt");
}

// The seed in the file name lets runs with different seeds use different files.
TEST(SettingsTest, ReadPosSettingsReadsTheFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string path =
      (dir /
       ("terazi_settings_test_" +
        std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
        ".txt"))
          .string();
  {
    // Binary mode, so that no newline translation alters the UTF-16 bytes.
    std::ofstream out(path, std::ios::binary);
    out << Utf16Bytes(std::string(kDecl) +
                          "<S><ConnectionString>Server=x</ConnectionString>"
                          "</S>",
                      false, true);
  }
  PosSettings settings = ReadPosSettings(path);
  EXPECT_EQ(settings.connection_string, "Server=x");
  EXPECT_EQ(settings.problem, SettingsProblem::kNone);
  // Removing the file tests the case where nothing is at the path. The read must then give
  // kMissing, and an empty text, because `settings` is reset to PosSettings() after a failed read.
  std::remove(path.c_str());
  settings = ReadPosSettings(path);
  EXPECT_EQ(settings.connection_string, "");
  EXPECT_EQ(settings.problem, SettingsProblem::kMissing);
}

// Why a settings document gives no connection text, and the line that tells
// the user.
TEST(SettingsTest, ProblemsAreNamed) {
  const std::string body =
      "<Settings><ConnectionString>Server=x</ConnectionString></Settings>";
  const std::string path =
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\"
      "LumSettings.txt: ";
  // Each row pairs an input with the problem it must give and the start of its Turkish line.
  struct {
    const char* what;
    std::string xml;
    SettingsProblem problem;
    std::string message;
  } cases[] = {
      {"found", kDecl + body, SettingsProblem::kNone, ""},
      {"found, too short",
       std::string(kDecl) + "<S><ConnectionString>a</ConnectionString></S>",
       SettingsProblem::kTooShort, path + "ConnectionString çok kısa. "},
      {"empty file", "", SettingsProblem::kNotXml, path + "XML değil. "},
      {"binary", std::string("\x00\x01\xFF\xFEPK\x03\x04", 8),
       SettingsProblem::kNotXml, path + "XML değil. "},
      {"text", "Server=x;Database=POS", SettingsProblem::kNotXml,
       path + "XML değil. "},
      {"unclosed element", std::string(kDecl) + "<Settings>",
       SettingsProblem::kNotXml, path + "XML değil. "},
      {"no element",
       std::string(kDecl) + "<Settings><Language>tr</Language>"
                            "</Settings>",
       SettingsProblem::kNoConnectionString, path + "ConnectionString yok. "},
      {"empty element",
       std::string(kDecl) + "<S><ConnectionString></ConnectionString></S>",
       SettingsProblem::kNoConnectionString, path + "ConnectionString yok. "},
      {"no declaration", body, SettingsProblem::kNoDeclaration,
       path + "ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) "
              "eksik. "},
      {"no declaration, no element",
       "<Settings><Language>tr</Language>"
       "</Settings>",
       SettingsProblem::kNoDeclaration,
       path + "ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) "
              "eksik. "},
  };
  // Runs each row through the two-argument overload, then through the message built from its
  // result.
  for (const auto& c : cases) {
    PosSettings settings;
    FindConnectionString(c.xml, &settings);
    EXPECT_EQ(settings.problem, c.problem) << c.what;
    // kTooShort keeps the text it found. For these rows `connection_string` must equal what the
    // one-argument overload returns, and for every other problem it must be empty.
    const bool found = c.problem == SettingsProblem::kNone ||
                       c.problem == SettingsProblem::kTooShort;
    EXPECT_EQ(settings.connection_string,
              found ? FindConnectionString(c.xml) : "")
        << c.what;
    // SettingsProblemMessage gives "" for kNone. Every other state ends with the same closing
    // sentence.
    const std::string expected =
        c.message.empty() ? "" : c.message + "Yerel veritabanı denendi.";
    EXPECT_EQ(SettingsProblemMessage(settings), expected) << c.what;
  }
  // These states cannot come from FindConnectionString, so they are set by hand. A non-empty
  // `detail` is shown in parentheses after the state. Clearing it for kMissing keeps the text "bir
  // klasör" out of that line.
  PosSettings settings;
  settings.problem = SettingsProblem::kTooShort;
  EXPECT_EQ(SettingsProblemMessage(settings),
            path + "ConnectionString çok kısa. Yerel veritabanı denendi.");
  settings.problem = SettingsProblem::kUnreadable;
  settings.detail = "bir klasör";
  EXPECT_EQ(SettingsProblemMessage(settings),
            path + "okunamadı (bir klasör). Yerel veritabanı denendi.");
  settings.problem = SettingsProblem::kMissing;
  settings.detail.clear();
  EXPECT_EQ(SettingsProblemMessage(settings),
            path + "yok. Yerel veritabanı denendi.");
}

// Only SettingsWarning is checked. `detail` is copied into the parentheses unchanged, so "Sharing
// violation." keeps its own full stop.
TEST(SettingsTest, WarningAfterCompletionForAFileThatGaveNoConnectionText) {
  // Told with the completion message: the files came from the local
  // database although a settings file is there, whatever was wrong with it
  // (the local database may hold an old copy of the POS data). A missing
  // file is a PC without the POS server.
  const std::string path =
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt: ";
  const std::string local = ". Yerel veritabanı kullanıldı.";
  const struct {
    SettingsProblem problem;
    const char* detail;
    std::string warning;
  } cases[] = {
      {SettingsProblem::kUnreadable, "Sharing violation.",
       path + "okunamadı (Sharing violation.)" + local},
      {SettingsProblem::kUnreadable, "bir klasör",
       path + "okunamadı (bir klasör)" + local},
      {SettingsProblem::kNotXml, "", path + "XML değil" + local},
      {SettingsProblem::kNoConnectionString, "",
       path + "ConnectionString yok" + local},
      {SettingsProblem::kNoDeclaration, "",
       path + "ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) eksik" +
           local},
      {SettingsProblem::kTooShort, "",
       path + "ConnectionString çok kısa" + local},
      {SettingsProblem::kNone, "", ""},
      {SettingsProblem::kMissing, "", ""},
  };
  // Each row starts from a fresh PosSettings, so a `detail` left over from an earlier row cannot
  // leak into the next one.
  for (const auto& c : cases) {
    PosSettings settings;
    settings.problem = c.problem;
    settings.detail = c.detail;
    EXPECT_EQ(SettingsWarning(settings), c.warning)
        << static_cast<int>(c.problem) << " " << c.detail;
  }
}

// kNone gives kConnectFailedMessage, and kMissing gives a sentence of its own without a state.
// Every other problem is built from SettingsState followed by the same `tried` ending.
TEST(SettingsTest, LocalConnectFailureLeadsWithTheSettingsFile) {
  // The settings file is the cause of trying the local database, so it
  // comes first; a missing file is the normal set-up of a PC with its own
  // SQL Server, told in one sentence with the failure. Every headline says
  // the scale files were not changed.
  const std::string file =
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt";
  const std::string tried =
      ". Bu yüzden yerel veritabanı denendi ve ona bağlanılamadı. Terazi "
      "dosyaları değiştirilmedi.";
  const struct {
    SettingsProblem problem;
    const char* detail;
    std::string headline;
  } cases[] = {
      {SettingsProblem::kNone, "",
       "POS veritabanına bağlanılamadı. Terazi dosyaları değiştirilmedi."},
      {SettingsProblem::kMissing, "",
       file + " yok; bu yüzden yerel veritabanı (bu bilgisayarın SQL "
              "Server'ı) denendi ve ona bağlanılamadı. Terazi dosyaları "
              "değiştirilmedi."},
      {SettingsProblem::kUnreadable, "bir klasör",
       file + ": okunamadı (bir klasör)" + tried},
      {SettingsProblem::kNotXml, "", file + ": XML değil" + tried},
      {SettingsProblem::kNoConnectionString, "",
       file + ": ConnectionString yok" + tried},
      {SettingsProblem::kNoDeclaration, "",
       file +
           ": ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) "
           "eksik" +
           tried},
      {SettingsProblem::kTooShort, "",
       file + ": ConnectionString çok kısa" + tried},
  };
  for (const auto& c : cases) {
    PosSettings settings;
    settings.problem = c.problem;
    settings.detail = c.detail;
    EXPECT_EQ(LocalConnectFailedHeadline(settings), c.headline)
        << static_cast<int>(c.problem) << " " << c.detail;
  }
}

// What ReadPosSettings makes of each state a settings file can be in, and
// the warning that a completed local run then adds to its message; a file
// that gives no text for server mode is read for about a second before it is
// taken as it is.
TEST(SettingsTest, ReadPosSettingsTellsEachState) {
  // A directory named "a folder.txt" is made at the path that the "a folder" row reads. Nothing is
  // written there, so ReadPosSettings finds a folder rather than a file.
  ScratchDir dir;
  std::filesystem::create_directory(
      std::filesystem::u8path(dir.Path("a folder.txt")));
  const std::string local =
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\"
      "LumSettings.txt: ";
  // `file` holds the bytes to write, and `text` holds the connection text expected back.
  const struct {
    const char* what;
    const char* file;  // nullptr: nothing written there
    std::string text;
    SettingsProblem problem;
    std::string warning;  // "" none; else the state in it
  } cases[] = {
      {"server text",
       "<?xml version=\"1.0\"?><S><ConnectionString>Server=x"
       "</ConnectionString></S>",
       "Server=x", SettingsProblem::kNone, ""},
      {"three letters",
       "<?xml version=\"1.0\"?><S><ConnectionString>Çay"
       "</ConnectionString></S>",
       "Çay", SettingsProblem::kNone, ""},
      {"two letters",
       "<?xml version=\"1.0\"?><S><ConnectionString>Çş"
       "</ConnectionString></S>",
       "Çş", SettingsProblem::kTooShort, "ConnectionString çok kısa"},
      {"half-written", "<?xml version=\"1.0\"?><S><Connection", "",
       SettingsProblem::kNotXml, "XML değil"},
      {"emptied", "", "", SettingsProblem::kNotXml, "XML değil"},
      {"no element", "<?xml version=\"1.0\"?><S><Language>tr</Language></S>",
       "", SettingsProblem::kNoConnectionString, "ConnectionString yok"},
      {"no declaration", "<S><ConnectionString>Server=x</ConnectionString></S>",
       "", SettingsProblem::kNoDeclaration,
       "ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) eksik"},
      {"a folder", nullptr, "", SettingsProblem::kUnreadable,
       "okunamadı (bir klasör)"},
      {"missing", nullptr, "", SettingsProblem::kMissing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The path is taken from the row's name, so the "missing" row points at a file that nobody
    // writes.
    const std::string path = dir.Path(std::string(c.what) + ".txt");
    if (c.file != nullptr) dir.Write(std::string(c.what) + ".txt", c.file);
    const PosSettings settings = ReadPosSettings(path);
    EXPECT_EQ(settings.connection_string, c.text);
    // Comparing as int makes a failure print the two states as numbers.
    EXPECT_EQ(static_cast<int>(settings.problem), static_cast<int>(c.problem));
    // server_mode() is true exactly when there is no problem, so kTooShort must report local mode
    // even though it found a text.
    EXPECT_EQ(settings.server_mode(), c.problem == SettingsProblem::kNone);
    // "" for kNone and kMissing, and otherwise the state in the local-database warning.
    EXPECT_EQ(SettingsWarning(settings),
              c.warning.empty()
                  ? ""
                  : local + c.warning + ". Yerel veritabanı kullanıldı.");
  }
}

}  // namespace
}  // namespace terazi
