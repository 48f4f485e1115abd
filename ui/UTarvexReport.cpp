#include "ui/UTarvexReport.h"

#include <exception>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "report/report_renderer.h"
#include "ui/TRadioGroup.h"
#include "ui/TUpDown.h"
#include "ui/UTarvex.h"

tarvex::ReportPageContent GatherReportContent(const TFTarvex& window, const QDateTime& now,
                                              const QLocale& locale) {
    tarvex::ReportPageContent content;
    content.lengthText = window.Edit1->text().toStdString();
    content.widthText = window.Edit2->text().toStdString();
    content.heightText = window.Edit3->text().toStdString();
    content.grossMassText = window.Edit4->text().toStdString();
    // The spinner's value, not Edit5's text: a rejected text such as "150"
    // leaves the value, and the results, at the last valid count.
    content.stackCountText = std::to_string(window.UpDown1->position());
    content.cutoutsChecked = window.cutoutsCheckBox()->isChecked();
    content.productLoadChecked = window.productLoadCheckBox()->isChecked();
    // Checked counts also while the box is disabled.
    content.humidityChecked = window.humidityCheckBox()->isChecked();
    content.boardTypeText = window.RadioGroup1->itemText().toStdString();
    content.compressionForceText = window.Label10->text().toStdString();
    content.stackMassText = window.Label11->text().toStdString();
    content.edgeCrushText = window.Label14->text().toStdString();
    content.burstText = window.Label15->text().toStdString();
    content.tearText = window.Label17->text().toStdString();
    content.gradeText = window.Label19->text().toStdString();
    content.dateTimeText = tarvex::ReportDateTimeText(now, locale).toStdString();
    content.banner = window.bannerImage();
    return content;
}

void TFTarvex::ReportButtonClick() {
    // The boundary of the click: every error ends the action and is shown once.
    try {
        if (!RunCalculation()) return;  // the calculation has shown its error

        const std::optional<QString> fileName = services_.askSaveFileName(
            this, QStringLiteral("Сохранить отчет PDF"), QStringLiteral("PDF файлы (*.pdf)"),
            QStringLiteral("pdf"), tarvex::ReportDefaultFileName(services_.now()));
        if (!fileName) return;

        RenderReport(*fileName);
        services_.openFile(*fileName);
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TFTarvex::RenderReport(const QString& fileName) {
    // The clock is read here, after the dialog has closed.
    tarvex::WriteReport(GatherReportContent(*this, services_.now()), fileName.toStdString());
}
