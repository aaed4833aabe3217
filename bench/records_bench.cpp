// Rows per second of the export's own work on one product row: the two lines
// as the row walk builds them, the price arithmetic and the code-page
// conversion of the lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/decimal.h"
#include "export/left_out.h"
#include "export/records.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "posdb/product_row.h"

namespace terazi {
namespace {

// A fixed menu of rows like those of a restaurant: Turkish names of 4 to 45
// characters, four-digit barcodes, prices as the SQLite driver gives them.
std::vector<ProductRow> MakeRows() {
  static const char* const kNames[] = {
      "Ayran",
      "İskender",
      "Mercimek Çorbası",
      "Acılı Adana Kebap Dürüm",
      "Şefin Kuşbaşılı Pide Közlenmiş Domates ile",
      "Fıstıklı Baklava (Yarım)",
      "Türk Kahvesi",
      "Hünkâr Beğendi Pilav Üstü Çıtır Soğanlı",
  };
  static const char* const kPrices[] = {"12.5", "3",   "1234.56", "0.125",
                                        "89.9", "250", "17.25",   "1.0e-07"};
  std::vector<ProductRow> rows;
  for (int i = 0; i < 1024; ++i) {
    ProductRow row;
    char barcode[8];
    std::snprintf(barcode, sizeof barcode, "%04d", (i * 7919) % 10000);
    row.barcode = {false, Utf8ToUtf16(barcode)};
    row.name = {false, Utf8ToUtf16(kNames[i % 8])};
    row.price_null = false;
    row.price = kPrices[(i / 8) % 8];
    rows.push_back(row);
  }
  return rows;
}

const std::vector<ProductRow>& Rows() {
  static const std::vector<ProductRow> rows = MakeRows();
  return rows;
}

// One row's two lines into their line buffers, as the row walk builds them.
void BM_BuildLines(benchmark::State& state) {
  const auto& rows = Rows();
  LineBuffer scale;
  LineBuffer list;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        BuildLines(rows[i++ % rows.size()], &scale, &list));
    benchmark::DoNotOptimize(scale.bytes);
    benchmark::DoNotOptimize(list.bytes);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildLines);

void BM_PriceInHundredths(benchmark::State& state) {
  const auto& rows = Rows();
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(
        PriceInHundredths(rows[i++ % rows.size()].price, &out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceInHundredths);

// One row's name into the code page, as each of its two lines takes it.
void BM_AppendAnsi(benchmark::State& state) {
  std::vector<std::u32string> names;
  for (const ProductRow& row : Rows())
    names.push_back(Utf16ToU32(row.name.text));
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    AppendAnsi(names[i++ % names.size()], &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendAnsi);

// The whole per-row work of the export after the fetch: both lines with their
// line ends, in the code page, into the two buffers, as the run does for
// `range(0)` rows at a time.
void BM_ExportRows(benchmark::State& state) {
  const auto& rows = Rows();
  const size_t n = static_cast<size_t>(state.range(0));
  std::string scale, list;
  LineBuffer scale_line;
  LineBuffer list_line;
  LeftOutRows left_out;
  for (auto _ : state) {
    scale.clear();
    list.clear();
    for (size_t i = 0; i < n; ++i) {
      const ProductRow& row = rows[i % rows.size()];
      const LineFaults faults = BuildLines(row, &scale_line, &list_line);
      scale.append(scale_line.line()) += "\r\n";
      list.append(list_line.line()) += "\r\n";
      if (faults.scale_line != LineFault::kNone ||
          faults.plu_list_line != LineFault::kNone) {
        left_out.Add(row, faults.scale_line, faults.plu_list_line);
      }
    }
    benchmark::DoNotOptimize(scale.data());
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportRows)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace terazi

BENCHMARK_MAIN();
