// Builds one form with every control class of the user-interface layer, for
// looking at them. "vcl-demo --grab file.png" saves a picture of the window
// (offscreen when there is no display) and exits; "--more" after the file
// shows the second page: the data-aware grid over a query of a table the
// demo makes, the glyph buttons in their states and a scrolled scroll box;
// "--input" the third: a paint box that follows the mouse, an inspector-like
// grid with an editor, a pick list and an ellipsis button over its cells,
// labels with accelerators and a timer.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "Canvas.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "DBTables.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Forms.h"
#include "Menus.h"
#include "QtBridge.h"
#include "RichEdit.h"

namespace {

// The short cut is parsed from its text form, and the new item is appended under parent.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const char* caption, const char* shortCut = "") {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  item->SetShortCut(TextToShortCut(shortCut));
  parent->Add(item);
  return item;
}

// Returns a heap bitmap that the caller owns; main keeps it in a unique_ptr. The image is handed
// over as encoded BMP bytes through SetData.
TBitmap* SampleGlyph(TComponent* owner) {
  // A 32x16 two-glyph bitmap: a green arrow, then its grey disabled twin.
  QImage image(32, 16, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int g = 0; g < 2; ++g) {
    p.setBrush(g == 0 ? QColor(0, 150, 0) : QColor(150, 150, 150));
    p.setPen(Qt::NoPen);
    // Offsetting by g * 16 puts glyph 0 in the left half and glyph 1 in the right. For g = 1 the
    // points are (19,3), (29,8) and (19,13).
    QPolygon arrow({QPoint(g * 16 + 3, 3), QPoint(g * 16 + 13, 8), QPoint(g * 16 + 3, 13)});
    p.drawPolygon(arrow);
  }
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  auto* bmp = new TBitmap;
  bmp->SetData(std::string(bytes.constData(), size_t(bytes.size())));
  (void)owner;
  return bmp;
}

// A bitmap of four 16 x 16 glyphs for the states up, disabled, clicked and
// stays down: one arrow in four colours on a magenta (transparent) ground.
std::unique_ptr<TBitmap> StateGlyph(int count) {
  // Glyph g takes colours[g], so count must not exceed these four colours. main asks for 1 or 4.
  const QColor colors[] = {QColor(0, 150, 0), QColor(150, 150, 150), QColor(0, 80, 220), QColor(230, 120, 0)};
  // 16 pixels per glyph, so count 4 gives a 64 x 16 image.
  QImage image(16 * count, 16, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  for (int g = 0; g < count; ++g) {
    p.setBrush(colors[g]);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({QPoint(g * 16 + 3, 3), QPoint(g * 16 + 13, 8), QPoint(g * 16 + 3, 13)}));
  }
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetData(std::string(bytes.constData(), size_t(bytes.size())));
  return bmp;
}

// A table of 2000 sales rows (some without a region or an amount) in a
// STANDARD directory, and a unidirectional query on it.
TQuery* SalesQuery(TComponent* owner, const AnsiString& dir) {
  // A throwaway query used only to create and fill the table in dir, which serves as the database
  // name.
  TQuery make(nullptr);
  make.SetDatabaseName(dir);
  make.SQL()->SetText("create table sales (ID INTEGER, REGION VARCHAR(12), AMOUNT INTEGER, SOLD DATE)");
  make.ExecSQL();
  // The recursive CTE counts n from 1 to 2000. The region is null every 9th row, otherwise a
  // 5-character slice: n 1 gives South, n 4 gives North. The amount is null every 7th row,
  // otherwise n*37 % 1000, so n 30 gives 110. The date is offset by n % 300 days.
  make.SQL()->SetText(
      "insert into sales with recursive c(n) as (select 1 union all select n + 1 from c where n < 2000) "
      "select n, case when n % 9 = 0 then null else substr('NorthSouthEast West ', 1 + 5 * (n % 4), 5) end, "
      "case when n % 7 = 0 then null else n * 37 % 1000 end, date('2026-01-01', '+' || (n % 300) || ' days') from c");
  make.ExecSQL();
  auto* q = new TQuery(owner);
  q->SetName("Sales");
  q->SetDatabaseName(dir);
  // The query the grid shows is unidirectional and ordered by ID.
  q->SetUniDirectional(true);
  q->SQL()->SetText("select ID, REGION, AMOUNT, SOLD from sales order by ID");
  return q;
}

