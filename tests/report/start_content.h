#pragma once

#include "report/report_page.h"

namespace tarvex {

// The window's start values after "Расчет", the labels as the window shows
// them under a Russian locale.
inline ReportPageContent StartContent() {
    ReportPageContent c;
    c.lengthText = "300";
    c.widthText = "200";
    c.heightText = "100";
    c.grossMassText = "3";
    c.stackCountText = "8";
    c.boardTypeText = "Трехслойный";
    c.results.compressionForceText = "617,4";
    c.results.stackMassText = "50,6";
    c.results.edgeCrushText = "2,2";
    c.results.burstText = "1,1";
    c.results.tearText = "8";
    c.results.gradeText = "Т-24";
    c.dateTimeText = "31.01.2024 14:23:05";
    return c;
}

}  // namespace tarvex
