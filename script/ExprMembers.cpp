// Member operations on any object, on string lists and drop-down lists, on
// pictures, and the dispatch over the member groups.
#include "ExprMembers.h"

#include <map>

#include "Controls.h"
#include "DBTables.h"
#include "Dialogs.h"
#include "ExprMembersInternal.h"
#include "ExprSupport.h"
#include "SafeMode.h"
#include "Graphics.h"
#include "SqliteConnection.h"
#include "StdCtrls.h"

namespace {

// Serves both as the reported message in NeedsParameters and as the message raised by Param.
constexpr const char* NoParameters = "Identifier %s does not require parameters";

// Keyed by exact class name; the function-local static exists before the first registration,
// whichever module registers first.
std::map<AnsiString, TMemberHandler, std::less<>>& Handlers() {
  static std::map<AnsiString, TMemberHandler, std::less<>> handlers;
  return handlers;
}

// Walks from the object's own class up to the root, so FROMCLASS of an object's own class name
// also holds; upperName must already be trimmed and upper-cased.
bool HasAncestorNamed(const TObject* object, const AnsiString& upperName) {
  for (const TClassInfo* cls = &object->ClassInfo(); cls; cls = cls->Parent())
    if (AnsiUpperCase(Trim(cls->Name())) == upperName) return true;
  return false;
}

// Group 1. Sets matched when the member gave a result.
IValuePtr AnyObjectMember(TObject* object, const TMemberCall& call, bool& matched) {
  // Set first so each case that returns is a match; cases that break fall through to the reset
  // below.
  matched = true;
  switch (call.Code) {
    case mcClassName: return MemberString(object->ClassName());
    case mcFromClass:
      // FROMCLASS gives TRUE only on a match; a failed test or a missing parameter list leaves the
      // call unmatched for the later groups, and RunMember answers FALSE if none takes it.
      if (call.NeedsParameters() && HasAncestorNamed(object, AnsiUpperCase(Trim(call.Text(0)))))
        return MemberBoolean(true);
      break;
    case mcParent: {
      auto* control = dynamic_cast<TControl*>(object);
      // An empty name when the object is not a control or has no parent; OWNER below does the same
      // for components.
      return MemberString(control && control->Parent() ? control->Parent()->Name() : AnsiString());
    }
    case mcOwner: {
      auto* component = dynamic_cast<TComponent*>(object);
      return MemberString(component && component->Owner() ? component->Owner()->Name() : AnsiString());
    }
    case mcExecute:
      if (auto* move = dynamic_cast<TBatchMove*>(object)) {
        move->Execute();
        return MemberBoolean(true);
      }
      if (auto* dialog = dynamic_cast<TOpenDialog*>(object)) {
        dialog->Execute();  // the dialog's answer is not the member's result
        return MemberBoolean(true);
      }
      break;
    default: break;
  }
  matched = false;
  return nullptr;
}

// Matches the class name exactly, so only a TStringList itself, not a class derived from it, is
// treated as a list here; a combo box gives its item list.
TStrings* ListOf(TObject* object) {
  if (auto* combo = dynamic_cast<TComboBox*>(object)) return combo->Items();
  if (object->ClassName() == "TStringList") return static_cast<TStrings*>(object);
  return nullptr;
}

}  // namespace

// Group 5 (and the lines of a rich text): the lines of a string list or the items of a drop-down list.
IValuePtr ListMember(TStrings& list, const TMemberCall& call) {
  switch (call.Code) {
    case mcClear: list.Clear(); return MemberBoolean(true);
    case mcCommaText: return MemberString(list.CommaText());
    case mcCount: return MemberInteger(list.Count());
    default: break;
  }
  // Codes outside the parameter-taking list range (STRINGS to INDEXOFNAME) are left for the next
  // group.
  if (call.Code < mcStrings || call.Code > mcIndexOfName) return nullptr;
  // A list member written without parameters is reported and gives FALSE rather than passing to
  // the next group.
  if (!call.NeedsParameters()) return MemberBoolean(false);
  switch (call.Code) {
    case mcStrings: {
      const int index = call.Integer(0);
      // The raised error reaches RunMember, which turns it into FALSE.
      if (index < 0 || index >= list.Count()) throw EExpression("List index out of bounds");
      return MemberString(list.Strings(index));
    }
    case mcDelete: {
      const int index = call.Integer(0);
      if (index < 0 || index >= list.Count()) throw EExpression("List index out of bounds");
      list.Delete(index);
      return MemberBoolean(true);
    }
    case mcIndexOf: return MemberInteger(list.IndexOf(call.Text(0)));
    case mcLoadFromFile: list.LoadFromFile(call.Text(0)); return MemberBoolean(true);
    case mcSaveToFile: list.SaveToFile(call.Text(0)); return MemberBoolean(true);
    case mcAdd: list.Add(call.Text(0)); return MemberBoolean(true);
    case mcIndexOfName: return MemberInteger(list.IndexOfName(call.Text(0)));
    default: return nullptr;
  }
}

