#include "ui/margins_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/number_text.h"
#include "engine/utf8.h"
#include "ui/window_services.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The mark of the grade the calculation names, before its name.
const QString kReportedMark = QStringLiteral("► ");

enum Column : int {
    kGradeColumn,
    kBurstColumn,
    kBurstMarginColumn,
    kTearColumn,
    kTearMarginColumn,
    kEdgeCrushColumn,
    kEdgeCrushMarginColumn,
    kVerdictColumn,
    kMaxStackColumn,
    kMaxMassColumn,
    kStrengthColumn,
    kRatioColumn,
    kColumnCount
};

// Two lines each, to keep the table narrow; the clipboard gets them on one.
QStringList ColumnTitles() {
    return {QStringLiteral("Марка"),
            QStringLiteral("Продавливание,\nМПа"),
            QStringLiteral("Запас"),
            QStringLiteral("Разрыв,\nкН/м"),
            QStringLiteral("Запас"),
            QStringLiteral("Торцевое\nсжатие, кН/м"),
            QStringLiteral("Запас"),
            QStringLiteral("Оценка"),
            QStringLiteral("Наибольший\nштабель, шт"),
            QStringLiteral("Наибольшая масса\nбрутто, кг"),
            QStringLiteral("BCT по\nМак-Ки, Н"),
            QStringLiteral("BCT / P")};
}

// Where there is no figure: no ratio without a positive P, no estimate for a
// box of no positive perimeter.
const QString kNoFigure = QStringLiteral("—");

// A ratio under 1 is marked with the words a grade that does not fit has.
QString RatioCellText(const tarvex::McKeeEstimate& estimate) {
    if (!estimate.ratio) return kNoFigure;
    const QString ratio = Text(estimate.ratioText);
    return estimate.fallsShort ? ratio + QStringLiteral(" — не подходит") : ratio;
}

// A thickness as the field shows it: at least one decimal, as the profiles
// are written ("4,0", "4,5").
QString ThicknessText(double mm, char32_t separator) {
    std::string text = tarvex::FormatNumber(static_cast<long double>(mm), separator);
    if (text.find(tarvex::EncodeUtf8(separator)) == std::string::npos &&
        text.find('E') == std::string::npos) {
        text += tarvex::EncodeUtf8(separator) + "0";
    }
    return Text(text);
}

// The row of one grade, as the table shows it and the clipboard gets it.
QStringList RowTexts(const tarvex::GradeAssessment& row, const tarvex::CalcResult& result,
                     char32_t separator) {
    const tarvex::GradeRow& grade = row.grade();
    const auto number = [separator](double value) {
        return Text(tarvex::FormatNumber(static_cast<long double>(value), separator));
    };
    const auto margin = [separator](double percent) {
        return Text(tarvex::MarginText(percent, separator));
    };
    // Where edge crush takes no part, its margin cell says why, in the
    // calculation's own words ("не требуется", "экспериментально").
    const QString edgeCrushMargin =
        row.edgeCrushMargin ? margin(*row.edgeCrushMargin) : Text(result.edgeCrushText);
    const QString none = QStringLiteral("нет");
    const std::string massText = tarvex::MassLimitText(row.maxMass, separator);
    return {(row.reported ? kReportedMark : QString()) + Text(grade.mark),
            number(grade.sprd),
            margin(row.burstMargin),
            number(grade.sprr),
            margin(row.tearMargin),
            number(grade.stk),
            edgeCrushMargin,
            row.reachesAll ? QStringLiteral("подходит") : QStringLiteral("не подходит"),
            row.maxStackCount ? QString::number(*row.maxStackCount) : none,
            massText.empty() ? none : Text(massText),
            kNoFigure,  // the estimate's two cells are filled by the thickness
            kNoFigure};
}

