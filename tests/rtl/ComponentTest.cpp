// Components: names, ownership, free notification, published properties with
// their type information and defaults, and events bound by name.
#include <gtest/gtest.h>

#include "Classes.h"

namespace {

// The enum and its set live in an anonymous namespace, but the type-info macros below run at file
// scope.
enum TShade { shNone, shLight, shDark };
using TShades = TSet<TShade>;

}  // namespace

DECLARE_ENUM_TYPE(TShade);
DECLARE_SET_TYPE(TShades);
// The name list gives the enum's names in value order; GetEnumName and GetEnumValue read them from
// here.
DEFINE_ENUM_TYPE(TShade, "shNone,shLight,shDark")
DEFINE_SET_TYPE(TShades, TShade)

namespace {

// Has one published property of each kind. Log records destruction order and Removed records every
// component it hears removed.
class TProbe : public TComponent {
  DECLARE_CLASS(TProbe, TComponent)
public:
  using TComponent::TComponent;
  ~TProbe() override {
    // Log stays null unless a test sets it, so other probes record nothing.
    if (Log) Log->push_back(Name());
  }
  AnsiString GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& s) { FCaption = s; }
  void Clicked(TObject*) { ++Clicks; }

  AnsiString FCaption;
  int32_t FCount = 0;
  bool FVisible = true;
  double FRatio = 0;
  TShade FShade = shNone;
  TShades FShades;
  TProbe* FBuddy = nullptr;
  TEvent<TObject*> FOnClick;
  int Clicks = 0;
  std::vector<AnsiString>* Log = nullptr;
  std::vector<TComponent*> Removed;

protected:
  // The base handler runs first. Clearing FBuddy here is what keeps the holder from keeping a
  // dangling pointer after its target is freed.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) {
      Removed.push_back(c);
      if (c == FBuddy) FBuddy = nullptr;
    }
  }
};

// The order of the Property calls here is the published order after Name and Tag. Default decides
// whether a value is written; Caption has no Default, yet an empty Caption is still reported as
// not stored.
BEGIN_CLASS(TProbe) {
  b.Property("Caption", &TProbe::GetCaption, &TProbe::SetCaption);
  b.Property("Count", &TProbe::FCount, &TProbe::FCount).Default(0);
  b.Property("Visible", &TProbe::FVisible, &TProbe::FVisible).Default(true);
  b.Property("Ratio", &TProbe::FRatio, &TProbe::FRatio);
  b.Property("Shade", &TProbe::FShade, &TProbe::FShade).Default(shNone);
  b.Property("Shades", &TProbe::FShades, &TProbe::FShades).Default(TShades{});
  b.Property("Buddy", &TProbe::FBuddy, &TProbe::FBuddy);
  b.Property("OnClick", &TProbe::FOnClick, &TProbe::FOnClick);
  // Publishing Clicked lets an event be bound to it by name, without regard to case.
  b.Method("Clicked", &TProbe::Clicked);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueWithoutCase) {
  TComponent root(nullptr);
  auto* a = new TProbe(&root);
  a->SetName("Label1");
  auto* b = new TProbe(&root);
  try {
    b->SetName("LABEL1");
    FAIL() << "duplicate name accepted";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named LABEL1 already exists");
  }
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("label2");
  // A component may take its own name again in another case; the duplicate check only rejects a
  // different component.
  a->SetName("LABEL1");  // renaming to itself in another case is allowed
  EXPECT_EQ(root.FindComponent("LaBeL2"), b);
  EXPECT_EQ(root.FindComponent(""), nullptr);
  // b was the second probe given to root, so its index is 1.
  EXPECT_EQ(b->ComponentIndex(), 1);
}

