#pragma once

#include <QDialog>
#include <QString>

#include "engine/calc_types.h"
#include "engine/grade_assessment.h"

class QLabel;
class QPushButton;
class QTableWidget;
class WindowServices;

// "Запас прочности по маркам": the seven grades of the chosen board type
// beside the requirements of the calculation just shown, with each grade's
// margins, whether it will do, and how far the stack and the gross mass may
// go. The grade the calculation names is marked. "Копировать" puts the table
// on the clipboard as tab-separated text, for a spreadsheet.
class MarginsDialog : public QDialog {
    Q_OBJECT

public:
    // `result` is what Calculate filled for `input` without an error.
    MarginsDialog(const tarvex::BoxInput& input, const tarvex::CalcResult& result,
                  const tarvex::GradeAssessments& grades, char32_t decimalSeparator,
                  WindowServices& services, QWidget* parent = nullptr);

    QLabel* requirementsText() const { return requirements_; }
    QTableWidget* table() const { return table_; }
    QLabel* noteText() const { return note_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    // The table as the clipboard gets it: the column titles, then one line per
    // grade, cells separated by tabs.
    QString tableText() const;

private:
    void createButtons();
    void arrange();

    WindowServices& services_;
    QLabel* requirements_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
