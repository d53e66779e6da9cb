// Member operations of object paths (Q1.NEXT, List.COUNT, QuickRep1.PREVIEW):
// what a member keyword does on the object that owns it. Groups for classes
// of other modules (graphs, rich texts, reports) are registered by exact
// class name by the module that builds those classes.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "prExpr.h"

class TObject;

// The member keywords and their codes, one row a name; a code may have several
// names (PRIOR and PREV, RECORDCOUNT and RC, ASSTRING, F and FIELDBYNAME).
struct TMemberKeyword {
  std::string_view Name;
  int Code;
};
inline constexpr std::array<TMemberKeyword, 68> MemberKeywords = {{
    {"CLEAR", 1}, {"COMMATEXT", 2}, {"COUNT", 3}, {"STRINGS", 4}, {"DELETE", 5}, {"INDEXOF", 6},
    {"LOADFROMFILE", 7}, {"SAVETOFILE", 8}, {"ADD", 9}, {"INDEXOFNAME", 10}, {"CLOSE", 20}, {"OPEN", 21},
    {"EXECSQL", 22}, {"ISEMPTY", 23}, {"EOF", 24}, {"BOF", 25}, {"NEXT", 26}, {"PRIOR", 27}, {"PREV", 27},
    {"FIRST", 28}, {"LAST", 29}, {"MOVEBY", 30}, {"LOCATE", 31}, {"RECORDCOUNT", 32}, {"RC", 32},
    {"LOCATEPARCIAL", 33}, {"FIELDEXISTS", 34}, {"TABLEEXISTS", 35}, {"DATATYPE", 36}, {"DATASIZE", 37},
    {"FIELDCOUNT", 38}, {"FIELD", 39}, {"ASSTRING", 40}, {"F", 40}, {"FIELDBYNAME", 40}, {"ASINTEGER", 41},
    {"ASFLOAT", 42}, {"ASBOOLEAN", 43}, {"ASDATE", 44}, {"ASTIME", 45}, {"ASDATETIME", 46}, {"CLASSNAME", 50},
    {"FROMCLASS", 51}, {"PARENT", 52}, {"OWNER", 53}, {"EXECUTE", 54}, {"GETSEGMENT", 60},
    {"CHANGESEGMENT", 61}, {"ADDTOWHERE", 62}, {"SELECTCOUNT", 63}, {"PAGENUMBER", 70}, {"PREPARE", 71},
    {"NEWPAGE", 72}, {"PRINTING", 73}, {"PREVIEW", 74}, {"PRINT", 75}, {"EXPORT", 76}, {"LOAD", 77},
    {"SAVE", 78}, {"LOADANDEVAL", 80}, {"PARAMINTEGER", 81}, {"PARAMBOOLEAN", 82}, {"PARAMSTRING", 83},
    {"PARAMDATETIME", 84}, {"PARAMDATE", 85}, {"PARAMTIME", 86}, {"PARAMFLOAT", 87}, {"REFRESH", 90},
}};

// The code of a keyword named in code: a name missing from the table does not compile.
consteval int MemberCodeOf(std::string_view name) {
  for (const TMemberKeyword& keyword : MemberKeywords)
    if (keyword.Name == name) return keyword.Code;
  throw "no such member keyword";
}

// One member call as the resolver sees it.
class TMemberCall {
public:
  TMemberCall(AnsiString identifier, AnsiString member, int code, TParameterList* params)
      : Identifier(std::move(identifier)), Member(std::move(member)), Code(code), FParams(params) {}

  AnsiString Identifier;  // the whole upper-cased path, such as Q1.F
  AnsiString Member;      // the member name, such as F
  int Code;               // the member keyword's code

  int ParameterCount() const { return FParams ? FParams->Count() : 0; }
  // Reports "Identifier %s does not require parameters" when the call was
  // written without a parameter list; answers whether it has one.
  bool NeedsParameters() const;
  // Parameter index read as a string or an integer; a missing one raises.
  AnsiString Text(int index) const;
  int32_t Integer(int index) const;
  double Float(int index) const;
  bool Boolean(int index) const;

private:
  const IValuePtr& Param(int index) const;
  TParameterList* FParams;
};

// Answers the result node, or nullptr when the member does not apply to the
// object (the next group is tried then).
using TMemberHandler = std::function<IValuePtr(TObject* object, const TMemberCall& call)>;

// Registers the handler for objects whose class is exactly className and
// gives back the one it replaces (empty when none); an empty handler removes it.
TMemberHandler RegisterMemberHandler(const AnsiString& className, TMemberHandler handler);
// Registers a handler for the lifetime of the scope.
class TMemberHandlerScope {
public:
  TMemberHandlerScope(AnsiString className, TMemberHandler handler)
      : FClassName(std::move(className)), FPrevious(RegisterMemberHandler(FClassName, std::move(handler))) {}
  ~TMemberHandlerScope() { RegisterMemberHandler(FClassName, std::move(FPrevious)); }
  TMemberHandlerScope(const TMemberHandlerScope&) = delete;
  TMemberHandlerScope& operator=(const TMemberHandlerScope&) = delete;

private:
  AnsiString FClassName;
  TMemberHandler FPrevious;
};

// Runs the member groups in order on the object; FALSE when none applies or
// the operation fails. The object may be nullptr (then FALSE).
IValuePtr RunMember(TObject* object, const TMemberCall& call);