TEST(ComponentTest, OwnerFreesItsComponentsLastFirst) {
  std::vector<AnsiString> log;
  {
    TComponent root(nullptr);
    for (const char* n : {"A", "B", "C"}) {
      auto* p = new TProbe(&root);
      p->SetName(n);
      p->Log = &log;
    }
    EXPECT_EQ(root.ComponentCount(), 3);
    // Moving A to index 2 gives B, C, A. The owner frees from the end, so the log reads A, C, B.
    root.Components(0)->SetComponentIndex(2);  // order is now B C A
    EXPECT_EQ(root.Components(0)->Name(), "B");
  }
  EXPECT_EQ(log, (std::vector<AnsiString>{"A", "C", "B"}));
}

TEST(ComponentTest, FreeNotificationReachesReferrers) {
  TComponent root(nullptr);
  TComponent other(nullptr);
  auto* holder = new TProbe(&root);
  // target is owned by another root, so holder hears of its deletion only through
  // FreeNotification.
  auto* target = new TProbe(&other);
  holder->FBuddy = target;
  target->FreeNotification(holder);
  delete target;
  EXPECT_EQ(holder->FBuddy, nullptr);
  // Deleting target also removes it from its owner's list.
  EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(ComponentTest, PublishedPropertiesInDeclarationOrderAfterAncestors) {
  std::vector<AnsiString> names;
  for (const TPropInfo* p : GetPropList(TProbe::StaticClass())) names.push_back(p->Name);
  // Name and Tag come from TComponent and stand before the probe's own properties.
  EXPECT_EQ(names, (std::vector<AnsiString>{"Name", "Tag", "Caption", "Count", "Visible", "Ratio", "Shade",
                                            "Shades", "Buddy", "OnClick"}));
  // Class names match without regard to case.
  EXPECT_TRUE(TProbe::StaticClass().InheritsFrom("tcomponent"));
  EXPECT_FALSE(TComponent::StaticClass().InheritsFrom("TProbe"));
  TProbe p(nullptr);
  EXPECT_EQ(p.ClassName(), "TProbe");
}

TEST(ComponentTest, TypeInformationOfEachKind) {
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* typeName;
  };
  const Case cases[] = {
      {"Name", tkString, "TComponentName"}, {"Tag", tkInteger, "Integer"},  {"Caption", tkLString, "String"},
      {"Visible", tkEnumeration, "Boolean"}, {"Ratio", tkFloat, "Double"}, {"Shade", tkEnumeration, "TShade"},
      {"Shades", tkSet, "TShades"},          {"Buddy", tkClass, "TProbe"}, {"OnClick", tkMethod, "TMethod"},
  };
  for (const Case& c : cases) {
    const TPropInfo* p = TProbe::StaticClass().FindProp(c.prop);
    ASSERT_NE(p, nullptr) << c.prop;
    EXPECT_EQ(p->PropType->Kind, c.kind) << c.prop;
    EXPECT_EQ(p->PropType->Name, c.typeName) << c.prop;
  }
  const TTypeInfo* shades = TProbe::StaticClass().FindProp("shades")->PropType;
  EXPECT_EQ(shades->CompType, TypeInfoOf<TShade>());
  EXPECT_EQ(GetEnumName(TypeInfoOf<TShade>(), 2), "shDark");
  // Enum names are looked up without regard to case; an unknown name gives -1.
  EXPECT_EQ(GetEnumValue(TypeInfoOf<TShade>(), "SHLIGHT"), 1);
  EXPECT_EQ(GetEnumValue(TypeInfoOf<TShade>(), "shMissing"), -1);
  EXPECT_EQ(TProbe::StaticClass().FindProp("Name")->PropType->MaxLength, 63);
}

