// Rich text: the RTF subset written and read back run by run, other writers' RTF,
// the rich edit's positions, and the clipboard's code page.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "Dialogs.h"
#include "RichEdit.h"
#include "VclTesting.h"

namespace {

// Sets all five run fields so that tests can compare whole runs with == against what the reader
// produced.
TRichRun MakeRun(const char* text, const char* font, int size, TFontStyles style, TColor color) {
  TRichRun r;
  r.Text = text;
  r.FontName = font;
  r.Size = size;
  r.Style = style;
  r.Color = color;
  return r;
}

// Four paragraphs that together use three alignments, every font style, a tab, an empty paragraph
// with no runs and a last paragraph left at the default alignment.
TRichDocument Sample() {
  TRichDocument doc;
  TRichParagraph p1;
  p1.Alignment = taCenter;
  // The second run holds braces, a backslash and the byte 0xE9, so the writer has to escape the
  // RTF special characters and the byte above 0x7F.
  p1.Runs = {MakeRun("Title ", "Arial", 16, {fsBold}, clNavy), MakeRun("caf\xE9 {x}\\", "Times New Roman", 12, {fsItalic, fsUnderline}, clRed)};
  TRichParagraph p2;
  p2.Alignment = taRightJustify;
  p2.Runs = {MakeRun("struck\tout", "Courier New", 9, {fsStrikeOut}, clGreen)};
  TRichParagraph p3;  // an empty row between
  TRichParagraph p4;
  p4.Runs = {MakeRun("plain", "Arial", 10, {}, clBlack)};
  doc.Paragraphs = {p1, p2, p3, p4};
  return doc;
}

// Writes the sample to RTF and parses it back, then checks each paragraph's alignment and its
// whole list of runs, so text, font, size, style and colour all have to survive the round trip.
TEST(RichTextTest, WrittenRtfReadsBackWithEveryRunsLook) {
  TRichDocument doc = Sample();
  std::string rtf = WriteRtf(doc);
  // The written text must open with the RTF header group, or ReadRtf would treat it as plain text
  // (see TextNotBeginningWithRtfIsPlain).
  EXPECT_EQ(rtf.compare(0, 6, "{\\rtf1"), 0);
  TRichDocument back = ReadRtf(rtf);
  ASSERT_EQ(back.Paragraphs.size(), doc.Paragraphs.size());
  for (size_t i = 0; i < doc.Paragraphs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Paragraphs[i].Alignment, doc.Paragraphs[i].Alignment);
    EXPECT_EQ(back.Paragraphs[i].Runs, doc.Paragraphs[i].Runs);
  }
  // PlainText joins paragraphs with CR LF, so the empty third paragraph shows up as two CR LF
  // pairs in a row.
  EXPECT_EQ(back.PlainText(), "Title caf\xE9 {x}\\\r\nstruck\tout\r\n\r\nplain");
}

TEST(RichTextTest, ReaderKnowsTheSubsetOfOtherWriters) {
  // Font and colour tables, a skipped destination, \'hh, \uN with its
  // fallback and \uc, toggles with 0, \plain, \pard.
  const char* rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "{\\*\\generator Some Writer 1.0;}{\\info{\\title secret}}"
      "\\pard\\qc\\f0\\fs28\\cf1\\b Bold\\b0  red\\par"
      "\\pard\\plain\\fs20 caf\\'e9 \\u8364?\\uc2\\u8364XY!\\par"
      "\\ul under\\ulnone{\\cf2\\i  blue}\\par}";
  TRichDocument d = ReadRtf(rtf);
  // Each \par ends one paragraph, which gives three. The \*\generator group and the \info group
  // add none.
  ASSERT_EQ(d.Paragraphs.size(), 3u);
  EXPECT_EQ(d.Paragraphs[0].Alignment, taCenter);
  ASSERT_EQ(d.Paragraphs[0].Runs.size(), 2u);
  // \f0 overrides the \deff1 default. \fs28 counts half points, so the size is 14. \cf1 picks the
  // first colour-table entry after the empty leading one, which is 255/0/0.
  EXPECT_EQ(d.Paragraphs[0].Runs[0], MakeRun("Bold", "Times New Roman", 14, {fsBold}, clRed));
  // \b0 turns bold off, so a new run starts. Of the two spaces after it, the first only ends the
  // control word, so the text keeps one.
  EXPECT_EQ(d.Paragraphs[0].Runs[1].Text, " red");
  EXPECT_EQ(d.Paragraphs[1].Alignment, taLeftJustify);
  // \u8364 is the euro sign, 0x80 in Windows-1252; each fallback is dropped.
  EXPECT_EQ(d.Paragraphs[1].Runs[0].Text, "caf\xE9 \x80\x80!");
  // \plain resets the character look to the \deff1 default font, f1, and \fs20 then sets size 10.
  EXPECT_EQ(d.Paragraphs[1].Runs[0].FontName, "Arial");
  // The third paragraph has no \pard or \plain, so it inherits the second paragraph's font and
  // size. With no \cf, its colour reads as clBlack.
  EXPECT_EQ(d.Paragraphs[2].Runs[0], MakeRun("under", "Arial", 10, {fsUnderline}, clBlack));
  EXPECT_EQ(d.Paragraphs[2].Runs[1], MakeRun(" blue", "Arial", 10, {fsItalic}, clBlue));
  // The skipped \info destination contributes no text, so its title never reaches the document.
  EXPECT_EQ(d.PlainText().find("secret"), AnsiString::npos);
}

