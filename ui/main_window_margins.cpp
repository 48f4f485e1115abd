// The context menu's "Запас прочности по маркам…": the calculation of
// "Расчет", then every grade of the board type beside its requirements and
// its McKee estimate.
#include "engine/grade_assessment.h"
#include "engine/mckee_estimate.h"
#include "ui/main_window.h"
#include "ui/margins_dialog.h"

void MainWindow::showMargins() {
    tarvex::BoxInput input;
    tarvex::CalcResult result;
    calculate(input, result);  // an error ends the action here
    MarginsDialog dialog(input, result, tarvex::AssessGrades(input, result),
                         mcKeeThickness(input.boardType), decimalSeparator_, services_, this);
    services_.runDialog(dialog);
    // A thickness the user gave stays for the next dialog and for the note.
    if (dialog.thickness().given) givenThickness_ = dialog.thickness().mm;
}

tarvex::BoardThickness MainWindow::mcKeeThickness(tarvex::BoardType boardType) const {
    if (givenThickness_) return {*givenThickness_, true};
    return tarvex::DefaultThickness(boardType);
}