// The third page: what a design surface and an object inspector are made of.
TTabSheet* BuildInputPage(TForm* form, TPageControl* pages) {
  auto* page = NewControl<TTabSheet>(form, pages, "Input");
  page->SetCaption("Input");

  // A paint box that draws a ruler grid and a cross where the mouse is.
  auto* box = NewControl<TPaintBox>(form, page, "Surface");
  box->SetBounds(12, 12, 360, 240);
  auto* where = NewControl<TLabel>(form, page, "Where");
  where->SetBounds(12, 258, 360, 18);
  where->SetCaption("Move the mouse over the surface; drag with a button down");
  // Shared by the paint and mouse handlers so both see the same point after this function returns.
  // It starts at the centre of the 360 x 240 box.
  auto cross = std::make_shared<TPoint>(TPoint{180, 120});
  // Each repaint fills white, draws silver lines every 20 pixels and a red cross through the
  // stored point, then a yellow box with a label caption standing in for a design-surface control.
  box->OnPaint = [box, cross](TObject*) {
    TCanvas* c = box->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, box->Width(), box->Height()});
    c->Pen()->SetColor(clSilver);
    for (int x = 0; x < box->Width(); x += 20) {
      c->MoveTo(x, 0);
      c->LineTo(x, box->Height());
    }
    for (int y = 0; y < box->Height(); y += 20) {
      c->MoveTo(0, y);
      c->LineTo(box->Width(), y);
    }
    c->Pen()->SetColor(clRed);
    c->MoveTo(cross->X, 0);
    c->LineTo(cross->X, box->Height());
    c->MoveTo(0, cross->Y);
    c->LineTo(box->Width(), cross->Y);
    c->Brush()->SetColor(clYellow);
    c->Pen()->SetColor(clNavy);
    c->Rectangle(60, 40, 160, 90);
    c->TextOut(66, 56, "qrLabel1");
  };
  // Stores the mouse position and lists the held keys and button; x 40, y 25 with Ctrl reads "x
  // 40, y 25  Ctrl". Invalidate then makes OnPaint redraw the cross there.
  box->OnMouseMove = [box, cross, where](TObject*, TShiftState shift, int32_t x, int32_t y) {
    *cross = TPoint{x, y};
    where->SetCaption("x " + IntToStr(x) + ", y " + IntToStr(y) + (shift.Contains(ssShift) ? "  Shift" : "") +
                      (shift.Contains(ssCtrl) ? "  Ctrl" : "") + (shift.Contains(ssLeft) ? "  left button" : ""));
    box->Invalidate();
  };

  // An inspector: names and values, an editor over the current value cell.
  auto* grid = NewControl<TStringGrid>(form, page, "Inspector");
  grid->SetBounds(390, 12, 380, 190);
  grid->SetColCount(2);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetDefaultRowHeight(18);
  // Two columns of 180 pixels fit the 380-pixel grid and leave room for the lines between them.
  grid->SetDefaultColWidth(180);
  grid->SetOptions(grid->Options() << goColSizing);
  // Ten name/value pairs. SetRowCount(10) and the loop bound have to match this count.
  const char* rows[][2] = {{"Alignment", "taLeftJustify"}, {"AutoSize", "False"}, {"Caption", "Total"},
                           {"Font", "(TFont)"},           {"Height", "17"},      {"Left", "120"},
                           {"Name", "qrLabel1"},          {"Top", "4"},          {"Transparent", "True"},
                           {"Width", "60"}};
  grid->SetRowCount(10);
  for (int r = 0; r < 10; ++r) {
    grid->SetCells(0, r, rows[r][0]);
    grid->SetCells(1, r, rows[r][1]);
  }
  // Only the value column can become the current cell. A click on a name leaves the selection
  // where it was.
  grid->OnSelectCell = [](TObject*, int32_t col, int32_t, bool& can) { can = col == 1; };
  grid->OnDrawCell = [grid](TObject*, int32_t col, int32_t, TRect rect, TGridDrawState) {
    if (col != 0) return;  // names in navy on the grid's own drawing
    TCanvas* c = grid->Canvas();
    c->Pen()->SetColor(clNavy);
    c->MoveTo(rect.Right - 1, rect.Top);
    c->LineTo(rect.Right - 1, rect.Bottom);
  };
  // The current cell is the Caption value in row 2, the same row the text editor is placed over.
  grid->SetCol(1);
  grid->SetRow(2);
  // Puts an editor over the value cell of the given row. A full editor keeps one pixel free for
  // the grid line. An ellipsis button is an 18-pixel square at the cell's right edge.
  auto place = [grid](TControl* editor, int row, bool ellipsis) {
    TRect cell = grid->CellRect(1, row);
    if (ellipsis) editor->SetBounds(cell.Right - 18, cell.Top, 18, cell.Height());
    else editor->SetBounds(cell.Left, cell.Top, cell.Width() - 1, cell.Height());
  };
  auto* edit = NewControl<TEdit>(form, grid, "EditStr");
  // The editors are children of the grid and are kept out of the tab order.
  edit->SetTabStop(false);
  edit->SetText("Total");
  place(edit, 2, false);
  auto* pick = NewControl<TComboBox>(form, grid, "ComboEnum");
  pick->SetTabStop(false);
  pick->SetStyle(csDropDownList);
  // Index 1 is True, matching the Transparent value in row 8 that this list covers.
  pick->Items()->SetCommaText("False,True");
  pick->SetItemIndex(1);
  place(pick, 8, false);
  auto* more = NewControl<TSpeedButton>(form, grid, "Ellipsis");
  more->SetCaption("...");
  more->SetFlat(false);
  // Row 3 holds Font, whose "(TFont)" value gets the ellipsis button instead of a text editor.
  place(more, 3, true);

  // Labels with accelerators on a group box, each focusing its edit.
  auto* group = NewControl<TGroupBox>(form, page, "Margins");
  group->SetCaption("Page margins");
  group->SetBounds(390, 210, 380, 110);
  // A single & marks the accelerator letter. "&&" shows a literal ampersand, so the third label
  // has no accelerator.
  const char* captions[] = {"&Top margin", "&Left margin", "Tom && Jerry"};
  for (int i = 0; i < 3; ++i) {
    auto* label = NewControl<TLabel>(form, group, "MarginLabel" + IntToStr(i));
    label->SetCaption(captions[i]);
    // Rows are 26 pixels apart, and each label sits 2 pixels lower than its edit so their text
    // lines up.
    label->SetBounds(12, 24 + i * 26, 110, 20);
    auto* value = NewControl<TEdit>(form, group, "MarginEdit" + IntToStr(i));
    value->SetBounds(130, 22 + i * 26, 90, 22);
    // Pressing a label's accelerator moves focus to the edit beside it.
    label->SetFocusControl(value);
  }
  auto* date = NewControl<TDateTimePicker>(form, group, "Printed");
  date->SetDateTime(EncodeDate(2026, 12, 12));
  date->SetBounds(236, 22, 130, 22);

  // A timer counting while the window is open.
  auto* ticks = NewControl<TLabel>(form, page, "Ticks");
  ticks->SetBounds(12, 290, 360, 18);
  // Owned by the form. The shared count outlives this function, and the first tick after 500 ms
  // shows 1.
  auto* timer = new TTimer(form);
  timer->SetInterval(500);
  auto count = std::make_shared<int>(0);
  timer->OnTimer = [ticks, count](TObject*) { ticks->SetCaption("Timer ticks: " + IntToStr(++*count)); };
  ticks->SetCaption("Timer ticks: 0");
  return page;
}

