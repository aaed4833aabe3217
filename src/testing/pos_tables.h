// The POS suite's three menu tables and the rows of one menu item, as SQL
// statements for tests that make a POS database through the SQLite3 driver.
#ifndef TERAZI_TESTING_POS_TABLES_H_
#define TERAZI_TESTING_POS_TABLES_H_

#include <string>
#include <string_view>
#include <vector>

namespace terazi {

// The statements that make the three tables the product query reads.
inline std::vector<std::u16string> PosTables() {
  return {
      u"CREATE TABLE MenuItems(Id INTEGER PRIMARY KEY, Name TEXT, "
      u"Barcode TEXT)",
      u"CREATE TABLE MenuItemPortions(Id INTEGER PRIMARY KEY, "
      u"MenuItemId INT, Name TEXT)",
      u"CREATE TABLE MenuItemPrices(Id INTEGER PRIMARY KEY, "
      u"MenuItemPortionId INT, Price DECIMAL(18,2))",
  };
}

// UTF-8 text as an SQL literal: its bytes in hex, cast to TEXT, so that the
// statement is ASCII and the stored bytes are exact.
inline std::u16string TextLiteral(std::string_view utf8) {
  std::u16string sql = u"CAST(X'";
  for (const unsigned char byte : utf8) {
    sql += u"0123456789ABCDEF"[byte >> 4];
    sql += u"0123456789ABCDEF"[byte & 15];
  }
  return sql + u"' AS TEXT)";
}

// The statements of menu item `id` with one portion and one price; `name`,
// `barcode` and `price` are SQL expressions (a TextLiteral, NULL, a number).
inline std::vector<std::u16string> PosItem(int id, const std::u16string& name,
                                           const std::u16string& barcode,
                                           const std::u16string& price) {
  std::u16string n;
  for (const char c : std::to_string(id)) n += static_cast<char16_t>(c);
  return {
      u"INSERT INTO MenuItems VALUES(" + n + u"," + name + u"," + barcode +
          u")",
      u"INSERT INTO MenuItemPortions VALUES(" + n + u"," + n + u",'Normal')",
      u"INSERT INTO MenuItemPrices VALUES(" + n + u"," + n + u"," + price +
          u")",
  };
}

}  // namespace terazi

#endif  // TERAZI_TESTING_POS_TABLES_H_
