// The design surface's state and the operations that keep it: selecting with
// frames, placing and deleting components, ending drags, and following the
// document and the form as they change.
#include "DesignSurface.h"

#include <algorithm>

#include "ExtCtrls.h"

// The surface installs itself as the form's view and keeps the view it replaced, so the destructor
// can restore it.
TDesignSurface::TDesignSurface(TA_ReportForm& form)
    : TComponent(nullptr), FForm(&form), FPreviousView(form.SetView(this)) {
  // If the form is freed first, Notification sets FForm to nullptr, and the destructor then skips
  // the restore.
  FreeNotification(&form);
}

TDesignSurface::~TDesignSurface() {
  if (FForm) FForm->SetView(FPreviousView);
}

void TDesignSurface::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Every watched pointer is dropped when its component is freed. This includes the frame, which
  // the parent it is shown on may free.
  if (component == FForm) FForm = nullptr;
  if (component == FCurrent) FCurrent = nullptr;
  if (component == FSelectionFrame) FSelectionFrame = nullptr;
  if (component == FPreferredHit) FPreferredHit = nullptr;
}

// Free notifications are kept until either side goes: a control watched for
// two reasons must not lose one of them.
void TDesignSurface::Watch(TControl*& slot, TControl* control) {
  slot = control;
  if (control) FreeNotification(control);
}

void TDesignSurface::SetCurrentComponent(TControl* control) { Watch(FCurrent, control); }

void TDesignSurface::SetPreferredHit(TControl* control) { Watch(FPreferredHit, control); }

std::vector<TControl*> TDesignSurface::Frames() const {
  std::vector<TControl*> frames;
  // The only components the surface owns are the bevels Select creates, so each cast yields a
  // control.
  for (int i = 0; i < ComponentCount(); ++i) frames.push_back(static_cast<TControl*>(Components(i)));
  return frames;
}

AnsiString TDesignSurface::FreeFrameName() const {
  // Returns the first unused BevelN among the surface's own components. With Bevel1 and Bevel3
  // owned, it returns Bevel2.
  for (int n = 1;; ++n) {
    AnsiString name = "Bevel" + std::to_string(n);
    if (!FindComponent(name)) return name;
  }
}

void TDesignSurface::Select(TControl* control) {
  if (!control) return;
  if (SingleSelect) {
    RemoveFrames();
  } else {
    // Both names join the list, matched without regard to case. With Label1 current and an empty
    // list, a Shift-click on Label2 gives {Label1, Label2}.
    for (TControl* c : {FCurrent, control}) {
      if (!c) continue;
      const bool listed = std::any_of(MultiSelection.begin(), MultiSelection.end(),
                                      [&](const AnsiString& name) { return AnsiSameText(name, c->Name()); });
      if (!listed) MultiSelection.push_back(c->Name());
    }
  }
  SetCurrentComponent(control);
  auto* frame = new TBevel(this);  // freed by the surface, or by the parent it is shown on
  frame->SetName(FreeFrameName());
  frame->SetShape(bsFrame);
  frame->SetStyle(bsLowered);
  frame->SetHint(control->Name());
  // The frame shares the control's parent, so the control's Left and Top are valid coordinates for
  // it.
  frame->SetParent(control->Parent());
  FSelectionFrame = frame;
  RefitFrame();
  frame->Show();
}

TComponent* TDesignSurface::CreateComponent(TControl* control, int kind) {
  return FForm ? FForm->CreateComponent(control, kind, DownPoint) : nullptr;
}

void TDesignSurface::DeleteComponent(TComponent* component) {
  if (!component || !FForm) return;
  std::erase_if(MultiSelection, [&](const AnsiString& n) { return AnsiSameText(n, component->Name()); });
  // The report leaves the multi-selection but is not deleted.
  if (dynamic_cast<TQuickRep*>(component)) return;
  if (FCurrent && AnsiSameText(FCurrent->Name(), component->Name())) {
    delete FSelectionFrame;
    FCurrent = nullptr;
  }
  FForm->DeleteComponent(component);
}

void TDesignSurface::RemoveFrames() {
  // Frees every owned frame, which is several frames after multi-selecting.
  DestroyComponents();
  FSelectionFrame = nullptr;
  MultiSelection.clear();
}

void TDesignSurface::RefitFrame() {
  if (!FSelectionFrame || !FCurrent) return;
  // The frame sits one pixel outside the control. A 50x30 control at 10,20 gets a 53x33 frame at
  // 9,19.
  FSelectionFrame->SetBounds(FCurrent->Left() - 1, FCurrent->Top() - 1, FCurrent->Width() + 3,
                             FCurrent->Height() + 3);
}

void TDesignSurface::EndDragOperation() {
  RefitFrame();
  DragState = -1;
}

void TDesignSurface::DocumentReplacing() {
  RemoveFrames();
  // The current component belongs to the document being freed, so it is dropped too.
  FCurrent = nullptr;
}

void TDesignSurface::DocumentReplaced(bool loaded) {
  SetCurrentComponent(loaded && FForm ? FForm->Report() : nullptr);
}

void TDesignSurface::FormCreated() { FCurrent = nullptr; }

void TDesignSurface::FormActivated() {
  Busy = false;
  FCurrent = nullptr;
}

void TDesignSurface::FormDeactivated() {
  RefitFrame();
  DragState = -1;
  ButtonDown = false;
  Busy = true;
}

void TDesignSurface::FormClosed() {
  // Closing does everything deactivating does, then removes the popup.
  FormDeactivated();
  RemoveDesignPopup();
}

void TDesignSurface::ControlPressed(TControl* control) { SetPreferredHit(control); }
