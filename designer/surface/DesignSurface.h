// The design surface over a report form: what the user has selected (the
// current component, its frame, the multi-selection), the drag state and the
// points of the last press, and the operations on them. The windows that
// drive it with the mouse and keys (input filter, hit test, notices, popup
// menu, status labels) build on this class.
//
// The selection frames are bevels of the surface's own, shown on the selected
// control's parent. They are no components of the report: never stored in a
// ".rp", never found by name, never listed by the property access.
#pragma once

#include <memory>
#include <vector>

#include "Controls.h"
#include "uReport1.h"

class TBevel;

class TDesignSurface : public TComponent, public TReportFormView {
public:
  // Watches the form (as its view) until the surface or the form goes.
  explicit TDesignSurface(TA_ReportForm& form);
  ~TDesignSurface() override;

  // nullptr once the form was freed.
  TA_ReportForm* Form() const { return FForm; }

  // --- design state ---
  // The current selection; nullptr when none (and when the selected control
  // is freed).
  TControl* CurrentComponent() const { return FCurrent; }
  void SetCurrentComponent(TControl* control);
  // The frame around the current component, nullptr when it has none.
  TControl* SelectionFrame() const { return FSelectionFrame; }
  // The frames shown, in the order they were made.
  std::vector<TControl*> Frames() const;
  // Names of the multi-selection, without duplicates, in the order added.
  std::vector<AnsiString> MultiSelection;
  // -1 idle, 0 move, 1 left edge, 2 top edge, 3 right edge, 4 bottom edge.
  int DragState = -1;
  bool ButtonDown = false;
  // The screen point of the last press; new components are placed there.
  TPoint DownPoint{0, 0};
  // False while Shift extends the selection.
  bool SingleSelect = true;
  // True while the form is inactive or closing, and while a key is handled.
  bool Busy = false;
  // A control that reported a press itself (a placed barcode), used once
  // instead of the hit test; nullptr when none (and when it is freed).
  TControl* PreferredHit() const { return FPreferredHit; }
  void SetPreferredHit(TControl* control);

  // --- operations ---
  // Makes the control the current selection with a new frame around it. With
  // SingleSelect the frames and the multi-selection go first; otherwise the
  // previous current component and this one join the multi-selection and
  // every frame stays.
  void Select(TControl* control);
  // Creates a component of the designer kind for the control, at DownPoint
  // (the form's CreateComponent); nullptr when nothing is made.
  TComponent* CreateComponent(TControl* control, int kind);
  // Deletes a component from the report: it leaves the multi-selection, and
  // when it is the current component its frame goes and nothing is selected.
  // The report itself stays (the form never deletes it).
  void DeleteComponent(TComponent* component);
  // Frees every frame and empties the multi-selection.
  void RemoveFrames();
  // Fits the frame to the current component again.
  void RefitFrame();
  // Ends a keyboard move or a drag: the frame fits, the drag is idle.
  void EndDragOperation();
  // The design popup menu goes (it joins with the surface's windows).
  void RemoveDesignPopup() {}

  // --- what the document tells the surface (through the designer's windows) ---
  // Its components are about to be freed: the selection lets go of them.
  void DocumentReplacing();
  // The form holds a new report; a loaded one is selected whole.
  void DocumentReplaced(bool loaded);

  // --- the form's own events (TReportFormView) ---
  void FormCreated() override;
  void FormActivated() override;
  void FormDeactivated() override;
  void FormClosed() override;
  void ControlPressed(TControl* control) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  // Watches a component of the form for its freeing, letting go of the old one.
  void Watch(TControl*& slot, TControl* control);
  AnsiString FreeFrameName() const;

  TA_ReportForm* FForm;
  TReportFormView* FPreviousView;
  TControl* FCurrent = nullptr;
  TControl* FSelectionFrame = nullptr;
  TControl* FPreferredHit = nullptr;
};
