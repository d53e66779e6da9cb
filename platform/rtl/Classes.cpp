// Class information, the class registry and TComponent ownership: what lets
// streaming and property access find classes and components by name.
#include "Classes.h"

#include <algorithm>
#include <map>

// ---------------------------------------------------------------------------
// TClassInfo

TClassInfo::TClassInfo(const char* name, const TClassInfo* parent, TFactory factory)
    : FName(name), FParent(parent), FFactory(factory) {
  // The embedded type record describes this class: its kind is tkClass, it carries the class name,
  // and it points back to this info, so code that starts from a type record can reach the class.
  FType.Kind = tkClass;
  FType.Name = FName;
  FType.ClassType = this;
}

// Walks the parent chain from this class up to the root and compares addresses, so a class counts
// as inheriting from itself, and two infos that merely share a name never match.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == &other) return true;
  return false;
}

// Same walk, but compares names ignoring case, so "tcomponent" matches TComponent and a class
// matches its own name.
bool TClassInfo::InheritsFrom(const AnsiString& className) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (SameText(c->FName, className)) return true;
  return false;
}

// Searches this class's own properties first and then each ancestor's in turn, so a property
// declared again in a descendant hides the ancestor's one of the same name. Names match ignoring
// case, and the result is nullptr when no class in the chain has the property.
const TPropInfo* TClassInfo::FindProp(const AnsiString& name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const auto& p : c->FProps)
      if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

// Uses the same lookup order and case rule as FindProp, and returns a pointer into the owning
// class's method list.
const TMethodInfo* TClassInfo::FindMethod(const AnsiString& name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const auto& m : c->FMethods)
      if (SameText(m.Name, name)) return &m;
  return nullptr;
}

TComponent* TClassInfo::CreateComponent(TComponent* owner) const {
  // A class with no factory, such as TObject, can be registered and found but not created, so this
  // throws EClassNotFound.
  if (!FFactory) throw EClassNotFound("Cannot create an instance of " + FName);
  return FFactory(owner);
}

const TClassInfo& TObject::StaticClass() {
  // A function-local static, built on first use. Its null parent makes it the end of the parent
  // chains that the lookups above walk.
  static TClassInfo info("TObject", nullptr, nullptr);
  return info;
}

// ---------------------------------------------------------------------------
// Class registry

namespace {
std::map<AnsiString, const TClassInfo*>& Registry() {
  // A function-local static, so classes can be registered from other files' static initializers
  // whatever order those initializers run in.
  static std::map<AnsiString, const TClassInfo*> registry;
  return registry;
}
}  // namespace

// Keys are upper-cased names, so lookup ignores case, and registering another class under the same
// name in any case replaces the earlier entry. Only the address is stored, so cls must outlive its
// registration.
void RegisterClass(const TClassInfo& cls) { Registry()[UpperCase(cls.Name())] = &cls; }

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  for (const TClassInfo* c : classes) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
  auto it = Registry().find(UpperCase(cls.Name()));
  // The entry is erased only if it still points to this very class, so unregistering a class that
  // a same-named one has replaced leaves the newer entry in place.
  if (it != Registry().end() && it->second == &cls) Registry().erase(it);
}

const TClassInfo* GetClass(const AnsiString& name) {
  auto it = Registry().find(UpperCase(name));
  // Unknown names give nullptr here; FindClass is the variant that throws.
  return it == Registry().end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const AnsiString& name) {
  const TClassInfo* cls = GetClass(name);
  if (!cls) throw EClassNotFound(Format("Class %s not found", {name}));
  return *cls;
}

// ---------------------------------------------------------------------------
// TPersistent

BEGIN_CLASS(TPersistent) {}

// Copying goes through the source: Assign asks the source to copy itself into this object. A class
// therefore supports being copied into other types by overriding AssignTo, and the base version
// throws, naming both classes.
void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError(Format("Cannot assign a %s to a %s", {ClassName(), dest.ClassName()}));
}

void TPersistent::DefineProperties(TFiler&) {}

// ---------------------------------------------------------------------------
// TComponent