// The main menu: File and Run with their short cuts.
void AddMenus(TForm* form) {
  auto* menu = new TMainMenu(form);
  TMenuItem* file = AddItem(form, menu->Items(), "&File");
  AddItem(form, file, "&Open...", "Ctrl+O");
  AddItem(form, file, "&Save", "F2");
  AddItem(form, file, "-");
  TMenuItem* exit = AddItem(form, file, "E&xit");
  // Exit closes the form, which ends the application's run loop.
  exit->OnClick = [form](TObject*) { form->Close(); };
  TMenuItem* run = AddItem(form, menu->Items(), "&Run");
  AddItem(form, run, "&Preview", "F9");
  AddItem(form, run, "Step", "Ctrl+F8")->SetChecked(true);
  AddItem(form, menu->Items(), "&Help");
  form->SetMenu(menu);
}

// The tool bar of speed buttons above and the status bar below; answers the status bar.
TStatusBar* AddToolsAndStatus(TForm* form, TBitmap* glyph) {
  // 34 pixels high fits the 26-pixel buttons placed 4 pixels from the top.
  auto* tools = NewControl<TPanel>(form, form, "Tools");
  tools->SetAlign(alTop);
  tools->SetHeight(34);
  tools->SetCaption("");
  for (int i = 0; i < 3; ++i) {
    auto* sb = NewControl<TSpeedButton>(form, tools, "Speed" + IntToStr(i));
    sb->SetBounds(4 + i * 28, 4, 26, 26);
    sb->SetGlyph(glyph);
    // Two glyphs, because SampleGlyph puts the normal and the grey image side by side in one
    // bitmap.
    sb->SetNumGlyphs(2);
    sb->SetGroupIndex(1);
    sb->SetHint("Speed button " + IntToStr(i));
  }
  // All three buttons share group index 1, and Speed0 starts pressed.
  static_cast<TSpeedButton*>(tools->FindChildControl("Speed0"))->SetDown(true);
  auto* status = NewControl<TStatusBar>(form, form, "Status");
  status->AddPanel()->SetText("Row 1");
  // Only the first panel gets a fixed width of 80.
  status->Panels(0)->SetWidth(80);
  status->AddPanel()->SetText("Ready");
  return status;
}

