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
// Instead of kWrittenMessage when the file replaced its target but the
// system could not put its folder's entry on the disk: a power cut soon
// after may bring the old file back.
inline constexpr char kNotDurableMessage[] =
    "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: {dosya}: {neden}. "
    "Elektrik kesilirse eski dosya geri gelebilir.";
// Before the file lines when neither file was touched: a file was refused
// before the moves (or the first move failed), so both keep what they held.
inline constexpr char kFilesUnchangedMessage[] =
    "Terazi dosyaları değiştirilmedi.";
// The line of a file that could have been written but was not, because the
// other one failed: the two are replaced together or not at all.
inline constexpr char kKeptBackMessage[] =
    "Terazi dosyası değiştirilmedi: {dosya}: diğer dosya yazılamadı";
// Instead of kWriteFailedMessage when Windows took the old file away and
// the new one could not be put in its place: {yeni} is where it stands.
inline constexpr char kNewFileLeftMessage[] =
    "Terazi dosyası yazılamadı: {dosya}: {neden}. Yeni dosya {yeni} adıyla "
    "duruyor; eski dosya yerinde değil.";

// Instead of kConnectFailedMessage when the local database was tried and
// could not be reached: because there is no settings file (a PC that uses
// its own SQL Server), or because the file is there but gave no usable
// connection text ({durum} as for kSettingsNote), which is then the cause.
inline constexpr char kLocalConnectFailedNoSettings[] =
    "Ayar dosyası {yol} yok; bu yüzden yerel veritabanı (bu bilgisayarın SQL "
    "Server'ı) denendi ve ona bağlanılamadı. Terazi dosyaları değiştirilmedi.";
inline constexpr char kLocalConnectFailedBadSettings[] =
    "Ayar dosyası {yol}: {durum}. Bu yüzden yerel veritabanı denendi ve ona "
    "bağlanılamadı. Terazi dosyaları değiştirilmedi.";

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
// {durum} alone: without its first line the file's ConnectionString is
// never looked at.
inline constexpr char kSettingsNoDeclaration[] =
    "ilk satırı (<?xml version=\"1.0\"?> gibi XML bildirimi) eksik";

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

// The names whose letters the files' code page could not all write, after
// the completion message: a closest letter or "?" stands on the label.
inline constexpr char kInexactNamesHeading[] =
    "{sayı} ürünün adında {kod} kod sayfasında olmayan harfler var; bu "
    "harfler terazi dosyalarına en yakın harfle ya da \"?\" olarak yazıldı:";
inline constexpr char kInexactNameLine[] = "{ad} (barkod \"{barkod}\")";
inline constexpr char kInexactNamesMore[] = "ve {sayı} ürün daha.";
// The last line of that section: what to do where the files' code page is
// not 1254 (the guide has the steps), and under 1254.
inline constexpr char kInexactNamesSetLocale[] =
    "Windows'un sistem yerel ayarını Türkçe (Türkiye) yapın; adımlar "
    "KULLANIM.txt'de.";
inline constexpr char kInexactNamesRemoveLetters[] =
    "Bu harfleri POS'ta ürün adlarından silin.";

// The whole report of a run that wrote the scale files and has lists to
// tell, every item of them: the file, named on a line of the message.
inline constexpr char kReportFileLine[] = "Listelerin tamamı: {dosya}";
// Instead, when the report could not be written, or the report of an
// earlier run could not be removed; the scale files are as told all the
// same.
inline constexpr char kReportNotWritten[] =
    "Aktarım raporu yazılamadı: {dosya}: {neden}";
inline constexpr char kReportNotRemoved[] =
    "Eski aktarım raporu silinemedi: {dosya}: {neden}";
// The report's first line: when the run was, and the message's headline.
inline constexpr char kReportFirstLine[] =
    "Terazi aktarımı {tarih} {saat}: {başlık}";

