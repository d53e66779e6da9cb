// Member operations on datasets: opening, moving, counting, locating, field
// values, table names, the SQL segments of a query and its parameters.
#include <algorithm>
#include <array>

#include "DBTables.h"
#include "ExprMembersInternal.h"
#include "ExprSupport.h"
#include "SelectCount.h"
#include "uParseQuery.h"

namespace {

namespace Msg {
// Format strings for ReportScriptErrorFmt. Each takes one %s, which the callers below fill with
// the member's identifier. For FieldNotExists it is the identifier followed by the field name in
// parentheses, e.g. ASINTEGER(NAME).
constexpr const char* StateError = "ERROR %s";
constexpr const char* FieldNotExists = "Field %s  not exists";
constexpr const char* NotInteger = "Not Integer Field  %s  ";
constexpr const char* NotFloat = "Not Float Field  %s  ";
constexpr const char* NotBoolean = "Not Boolean Field  %s  ";
constexpr const char* NotDate = "Not DATEtime Field  %s  ";
constexpr const char* NotTime = "Not dateTIME Field  %s  ";
}  // namespace Msg

// The class name must match exactly. A dataset of any other class name, even a descendant of these
// three, makes DataSetMember return nullptr.
bool IsMemberDataSet(const TObject* object) {
  const AnsiString& name = object->ClassName();
  return name == "TDataSet" || name == "TQuery" || name == "TTable";
}

// Query-only members (EXECSQL, the segment members, SELECTCOUNT) go through here. On a TTable or
// plain TDataSet they throw EExpression instead of returning a value. The static_cast rests on the
// class-name check just made.
TQuery& QueryOf(TDataSet& dataSet) {
  if (dataSet.ClassName() != "TQuery") throw EExpression("Not a query");
  return static_cast<TQuery&>(dataSet);
}

// The field definitions must name the field; a closed dataset reads them anew.
bool FieldDefined(TDataSet& dataSet, const TMemberCall& call, const AnsiString& field) {
  if (!dataSet.Active()) dataSet.FieldDefs().Update();
  // IndexOf gives a negative index when the name is absent. The name is looked up as passed by the
  // script.
  if (dataSet.FieldDefs().IndexOf(field) >= 0) return true;
  ReportScriptErrorFmt(Msg::FieldNotExists, {call.Identifier + "(" + field + ")"});
  return false;
}

// Gives the name DATATYPE returns. TFieldType values that are not listed here all yield "X".
const char* DataTypeName(TFieldType type) {
  switch (type) {
    case ftString: return "STRING";
    case ftSmallint:
    case ftInteger:
    case ftWord: return "INTEGER";
    case ftBoolean: return "BOOLEAN";
    case ftFloat: return "FLOAT";
    case ftCurrency: return "CURRENCY";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftDateTime: return "DATETIME";
    case ftBytes: return "BYTES";
    case ftVarBytes: return "VARBYTES";
    case ftAutoInc: return "AUTOINC";
    case ftBlob: return "BLOB";
    case ftMemo: return "MEMO";
    case ftGraphic: return "GRAPHIC";
    case ftFmtMemo: return "FTMMEMO";
    default: return "X";
  }
}

// A field value read as asked; a failure reports the member's message.
template <class Read>
IValuePtr FieldValue(TDataSet& dataSet, const TMemberCall& call, const char* failure, Read read) {
  // EExpression is rethrown so that script errors raised inside the read pass through unchanged.
  // Any other std::exception, such as a failed conversion, is reported with the given format. It
  // then yields a false boolean rather than a value of the asked kind.
  try {
    return read(*dataSet.FieldByName(call.Text(0)));
  } catch (const EExpression&) {
    throw;
  } catch (const std::exception&) {
    ReportScriptErrorFmt(failure, {call.Identifier});
    return MemberBoolean(false);
  }
}

IValuePtr FieldMember(TDataSet& dataSet, const TMemberCall& call) {
  // FIELDCOUNT takes no parameter, so it is handled before the parameter check. It counts the
  // definitions even of a closed dataset.
  if (call.Code == mcFieldCount) {
    if (!dataSet.Active()) dataSet.FieldDefs().Update();
    return MemberInteger(dataSet.FieldDefs().Count());
  }
  if (!call.NeedsParameters()) return MemberBoolean(false);
  const AnsiString field = call.Text(0);
  if (!FieldDefined(dataSet, call, field)) return MemberBoolean(false);
  // FieldDefined has just confirmed the name, so the result of Find is dereferenced without a
  // check.
  const TFieldDef& def = *dataSet.FieldDefs().Find(field);
  switch (call.Code) {
    case mcDataType: return MemberString(DataTypeName(def.DataType));
    case mcDataSize: return MemberInteger(def.Size);
    case mcField: return MemberString(def.Name);
    // ASSTRING turns any std::exception into an empty string and reports nothing, unlike the typed
    // readers below.
    case mcAsString:
      try {
        return MemberString(dataSet.FieldByName(field)->AsString());
      } catch (const std::exception&) {
        return MemberString(AnsiString());
      }
    case mcAsInteger:
      return FieldValue(dataSet, call, Msg::NotInteger, [](TField& f) { return MemberInteger(f.AsInteger()); });
    case mcAsFloat:
      return FieldValue(dataSet, call, Msg::NotFloat, [](TField& f) { return MemberFloat(f.AsFloat()); });
    case mcAsBoolean:
      return FieldValue(dataSet, call, Msg::NotBoolean, [](TField& f) { return MemberBoolean(f.AsBoolean()); });
    case mcAsDate:
      return FieldValue(dataSet, call, Msg::NotDate, [](TField& f) { return MemberString(DateToStr(f.AsDateTime())); });
    case mcAsTime:
      return FieldValue(dataSet, call, Msg::NotTime, [](TField& f) { return MemberString(TimeToStr(f.AsDateTime())); });
    // ASDATETIME returns the raw date-time number as a float. It has no catch, so a failure
    // propagates to the caller.
    case mcAsDateTime: return MemberFloat(dataSet.FieldByName(field)->AsDateTime());
    // Returning nullptr tells the caller that this code was not handled.
    default: return nullptr;
  }
}

// The field name is checked even on a closed dataset, by re-reading the definitions. Locate itself
// runs only on an open dataset, and a closed one gives false with no report. The search never
// distinguishes case. LOCATEPARCIAL adds a partial key, so "smi" finds a value starting with
// "Smith".
IValuePtr LocateMember(TDataSet& dataSet, const TMemberCall& call) {
  if (!call.NeedsParameters()) return MemberBoolean(false);
  const AnsiString fields = call.Text(0);
  // FieldDefined looks the first parameter up as a single field name.
  if (!FieldDefined(dataSet, call, fields)) return MemberBoolean(false);
  const AnsiString value = call.Text(1);
  if (!dataSet.Active()) return MemberBoolean(false);
  TLocateOptions options{loCaseInsensitive};
  if (call.Code == mcLocatePartial) options << loPartialKey;
  return MemberBoolean(dataSet.Locate(fields, value, options));
}

// The match at [at, at + length) counts only when a separator sits on both sides. Requiring at > 0
// and at + length < size guarantees that both neighbours exist. For example, in ";A\r\nB;" the
// match of "B" at 4 has '\n' before it and ';' after, so it counts. In ";AB;" the match of "A" at
// 1 is followed by 'B', so it does not.
bool FramedBySeparators(const AnsiString& text, size_t at, size_t length) {
  constexpr std::array<char, 6> separators = {'\n', '\r', ',', '.', ';', '\\'};
  auto separator = [&](char c) { return std::find(separators.begin(), separators.end(), c) != separators.end(); };
  // Because '.' and '\\' are separators, "ORDERS" counts in ";ORDERS.DB;", where the name is
  // followed by an extension.
  return at > 0 && at + length < text.size() && separator(text[at - 1]) && separator(text[at + length]);
}

// Only TDBDataSet descendants can ask their session for table names; any other dataset gives
// false. An empty database name falls back to the current directory.
bool TableExists(TDataSet& dataSet, const AnsiString& table) {
  auto* dbDataSet = dynamic_cast<TDBDataSet*>(&dataSet);
  if (!dbDataSet) return false;
  AnsiString database = dbDataSet->DatabaseName();
  if (database.empty()) database = GetCurrentDir();
  TStringList names;
  dbDataSet->DBSession().GetTableNames(database, "*", false, false, names);
  AnsiString joined;
  for (int i = 0; i < names.Count(); ++i) joined += (i ? "\r\n" : "") + names.Strings(i);
  // The names are joined by CRLF and wrapped in ';', so every name has a separator on each side.
  // Both sides are upper-cased, so the match ignores case.
  const AnsiString text = ";" + AnsiUpperCase(joined) + ";";
  const AnsiString wanted = AnsiUpperCase(table);
  if (wanted.empty()) return false;
  // Each occurrence is tried, stepping one character past the last one. With CUSTOMERS and CUST,
  // the match of CUST inside CUSTOMERS fails on the 'O' that follows it. The next match, after
  // "\r\n" and before ';', succeeds.
  for (size_t at = text.find(wanted); at != AnsiString::npos; at = text.find(wanted, at + 1))
    if (FramedBySeparators(text, at, wanted.size())) return true;
  return false;
}

IValuePtr SegmentMember(TDataSet& dataSet, const TMemberCall& call) {
  // SELECTCOUNT needs no parameter and runs before the parameter check.
  if (call.Code == mcSelectCount) return MemberInteger(SelectCount(QueryOf(dataSet)));
  if (!call.NeedsParameters()) return MemberBoolean(false);
  TQuery& query = QueryOf(dataSet);
  const AnsiString argument = call.Text(0);
  // GetSegment, ChangeSegment, AddToWhere and GetSQLText take no SQL text themselves, so they act
  // on what this ParseSQL call last read. It must therefore come first.
  ParseSQL(query.SQL()->Text());
  // GETSEGMENT only reads. The query and its SQL stay as they were.
  if (call.Code == mcGetSegment) return MemberString(GetSegment(argument));
  if (call.Code == mcChangeSegment) ChangeSegment(argument);
  else AddToWhere(argument);
  // The query is left closed with the rebuilt text. A script must OPEN it again to get rows from
  // the new SQL.
  query.Close();
  query.SQL()->SetText(GetSQLText());
  return MemberBoolean(true);
}

// The first parameter is the parameter's name, so the value is always parameter 1. Dates and times
// arrive as floats. An unlisted code leaves the parameter unchanged.
void SetParam(TParam& param, int code, const TMemberCall& call) {
  switch (code) {
    case mcParamInteger: param.SetAsInteger(call.Integer(1)); break;
    case mcParamBoolean: param.SetAsBoolean(call.Boolean(1)); break;
    case mcParamString: param.SetAsString(call.Text(1)); break;
    case mcParamDateTime: param.SetAsDateTime(call.Float(1)); break;
    case mcParamDate: param.SetAsDate(call.Float(1)); break;
    case mcParamTime: param.SetAsTime(call.Float(1)); break;
    case mcParamFloat: param.SetAsFloat(call.Float(1)); break;
    default: break;
  }
}

IValuePtr ParamMember(TDataSet& dataSet, const TMemberCall& call) {
  if (!call.NeedsParameters()) return MemberBoolean(false);
  const AnsiString name = call.Text(0);
  // Parameters are looked up only on a TQuery.
  auto* query = dataSet.ClassName() == "TQuery" ? static_cast<TQuery*>(&dataSet) : nullptr;
  TParam* param = query ? query->FindParam(name) : nullptr;
  // When the dataset is not a TQuery, or has no parameter of this name, the result is true and
  // nothing is set. Only a failing assignment yields false.
  if (!param) return MemberBoolean(true);
  try {
    SetParam(*param, call.Code, call);
  } catch (const std::exception&) {
    ReportScriptError("Invalid Field " + name + " parameter" + " or dataset is busy");
    return MemberBoolean(false);
  }
  return MemberBoolean(true);
}

// ISEMPTY, EOF, BOF: a failure names the member.
IValuePtr StateMember(TDataSet& dataSet, const TMemberCall& call) {
  try {
    // The dispatcher sends only ISEMPTY, EOF and BOF here, so any code that is neither ISEMPTY nor
    // EOF reads Bof.
    if (call.Code == mcIsEmpty) return MemberBoolean(dataSet.IsEmpty());
    return MemberBoolean(call.Code == mcEof ? dataSet.Eof() : dataSet.Bof());
  } catch (const std::exception&) {
    ReportScriptErrorFmt(Msg::StateError, {call.Identifier});
    return MemberBoolean(false);
  }
}

IValuePtr MoveMember(TDataSet& dataSet, const TMemberCall& call) {
  // MOVEBY returns an integer, whatever MoveBy returns, or 0 when the dataset is closed. The other
  // moves return false when closed and true after moving.
  if (call.Code == mcMoveBy) {
    if (!call.NeedsParameters()) return MemberBoolean(false);
    const int32_t distance = call.Integer(0);
    return MemberInteger(dataSet.Active() ? dataSet.MoveBy(distance) : 0);
  }
  if (!dataSet.Active()) return MemberBoolean(false);
  switch (call.Code) {
    case mcNext: dataSet.Next(); break;
    case mcPrior: dataSet.Prior(); break;
    case mcFirst: dataSet.First(); break;
    // The dispatcher sends only five codes here, so the default is LAST.
    default: dataSet.Last(); break;
  }
  return MemberBoolean(true);
}

}  // namespace