// The standard controls of the first page; answers the memo (it has a popup menu).
TMemo* AddStandardControls(TForm* form, TWinControl* basic, TBitmap* glyph) {
  auto* label = NewControl<TLabel>(form, basic, "Label1");
  label->SetCaption("Report name:");
  label->SetBounds(12, 14, 90, 16);
  auto* edit = NewControl<TEdit>(form, basic, "Edit1");
  edit->SetText("Sales by region");
  edit->SetBounds(104, 10, 200, 24);
  auto* combo = NewControl<TComboBox>(form, basic, "Combo1");
  combo->Items()->SetCommaText("A4,Letter,Legal");
  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(0);
  combo->SetBounds(320, 10, 120, 24);
  auto* memo = NewControl<TMemo>(form, basic, "Memo1");
  // Memo lines are split at CR LF.
  memo->Lines()->SetText("SELECT *\r\nFROM customer\r\nWHERE country = 'PL'\r\n");
  memo->SetBounds(12, 44, 292, 90);
  auto* list = NewControl<TListBox>(form, basic, "List1");
  // The quotes keep "Page footer" as one item despite its space.
  list->Items()->SetCommaText("Title,Detail,Summary,\"Page footer\"");
  list->SetItemIndex(1);
  list->SetBounds(320, 44, 120, 90);
  auto* check = NewControl<TCheckBox>(form, basic, "Check1");
  check->SetCaption("Auto-save before run");
  check->SetChecked(true);
  check->SetBounds(12, 146, 180, 20);
  auto* radio1 = NewControl<TRadioButton>(form, basic, "Radio1");
  radio1->SetCaption("Portrait");
  radio1->SetChecked(true);
  radio1->SetBounds(200, 146, 100, 20);
  auto* radio2 = NewControl<TRadioButton>(form, basic, "Radio2");
  radio2->SetCaption("Landscape");
  radio2->SetBounds(300, 146, 100, 20);
  auto* group = NewControl<TGroupBox>(form, basic, "Group1");
  group->SetCaption("Margins");
  group->SetBounds(460, 10, 310, 124);
  auto* spin = NewControl<TSpinEdit>(form, group, "Spin1");
  spin->SetMaxValue(100);
  spin->SetValue(15);
  spin->SetBounds(12, 24, 80, 24);
  auto* date = NewControl<TDateTimePicker>(form, group, "Date1");
  date->SetDateTime(EncodeDate(2026, 12, 12));
  date->SetBounds(104, 24, 150, 24);
  auto* progress = NewControl<TProgressBar>(form, group, "Progress1");
  progress->SetPosition(60);
  progress->SetBounds(12, 62, 242, 18);
  auto* rg = NewControl<TRadioGroup>(form, basic, "RadioGroup1");
  rg->SetCaption("Export to");
  rg->Items()->SetCommaText("PDF,HTML,XLS,RTF");
  // Two columns for four items lay them out in two rows.
  rg->SetColumns(2);
  rg->SetItemIndex(0);
  rg->SetBounds(12, 176, 292, 80);
  auto* ok = NewControl<TBitBtn>(form, basic, "OkBtn");
  ok->SetKind(bkOK);
  // The bkOK kind's own picture is replaced by the two-glyph sample bitmap.
  ok->SetGlyph(glyph);
  ok->SetNumGlyphs(2);
  ok->SetBounds(320, 190, 90, 28);
  auto* cancel = NewControl<TButton>(form, basic, "CancelBtn");
  cancel->SetCaption("Cancel");
  cancel->SetBounds(420, 190, 90, 28);
  auto* bevel = NewControl<TBevel>(form, basic, "Bevel1");
  bevel->SetShape(bsTopLine);
  bevel->SetBounds(12, 266, 760, 4);
  auto* shape = NewControl<TShape>(form, basic, "Shape1");
  shape->SetShape(stEllipse);
  shape->Brush()->SetColor(clYellow);
  shape->SetBounds(530, 150, 80, 60);
  auto* shape2 = NewControl<TShape>(form, basic, "Shape2");
  shape2->Brush()->SetColor(clAqua);
  shape2->Pen()->SetColor(clNavy);
  shape2->Pen()->SetWidth(2);
  shape2->SetBounds(630, 150, 80, 60);
  auto* image = NewControl<TImage>(form, basic, "Image1");
  image->Picture()->Bitmap()->Assign(*glyph);
  // The 32 x 16 bitmap is stretched into the 48 x 48 image control.
  image->SetStretch(true);
  image->SetBounds(730, 150, 48, 48);
  return memo;
}

