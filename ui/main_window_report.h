#pragma once

#include <QDateTime>
#include <QLocale>

#include "report/report_page.h"

class MainWindow;

// What the report page shows, read from the window as it stands: the input
// texts, the stack count the calculation used, the check boxes, the board
// type, the six result labels, the banner and the date line for `now`.
tarvex::ReportPageContent GatherReportContent(const MainWindow& window, const QDateTime& now,
                                              const QLocale& locale = QLocale());
