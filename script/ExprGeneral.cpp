// The general functions that reach components, the collected components, the
// script file, the user interface and, through the script host, the report
// designer and the main window.
#include <array>

#include "Dialogs.h"
#include "E_PropsRep.h"
#include "ExprSupport.h"
#include "Forms.h"
#include "SafeMode.h"
#include "ScriptFiles.h"
#include "ScriptHost.h"

namespace {

// Format text for ModifyProperty, whose %s receives the property path that could not be set.
constexpr const char* UnknownProperty = "Unknown %s property, but disabled modify";
// The report engine's base class of printable controls, known by name.
constexpr const char* PrintableClass = "TQRPrintable";

// The form argument of the property functions: p2 when given, else SELF.
AnsiString FormArgument(TFunction& f) { return f.ParameterCount() > 1 ? ParamText(f, 1) : AnsiString("SELF"); }

// The designer kind named by the first word that the kind text contains.
int DesignerKind(const AnsiString& kindText) {
  // Pairs a word looked for in the kind text with the designer kind number that CreateComponent
  // passes to the host.
  struct TKindWord {
    const char* Word;
    int Kind;
  };
  // The first word found anywhere in the text wins, so longer words must come before words they
  // contain: "DBIMAGE1" gives 6 because DBIMAGE is tried before IMAGE, "CHILDBAND" gives 12 before
  // BAND is reached, and DBRICH and STRINGSBAND likewise precede RICH and BAND.
  static constexpr std::array<TKindWord, 15> words = {{
      {"LABEL", 2}, {"MEMO", 3}, {"SHAPE", 4}, {"DBIMAGE", 6}, {"IMAGE", 5}, {"CHART", 7}, {"GRAPH", 7},
      {"BARCODE", 8}, {"DBRICH", 10}, {"RICH", 9}, {"CHILD", 12}, {"DETAIL", 13}, {"GROUP", 14},
      {"STRINGSBAND", 15}, {"BAND", 11},
  }};
  // Trimmed and upper-cased so that " qrLabel " matches LABEL just as "LABEL" does.
  const AnsiString kind = AnsiUpperCase(Trim(kindText));
  for (const TKindWord& word : words)
    if (kind.find(word.Word) != AnsiString::npos) return word.Kind;
  // No word matched; CreateComponent answers an empty string for this kind without asking the
  // host.
  return 0;
}

// Gives the host's answer for a known kind; the parent is looked up by name on the report form and
// stays nullptr when there is no form, the name is blank, or the named component is missing or not
// a TControl.
AnsiString CreateComponent(const AnsiString& kindText, const AnsiString& parentText) {
  TScriptHost& host = ScriptHost();
  const int kind = DesignerKind(kindText);
  if (kind == 0) return AnsiString();
  TControl* parent = nullptr;
  const AnsiString parentName = Trim(parentText);
  if (TForm* form = host.ReportForm(); form && !parentName.empty())
    parent = dynamic_cast<TControl*>(form->FindComponent(parentName));
  return host.CreateComponent(kind, parent);
}

// Prefixes each member path with the component name: "*.Tag = 1" with "QRLabel1" becomes
// "QRLabel1.Tag = 1"; a "*" not followed by a dot is left as it is.
AnsiString ReplaceStars(const AnsiString& spec, const AnsiString& name) {
  return StringReplace(spec, "*.", name + ".", rfReplaceAll);
}

// Whether the statement text, read as a string, is TRUE.
bool Holds(const AnsiString& text) {
  // A statement that parses to nothing is read as an empty string and so does not hold; "true"
  // with spaces counts, since the text is trimmed and upper-cased.
  const IValuePtr value = ParseScriptText(text);
  return AnsiUpperCase(Trim(value ? value->ReadString() : AnsiString())) == "TRUE";
}

// Keeps the collection free of duplicates, so collecting the same name twice leaves one entry.
void Collect(TStrings& list, const AnsiString& name) {
  if (list.IndexOf(name) < 0) list.Add(name);
}

// Prefers the form named by DefaultFormName among the application's components and falls back to
// the active screen form, which may be nullptr.
TForm* CollectionForm() {
  if (auto* form = dynamic_cast<TForm*>(Application()->FindComponent(DefaultFormName()))) return form;
  return Screen()->ActiveForm();
}

// Three cases: a plain name is added when that component exists on SELF, an empty spec adds every
// printable component of the form, and a spec with "*." adds each printable component for which
// the substituted statement holds. No collection list, or no form, still answers TRUE; only an
// exception outside the per-component test gives FALSE.
bool AddToCollected(const AnsiString& specText) {
  TStrings* list = CollectedComponents();
  if (!list) return true;
  try {
    const AnsiString spec = Trim(specText);
    if (!spec.empty() && spec.find("*.") == AnsiString::npos) {
      if (CompExists(spec, "SELF")) Collect(*list, spec);
      return true;
    }
    TForm* form = CollectionForm();
    if (!form) return true;
    for (int i = 0; i < form->ComponentCount(); ++i) {
      TComponent* component = form->Components(i);
      // Only descendants of the report engine's printable class take part; other components on the
      // form are never collected.
      if (!component->InheritsFrom(AnsiString(PrintableClass))) continue;
      try {
        // An empty spec collects without testing; otherwise "*.Width > 100" is tried per component
        // as "QRShape1.Width > 100" and so on.
        if (spec.empty() || Holds(ReplaceStars(spec, component->Name()))) Collect(*list, component->Name());
      } catch (const std::exception&) {
        // A component whose test fails is not collected.
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Needs both "*." and ":=" in the spec, for example "*.Font.Size := 10"; anything else, or no
// collection list, answers FALSE before any component is touched.
bool SetCollected(const AnsiString& specText) {
  TStrings* list = CollectedComponents();
  const AnsiString spec = Trim(specText);
  const size_t assign = spec.find(":=");
  if (!list || spec.find("*.") == AnsiString::npos || assign == AnsiString::npos) return false;
  for (int i = 0; i < list->Count(); ++i) {
    const AnsiString statement = ReplaceStars(spec, list->Strings(i));
    try {
      // The target is the text left of the first ":=", so "QRLabel1.Caption := 'x'" checks
      // "QRLabel1.Caption"; components without that property are passed over silently.
      const AnsiString target = Trim(statement.substr(0, statement.find(":=")));
      if (!PropExists(target, "SELF")) continue;
      // The parsed statement is read as a string only so that it is evaluated; the value read is
      // discarded.
      if (const IValuePtr value = ParseScriptText(statement)) value->ReadString();
    } catch (const std::exception&) {
      // A component that cannot take the value is skipped.
    }
  }
  // TRUE even when every collected component was skipped.
  return true;
}

// The stop flag is set first so the running script sees it; the close request is posted before and
// after pumping the message queue, and the function answers FALSE.
bool CloseAllWindows() {
  TScriptHost& host = ScriptHost();
  ScriptSession().StopRequested = true;
  host.PostCloseRequest();
  Application()->ProcessMessages();
  host.PostCloseRequest();
  return false;
}

// Pending messages are processed before and after asking the host, so input events queued on
// either side are handled.
bool InputEnded() {
  TScriptHost& host = ScriptHost();
  Application()->ProcessMessages();
  const bool finished = host.InputFinished();
  Application()->ProcessMessages();
  return finished;
}

// Parameter 0 is the command, 1 whether to wait, and 2 a further flag handed on to
// ScriptRunProcess; safe-mode refusal or any exception while reading or running gives FALSE.
bool RunCommand(TFunction& f) {
  if (SafeModeRefuses("RUN")) return false;
  try {
    const AnsiString command = ParamText(f, 0);
    const bool wait = f.Parameter(1)->ReadBoolean();
    return ScriptRunProcess(command, wait, f.Parameter(2)->ReadBoolean());
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The property is set even when PropExists said no; the answer is TRUE only if it existed and
// setting raised nothing, and every FALSE is also reported with the path.
bool ModifyProperty(const AnsiString& name, const AnsiString& value) {
  bool result = PropExists(name, "SELF");
  try {
    SetPropText(name, value, "SELF");
  } catch (const std::exception&) {
    result = false;
  }
  if (!result) ReportScriptErrorFmt(UnknownProperty, {name});
  return result;
}

namespace general {

// p1 is the property path; the optional p2 names the form, SELF by default.
AnsiString Prop(TFunction& f) {
  const AnsiString path = ParamText(f, 0);
  return GetPropText(path, FormArgument(f));
}
AnsiString ClassName(TFunction& f) {
  const AnsiString path = ParamText(f, 0);
  return CompClassName(path, FormArgument(f));
}
AnsiString TextEval(TFunction& f) {
  TScriptHost& host = ScriptHost();
  return host.ExpandTemplates(ParamText(f, 0));
}
AnsiString CurrentDir(TFunction&) { return GetCurrentDir(); }
AnsiString Create(TFunction& f) {
  const AnsiString kind = ParamText(f, 0);
  return CreateComponent(kind, ParamText(f, 1));
}
AnsiString ReadLn(TFunction&) { return ScriptReadLn(); }
AnsiString Read(TFunction& f) { return ScriptRead(ParamInt(f, 0)); }

// Answers 0 when there is no collection list instead of failing.
int32_t CountC(TFunction&) { return CollectedComponents() ? CollectedComponents()->Count() : 0; }
int32_t FileSize(TFunction&) { return ScriptFileSize(); }
int32_t FilePos(TFunction&) { return ScriptFilePos(); }

bool PropExist(TFunction& f) {
  const AnsiString path = ParamText(f, 0);
  return PropExists(path, FormArgument(f));
}
bool CompExist(TFunction& f) {
  const AnsiString path = ParamText(f, 0);
  return CompExists(path, FormArgument(f));
}
bool FileExists(TFunction& f) { return ::FileExists(ParamText(f, 0)); }
bool ShowMessage(TFunction& f) {
  ::ShowMessage(ParamText(f, 0));
  return true;
}
bool AddToC(TFunction& f) { return AddToCollected(ParamText(f, 0)); }
// FALSE signals that there is no collection list to clear.
bool ClearC(TFunction&) {
  if (!CollectedComponents()) return false;
  CollectedComponents()->Clear();
  return true;
}
bool SetC(TFunction& f) { return SetCollected(ParamText(f, 0)); }
bool Error(TFunction& f) {
  ReportScriptError(ParamText(f, 0));
  return true;
}
bool CreateSimpleReport(TFunction&) {
  ScriptHost().CreateSimpleReport();
  return true;
}
bool CreateMasterDetailReport(TFunction& f) {
  TScriptHost& host = ScriptHost();
  const AnsiString master = ParamText(f, 0);
  host.CreateMasterDetailReport(master, ParamText(f, 1));
  return true;
}
bool Init(TFunction&) {
  ScriptHost().BindReportEvents();
  return true;
}
// The safe-mode check runs first and short-circuits, so a refused call never creates the file.
bool CreateFile(TFunction& f) { return !SafeModeRefuses("CREATEFILE") && ScriptCreateFile(ParamText(f, 0)); }
bool OpenFile(TFunction& f) { return ScriptOpenFile(ParamText(f, 0)); }
bool Eof(TFunction&) { return ScriptEof(); }
bool Seek(TFunction& f) { return ScriptSeek(ParamInt(f, 0)); }
bool Write(TFunction& f) { return !SafeModeRefuses("WRITE") && ScriptWrite(ParamText(f, 0)); }
// Appends CR LF to the text before writing.
bool WriteLn(TFunction& f) { return !SafeModeRefuses("WRITELN") && ScriptWrite(ParamText(f, 0) + "\r\n"); }
bool CloseFile(TFunction&) { return ScriptCloseFile(); }
bool InputClear(TFunction&) {
  ScriptHost().InputClear();
  return true;
}
bool InputBegin(TFunction&) {
  ScriptHost().InputBegin();
  return true;
}
bool InputEnd(TFunction&) { return InputEnded(); }
bool InputOk(TFunction&) { return ScriptHost().InputOk(); }
bool InputField(TFunction& f) {
  TScriptHost& host = ScriptHost();
  const int32_t place = ParamInt(f, 0);
  // Only places 1 to 10 reach the host; any other place answers TRUE without doing anything.
  return place >= 1 && place <= 10 ? host.InputLeft(place) : true;
}
bool Run(TFunction& f) { return RunCommand(f); }
bool ProcessMessages(TFunction&) {
  Application()->ProcessMessages();
  return true;
}
// Answers FALSE after setting the cursor; Default and ToClipboard answer FALSE in the same way.
bool Hourglass(TFunction&) {
  Screen()->SetCursor(crHourGlass);
  return false;
}
bool Default(TFunction&) {
  Screen()->SetCursor(crDefault);
  return false;
}
bool CloseAll(TFunction&) { return CloseAllWindows(); }
bool ToClipboard(TFunction& f) {
  TScriptHost& host = ScriptHost();
  host.SetClipboardText(ParamText(f, 0));
  return false;
}
// p1, read as a boolean, is passed on to the host unchanged.
bool SetModify(TFunction& f) {
  TScriptHost& host = ScriptHost();
  host.SetModifyAllowed(f.Parameter(0)->ReadBoolean());
  return true;
}

}  // namespace general