// A rich text in two looks and a string grid of figures.
void AddRichTextAndGrid(TForm* form, TWinControl* basic) {
  auto* rich = NewControl<TRichEdit>(form, basic, "Rich1");
  rich->SetBounds(12, 280, 380, 120);
  TRichDocument doc;
  // Two paragraphs. The first two runs leave FontName unset, and the code run sets only its font.
  doc.Paragraphs.resize(2);
  doc.Paragraphs[0].Alignment = taCenter;
  TRichRun r1;
  r1.Text = "Rich text ";
  r1.Size = 14;
  r1.Style = TFontStyles{fsBold};
  r1.Color = clNavy;
  TRichRun r2;
  r2.Text = "in colour";
  r2.Size = 14;
  r2.Style = TFontStyles{fsItalic, fsUnderline};
  r2.Color = clRed;
  doc.Paragraphs[0].Runs = {r1, r2};
  TRichRun r3;
  r3.Text = "procedure Main; begin end;";
  r3.FontName = "Courier New";
  doc.Paragraphs[1].Runs = {r3};
  rich->SetDocument(doc);
  // Applied after SetDocument, it recolours every run of the second paragraph.
  rich->SetRowColor(1, clGreen);
  auto* grid = NewControl<TStringGrid>(form, basic, "Grid1");
  grid->SetColCount(4);
  grid->SetRowCount(5);
  const char* heads[] = {"", "Region", "Sales", "Share"};
  // Row 0 holds the headings. Column 0 of the data rows is numbered 1 to 4.
  for (int c = 0; c < 4; ++c) grid->SetCells(c, 0, heads[c]);
  const char* rows[][3] = {{"North", "1200", "31%"}, {"South", "800", "21%"}, {"East", "1100", "28%"}, {"West", "760", "20%"}};
  for (int r = 0; r < 4; ++r) {
    grid->SetCells(0, r + 1, IntToStr(r + 1));
    for (int c = 0; c < 3; ++c) grid->SetCells(c + 1, r + 1, rows[r][c]);
  }
  grid->SetColWidths(0, 30);
  grid->SetBounds(404, 280, 370, 120);
}