// The requirements of the calculation, and the mass and count the limits keep.
QLabel* MakeRequirementsText(const tarvex::BoxInput& input, const tarvex::CalcResult& result,
                             char32_t decimalSeparator, QWidget* parent) {
    const auto number = [decimalSeparator](double value) {
        return Text(tarvex::FormatNumber(static_cast<long double>(value), decimalSeparator));
    };
    const bool edgeCrushCounts = result.scenario != tarvex::LoadScenario::ProductBearsLoad;
    auto* requirements = new QLabel(parent);
    requirements->setObjectName(QStringLiteral("RequirementsText"));
    requirements->setText(
        QStringLiteral(
            "Требования расчета: продавливание %1 МПа, разрыв %2 кН/м, торцевое сжатие %3.\n"
            "Наибольший штабель — при массе брутто %4 кг; наибольшая масса брутто — "
            "при %5 шт. в штабеле.")
            .arg(Text(result.burstText), Text(result.tearText),
                 edgeCrushCounts && result.edgeCrushText != tarvex::kExperimentalText
                     ? Text(result.edgeCrushText) + QStringLiteral(" кН/м")
                     : Text(result.edgeCrushText),
                 number(input.grossMass), QString::number(input.stackCount)));
    return requirements;
}

// One row a grade, the reported one bold; read-only, without focus or
// selection.
QTableWidget* MakeGradeTable(const tarvex::GradeAssessments& grades,
                             const tarvex::CalcResult& result, char32_t decimalSeparator,
                             QWidget* parent) {
    auto* table = new QTableWidget(static_cast<int>(grades.size()), kColumnCount, parent);
    table->setObjectName(QStringLiteral("MarginsTable"));
    table->setHorizontalHeaderLabels(ColumnTitles());
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    QFont bold = parent->font();
    bold.setBold(true);
    for (int r = 0; r < table->rowCount(); ++r) {
        const tarvex::GradeAssessment& grade = grades[static_cast<std::size_t>(r)];
        const QStringList cells = RowTexts(grade, result, decimalSeparator);
        for (int c = 0; c < kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == kGradeColumn ? Qt::AlignVCenter | Qt::AlignLeft
                                                     : Qt::AlignCenter);
            if (grade.reported) item->setFont(bold);
            table->setItem(r, c, item);
        }
    }
    return table;
}

// The whole table at once, without scroll bars.
void FitToContents(QTableWidget* table) {
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The header is not laid out before the dialog is shown, so its hint
    // gives its height.
    const int width = 2 * table->frameWidth() + table->horizontalHeader()->length();
    const int height = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
                       table->verticalHeader()->length();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFixedSize(width, height);
}

// What the mark and the margins mean, or why no grade is marked.
QLabel* MakeNote(const tarvex::GradeAssessments& grades, const tarvex::CalcResult& result,
                 QWidget* parent) {
    const bool anyReported =
        std::any_of(grades.begin(), grades.end(), [](const auto& grade) { return grade.reported; });
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("NoteText"));
    note->setText(anyReported ? kReportedMark + QStringLiteral("марка, выбранная расчетом. Запас — "
                                                               "превышение требования в процентах.")
                              : QStringLiteral("Расчет не назвал марку: %1. Запас — превышение "
                                               "требования в процентах.")
                                    .arg(Text(result.gradeText)));
    return note;
}

}  // namespace

MarginsDialog::MarginsDialog(const tarvex::BoxInput& input, const tarvex::CalcResult& result,
                             const tarvex::GradeAssessments& grades,
                             tarvex::BoardThickness thickness, char32_t decimalSeparator,
                             WindowServices& services, QWidget* parent)
    : QDialog(parent),
      services_(services),
      input_(input),
      result_(result),
      separator_(decimalSeparator),
      thickness_(thickness) {
    setObjectName(QStringLiteral("MarginsDialog"));
    setWindowTitle(QStringLiteral("Запас прочности по маркам"));
    // A dialog is a window of its own and does not inherit the form's font.
    if (parent != nullptr) setFont(parent->font());

    // Created in this order, which is also the order of the focus chain.
    requirements_ = MakeRequirementsText(input, result, decimalSeparator, this);
    createThicknessField();
    table_ = MakeGradeTable(grades, result, decimalSeparator, this);
    showEstimates();
    note_ = MakeNote(grades, result, this);
    createButtons();
    arrange();
}

