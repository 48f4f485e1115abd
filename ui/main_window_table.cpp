// The table windows: "Открыть таблицу…", a file dropped on the window or
// named on the command line, and a row taken into the inputs.
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "ui/board_type_group.h"
#include "ui/main_window.h"
#include "ui/stack_spinner.h"
#include "ui/table_window.h"

namespace {

// The local files among dropped things; a link to a web page is no table.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

}  // namespace

void MainWindow::openTable() {
    const std::optional<QString> path = services_.askOpenFileName(
        this, QStringLiteral("Открыть таблицу"),
        QStringLiteral("Таблицы (*.csv *.xlsx);;CSV (*.csv);;Книги Excel (*.xlsx);;Все файлы (*)"));
    if (path) openTableFile(*path);
}

TableWindow* MainWindow::makeTableWindow() {
    auto* table = new TableWindow(services_, decimalSeparator_, this);
    table->setAttribute(Qt::WA_DeleteOnClose);
    // The row's values may not calculate: the error ends here, as "Расчет" ends it.
    connect(table, &TableWindow::boxChosen, this,
            [this](const BoxEntry& box) { runHandler([this, &box] { enterBox(box); }); });
    connect(table, &TableWindow::newTableRequested, this,
            [this] { runHandler([this] { newTable(); }); });
    connect(table, &TableWindow::openRequested, this,
            [this] { runHandler([this] { openTable(); }); });
    const QPointer<TableWindow> held(table);
    connect(table, &TableWindow::activated, this, [this, held] {
        tables_.removeAll(held);
        tables_.prepend(held);
    });
    tables_.prepend(held);
    return table;
}

TableWindow* MainWindow::openTableFile(const QString& path) {
    TableWindow* table = makeTableWindow();
    table->open(path);
    return table;
}

TableWindow* MainWindow::newTable() {
    TableWindow* table = makeTableWindow();
    table->openNew(currentBox());
    return table;
}

void MainWindow::addToTable() {
    tables_.removeAll(nullptr);
    for (const QPointer<TableWindow>& table : tables_) {
        // A table still being read takes no rows yet.
        if (!table->isLoading()) {
            table->addBox(currentBox());
            return;
        }
    }
    newTable();
}

BoxEntry MainWindow::currentBox() const {
    BoxEntry box;
    box.length = lengthEdit_->text();
    box.width = widthEdit_->text();
    box.height = heightEdit_->text();
    box.grossMass = grossMassEdit_->text();
    box.stackCount = stackSpinner_->position();
    box.boardType = boardTypeGroup_->itemIndex() == 1 ? tarvex::BoardType::FiveLayer
                                                      : tarvex::BoardType::ThreeLayer;
    box.cutouts = cutoutsBox_->isChecked();
    box.productLoad = productLoadBox_->isChecked();
    box.humid = humidityBox_->isChecked();
    return box;
}

void MainWindow::enterBox(const BoxEntry& box) {
    lengthEdit_->setText(box.length);
    widthEdit_->setText(box.width);
    heightEdit_->setText(box.height);
    grossMassEdit_->setText(box.grossMass);
    stackSpinner_->setPosition(box.stackCount);
    boardTypeGroup_->setItemIndex(static_cast<int>(box.boardType));
    cutoutsBox_->setChecked(box.cutouts);
    productLoadBox_->setChecked(box.productLoad);
    humidityBox_->setChecked(box.humid);
    applyHumidityRule();
    // In front, so that the results (or the error box) are seen.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    calculate();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Each table window asks about its own unsaved edits, all before any
    // closes: "Отмена" in one keeps every table open, and the program.
    const QList<TableWindow*> tables = findChildren<TableWindow*>(Qt::FindDirectChildrenOnly);
    for (TableWindow* table : tables) {
        if (!table->askToClose()) {
            event->ignore();
            return;
        }
    }
    for (TableWindow* table : tables) table->closeAsAgreed();
    QWidget::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    for (const QString& file : files) openTableFile(file);
}