// The second page's scroll box and file choosers.
void AddScrollAndFiles(TForm* form, TWinControl* more) {
  auto* scroll = NewControl<TScrollBox>(form, more, "Scroll1");
  scroll->SetBounds(12, 12, 300, 200);
  for (int i = 0; i < 12; ++i) {
    auto* l = NewControl<TLabel>(form, scroll, "ScrollLabel" + IntToStr(i));
    l->SetCaption("Line " + IntToStr(i + 1) + " inside the scroll box");
    l->SetBounds(8, 8 + i * 24, 260, 18);
  }
  // 12 labels at 24-pixel steps reach 8 + 11 * 24 + 18 = 290 pixels, more than the box's 200, so
  // there is a vertical range. That range has to be known before the position set at the end of
  // this function is used.
  scroll->UpdateScrollRange();
  auto* folders = NewControl<TDirectoryListBox>(form, more, "Folders");
  folders->SetBounds(330, 12, 200, 200);
  auto* files = NewControl<TFileListBox>(form, more, "Files");
  files->SetBounds(540, 12, 230, 200);
  auto* filter = NewControl<TFilterComboBox>(form, more, "Filter");
  filter->SetBounds(540, 220, 230, 24);
  folders->SetFileList(files);
  // Both the folder list and the filter combo drive the same file list.
  filter->SetFileList(files);
  // Pairs of description and patterns separated by |, with ; between the patterns.
  filter->SetFilter("Image Files (*.bmp, *.ico)|*.bmp;*.ico|All files (*.*)|*.*");
  scroll->VertScrollBar()->SetPosition(60);
}

// The data-aware grid over a table made in dataDir.
void AddDataGrid(TForm* form, TWinControl* more, const QTemporaryDir& dataDir) {
  // The table goes into the temporary directory, whose path with a trailing slash is the database
  // name.
  TQuery* sales = SalesQuery(form, FromQString(dataDir.path()) + "/");
  auto* salesSource = new TDataSource(form);
  salesSource->SetDataSet(sales);
  auto* dbGrid = NewControl<TDBGrid>(form, more, "SalesGrid");
  dbGrid->SetBounds(12, 256, 440, 200);
  dbGrid->SetDataSource(salesSource);
  // Opened after the grid is connected. MoveBy(5) leaves the cursor on the sixth row, ID 6.
  sales->Open();
  sales->MoveBy(5);
}

// Speed and bitmap buttons in every glyph state.
void AddGlyphStates(TForm* form, TWinControl* more, TBitmap* four, TBitmap* one) {
  auto* states = NewControl<TGroupBox>(form, more, "States");
  states->SetCaption("Glyph states");
  states->SetBounds(466, 256, 304, 200);
  struct TStateButton {
    const char* Caption;
    TBitmap* Glyph;
    int Count;
    bool Enabled, Down;
  };
  // Five rows: the four-glyph bitmap up, disabled and pressed, and the single-glyph bitmap enabled
  // and disabled.
  const TStateButton stateButtons[] = {
      {"Up", four, 4, true, false},      {"Disabled", four, 4, false, false},
      {"Down", four, 4, true, true},     {"One glyph", one, 1, true, false},
      {"One, disabled", one, 1, false, false},
  };
  int top = 22;
  for (const TStateButton& b : stateButtons) {
    // Names carry the row's top (22, 56, 90, 124, 158), so every component name is unique.
    auto* sb = NewControl<TSpeedButton>(form, states, AnsiString("State") + IntToStr(top));
    sb->SetBounds(12, top, 26, 26);
    sb->SetGlyph(b.Glyph);
    sb->SetNumGlyphs(b.Count);
    sb->SetFlat(false);
    if (b.Down) {
      // The pressed button gets group 7 of its own before SetDown.
      sb->SetGroupIndex(7);
      sb->SetDown(true);
    }
    sb->SetEnabled(b.Enabled);
    auto* note = NewControl<TLabel>(form, states, AnsiString("Note") + IntToStr(top));
    note->SetCaption(b.Caption);
    note->SetBounds(46, top + 5, 100, 18);
    // The pressed row has no bitmap button beside it.
    if (!b.Down) {
      auto* bb = NewControl<TBitBtn>(form, states, AnsiString("Bit") + IntToStr(top));
      bb->SetCaption("Run");
      bb->SetBounds(170, top, 100, 26);
      bb->SetGlyph(b.Glyph);
      bb->SetNumGlyphs(b.Count);
      bb->SetEnabled(b.Enabled);
    }
    // Rows are 34 pixels apart, so the last one ends at 158 + 26 = 184, inside the 200-pixel group
    // box.
    top += 34;
  }

}

}  // namespace

