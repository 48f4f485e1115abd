#include "ui/UTarvex.h"

// The report flow. Placeholders until the report lands.

void TFTarvex::ReportButtonClick() {}

void TFTarvex::RenderReport(const QString& /*fileName*/) {}
