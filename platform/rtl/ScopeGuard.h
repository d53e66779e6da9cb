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
