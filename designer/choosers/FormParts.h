// Parts the designer's forms are built from in code: a bare panel that
// holds a row of buttons, a button in one call, the fixed-pitch font.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"

// A panel without caption or bevel, aligned to one side of the form.
TPanel* NewBarePanel(TWinControl* form, const AnsiString& name, TAlign align, int32_t height);
// A button with its caption and bounds, owned by the parent's form.
TButton* NewButton(TComponent* owner, TWinControl* parent, const AnsiString& name, const AnsiString& caption,
                   int32_t left, int32_t top, int32_t width, int32_t height);
// Courier New at 13 pixels: notes and expressions line up in columns.
void SetFixedPitch(TControl* control);