int main(int argc, char** argv) {
  Application()->Initialize(argc, argv);
  Application()->SetTitle("vcl-demo");
  auto* form = Application()->CreateForm<TForm>();
  form->SetName("DemoForm");
  form->SetCaption("Every control - vcl-demo");
  form->SetBounds(40, 40, 820, 600);
  AddMenus(form);
  // The glyph bitmap stays alive until main returns. Buttons and the image receive only its raw
  // pointer.
  std::unique_ptr<TBitmap> glyph(SampleGlyph(form));
  TStatusBar* status = AddToolsAndStatus(form, glyph.get());
  auto* pages = NewControl<TPageControl>(form, form, "Pages");
  pages->SetAlign(alClient);
  auto* basic = NewControl<TTabSheet>(form, pages, "Basic");
  basic->SetCaption("Standard");
  auto* more = NewControl<TTabSheet>(form, pages, "More");
  more->SetCaption("More controls");

  TMemo* memo = AddStandardControls(form, basic, glyph.get());
  AddRichTextAndGrid(form, basic);
  AddScrollAndFiles(form, more);
  // Declared in main so the directory holding the sales table lasts as long as the window and its
  // open query.
  QTemporaryDir dataDir;
  AddDataGrid(form, more, dataDir);
  // Both state bitmaps live until main returns, because the buttons hold only raw pointers to
  // them.
  std::unique_ptr<TBitmap> four = StateGlyph(4), one = StateGlyph(1);
  AddGlyphStates(form, more, four.get(), one.get());
  // The form's icon is set from the four-state bitmap's bytes.
  form->Icon()->SetData(four->Data());

  TTabSheet* input = BuildInputPage(form, pages);
  // The page switch works only with exactly four arguments, as in "--grab file.png --more".
  if (argc == 4 && std::strcmp(argv[3], "--more") == 0) pages->SetActivePage(more);
  if (argc == 4 && std::strcmp(argv[3], "--input") == 0) pages->SetActivePage(input);

  auto* popup = new TPopupMenu(form);
  AddItem(form, popup->Items(), "Copy");
  AddItem(form, popup->Items(), "Paste");
  memo->SetPopupMenu(popup);

  // Shows the form and runs ten rounds of messages so layout and painting settle. It then grabs
  // the window and exits with 0 when the picture was saved and 1 when it was not.
  if (argc >= 3 && std::strcmp(argv[1], "--grab") == 0) {
    form->Show();
    for (int i = 0; i < 10; ++i) Application()->ProcessMessages();
    QPixmap shot = form->Widget()->grab();
    // When VCL_DEMO_DEBUG is set, the status bar and page control geometry go to stderr.
    if (getenv("VCL_DEMO_DEBUG")) {
      TRect s = status->BoundsRect(), pg = pages->BoundsRect();
      fprintf(stderr, "status %d %d %d %d vis %d; pages %d %d %d %d; client %d x %d\n", s.Left, s.Top, s.Right, s.Bottom,
              status->Widget()->isVisible(), pg.Left, pg.Top, pg.Right, pg.Bottom, form->ClientWidth(), form->ClientHeight());
    }
    return shot.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
  }
  // Without --grab, the window stays open until it is closed.
  Application()->Run();
  return 0;
}