// SQL Server's common refusals, on the line before the driver's own words
// ("Sürücü: …"), each naming what was tried. {sunucu} is the server's name
// as the settings give it ("KASA", "KASA\SQLEXPRESS"), or kServerWithPort.
inline constexpr char kServerWithPort[] = "{sunucu} (bağlantı noktası {port})";
inline constexpr char kRefusalSqlLogin[] =
    "SQL Server {sunucu} girişi reddetti: kullanıcı adı \"{kullanıcı}\" ya da "
    "parolası yanlış.";
inline constexpr char kRefusalWindowsLogin[] =
    "SQL Server {sunucu} girişi reddetti: Windows kullanıcısı \"{kullanıcı}\" "
    "için bu sunucuda giriş (login) yok.";
inline constexpr char kRefusalDatabase[] =
    "SQL Server {sunucu} \"{veritabanı}\" veritabanını açamadı: yok ya da bu "
    "girişin izni yok.";
// Without a database name: the login's default database.
inline constexpr char kRefusalDefaultDatabase[] =
    "SQL Server {sunucu} girişin varsayılan veritabanını açamadı.";
inline constexpr char kRefusalUntrusted[] =
    "SQL Server {sunucu} Windows girişine (\"{kullanıcı}\") güvenmedi "
    "(güvenilmeyen etki alanı).";
inline constexpr char kRefusalServer[] =
    "SQL Server {sunucu} bulunamadı ya da bağlantıyı reddetti.";
inline constexpr char kRefusalAttach[] =
    "Veritabanı dosyası {yol} SQL Server {sunucu} sunucusuna eklenemedi "
    "(attach).";
inline constexpr char kRefusalCertificate[] =
    "SQL Server {sunucu} sertifikasına güvenilmedi: sertifikayı ya da kök "
    "sertifikasını bu bilgisayara kurun ya da bağlantı metnine \"Trust Server "
    "Certificate=True\" ekleyin.";
inline constexpr char kRefusalLoginTimeout[] =
    "SQL Server {sunucu} girişe {saniye} saniyede yanıt vermedi.";
inline constexpr char kRefusalQueryTimeout[] =
    "SQL Server {sunucu} ürün sorgusuna {saniye} saniyede yanıt vermedi "
    "(tablolar kilitli olabilir).";
inline constexpr char kRefusalLinkLost[] =
    "SQL Server {sunucu} ile bağlantı ürünler okunurken koptu.";
inline constexpr char kRefusalDeadlock[] =
    "SQL Server ürün sorgusunu kilitlenme (deadlock) yüzünden durdurdu: "
    "aktarımı yeniden çalıştırın.";

// Why the connection could not be made or the products not read, when the
// program itself finds it, on the line after the headline. The driver's and
// the system's own words follow "Sürücü:" (kDriverSays) as they come.
inline constexpr char kDriverSays[] = "Sürücü: {metin}";
// The system's own words, where a file could not be written or read.
inline constexpr char kSystemSays[] = "Sistem: {metin}";
inline constexpr char kDriverGaveNoReason[] =
    "ODBC çağrısı başarısız oldu; sürücü bir neden bildirmedi";
inline constexpr char kOdbcEnvironmentFailed[] = "ODBC ortamı ayrılamadı";
inline constexpr char kConnectionStringTooLong[] =
    "ODBC bağlantı metni çok uzun";
inline constexpr char kConnectionNotOpen[] = "Veritabanı bağlantısı açık değil";
inline constexpr char kDriverNameBadCharacter[] =
    "ODBC sürücüsünün adında kapanan süslü ayraç, noktalı virgül ya da NUL "
    "karakteri var";
inline constexpr char kDriverNameTooLong[] =
    "ODBC sürücüsünün adı \"{ad}\" çok uzun";
inline constexpr char kConnectionKeyBadCharacter[] =
    "Bağlantı metnindeki bir anahtarda \"=\" ya da süslü ayraç var";
inline constexpr char kConnectionValueNul[] =
    "Bağlantı metninde {anahtar} değerinde NUL karakteri var";
inline constexpr char kConnectionValuePlainOnly[] =
    "Bağlantı metninde {anahtar} değeri noktalı virgül içeriyor ya da süslü "
    "ayraçla başlıyor; bu sürücü böyle bir değeri alamaz";
