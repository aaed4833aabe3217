// The export's two files when their folder cannot be made durable after
// both were moved: a process that may open no more descriptors is refused
// the folder's open for its sync (EMFILE), a real refusal of the system.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "export/output_files.h"
#include "export/report_file.h"
#include "export/run_report.h"
#include "testing/taken_descriptors.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

TEST(OutputFilesPosixTest, FilesReplacedButNotMadeDurableAreToldAsWritten) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old scale\r\n");
  dir.Write("PLU LİSTE.txp", "old list\r\n");
  const std::string scale_path = dir.Path("TERAZI.txt");
  const std::string list_path = dir.Path("PLU LİSTE.txp");
  ExportFiles files(scale_path.c_str(), list_path.c_str());
  {
    TakenDescriptors taken;
    ASSERT_EQ(OpenExportFiles(&files), OpenResult::kOpened);
    ASSERT_TRUE(files.scale_file().file->Append("new scale").ok());
    ASSERT_TRUE(files.plu_list().file->Append("new list").ok());
    if (!taken.Refuse()) {
      GTEST_SKIP() << "no descriptor limit to make the folder's sync fail: "
                   << taken.why();
    }
    CommitExportFiles(&files);
  }
  const FileOutcome scale = files.scale_file().outcome();
  const FileOutcome list = files.plu_list().outcome();
  ASSERT_EQ(scale.state, FileState::kFolderNotSynced) << scale.status.message();
  ASSERT_EQ(list.state, FileState::kFolderNotSynced) << list.status.message();
  EXPECT_EQ(scale.status.code(), EMFILE);
  EXPECT_EQ(dir.Read("TERAZI.txt"), "new scale\r\n");
  EXPECT_EQ(dir.Read("PLU LİSTE.txp"), "new list\r\n");

  // Both hold the new run: written, neither unchanged nor disagreeing, and
  // the report file describes them.
  const std::string reason = ReasonWords(scale.status);
  EXPECT_EQ(
      OutputsReport(files),
      "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: " + scale_path +
          ": " + reason + ". Elektrik kesilirse eski dosya geri gelebilir.\n" +
          "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: " + list_path +
          ": " + reason + ". Elektrik kesilirse eski dosya geri gelebilir.");
  EXPECT_TRUE(ScaleFilesChanged(files));
}

}  // namespace
}  // namespace terazi
