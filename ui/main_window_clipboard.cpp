#include <exception>
#include <optional>
#include <string_view>

#include <QLineEdit>
#include <QString>

#include "engine/calc_types.h"
#include "engine/number_text.h"
#include "engine/read_leading_number.h"
#include "ui/main_window.h"

// The clipboard import: length x width x height into the three dimension edits.

namespace {

std::u16string_view Utf16View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The rest of `text` from the 1-based position where the next number may
// begin: from `stop` (or the start when the whole text was one number) on
// to the first digit, but never past the last character.
// A position in a QString is a qsizetype on every system (`long` has 32 bits
// on Windows).
QString NextNumberPart(const QString& text, qsizetype stop) {
    const qsizetype length = text.size();
    qsizetype p = stop == 0 ? 1 : stop;
    while (p < length && !IsDigit(text.at(p - 1))) ++p;
    return text.mid(p - 1);  // empty when p is length + 1
}

}  // namespace

void MainWindow::pasteBoxSize() {
    const std::optional<QString> clipboard = services_.clipboardText();
    if (!clipboard) {
        services_.showInformation(
            this, QStringLiteral("Для вставки размеров ящика в буфере должен быть текст формата: "
                                 "длина х ширина х высота"));
        return;
    }

    // Each edit is written as soon as its number is read, so that an
    // overflow leaves the earlier edits filled and the later ones as they were.
    QLineEdit* const edits[] = {lengthEdit_, widthEdit_, heightEdit_};
    QString text = *clipboard;
    try {
        for (int i = 0; i < 3; ++i) {
            const tarvex::LeadingNumber number = tarvex::ReadLeadingNumber(Utf16View(text));
            edits[i]->setText(
                QString::fromStdString(tarvex::FormatNumber(number.value, decimalSeparator_)));
            if (i < 2) text = NextNumberPart(text, static_cast<qsizetype>(number.stop));
        }
    } catch (const std::exception& error) {
        // No exception may leave a slot.
        showError(error);
    }
}
