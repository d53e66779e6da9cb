// The Quattro Pro worksheet writer: the Lotus layout with its own version
// and label records.
#pragma once

#include "WK1Filter.h"

class TWQ1Filter : public TWK1Filter {
public:
  using TWK1Filter::TWK1Filter;
  AnsiString Description() const override { return "Quattro File"; }
  AnsiString Extension() const override { return "WQ1"; }
  AnsiString FilterName() const override { return "Quattro File"; }

protected:
  uint16_t Version() const override { return 0x5120; }
  AnsiString LabelRecord(int column, int row, const AnsiString& text) const override;
};