inline constexpr char kConnectionValueBrace[] =
    "Bağlantı metninde {anahtar} değerinde kapanan süslü ayraç var ve değer "
    "ayraç içinde yazılmalı; sürücü bunu güvenle alamaz";
inline constexpr char kSqliteNoDatabase[] =
    "SQLite bağlantı metninde Database yok";
inline constexpr char kNoOleDbProvider[] =
    "Bağlantı metninde OLE DB sağlayıcısı (Provider) yok";
inline constexpr char kOleDbProviderNotSupported[] =
    "OLE DB sağlayıcısı \"{sağlayıcı}\" desteklenmiyor; yalnız SQL Server'ın "
    "sağlayıcıları kullanılabilir";
inline constexpr char kEncryptionNotAvailable[] =
    "Ayarlardaki şifreleme ({şifreleme}) {sürücü} ile yapılamaz; ODBC Driver "
    "18 for SQL Server kurun (Strict için sunucu da TDS 8.0'ı desteklemeli)";
inline constexpr char kConnectionStringMalformed[] =
    "Bağlantı metni bozuk: {neden}";
// {neden} of kConnectionStringMalformed.
inline constexpr char kPartWithoutEquals[] = "bir parçada \"=\" yok";
inline constexpr char kPartWithoutKey[] = "bir parçanın anahtarı yok";
inline constexpr char kQuoteNotClosed[] =
    "tırnak içindeki bir değer kapanmamış";
inline constexpr char kTextAfterQuote[] =
    "tırnak içindeki bir değerden sonra metin var";
inline constexpr char kQueryGaveNoResult[] = "Ürün sorgusu sonuç döndürmedi";
inline constexpr char kQueryAttributeRefused[] =
    "Sürücü sorgu ayarını ({ayar}) kabul etmedi: {neden}";
inline constexpr char kQueryColumnsMissing[] =
    "Ürün sorgusunun sonucunda şu sütunlar yok:{sütunlar}";
inline constexpr char kRowUnreadable[] = "Bir satır okunamadı: {neden}";
inline constexpr char kQueryNotOpen[] = "Ürün sorgusu açık değil";
inline constexpr char kValueUnreadable[] = "Bir değer okunamadı";

// An exception escaped the run; with its text when it has one.
inline constexpr char kUnexpectedErrorMessage[] = "Beklenmeyen hata";
inline constexpr char kUnexpectedErrorWithText[] = "Beklenmeyen hata: {metin}";

// The program was started with an argument: the Windows program's box, the
// Linux program's terminal line.
inline constexpr char kUsageMessage[] =
    "Kullanım: terazi-aktar.exe (parametre almaz)";
inline constexpr char kPosixUsageMessage[] =
    "usage: terazi-aktar (takes no arguments)";

// On the line after the completion message: how many items the scale file
// got, and (when there are any) how many the product list has with a
// barcode that is not 4 characters long, which never go to the scale.
inline constexpr char kCountLine[] = "Terazi dosyasına {sayı} ürün yazıldı.";
inline constexpr char kCountLineWithOthers[] =
    "Terazi dosyasına {yazılan} ürün yazıldı; barkodu 4 karakter olmayan "
    "{diğer} "
    "ürün aktarılmadı.";

// On the line after the count when TERAZI.txt was replaced and the scale
// file it replaced could be read: what changed on the scale since then, by
// PLU code. {değişenler} is the parts below that are not 0, joined by ", ".
inline constexpr char kChangesLine[] =
    "Önceki terazi dosyasına göre: {değişenler}.";
inline constexpr char kChangedPrices[] = "{sayı} ürünün fiyatı değişti";
inline constexpr char kChangedNames[] = "{sayı} ürünün adı değişti";
inline constexpr char kNewPlus[] = "{sayı} yeni PLU";
inline constexpr char kRemovedPlus[] = "{sayı} PLU çıkarıldı";
// Instead, when nothing changed, or when the old file was too large,
// unreadable or no scale file.
inline constexpr char kNoChanges[] =
    "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.";
inline constexpr char kChangesNotCompared[] =
    "Önceki terazi dosyası okunamadı; değişenler gösterilmedi.";
