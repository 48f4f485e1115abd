#pragma once

#include <QDialog>
#include <QString>

#include "engine/calc_types.h"
#include "engine/grade_assessment.h"
#include "engine/mckee_estimate.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class WindowServices;

// "Запас прочности по маркам": the seven grades of the chosen board type
// beside the requirements of the calculation just shown, with each grade's
// margins, whether it will do, and how far the stack and the gross mass may
// go. The grade the calculation names is marked. Beside them, each grade's
// McKee estimate of the box's strength and its ratio to P, for the board
// thickness in the field above the table (a flute profile fills it). "Копировать"
// puts the table on the clipboard as tab-separated text, for a spreadsheet.
class MarginsDialog : public QDialog {
    Q_OBJECT

public:
    // `result` is what Calculate filled for `input` without an error;
    // `thickness` is the one the estimate starts with.
    MarginsDialog(const tarvex::BoxInput& input, const tarvex::CalcResult& result,
                  const tarvex::GradeAssessments& grades, tarvex::BoardThickness thickness,
                  char32_t decimalSeparator, WindowServices& services, QWidget* parent = nullptr);

    // The thickness the estimate shows: the last valid one.
    tarvex::BoardThickness thickness() const { return thickness_; }
    QLineEdit* thicknessEdit() const { return thicknessEdit_; }
    QComboBox* profileBox() const { return profileBox_; }
    // The message of a bad thickness; hidden while the thickness is good.
    QLabel* thicknessError() const { return thicknessError_; }

    QLabel* requirementsText() const { return requirements_; }
    QTableWidget* table() const { return table_; }
    QLabel* noteText() const { return note_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    // The table as the clipboard gets it: the column titles, then one line per
    // grade, cells separated by tabs.
    QString tableText() const;

private:
    void createThicknessField();
    void createButtons();
    void arrange();
    // Reads the field: a good thickness re-estimates, a bad one only says so.
    void applyThicknessText(const QString& text);
    void showEstimates();

    WindowServices& services_;
    const tarvex::BoxInput input_;
    const tarvex::CalcResult result_;
    const char32_t separator_;
    tarvex::BoardThickness thickness_;
    QLabel* thicknessCaption_ = nullptr;
    QLineEdit* thicknessEdit_ = nullptr;
    QComboBox* profileBox_ = nullptr;
    QLabel* thicknessError_ = nullptr;
    QLabel* requirements_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
