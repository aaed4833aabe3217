// Every text the program shows its user, in one place. The admin's guide
// (package/KULLANIM.txt) explains each one, and tests/package_test.py reads
// this file and fails when the guide does not quote a text that the Windows
// program can show. A new text goes here, as one constant, and into the
// guide.
//
// "{...}" stands for a value that the program puts in its place (FillText);
// the guide quotes the text with "…" (or "<what>") there. Texts are UTF-8.
#ifndef TERAZI_TEXTS_TEXTS_H_
#define TERAZI_TEXTS_TEXTS_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace terazi {

// The title of every message box.
inline constexpr char kAppTitle[] = "Terazi Aktarım";

// Both files were written. Two blanks after the last backslash and none
// after the full stop belong to the text.
inline constexpr char kCompletionMessage[] =
    "TERAZİ DOSYANIZ C:\\aktar\\  klasorunde oluşturuldu."
    "Terazi programından terazinize yolayabilirsiniz";

// The run stopped before the files; the system's or the driver's reason
// follows on the next line.
inline constexpr char kConnectFailedMessage[] =
    "POS veritabanına bağlanılamadı. Terazi dosyaları değiştirilmedi.";
inline constexpr char kQueryFailedMessage[] =
    "Ürün listesi okunamadı. Terazi dosyaları değiştirilmedi.";
inline constexpr char kBusyMessage[] =
    "Başka bir terazi aktarımı sürüyor. Terazi dosyaları değiştirilmedi.";

// One line per file when not both were put in place.
inline constexpr char kWriteFailedMessage[] =
    "Terazi dosyası yazılamadı: {dosya}: {neden}";
inline constexpr char kWrittenMessage[] = "Terazi dosyası yazıldı: {dosya}";
// Instead of kWriteFailedMessage when Windows took the old file away and
// the new one could not be put in its place: {yeni} is where it stands.
inline constexpr char kNewFileLeftMessage[] =
    "Terazi dosyası yazılamadı: {dosya}: {neden}. Yeni dosya {yeni} adıyla "
    "duruyor; eski dosya yerinde değil.";

// Why local mode was tried, after the first line of a failure.
inline constexpr char kSettingsNote[] =
    "Ayar dosyası {yol}: {durum}. Yerel veritabanı denendi.";
// After the completion message (warning icon) when the settings file is
// there but gave no usable connection text, so that the files came from the
// local database.
inline constexpr char kSettingsWarning[] =
    "Ayar dosyası {yol}: {durum}. Yerel veritabanı kullanıldı.";
// {durum} of kSettingsNote and kSettingsWarning, followed by
// " (detail)" when there is one.
inline constexpr char kSettingsMissing[] = "yok";
inline constexpr char kSettingsUnreadable[] = "okunamadı";
inline constexpr char kSettingsNotXml[] = "XML değil";
inline constexpr char kSettingsNoConnectionString[] = "ConnectionString yok";
inline constexpr char kSettingsTooShort[] = "ConnectionString çok kısa";
// The details; an unreadable file may also get the system's own words.
inline constexpr char kSettingsFolder[] = "bir klasör";
inline constexpr char kSettingsNotRegular[] = "düz bir dosya değil";
inline constexpr char kSettingsTooLarge[] = "{boyut} MB'tan büyük";
inline constexpr char kSettingsNoDeclaration[] = "XML bildirimi yok";

// A value of the settings (a password) holds '}' and needs braces, which the
// ODBC driver in use cannot read safely; {anahtar} is the ODBC key ("PWD").
inline constexpr char kValueWithBraceRefused[] =
    "Ayardaki {anahtar} değeri \"}\" içeriyor ve bu ODBC sürücüsü böyle bir "
    "değeri güvenle alamaz.";

// The SQLite database named by the settings is not there.
inline constexpr char kDatabaseFileMissing[] = "Veritabanı dosyası yok: {yol}";

// The rows left out of the files, after the completion message.
inline constexpr char kLeftOutHeading[] =
    "{sayı} ürün terazi dosyalarına yazılamadı:";
inline constexpr char kLeftOutLine[] = "{ad} (barkod \"{barkod}\"): {neden}";
inline constexpr char kLeftOutMore[] = "ve {sayı} ürün daha.";
inline constexpr char kNoName[] = "(adsız)";
// {neden} of kLeftOutLine.
inline constexpr char kFaultBarcodeNotNumber[] = "barkod sayı değil";
inline constexpr char kFaultNoPrice[] = "fiyat yok";
inline constexpr char kFaultPriceNotNumber[] = "fiyat sayı değil";
inline constexpr char kFaultPriceNegative[] = "fiyat eksi";
inline constexpr char kFaultScalePriceTooLong[] =
    "fiyat terazi alanına sığmıyor";
inline constexpr char kFaultListPriceTooLong[] = "fiyat liste alanına sığmıyor";
// After {neden} when the other file has the row.
inline constexpr char kOnlyScaleFileMisses[] =
    "(yalnız TERAZI.txt dosyasında eksik)";
inline constexpr char kOnlyListFileMisses[] =
    "(yalnız PLU LİSTE.txp dosyasında eksik)";

// The PLU codes that reach the scale with more than one price or name.
inline constexpr char kClashHeading[] =
    "{sayı} PLU kodu terazi dosyalarında birden çok fiyatla ya da adla var. "
    "Terazi bir PLU kodu için bunlardan yalnız birini tutar; etikete yanlış "
    "fiyat çıkabilir:";
// {fiyatlar}: "name price", the name left out where it is the one before,
// joined by " / ".
inline constexpr char kClashLine[] = "PLU {plu}: {fiyatlar}";
// At the end of a line that shows not all of its prices.
inline constexpr char kClashMorePrices[] = "/ …";
inline constexpr char kClashMore[] = "ve {sayı} PLU daha.";

// An exception escaped the run; with its text when it has one.
inline constexpr char kUnexpectedErrorMessage[] = "Beklenmeyen hata";
inline constexpr char kUnexpectedErrorWithText[] = "Beklenmeyen hata: {metin}";

// The program was started with an argument: the Windows program's box, the
// Linux program's terminal line.
inline constexpr char kUsageMessage[] =
    "Kullanım: terazi-aktar.exe (parametre almaz)";
inline constexpr char kPosixUsageMessage[] =
    "usage: terazi-aktar (takes no arguments)";

// `text` with its placeholders ("{" to the next "}") replaced by `values` in
// turn; a placeholder without a value becomes empty. Values are put in as
// they stand, never read for placeholders.
std::string FillText(std::string_view text,
                     std::initializer_list<std::string_view> values);

}  // namespace terazi

#endif  // TERAZI_TEXTS_TEXTS_H_
