// The field chooser's entries: three system values, then per query its
// record count and, while it is open, one entry per field with its size and
// type name.
#include "QFld.h"

#include <array>

#include "DBTables.h"
#include "FormParts.h"
#include "uReport1.h"

namespace {

// Indexed by field type code; the static_assert ties the size to ftGuid + 1, so the table and the
// type codes cannot drift apart silently.
const std::array<const char*, 36> FieldTypeNames = {
    "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Money", "Binary-Coded Decimal",
    "Date", "Time", "DateTime", "Fixed bytes", "Variable bytes", "Auto-incrementing integer", "Binary Large",
    "Text memo", "Bitmap", "Formatted text memo", "Paradox OLE", "dBASE OLE", "Binary", "Cursor Oracle",
    "Fixed character", "Wide string", "Large integer", "Abstract Data", "Array", "REF", "DataSet",
    "BLOB Oracle 8", "CLOB Oracle 8", "Data  undetermined", "Ref. interfaces", "Ref. IDispatch", "GUID unique"};
static_assert(FieldTypeNames.size() == size_t(ftGuid) + 1, "one name per field type code");

// The field's expression, padded to the note column (a longer one is kept whole).
constexpr size_t FieldTextWidth = 19;

}  // namespace

// A code outside the table, such as -1 or 40, yields "Unknown".
AnsiString FieldTypeName(int code) {
  return code >= 0 && size_t(code) < FieldTypeNames.size() ? FieldTypeNames[size_t(code)] : "Unknown";
}

TF_QFld* F_QFld = nullptr;

BEGIN_CLASS(TF_QFld) {}

TF_QFld::TF_QFld(TComponent* owner, TA_ReportForm* reportForm, bool modifyDataSet)
    : TChooserForm(owner), FReportForm(reportForm) {
  SetCaption("System & DB fields");
  SetBounds(0, 0, 420, 380);
  TPanel* panel = NewBarePanel(this, "Panel1", alBottom, 40);
  NewButton(this, panel, "AddBtn", "&Add", 8, 8, 90, 26)->OnClick = [this](TObject*) { TakeEntry(); };
  TButton* another = NewButton(this, panel, "AnotherDataSetBtn", "Another &DataSet...", 106, 8, 150, 26);
  another->SetEnabled(modifyDataSet);
  // The marker is a text no entry can produce, so the caller can tell this button apart from a
  // chosen entry.
  another->OnClick = [this](TObject*) { CloseWith(AnotherDataSetMarker); };
  TButton* close = NewButton(this, panel, "CloseBtn", "&Close", 264, 8, 90, 26);
  // Close gives mrCancel, for which Choose returns an empty text.
  close->SetModalResult(mrCancel);
  close->SetCancel(true);
}

TF_QFld::~TF_QFld() {
  if (F_QFld == this) F_QFld = nullptr;
}

// Rebuilt on every activation so that queries opened or closed since the last showing are
// reflected; "Date   :s." inserts " Date".
void TF_QFld::RebuildEntries() {
  ListBox1()->Items()->Updating([this] {
    ClearEntries();
    AddEntry("Date                 :s.");
    AddEntry("Time                 :s.");
    AddEntry("QuickRep1.PageNumber :i.");
    if (FReportForm)
      for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) AddQueryEntries(n);
  });
}

void TF_QFld::AddQueryEntries(int n) {
  TQuery* query = FReportForm->Query(n);
  if (!query) return;
  AddEntry(query->Name() + ".RecordCount      :i.");
  // A closed query contributes only its record count; its field definitions are refreshed before
  // the fields are read.
  if (!query->Active()) return;
  query->FieldDefs().Update();
  const TFields& fields = query->Fields();
  for (int i = 0; i < fields.Count(); ++i) {
    const TField* field = fields[i];
    // Quotes in a name are doubled so that the inserted text reads back as the name.
    AnsiString text = query->Name() + ".F(" + QuotedStr(field->FieldName()) + ")";
    const AnsiString insertText = text;
    // "Q1.F('N')" has 9 characters and is padded to 19 so the notes line up; a longer one is kept
    // whole.
    if (text.size() < FieldTextWidth) text.resize(FieldTextWidth, ' ');
    // The unpadded text is passed explicitly because a field name may contain ":", which would cut
    // the default insert text short.
    AddEntry(text + " :" + IntToStr(field->DataSize()) + " " + FieldTypeName(field->DataType()), insertText);
  }
}

// The form is destroyed when this returns, and its destructor clears F_QFld.
AnsiString ChooseField(int left, int top, TA_ReportForm* reportForm, bool modifyDataSet) {
  auto form = std::make_unique<TF_QFld>(nullptr, reportForm, modifyDataSet);
  F_QFld = form.get();
  return form->Choose(left, top);
}
