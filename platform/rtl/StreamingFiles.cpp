// Form files on disk: the component text written and read as 8-bit bytes
// under a code-page path.
#include "Streaming.h"

void WriteComponentFile(const AnsiString& path, TComponent* root) { WriteWholeFile(path, ComponentToText(root)); }

void ReadComponentFile(const AnsiString& path, TComponent* root) { ReadComponentFromText(ReadWholeFile(path), root); }