void MarginsDialog::createThicknessField() {
    thicknessCaption_ = new QLabel(QStringLiteral("Толщина гофрокартона, мм:"), this);
    thicknessCaption_->setObjectName(QStringLiteral("ThicknessCaption"));
    thicknessEdit_ = new QLineEdit(ThicknessText(thickness_.mm, separator_), this);
    thicknessEdit_->setObjectName(QStringLiteral("ThicknessEdit"));
    thicknessCaption_->setBuddy(thicknessEdit_);
    profileBox_ = new QComboBox(this);
    profileBox_->setObjectName(QStringLiteral("ProfileBox"));
    profileBox_->setPlaceholderText(QStringLiteral("Профиль гофра"));
    for (const tarvex::FluteProfile& profile : tarvex::kFluteProfiles) {
        profileBox_->addItem(Text(profile.name) + QStringLiteral(" — ") +
                             ThicknessText(profile.thicknessMm, separator_) +
                             QStringLiteral(" мм"));
    }
    profileBox_->setCurrentIndex(-1);
    thicknessError_ = new QLabel(this);
    thicknessError_->setObjectName(QStringLiteral("ThicknessError"));
    thicknessError_->setStyleSheet(QStringLiteral("color: #a00000;"));
    thicknessError_->hide();
    connect(thicknessEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { applyThicknessText(text); });
    connect(profileBox_, &QComboBox::activated, this, [this](int index) {
        const QString text = ThicknessText(
            tarvex::kFluteProfiles[static_cast<std::size_t>(index)].thicknessMm, separator_);
        thicknessEdit_->setText(text);
        applyThicknessText(text);
    });
}

void MarginsDialog::applyThicknessText(const QString& text) {
    const std::optional<double> mm = tarvex::ParseThickness(text.toStdString(), separator_);
    if (!mm) {
        thicknessError_->setText(
            QStringLiteral("Толщина гофрокартона должна быть положительным числом, мм."));
        thicknessError_->show();
        return;
    }
    thicknessError_->hide();
    thickness_ = {*mm, true};
    showEstimates();
}

// The two estimate columns for the thickness in force.
void MarginsDialog::showEstimates() {
    try {
        const tarvex::McKeeEstimates estimates =
            tarvex::EstimateGrades(input_, result_, thickness_.mm, separator_);
        for (int r = 0; r < table_->rowCount(); ++r) {
            const tarvex::McKeeEstimate& estimate = estimates[static_cast<std::size_t>(r)];
            table_->item(r, kStrengthColumn)->setText(Text(estimate.strengthText));
            table_->item(r, kRatioColumn)->setText(RatioCellText(estimate));
        }
    } catch (const tarvex::CalcError& error) {
        // A box of no positive perimeter: the standard's columns still stand.
        for (int r = 0; r < table_->rowCount(); ++r) {
            table_->item(r, kStrengthColumn)->setText(kNoFigure);
            table_->item(r, kRatioColumn)->setText(kNoFigure);
        }
        thicknessError_->setText(Text(error.message()));
        thicknessError_->show();
    }
    FitToContents(table_);
}

void MarginsDialog::createButtons() {
    copyButton_ = new QPushButton(QStringLiteral("Копировать"), this);
    copyButton_->setObjectName(QStringLiteral("CopyButton"));
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setDefault(true);
    connect(copyButton_, &QPushButton::clicked, this,
            [this] { services_.setClipboardText(tableText()); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

// The texts, the table and the buttons one above the other, the dialog sized
// to them.
void MarginsDialog::arrange() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(requirements_);
    auto* thickness = new QHBoxLayout;
    thickness->addWidget(thicknessCaption_);
    thickness->addWidget(thicknessEdit_);
    thickness->addWidget(profileBox_);
    thickness->addWidget(thicknessError_);
    thickness->addStretch();
    layout->addLayout(thickness);
    layout->addWidget(table_);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString MarginsDialog::tableText() const {
    QStringList lines;
    QStringList titles;
    for (int c = 0; c < table_->columnCount(); ++c) {
        titles << table_->horizontalHeaderItem(c)->text().replace(u'\n', u' ');
    }
    lines << titles.join(u'\t');
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c) cells << table_->item(r, c)->text();
        lines << cells.join(u'\t');
    }
    // Spreadsheets take either line end; CRLF is what they write themselves.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
