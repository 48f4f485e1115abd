#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "report/report_page.h"

class MainWindow;

// What the report page shows, read from the window as it stands: the input
// texts, the stack count the calculation used, the check boxes, the board
// type, the six result labels, the banner and the date line for `now`.
tarvex::ReportPageContent GatherReportContent(const MainWindow& window, const QDateTime& now,
                                              const QLocale& locale = QLocale());

// What the user is told when no PDF viewer could be started for a saved file:
// `saved` says what was saved ("Отчет сохранен в файл"), then comes the file,
// in the form the user's file manager shows it, so that it is not lost.
QString ViewerNotStartedText(const QString& saved, const QString& fileName);
