// The context menu's "Расчетная записка PDF…": the calculation of "Расчет",
// a file name, the note written and handed to the PDF viewer, as the report.
#include <optional>

#include <QString>

#include "engine/grade_assessment.h"
#include "report/calc_note_content.h"
#include "report/calc_note_pdf.h"
#include "ui/main_window.h"
#include "ui/main_window_report.h"

namespace {

// The report's pattern under a prefix of its own: "zapiska_" + yyyyMMdd_HHmmss + ".pdf".
QString CalcNoteDefaultFileName(const QDateTime& when) {
    return QStringLiteral("zapiska_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".pdf");
}

}  // namespace

void MainWindow::saveCalcNote() {
    tarvex::BoxInput input;
    tarvex::CalcResult result;
    calculate(input, result);  // an error ends the action here

    const std::optional<QString> fileName =
        services_.askSaveFileName(this, QStringLiteral("Сохранить расчетную записку PDF"),
                                  QStringLiteral("PDF файлы (*.pdf)"), QStringLiteral("pdf"),
                                  CalcNoteDefaultFileName(services_.now()));
    if (!fileName) return;

    // The inputs as typed and the date line come from the window as the
    // report reads them; the clock is read after the dialog has closed.
    const tarvex::CalcNote note =
        tarvex::BuildCalcNote(GatherReportContent(*this, services_.now()), input, result,
                              tarvex::AssessGrades(input, result), decimalSeparator_);
    tarvex::WriteCalcNote(note, fileName->toStdString());
    if (!services_.openFile(*fileName)) {
        services_.showInformation(
            this,
            ViewerNotStartedText(QStringLiteral("Расчетная записка сохранена в файл"), *fileName));
    }
}