IValuePtr DataSetMember(TObject* object, const TMemberCall& call) {
  if (!IsMemberDataSet(object)) return nullptr;
  TDataSet& dataSet = *static_cast<TDataSet*>(object);
  switch (call.Code) {
    // OPEN, CLOSE and EXECSQL catch nothing, so their exceptions reach the caller. EXECSQL on a
    // non-query throws through QueryOf.
    case mcClose: dataSet.Close(); return MemberBoolean(true);
    case mcOpen: dataSet.Open(); return MemberBoolean(true);
    case mcExecSql: QueryOf(dataSet).ExecSQL(); return MemberBoolean(true);
    case mcIsEmpty:
    case mcEof:
    case mcBof: return StateMember(dataSet, call);
    case mcNext:
    case mcPrior:
    case mcFirst:
    case mcLast:
    case mcMoveBy: return MoveMember(dataSet, call);
    // -1 for a closed dataset keeps it apart from an open, empty one, which gives 0.
    case mcRecordCount: return MemberInteger(dataSet.Active() ? dataSet.RecordCount() : -1);
    case mcLocate:
    case mcLocatePartial: return LocateMember(dataSet, call);
    // An open dataset is asked about its live fields, and a closed one re-reads its definitions.
    // Unlike FieldDefined, a missing field is not reported.
    case mcFieldExists: {
      if (!call.NeedsParameters()) return MemberBoolean(false);
      const AnsiString field = call.Text(0);
      if (dataSet.Active()) return MemberBoolean(dataSet.FindField(field) != nullptr);
      dataSet.FieldDefs().Update();
      return MemberBoolean(dataSet.FieldDefs().IndexOf(field) >= 0);
    }
    case mcTableExists:
      if (!call.NeedsParameters()) return MemberBoolean(false);
      return MemberBoolean(TableExists(dataSet, call.Text(0)));
    case mcGetSegment:
    case mcChangeSegment:
    case mcAddToWhere:
    case mcSelectCount: return SegmentMember(dataSet, call);
    default: break;
  }
  // These ranges depend on each group's codes being contiguous in the keyword table. FIELDCOUNT,
  // which FieldMember handles itself, must fall inside the first range.
  if (call.Code >= mcDataType && call.Code <= mcAsDateTime) return FieldMember(dataSet, call);
  if (call.Code >= mcParamInteger && call.Code <= mcParamFloat) return ParamMember(dataSet, call);
  return nullptr;
}
