#pragma once

#include <QString>

// The text of the standard error box: the message as given, a full stop
// added when its last character sorts after "." (UTF-16 code units compared),
// as the box ends every sentence.
inline QString ErrorBoxText(const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back().unicode() > u'.') text += u'.';
    return text;
}
