#include "report/report_date.h"

namespace tarvex {

QString RemoveZoneFields(const QString& format) {
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted) {
            if (c == u't') continue;
            // Brackets that held only the zone go with it: "H:mm:ss (t)", "Bh:mm:ss [t]".
            if (c == u')' || c == u']') {
                const QChar open = c == u')' ? u'(' : u'[';
                qsizetype inner = result.size();
                while (inner > 0 && result[inner - 1].isSpace()) --inner;
                if (inner > 0 && result[inner - 1] == open) {
                    result.truncate(inner - 1);
                    continue;
                }
            }
        }
        result.append(c);
    }
    // So does the separator before or after it: "HH:mm:ss, t" (be_BY, sq_AL).
    // The ends are never inside quotes: a quoted literal ends with its quote.
    const auto isEdge = [](QChar c) { return c.isSpace() || c == u','; };
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && isEdge(result[begin])) ++begin;
    while (end > begin && isEdge(result[end - 1])) --end;
    return result.mid(begin, end - begin);
}

QString ReportTimeFormat(const QLocale& locale) {
    return RemoveZoneFields(locale.timeFormat(QLocale::LongFormat));
}

QString ReportDateTimeText(const QDateTime& when, const QLocale& locale) {
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    // Exactly midnight, milliseconds included, prints the date alone.
    if (when.time() != QTime(0, 0)) {
        text += u' ';
        text += locale.toString(when.time(), ReportTimeFormat(locale));
    }
    return text;
}

QString ReportDefaultFileName(const QDateTime& when) {
    return QStringLiteral("tarvex_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".pdf");
}

}  // namespace tarvex
