// Shared by the sources of the member groups.
#pragma once

#include "ExprMembers.h"

// A forward declaration is enough because ListMember takes the list only by reference.
class TStrings;

// The codes the member groups act on, taken from the keyword table.
inline constexpr int mcClear = MemberCodeOf("CLEAR");
// The constants are constexpr, so MemberCodeOf is evaluated at compile time. Each code is fixed by
// its keyword's place in the table, not by the order here. The list members come first.
inline constexpr int mcCommaText = MemberCodeOf("COMMATEXT");
inline constexpr int mcCount = MemberCodeOf("COUNT");
inline constexpr int mcStrings = MemberCodeOf("STRINGS");
inline constexpr int mcDelete = MemberCodeOf("DELETE");
inline constexpr int mcIndexOf = MemberCodeOf("INDEXOF");
inline constexpr int mcLoadFromFile = MemberCodeOf("LOADFROMFILE");
inline constexpr int mcSaveToFile = MemberCodeOf("SAVETOFILE");
inline constexpr int mcAdd = MemberCodeOf("ADD");
inline constexpr int mcIndexOfName = MemberCodeOf("INDEXOFNAME");
// The object members.
inline constexpr int mcClassName = MemberCodeOf("CLASSNAME");
inline constexpr int mcFromClass = MemberCodeOf("FROMCLASS");
inline constexpr int mcParent = MemberCodeOf("PARENT");
inline constexpr int mcOwner = MemberCodeOf("OWNER");
inline constexpr int mcExecute = MemberCodeOf("EXECUTE");
// The dataset members start here; DataSetMember's switch uses them as case labels.
inline constexpr int mcClose = MemberCodeOf("CLOSE");
inline constexpr int mcOpen = MemberCodeOf("OPEN");
inline constexpr int mcExecSql = MemberCodeOf("EXECSQL");
inline constexpr int mcIsEmpty = MemberCodeOf("ISEMPTY");
inline constexpr int mcEof = MemberCodeOf("EOF");
inline constexpr int mcBof = MemberCodeOf("BOF");
inline constexpr int mcNext = MemberCodeOf("NEXT");
inline constexpr int mcPrior = MemberCodeOf("PRIOR");
inline constexpr int mcFirst = MemberCodeOf("FIRST");
inline constexpr int mcLast = MemberCodeOf("LAST");
inline constexpr int mcMoveBy = MemberCodeOf("MOVEBY");
inline constexpr int mcLocate = MemberCodeOf("LOCATE");
inline constexpr int mcRecordCount = MemberCodeOf("RECORDCOUNT");
inline constexpr int mcLocatePartial = MemberCodeOf("LOCATEPARCIAL");
inline constexpr int mcFieldExists = MemberCodeOf("FIELDEXISTS");
inline constexpr int mcTableExists = MemberCodeOf("TABLEEXISTS");
// DataSetMember sends every code from mcDataType to mcAsDateTime to FieldMember by range. A new
// field member must keep its code within these bounds in the keyword table.
inline constexpr int mcDataType = MemberCodeOf("DATATYPE");
inline constexpr int mcDataSize = MemberCodeOf("DATASIZE");
inline constexpr int mcFieldCount = MemberCodeOf("FIELDCOUNT");
inline constexpr int mcField = MemberCodeOf("FIELD");
inline constexpr int mcAsString = MemberCodeOf("ASSTRING");
inline constexpr int mcAsInteger = MemberCodeOf("ASINTEGER");
inline constexpr int mcAsFloat = MemberCodeOf("ASFLOAT");
inline constexpr int mcAsBoolean = MemberCodeOf("ASBOOLEAN");
inline constexpr int mcAsDate = MemberCodeOf("ASDATE");
inline constexpr int mcAsTime = MemberCodeOf("ASTIME");
inline constexpr int mcAsDateTime = MemberCodeOf("ASDATETIME");
inline constexpr int mcGetSegment = MemberCodeOf("GETSEGMENT");
inline constexpr int mcChangeSegment = MemberCodeOf("CHANGESEGMENT");
inline constexpr int mcAddToWhere = MemberCodeOf("ADDTOWHERE");
inline constexpr int mcSelectCount = MemberCodeOf("SELECTCOUNT");
// The codes from mcParamInteger to mcParamFloat go to ParamMember by range, just like the field
// members above.
inline constexpr int mcParamInteger = MemberCodeOf("PARAMINTEGER");
inline constexpr int mcParamBoolean = MemberCodeOf("PARAMBOOLEAN");
inline constexpr int mcParamString = MemberCodeOf("PARAMSTRING");
inline constexpr int mcParamDateTime = MemberCodeOf("PARAMDATETIME");
inline constexpr int mcParamDate = MemberCodeOf("PARAMDATE");
inline constexpr int mcParamTime = MemberCodeOf("PARAMTIME");
inline constexpr int mcParamFloat = MemberCodeOf("PARAMFLOAT");

// Every member returns its result through these wrappers. After a reported error, the dataset
// members usually return a false MemberBoolean.
IValuePtr MemberString(const AnsiString& text);
IValuePtr MemberInteger(int64_t value);
IValuePtr MemberFloat(double value);
IValuePtr MemberBoolean(bool value);

// The list members on the lines of a list; nullptr when the member is none of them.
IValuePtr ListMember(TStrings& list, const TMemberCall& call);

// Group of the datasets of the exact classes TDataSet, TQuery and TTable;
// nullptr when the object is none of them or the member is no dataset member.
IValuePtr DataSetMember(TObject* object, const TMemberCall& call);
