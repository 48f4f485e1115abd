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
    c.compressionForceText = "617,4";
    c.stackMassText = "50,6";
    c.edgeCrushText = "2,2";
    c.burstText = "1,1";
    c.tearText = "8";
    c.gradeText = "Т-24";
    c.dateTimeText = "31.01.2024 14:23:05";
    return c;
}

}  // namespace tarvex
