// The file-system controls of the image viewer: masks, and the folder list,
// file list and filter box working together.
#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "FileCtrl.h"
#include "VclTesting.h"

namespace {

// Several masks are separated by semicolons; a name must match one mask from end to end, so
// "x.bmp.bak" fails "*.bmp", "*.*" accepts a name without a dot, and "?" stands for exactly one
// character.
TEST(FileCtrlTest, MasksMatchWithoutCase) {
  struct {
    const char* Name;
    const char* Masks;
    bool Match;
  } cases[] = {{"a.bmp", "*.bmp;*.ico", true}, {"B.ICO", "*.bmp;*.ico", true}, {"c.txt", "*.bmp; *.ico", false},
               {"noext", "*.*", true},         {"x.bmp.bak", "*.bmp", false},  {"a1.wmf", "a?.wmf", true}};
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.Name, c.Masks), c.Match) << c.Name << " " << c.Masks;
}

TEST(FileCtrlTest, FolderListFileListAndFilterWorkTogether) {
  VclTest::StartApplication();
  QTemporaryDir dir;
  // mkpath creates the sub folder before d.bmp is written into it.
  for (const char* f : {"a.bmp", "B.ICO", "c.txt", "sub/d.bmp"}) {
    QDir().mkpath(QFileInfo(dir.filePath(f)).path());
    std::ofstream(dir.filePath(f).toStdString()) << "x";
  }
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 400);
  auto* files = NewControl<TFileListBox>(&form, &form, "Files");
  auto* folders = NewControl<TDirectoryListBox>(&form, &form, "Folders");
  folders->SetBounds(200, 0, 200, 300);
  auto* filter = NewControl<TFilterComboBox>(&form, &form, "Filter");
  filter->SetTop(320);
  // The folder list and the filter box both drive the same file list.
  folders->SetFileList(files);
  filter->SetFileList(files);
  // The filter is made of description|masks pairs; the first pair applies at first, so c.txt is
  // left out.
  filter->SetFilter("Image Files (*.bmp, *.ico)|*.bmp;*.ico|All files (*.*)|*.*");
  folders->SetDirectory(dir.path().toStdString());
  EXPECT_EQ(files->Items()->CommaText(), "a.bmp,B.ICO");
  filter->SetItemIndex(1);
  // The change handler is called by hand so that the second pair, *.*, takes effect.
  filter->OnChange(filter);
  EXPECT_EQ(files->Items()->CommaText(), "a.bmp,B.ICO,c.txt");
  form.Show();
  // Choosing the sub-folder in the folder list moves both lists there.
  auto* list = static_cast<QListWidget*>(folders->Widget());
  int sub = folders->Items()->Count() - 1;
  EXPECT_EQ(Trim(folders->Items()->Strings(sub)), "sub");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(sub)).center());
  // Pump lets the click's queued events finish before the checks run.
  VclTest::Pump();
  EXPECT_EQ(folders->Directory(), dir.filePath("sub").toStdString());
  EXPECT_EQ(files->Items()->CommaText(), "d.bmp");
  files->SetItemIndex(0);
  // FileName joins the list's current folder and the selected item.
  EXPECT_EQ(files->FileName(), dir.filePath("sub/d.bmp").toStdString());
}

}  // namespace
