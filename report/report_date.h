#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarvex {

// The texts of the report that come from the clock.

// The locale's short date, a space and its long time without the zone name;
// the space and the time are left out at exactly midnight.
QString ReportDateTimeText(const QDateTime& when, const QLocale& locale);

// A time format with every zone field ('t' outside quotes) removed, with the
// brackets that held only it and the blanks and commas left at its ends.
QString RemoveZoneFields(const QString& timeFormat);

// The locale's long time format without its zone fields.
QString ReportTimeFormat(const QLocale& locale);

// "tarvex_" + yyyyMMdd_HHmmss + ".pdf".
QString ReportDefaultFileName(const QDateTime& when);

}  // namespace tarvex
