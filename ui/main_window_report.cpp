#include "ui/main_window_report.h"

#include <cstddef>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include "report/report_date.h"
#include "report/report_renderer.h"
#include "ui/board_type_group.h"
#include "ui/main_window.h"
#include "ui/stack_spinner.h"

tarvex::ReportPageContent GatherReportContent(const MainWindow& window, const QDateTime& now,
                                              const QLocale& locale) {
    tarvex::ReportPageContent content;
    content.lengthText = window.lengthEdit()->text().toStdString();
    content.widthText = window.widthEdit()->text().toStdString();
    content.heightText = window.heightEdit()->text().toStdString();
    content.grossMassText = window.grossMassEdit()->text().toStdString();
    // The spinner's value, not the stack edit's text: a rejected text such as "150"
    // leaves the value, and the results, at the last valid count.
    content.stackCountText = std::to_string(window.stackSpinner()->position());
    content.cutoutsChecked = window.cutoutsBox()->isChecked();
    content.productLoadChecked = window.productLoadBox()->isChecked();
    // Checked counts also while the box is disabled.
    content.humidityChecked = window.humidityBox()->isChecked();
    content.boardTypeText = window.boardTypeGroup()->itemText().toStdString();
    const MainWindow::ResultLabels labels = window.resultLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        content.results.*tarvex::kResultTexts[i] = labels[i]->text().toStdString();
    }
    content.dateTimeText = tarvex::ReportDateTimeText(now, locale).toStdString();
    content.banner = window.bannerImage();
    return content;
}

QString ViewerNotStartedText(const QString& saved, const QString& fileName) {
    return saved + QStringLiteral("\n") + QDir::toNativeSeparators(fileName) +
           QStringLiteral(
               "\n\nНе удалось запустить программу просмотра PDF. "
               "Откройте файл вручную.");
}

void MainWindow::saveReport() {
    // An error of any step ends the action; the click's boundary shows it.
    calculate();

    const std::optional<QString> fileName = services_.askSaveFileName(
        this, QStringLiteral("Сохранить отчет PDF"), QStringLiteral("PDF файлы (*.pdf)"),
        QStringLiteral("pdf"), tarvex::ReportDefaultFileName(services_.now()));
    if (!fileName) return;

    renderReport(*fileName);
    // A desktop without a launcher (no xdg-open) opens nothing and says
    // nothing: tell the user where the report is, so it is not lost.
    if (!services_.openFile(*fileName)) {
        services_.showInformation(
            this, ViewerNotStartedText(QStringLiteral("Отчет сохранен в файл"), *fileName));
    }
}

void MainWindow::renderReport(const QString& fileName) {
    // The clock is read here, after the dialog has closed.
    tarvex::WriteReport(GatherReportContent(*this, services_.now()), fileName.toStdString());
}