BEGIN_CLASS(TComponent) {
  // The name is streamed in the object's header line, not as a property.
  b.Property("Name", &TComponent::Name, &TComponent::SetName, ShortStringType("TComponentName", 63)).NotStored();
  b.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

// The component joins its owner inside this base constructor. The name is still empty at that
// point, so the uniqueness check passes and nothing is added to the owner's name index. The owner
// is notified with opInsert before any derived constructor body has run.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // csDestroying is set first so that the RemoveComponent and Notification calls made during
  // teardown skip the sibling broadcasts and the owner's opRemove notification.
  FComponentState |= csDestroying;
  // Tell everyone who asked; each answer may remove itself from the list.
  while (!FFreeNotifies.empty()) {
    // Taking the last entry and popping it before the call keeps the loop valid even if
    // Notification changes this list. The other side's back-link is removed first, so that side no
    // longer points at this object.
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& back = c->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    c->Notification(this, opRemove);
  }
  // Owned children are deleted after the free notifications have gone out, and before this
  // component leaves its own owner.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  // The index is bounds-checked against ComponentCount before the vector is indexed.
  CheckListIndex(index, ComponentCount());
  return FComponents[size_t(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  // Only directly owned components are searched, ignoring case. An empty name never matches, even
  // though unnamed children exist.
  if (name.empty()) return nullptr;
  auto it = FNameIndex.find(UpperCase(name));
  return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::IndexName(TComponent* component, bool add) {
  // Unnamed components are never indexed. On removal, the entry is erased only while it maps to
  // this component, so an entry that now belongs to another component is not dropped.
  if (component->FName.empty()) return;
  const AnsiString key = UpperCase(component->FName);
  if (add) {
    FNameIndex[key] = component;
  } else if (auto it = FNameIndex.find(key); it != FNameIndex.end() && it->second == component) {
    FNameIndex.erase(it);
  }
}

void TComponent::ChangeName(const AnsiString& name) {
  // The component is unindexed under its old name, renamed, then reindexed under the new name.
  // Skipping either step would leave the owner mapping a stale name or missing the new one. No
  // validation is done here; SetName does it.
  if (FOwner) FOwner->IndexName(this, false);
  FName = name;
  if (FOwner) FOwner->IndexName(this, true);
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  // Returns -1 when the component has no owner or is not in its owner's list.
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  int current = ComponentIndex();
  if (current < 0) return;
  // The target is clamped to the existing positions: with 3 children, 7 becomes 2 (last) and -1
  // becomes 0. After the erase, inserting at 2 is the end of the shortened list, so the component
  // lands last.
  index = std::clamp(index, 0, int(list.size()) - 1);
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& currentName,
                                const AnsiString& newName) const {
  // Empty names and case-only renames never conflict, so renaming "Button1" to "BUTTON1" passes.
  // Otherwise the new name may only belong to the component itself.
  if (newName.empty() || SameText(currentName, newName)) return;
  TComponent* other = FindComponent(newName);
  if (other && other != component)
    throw EComponentError(Format("A component named %s already exists", {newName}));
}

void TComponent::SetName(const AnsiString& name) {
  // This comparison is exact, so a case-only change still renames. Validation runs in order:
  // identifier syntax first (an empty name is allowed), then uniqueness within the owner, then the
  // rename.
  if (name == FName) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(Format("'%s' is not a valid component name", {name}));
  if (FOwner) FOwner->ValidateRename(this, FName, name);
  ChangeName(name);
}

void TComponent::InsertComponent(TComponent* component) {
  // A null component, or one already owned here, is a no-op.
  if (!component || component->FOwner == this) return;
  // Uniqueness is checked before anything changes, so a name clash throws and leaves the component
  // with its old owner.
  ValidateRename(component, AnsiString(), component->FName);
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  IndexName(component, true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Components not owned by this object are ignored.
  if (!component || component->FOwner != this) return;
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it != FComponents.end()) FComponents.erase(it);
  IndexName(component, false);
  component->FOwner = nullptr;
  // While this owner is being destroyed, it does not notify itself of each removal.
  if (!HasState(csDestroying)) Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    IndexName(c, false);
    // Clearing FOwner before the delete means the child's destructor does not call RemoveComponent
    // back into this list. Popping first also keeps the loop valid.
    c->FOwner = nullptr;
    delete c;
  }
}

void TComponent::SetState(TComponentStateFlag flag, bool on) {
  if (on) FComponentState |= flag;
  else FComponentState &= ~unsigned(flag);
}

void TComponent::FreeNotification(TComponent* component) {
  // Null and self are ignored. The link is recorded on both sides, so whichever component is
  // destroyed first notifies the other. A repeated request adds nothing.
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FFreeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  // Every occurrence is removed on both sides; with a null component only this side is cleaned.
  auto drop = [](std::vector<TComponent*>& v, TComponent* c) { v.erase(std::remove(v.begin(), v.end(), c), v.end()); };
  drop(FFreeNotifies, component);
  if (component) drop(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // A removed component loses its free-notification link to this object, so its later destruction
  // does not reach back here.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // A removal concerns the siblings too: they may refer to the component.
  if (operation == opRemove && !HasState(csDestroying))
    for (TComponent* c : FComponents)
      if (c != component) c->Notification(component, operation);
}

// Clears the csLoading state bit.
void TComponent::Loaded() { SetState(csLoading, false); }

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Enumerates only when this component is asked as the root. Children that report HasParent and
  // also return a parent component are skipped.
  if (root != this) return;
  for (TComponent* c : FComponents)
    if (!c->HasParent() || !c->GetParentComponent()) proc(c);
}