TEST(ComponentTest, GenericAccessorsReadAndWrite) {
  TComponent root(nullptr);
  auto* p = new TProbe(&root);
  auto* q = new TProbe(&root);
  const TClassInfo& cls = TProbe::StaticClass();
  SetStrProp(p, cls.FindProp("Caption"), "Hello");
  SetOrdProp(p, cls.FindProp("Visible"), 0);
  // A set is written as a bit mask, one bit per ordinal: shLight is 1 and shDark is 2, so the mask
  // is 2 | 4 = 6.
  SetOrdProp(p, cls.FindProp("Shades"), (1 << shLight) | (1 << shDark));
  SetFloatProp(p, cls.FindProp("Ratio"), 2.5);
  SetObjectProp(p, cls.FindProp("Buddy"), q);
  EXPECT_EQ(p->FCaption, "Hello");
  EXPECT_FALSE(p->FVisible);
  EXPECT_TRUE(p->FShades.Contains(shDark));
  EXPECT_FALSE(p->FShades.Contains(shNone));
  EXPECT_DOUBLE_EQ(GetFloatProp(p, cls.FindProp("Ratio")), 2.5);
  EXPECT_EQ(GetObjectProp(p, cls.FindProp("Buddy")), q);
  // A class property refuses an object of another class.
  EXPECT_THROW(SetObjectProp(p, cls.FindProp("Buddy"), &root), EPropertyError);
  // Tag is an integer, so reading it as a string throws.
  EXPECT_THROW(GetStrProp(p, cls.FindProp("Tag")), EPropertyError);
}

TEST(ComponentTest, DefaultsDecideWhatIsStored) {
  TProbe p(nullptr);
  const TClassInfo& cls = TProbe::StaticClass();
  EXPECT_FALSE(IsStoredProp(&p, cls.FindProp("Count")));
  EXPECT_FALSE(IsStoredProp(&p, cls.FindProp("Visible")));
  EXPECT_FALSE(IsStoredProp(&p, cls.FindProp("Caption")));
  EXPECT_FALSE(IsStoredProp(&p, cls.FindProp("Name")));
  p.FCount = 3;
  p.FVisible = false;
  p.FCaption = "x";
  p.SetName("P");
  EXPECT_TRUE(IsStoredProp(&p, cls.FindProp("Count")));
  EXPECT_TRUE(IsStoredProp(&p, cls.FindProp("Visible")));
  EXPECT_TRUE(IsStoredProp(&p, cls.FindProp("Caption")));
  EXPECT_FALSE(IsStoredProp(&p, cls.FindProp("Name")));  // written in the object line instead
}

TEST(ComponentTest, EventsBindToPublishedMethodsByName) {
  TComponent root(nullptr);
  auto* form = new TProbe(&root);
  auto* button = new TProbe(&root);
  const TPropInfo* onClick = TProbe::StaticClass().FindProp("OnClick");
  // The stored name is given in capitals but is read back as the published spelling "Clicked".
  SetMethodProp(button, onClick, TMethod{form, "CLICKED"});
  button->FOnClick(button);
  EXPECT_EQ(form->Clicks, 1);
  TMethod m = GetMethodProp(button, onClick);
  EXPECT_EQ(m.Data, form);
  EXPECT_EQ(m.Name, "Clicked");
  EXPECT_THROW(SetMethodProp(button, onClick, TMethod{form, "NoSuchMethod"}), EPropertyError);
  // An empty TMethod clears the event.
  SetMethodProp(button, onClick, TMethod{});
  EXPECT_FALSE(bool(button->FOnClick));
}

TEST(ComponentTest, ClassRegistryFindsByNameWithoutCase) {
  RegisterClass(TProbe::StaticClass());
  EXPECT_EQ(&FindClass("tprobe"), &TProbe::StaticClass());
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  try {
    FindClass("TNothing");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TNothing not found");
  }
  TComponent root(nullptr);
  // Creates an object of the probe class with root as its owner.
  TComponent* made = TProbe::StaticClass().CreateComponent(&root);
  EXPECT_EQ(made->ClassName(), "TProbe");
  EXPECT_EQ(made->Owner(), &root);
}

}  // namespace

namespace {
TEST(ComponentTest, ClosuresAssignToEventsWithoutHandlerName) {
  TProbe p(nullptr);
  int calls = 0;
  // A closure can be called like a bound method, but it has no published name, so GetMethodProp
  // reports an empty name.
  p.FOnClick = [&](TObject*) { ++calls; };
  p.FOnClick(&p);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(GetMethodProp(&p, TProbe::StaticClass().FindProp("OnClick")).Name.empty());
}
}  // namespace