// Without the {\rtf prefix, braces and backslashes stay literal and only CR LF splits paragraphs.
TEST(RichTextTest, TextNotBeginningWithRtfIsPlain) {
  TRichDocument d = ReadRtf("line {one}\r\nline \\two");
  ASSERT_EQ(d.Paragraphs.size(), 2u);
  EXPECT_EQ(d.PlainText(), "line {one}\r\nline \\two");
}

TEST(RichTextTest, RichEditShowsLoadsAndSavesRtfWithCrLfPositions) {
  VclTest::StartApplication();
  TForm form(nullptr);
  auto* edit = NewControl<TRichEdit>(&form, &form, "Rich");
  edit->SetDocument(Sample());
  auto* w = static_cast<QTextEdit*>(edit->Widget());
  // The Qt widget holds LF breaks and U+00E9. The control's own Text uses CR LF and the single
  // byte 0xE9.
  EXPECT_EQ(w->toPlainText(), QString::fromUtf8("Title caf\u00e9 {x}\\\nstruck\tout\n\nplain"));
  EXPECT_EQ(edit->Document().Paragraphs[0].Runs, Sample().Paragraphs[0].Runs);
  // Lines counts paragraphs, and the empty third one counts too.
  EXPECT_EQ(edit->Lines()->Count(), 4);
  EXPECT_EQ(edit->Lines()->Strings(3), "plain");
  // "struck" starts after the first row and its CR LF.
  int32_t start = int32_t(edit->Text().find("struck"));
  edit->SetSelStart(start);
  edit->SetSelLength(6);
  EXPECT_EQ(edit->SelText(), "struck");
  EXPECT_EQ(w->textCursor().selectedText(), "struck");
  edit->SetSelStart(int32_t(edit->Text().find("plain")));
  // Reading SelStart back gives the CR-LF-counted value, not the widget's position.
  EXPECT_EQ(edit->SelStart(), int32_t(edit->Text().find("plain")));

  // Row 3 is paragraph index 3, "plain". The change lands in the document's runs, as the next two
  // checks read back.
  edit->SetRowColor(3, clFuchsia);
  edit->SetRowUnderline(3, true);
  EXPECT_EQ(edit->Document().Paragraphs[3].Runs[0].Color, clFuchsia);
  EXPECT_TRUE(edit->Document().Paragraphs[3].Runs[0].Style.Contains(fsUnderline));

  QTemporaryDir dir;
  AnsiString file = dir.filePath("doc.rtf").toStdString();
  edit->SaveToFile(file);
  auto* other = NewControl<TRichEdit>(&form, &form, "Other");
  other->LoadFromFile(file);
  // Saving writes RTF, and loading that file back must reproduce the paragraphs exactly, including
  // the row colour and underline.
  EXPECT_EQ(other->Document().Paragraphs, edit->Document().Paragraphs);
  std::ofstream(dir.filePath("plain.txt").toStdString()) << "not rtf\r\nsecond";
  // A file that does not start as RTF loads as plain lines split at CR LF.
  other->LoadFromFile(dir.filePath("plain.txt").toStdString());
  EXPECT_EQ(other->Lines()->Count(), 2);
  EXPECT_EQ(other->Text(), "not rtf\r\nsecond");
}