namespace {

// Group 7: a picture loads or saves its file.
IValuePtr PictureMember(TPicture& picture, const TMemberCall& call) {
  // Other members pass to the next group; a missing parameter list is reported and gives FALSE.
  if (call.Code != mcLoadFromFile && call.Code != mcSaveToFile) return nullptr;
  if (!call.NeedsParameters()) return MemberBoolean(false);
  if (call.Code == mcLoadFromFile) picture.LoadFromFile(call.Text(0));
  else picture.SaveToFile(call.Text(0));
  return MemberBoolean(true);
}

// Members that write files (SAVETOFILE on any object, a report's EXPORT and
// SAVE), execute a batch move into tables, or open a packed report (which
// starts the archiver and unpacks files).
bool WritesFilesOrStartsProcesses(TObject* object, const TMemberCall& call) {
  switch (call.Code) {
    // MemberCodeOf is evaluated at compile time, so each name here must be a keyword of the table
    // for the case labels to build.
    case MemberCodeOf("SAVETOFILE"): return true;
    case MemberCodeOf("EXECUTE"): return dynamic_cast<TBatchMove*>(object) != nullptr;
    case MemberCodeOf("EXPORT"):
    case MemberCodeOf("SAVE"): return object->ClassName() == "TQuickRep";
    case MemberCodeOf("LOAD"):
      // LOAD counts only for files ending in ".rpd", compared in lower case, so "Sales.RPD" counts
      // and "Sales.qrp" does not.
      return object->ClassName() == "TQuickRep" && call.ParameterCount() > 0 &&
             LowerCase(ExtractFileExt(Trim(call.Text(0)))) == ".rpd";
    default: return false;
  }
}

IValuePtr RunGroups(TObject* object, const TMemberCall& call) {
  // The check runs only in safe mode and only for members listed above; a refused member gives
  // nullptr, which RunMember turns into FALSE.
  if (SafeMode() && WritesFilesOrStartsProcesses(object, call) && SafeModeRefuses(call.Identifier)) return nullptr;
  bool matched = false;
  // The groups run in a fixed order and the first non-null result wins: any object, data sets, the
  // handler registered for the exact class, lists and combo boxes, then pictures.
  if (IValuePtr result = AnyObjectMember(object, call, matched); matched) return result;
  if (IValuePtr result = DataSetMember(object, call)) return result;
  const auto found = Handlers().find(object->ClassName());
  if (found != Handlers().end())
    if (IValuePtr result = found->second(object, call)) return result;
  if (TStrings* list = ListOf(object))
    if (IValuePtr result = ListMember(*list, call)) return result;
  if (object->ClassName() == "TPicture")
    if (IValuePtr result = PictureMember(*static_cast<TPicture*>(object), call)) return result;
  return nullptr;
}

}  // namespace

IValuePtr MemberString(const AnsiString& text) { return std::make_shared<TStringLiteral>(text); }
// The value is narrowed to 32 bits when the literal is built.
IValuePtr MemberInteger(int64_t value) { return std::make_shared<TIntegerLiteral>(static_cast<int32_t>(value)); }
IValuePtr MemberFloat(double value) { return std::make_shared<TFloatLiteral>(value); }
IValuePtr MemberBoolean(bool value) { return std::make_shared<TBooleanLiteral>(value); }

// Reporting the missing list is a side effect; callers only branch on the answer.
bool TMemberCall::NeedsParameters() const {
  if (FParams) return true;
  ReportScriptErrorFmt(NoParameters, {Identifier});
  return false;
}

const IValuePtr& TMemberCall::Param(int index) const {
  // A missing list or an index past the last parameter raises with the same message
  // NeedsParameters reports.
  if (!FParams || index >= FParams->Count()) throw EExpression(Format(NoParameters, {Identifier}));
  return FParams->Item(index);
}

AnsiString TMemberCall::Text(int index) const { return Param(index)->ReadString(); }
int32_t TMemberCall::Integer(int index) const { return Param(index)->ReadInteger(); }
double TMemberCall::Float(int index) const { return Param(index)->ReadFloat(); }
bool TMemberCall::Boolean(int index) const { return Param(index)->ReadBoolean(); }

TMemberHandler RegisterMemberHandler(const AnsiString& className, TMemberHandler handler) {
  TMemberHandler previous;
  // The replaced handler is moved out before the map changes, so it can be handed back for
  // TMemberHandlerScope to restore.
  if (auto found = Handlers().find(className); found != Handlers().end()) previous = std::move(found->second);
  if (handler) Handlers()[className] = std::move(handler);
  else Handlers().erase(className);
  return previous;
}

IValuePtr RunMember(TObject* object, const TMemberCall& call) {
  // A nullptr object gives FALSE without running any group.
  if (!object) return MemberBoolean(false);
  AnsiString refusedSql;
  try {
    // A failing operation is caught here; only a database error carrying the safe-mode SQL refusal
    // message, while safe mode is on, is remembered for reporting.
    if (IValuePtr result = RunGroups(object, call)) return result;
  } catch (const EDatabaseError& error) {
    // SQL refused in safe mode is a refusal like the others, not a quiet FALSE.
    if (SafeMode() && error.Message == SqlWriteRefused) refusedSql = call.Identifier + ": " + error.Message;
  } catch (const std::exception&) {
    // A failing member operation gives FALSE; its message, if any, was reported.
  }
  if (!refusedSql.empty()) {
    try {
      // Reporting can itself raise when no program is running; that is caught and the member still
      // gives FALSE.
      ReportScriptError(refusedSql);
    } catch (const std::exception&) {
      // Outside a running program the member simply gives FALSE.
    }
  }
  // Reached when no group applied, an operation failed, or safe mode refused, so all of these give
  // FALSE.
  return MemberBoolean(false);
}
