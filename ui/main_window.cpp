// The main window's handlers: "Расчет", "Закрыть", the enabling rule of the
// humidity box, the one error display, and the window's own events.
#include "ui/main_window.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "engine/calculate.h"
#include "assets/asset_resources.h"
#include "ui/board_type_group.h"
#include "ui/error_text.h"
#include "ui/stack_spinner.h"

namespace {

std::string_view View(const QByteArray& utf8) {
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

}  // namespace

MainWindow::MainWindow(WindowServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    createControls();
    // Decoding changes nothing on screen, so it is done while the splash is up.
    bannerImage_ = tarvex::LoadBannerPicture();
    // The splash, modally, before anything of this window is set.
    services_.runSplash(this);
    layOut();
    connectHandlers();
    setTabOrderAndFocus();
    readDecimalSeparator();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectHandlers() {
    connect(calculateButton_, &QPushButton::clicked, this,
            [this] { runHandler([this] { calculate(); }); });
    // Enter in any input is a click on "Расчет", errors and all.
    for (QLineEdit* edit : {lengthEdit_, widthEdit_, heightEdit_, grossMassEdit_, stackEdit_}) {
        connect(edit, &QLineEdit::returnPressed, calculateButton_, &QPushButton::click);
    }
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(reportButton_, &QPushButton::clicked, this,
            [this] { runHandler([this] { saveReport(); }); });
    connect(pasteBoxSizeAction_, &QAction::triggered, this,
            [this] { runHandler([this] { pasteBoxSize(); }); });
    connect(marginsAction_, &QAction::triggered, this,
            [this] { runHandler([this] { showMargins(); }); });
    connect(openTableAction_, &QAction::triggered, this,
            [this] { runHandler([this] { openTable(); }); });
    connect(addToTableAction_, &QAction::triggered, this,
            [this] { runHandler([this] { addToTable(); }); });
    setAcceptDrops(true);
    connect(noteAction_, &QAction::triggered, this,
            [this] { runHandler([this] { saveCalcNote(); }); });
    // Connected only now that the boxes are set up, so that no handler ran
    // while the window was built. The humidity box has no handler of its own.
    connect(cutoutsBox_, &QCheckBox::clicked, this, [this] { applyHumidityRule(); });
    connect(productLoadBox_, &QCheckBox::clicked, this, [this] { applyHumidityRule(); });
    // Greyed, it would swallow a right click instead of passing it on.
    humidityBox_->installEventFilter(this);
}

void MainWindow::readDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    decimalSeparator_ = point.isEmpty() ? U'.' : point.toUcs4().constFirst();
}

void MainWindow::calculate() {
    tarvex::BoxInput input;
    tarvex::CalcResult result;
    calculate(input, result);
}

void MainWindow::calculate(tarvex::BoxInput& input, tarvex::CalcResult& result) {
    const QByteArray length = lengthEdit_->text().toUtf8();
    const QByteArray width = widthEdit_->text().toUtf8();
    const QByteArray height = heightEdit_->text().toUtf8();
    const QByteArray grossMass = grossMassEdit_->text().toUtf8();
    input = tarvex::BoxInput{
        .stackCount = stackSpinner_->position(),
        // The item index is the board type's value.
        .boardType = static_cast<tarvex::BoardType>(boardTypeGroup_->itemIndex()),
        .hasCutouts = cutoutsBox_->isChecked(),
        .productBearsLoad = productLoadBox_->isChecked(),
        // Checked counts also while the box is disabled.
        .humidStorage = humidityBox_->isChecked(),
    };
    tarvex::ReadBoxNumbers({.length = View(length),
                            .width = View(width),
                            .height = View(height),
                            .grossMass = View(grossMass)},
                           decimalSeparator_, input);

    // The texts filled before a failing step are shown too, then the error.
    auto showResults = [&] {
        const ResultLabels labels = resultLabels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::string& text = result.*tarvex::kResultTexts[i];
            if (!text.empty()) {
                SetAutoSizedText(labels[i], QString::fromStdString(text));
            }
        }
    };
    try {
        tarvex::Calculate(input, decimalSeparator_, result);
    } catch (...) {
        showResults();
        throw;
    }
    showResults();
}

void MainWindow::applyHumidityRule() { humidityBox_->setEnabled(!productLoadBox_->isChecked()); }

void MainWindow::showError(const std::exception& error) {
    if (const auto* calcError = dynamic_cast<const tarvex::CalcError*>(&error)) {
        showError(QString::fromStdString(calcError->message()));
    } else {
        showError(QString::fromUtf8(error.what()));
    }
}

void MainWindow::showError(const QString& message) {
    services_.showError(this, ErrorBoxText(message));
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Controls without a menu of their own pass the event up to here; popup()
    // does not block, unlike exec().
    contextMenu_->popup(event->globalPos());
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A disabled control drops its context menu request instead of passing it
    // to the window; the greyed humidity box offers the window's menu all
    // the same, like any control without a menu of its own.
    if (event->type() == QEvent::ContextMenu && watched == humidityBox_ &&
        !humidityBox_->isEnabled()) {
        contextMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        readDecimalSeparator();
    }
    QWidget::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!centred_ && isWindow()) {
        centred_ = true;
        if (const QScreen* shown = screen()) {
            const QRect area = shown->availableGeometry();
            move(area.x() + (area.width() - width()) / 2,
                 area.y() + (area.height() - height()) / 2);
        }
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The banner follows the window's width (maximised, say); nothing else moves.
    if (banner_ != nullptr) {
        banner_->resize(width(), banner_->height());
    }
}
