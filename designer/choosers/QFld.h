// The field chooser: the report's system values and, for each query of the
// report form, its record count and the fields of an open query.
#pragma once

#include "ChooserForm.h"
#include "ExtCtrls.h"

class TA_ReportForm;

// What "Another &DataSet..." returns: the caller offers the other datasets.
inline constexpr const char* AnotherDataSetMarker = "@@@@";

// The name of a field type by the platform's type code; "Unknown" for a code
// outside the table.
AnsiString FieldTypeName(int code);

// The field chooser (caption "System & DB fields") with "&Add", "Another
// &DataSet..." and "&Close".
class TF_QFld : public TChooserForm {
  DECLARE_CLASS(TF_QFld, TChooserForm)
public:
  // reportForm: whose queries Q1..Q6 are listed (none: only the system
  // values); modifyDataSet: whether "Another &DataSet..." is offered.
  TF_QFld(TComponent* owner, TA_ReportForm* reportForm = nullptr, bool modifyDataSet = true);
  ~TF_QFld() override;

protected:
  // The list is built anew on every activation: the queries may have
  // opened, closed or changed their SQL since.
  void RebuildEntries() override;

private:
  void AddQueryEntries(int n);
  TA_ReportForm* FReportForm;
};

// The chooser while it is open; nullptr otherwise.
extern TF_QFld* F_QFld;

// Opens the field chooser at left, top (screen pixels) over the report
// form's queries: the chosen text, empty when closed without a choice, or
// AnotherDataSetMarker. modifyDataSet is the designer's dataset-modification
// permission.
AnsiString ChooseField(int left, int top, TA_ReportForm* reportForm, bool modifyDataSet);
