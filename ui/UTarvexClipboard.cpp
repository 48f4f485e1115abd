#include "ui/UTarvex.h"

// The clipboard import. Placeholder until the import lands.

void TFTarvex::N1Click() {}