// The report file's list of the changes: a price as "12,50", {fiyatlar}
// (and {eski}, {yeni} of a code with several lines) as in kClashLine.
inline constexpr char kChangesHeading[] =
    "Önceki terazi dosyasına göre değişen {sayı} PLU kodu:";
inline constexpr char kChangedPriceItem[] =
    "Fiyatı değişti: PLU {plu} {ad}: {eski} → {yeni}";
inline constexpr char kChangedNameItem[] =
    "Adı değişti: PLU {plu}: {eski} → {yeni}";
inline constexpr char kChangedLinesItem[] =
    "Satırları değişti: PLU {plu}: {eski} → {yeni}";
inline constexpr char kNewPluItem[] = "Yeni: PLU {plu}: {fiyatlar}";
inline constexpr char kRemovedPluItem[] = "Çıkarıldı: PLU {plu}: {fiyatlar}";

// Instead of one line per file when the files' folder is not there.
inline constexpr char kFolderMissingMessage[] =
    "{klasör} klasörü yok. Terazi dosyaları değiştirilmedi.";
// {neden} of kWriteFailedMessage, kNewFileLeftMessage and kNotDurableMessage:
// what the user can mend, or the system's own words after "Sistem:" with its
// error number.
inline constexpr char kReasonReadOnly[] = "dosya salt okunur";
inline constexpr char kReasonFolderMissing[] = "klasör yok";
// Also the detail of an unreadable settings file (kSettingsUnreadable).
// Another program kept the file open through the wait.
inline constexpr char kReasonHeld[] = "başka bir program dosyayı açık tutuyor";
// Windows' access denied: a right the user lacks, or a file being deleted.
inline constexpr char kReasonAccessDenied[] =
    "erişim engellendi: kullanıcının bu dosyada izni yok ya da dosya "
    "siliniyor";
inline constexpr char kSystemError[] = "Sistem: hata {sayı}";
inline constexpr char kSystemErrorWithText[] =
    "Sistem: {açıklama} (hata {sayı})";
// After the file lines when one file was put in place and the other not.
inline constexpr char kFilesDisagree[] =
    "TERAZI.txt ile PLU LİSTE.txp artık birbirini tutmuyor: sorunu giderip "
    "aktarımı yeniden çalıştırın.";

// The sign that a run is still working (a small window on Windows, a line
// on a terminal), about a second into a run that has not ended; it goes
// when the result comes.
inline constexpr char kProgressMessage[] = "Terazi aktarımı sürüyor…";
inline constexpr char kProgressServer[] = "Sunucu: {sunucu}";
// After the first line of a failure when a wait for the server ran out and
// the run gave the connection up: the login, the product query's answer,
// the next rows. {saniye} is the wait's own limit.
inline constexpr char kLoginWaitRanOut[] =
    "Sunucu {saniye} saniye içinde oturum açmadı (bağlanma süresi doldu).";
inline constexpr char kQueryWaitRanOut[] =
    "Sunucu ürün listesi sorgusuna {saniye} saniye içinde yanıt vermedi "
    "(sorgu süresi doldu).";
inline constexpr char kRowsWaitRanOut[] =
    "Sunucu ürün satırlarını gönderirken {saniye} saniyedir yanıt vermiyor "
    "(sorgu süresi doldu).";

// A value for FillText and the name of the placeholder it fills: {"sayı",
// "3"} goes where "{sayı}" stands.
struct Placed {
  std::string_view name;
  std::string_view value;
};

// `text` with each placeholder ("{" to the next "}") replaced by the value of
// its name, so that a sentence reordered in the list keeps each value in its
// place. A placeholder that no value names stays as it stands, and a value
// that no placeholder names is unused: tests/package_test.py holds every
// call's names to its text's placeholders. Values are put in as they stand,
// never read for placeholders.
std::string FillText(std::string_view text,
                     std::initializer_list<Placed> values);
// The same appended to `out`, for lines made by the thousand.
void FillText(std::string_view text, std::initializer_list<Placed> values,
              std::string* out);

}  // namespace terazi

#endif  // TERAZI_TEXTS_TEXTS_H_