TEST(RichTextTest, LibreOfficeReadsOurRunsWhenInstalled) {
  // `command -v` exits non-zero when soffice is not on the PATH, and the test is then skipped
  // instead of failing.
  if (QProcess::execute("sh", {"-c", "command -v soffice >/dev/null"}) != 0) GTEST_SKIP() << "LibreOffice not installed";
  QTemporaryDir dir;
  std::string in = dir.filePath("ours.rtf").toStdString();
  std::ofstream(in, std::ios::binary) << WriteRtf(Sample());
  // LibreOffice writes the document back as RTF; its runs must be ours.
  QProcess lo;
  // A profile directory inside the temporary directory keeps the conversion away from the user's
  // own settings. The converted file lands in out/ours.rtf.
  lo.start("soffice", {"--headless", "-env:UserInstallation=file://" + dir.filePath("profile"), "--convert-to",
                       "rtf:Rich Text Format", "--outdir", dir.filePath("out"), QString::fromStdString(in)});
  // Allows up to 180 seconds, because the first start has to build that new profile.
  ASSERT_TRUE(lo.waitForFinished(180000));
  std::ifstream back(dir.filePath("out/ours.rtf").toStdString(), std::ios::binary);
  // Fails when the converter produced no output file.
  ASSERT_TRUE(back.good());
  std::string bytes((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
  TRichDocument d = ReadRtf(bytes);
  TRichDocument want = Sample();
  ASSERT_EQ(d.Paragraphs.size(), want.Paragraphs.size());
  for (size_t i = 0; i < want.Paragraphs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Paragraphs[i].Alignment, want.Paragraphs[i].Alignment);
    EXPECT_EQ(d.Paragraphs[i].Runs, want.Paragraphs[i].Runs);
  }
}

TEST(ClipboardTest, TextRoundTripKeepsCodePageCharacters) {
  VclTest::StartApplication();
  // SetAsText takes code-page bytes, and the Qt clipboard receives Unicode: 0xE9 becomes U+00E9
  // and 0x80 becomes U+20AC.
  Clipboard()->SetAsText("caf\xE9 \x80 100");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00e9 \u20ac 100"));
  EXPECT_EQ(Clipboard()->AsText(), "caf\xE9 \x80 100");
  // The opposite direction: Unicode put on the clipboard by Qt comes back as single bytes.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u00e9t\u00e9"));
  EXPECT_EQ(Clipboard()->AsText(), "\xE9t\xE9");
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasText());
}

TEST(DialogsTest, RecordingHandlerAnswersFontColourAndFileDialogs) {
  // Each Execute takes the next answer from the matching queue and adds one record. An empty queue
  // reads as a cancel.
  auto recorder = std::make_unique<TRecordingDialogHandler>();
  TRecordingDialogHandler* r = recorder.get();
  r->FontAnswers.push_back({"Courier New", -16, TFontStyles{fsBold}, clRed});
  r->ColorAnswers.push_back(clTeal);
  // The scope takes ownership of the recorder, so r stays the only way to reach its records
  // afterwards.
  TDialogHandlerScope scope(std::move(recorder));
  TForm form(nullptr);
  auto* fd = new TFontDialog(&form);
  fd->Font()->SetName("Arial");
  EXPECT_TRUE(fd->Execute());
  EXPECT_EQ(fd->Font()->Name(), "Courier New");
  EXPECT_EQ(fd->Font()->Height(), -16);
  EXPECT_TRUE(fd->Font()->Style().Contains(fsBold));
  EXPECT_FALSE(fd->Execute());  // queue empty: cancelled, font kept
  EXPECT_EQ(fd->Font()->Name(), "Courier New");
  auto* cd = new TColorDialog(&form);
  EXPECT_TRUE(cd->Execute());
  EXPECT_EQ(cd->Color(), clTeal);
  // The colour queue is empty by now, so this second Execute cancels.
  EXPECT_FALSE(cd->Execute());
  // Records follow call order: two font dialogs at 0 and 1, then the colour dialog at 2. Record 0
  // holds the font name as it was when the dialog was asked.
  EXPECT_EQ(r->Records[0].Kind, TRecordingDialogHandler::dkFontDialog);
  EXPECT_EQ(r->Records[0].Text, "Arial");
  EXPECT_EQ(r->Records[2].Kind, TRecordingDialogHandler::dkColorDialog);
}

TEST(DialogsTest, FilterStringsBecomeQtNameFilters) {
  // The filter alternates description|patterns. Each pair becomes "description (patterns)", with
  // the "; " separators turned into spaces and *.* turned into *.
  EXPECT_EQ(FilterToNameFilters("report files|*.rp; *.rpd|*.rp - report|*.rp|All|*.*"),
            (std::vector<AnsiString>{"report files (*.rp *.rpd)", "*.rp - report (*.rp)", "All (*)"}));
  // An empty filter string yields no name filters at all.
  EXPECT_TRUE(FilterToNameFilters("").empty());
}

TEST(DialogsTest, QtHandlerShowsARealMessageBoxWithTheButtonsAsked) {
  VclTest::StartApplication();
  TQtDialogHandler handler;
  QStringList seen;
  TModalResult result = mrNone;
  // Answer the box once it is up: press "&No".
  QTimer::singleShot(0, [&] {
    VclTest::WaitFor([] { return QApplication::activeModalWidget() != nullptr; });
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) seen << b->text();
    seen << box->text();
    // Clicking the "&No" button ends the modal loop, and MessageDlg returns mrNo.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "&No") b->click();
  });
  result = handler.MessageDlg("Do you want to save changes ?", mtConfirmation, mbYesNoCancel);
  EXPECT_EQ(result, mrNo);
  EXPECT_TRUE(seen.contains("&Yes"));
  EXPECT_TRUE(seen.contains("Cancel"));
  EXPECT_TRUE(seen.contains("Do you want to save changes ?"));
}

}  // namespace
