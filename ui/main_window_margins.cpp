// The context menu's "Запас прочности по маркам…": the calculation of
// "Расчет", then every grade of the board type beside its requirements.
#include "engine/grade_assessment.h"
#include "ui/main_window.h"
#include "ui/margins_dialog.h"

void MainWindow::showMargins() {
    tarvex::BoxInput input;
    tarvex::CalcResult result;
    calculate(input, result);  // an error ends the action here
    MarginsDialog dialog(input, result, tarvex::AssessGrades(input, result), decimalSeparator_,
                         services_, this);
    services_.runDialog(dialog);
}
