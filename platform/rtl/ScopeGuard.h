// Cleanup by scope where no owning type fits: the action runs when the scope
// ends, on success and on failure alike, unless Dismiss() was called first.
// The action runs in a destructor, so it must not throw.
#pragma once

#include <type_traits>
#include <utility>

template <class F>
class TScopeGuard {
  static_assert(std::is_nothrow_invocable_v<F>, "a scope guard's action must be noexcept");

public:
  explicit TScopeGuard(F action) : FAction(std::move(action)) {}
  ~TScopeGuard() {
    if (FArmed) FAction();
  }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  void Dismiss() { FArmed = false; }

private:
  F FAction;
  bool FArmed = true;
};

// Installs a hook for the lifetime of a scope and puts the previous one back
// at its end. Set installs its argument and gives back the hook it replaced;
// every replaceable hook (dialog handler, script host, preview …) has that
// shape, so one scope serves them all.
template <class T, T (*Set)(T)>
class THookScope {
public:
  explicit THookScope(T hook) : FPrevious(Set(std::move(hook))) {}
  ~THookScope() { Set(std::move(FPrevious)); }
  THookScope(const THookScope&) = delete;
  THookScope& operator=(const THookScope&) = delete;

private:
  T FPrevious;
};

// The same for a hook that an object keeps (Set a member function of O).
template <class O, class T, T (O::*Set)(T)>
class TObjectHookScope {
public:
  TObjectHookScope(O& object, T hook) : FObject(object), FPrevious((object.*Set)(std::move(hook))) {}
  ~TObjectHookScope() { (FObject.*Set)(std::move(FPrevious)); }
  TObjectHookScope(const TObjectHookScope&) = delete;
  TObjectHookScope& operator=(const TObjectHookScope&) = delete;

private:
  O& FObject;
  T FPrevious;
};
