/*
 * Turns a click on the already selected cell into a delayed edit, and keeps the first column in
 * sight by laying a second view over the table's left edge. A press notes the cell, its release
 * starts a timer, and the timeout opens the editor unless a key, another press or a double-click
 * comes first. The two views share one model and one selection, which setModel hands to the
 * overlay. Sizes and vertical scrolling are passed on by signals, and other view settings by
 * showOnlyFirstColumn.
 */
#include "ui/table_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

CellEditingView::CellEditingView(QWidget* parent) : QTableView(parent) {
    clickEdit_.setSingleShot(true);
    connect(&clickEdit_, &QTimer::timeout, this, [this] {
        // The current cell may have moved during the wait, or the clicked one may have been
        // removed, which makes the persistent index invalid; in both cases no editor opens.
        if (clicked_.isValid() && clicked_ == currentIndex()) edit(clicked_);
        clicked_ = QPersistentModelIndex();
    });
}

void CellEditingView::keyboardSearch(const QString&) {}

// Both parts matter: between press and release the timer is not yet running, and a clicked_ left
// set would let the release start it.
void CellEditingView::cancelPendingEdit() {
    clickEdit_.stop();
    clicked_ = QPersistentModelIndex();
}

void CellEditingView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Read before the base class handles the press, which itself moves the current cell and the
    // selection; read afterwards, a first click on a cell would already count as a click on the
    // selected one.
    const bool onSelected = event->button() == Qt::LeftButton &&
                            event->modifiers() == Qt::NoModifier && index.isValid() &&
                            index == currentIndex() && selectionModel()->isSelected(index);
    cancelPendingEdit();
    QTableView::mousePressEvent(event);
    if (onSelected) clicked_ = index;
}

void CellEditingView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // A release over another cell is a drag, not a click. A view with both key triggers off gets
    // no edit by click either.
    if (clicked_.isValid() && indexAt(event->position().toPoint()) == clicked_ &&
        (editTriggers() & (EditKeyPressed | AnyKeyPressed))) {
        // A double-click (the row into the main window) may still follow.
        clickEdit_.start(QApplication::doubleClickInterval());
    } else {
        clicked_ = QPersistentModelIndex();
    }
}

// The release that ends a double-click finds clicked_ empty, so it does not start the timer again.
void CellEditingView::mouseDoubleClickEvent(QMouseEvent* event) {
    cancelPendingEdit();
    QTableView::mouseDoubleClickEvent(event);
}

void CellEditingView::keyPressEvent(QKeyEvent* event) {
    cancelPendingEdit();
    QTableView::keyPressEvent(event);
}

class TableView::FrozenColumn final : public CellEditingView {
public:
    explicit FrozenColumn(QWidget* parent) : CellEditingView(parent) {}
    // An edit of the first column opens here, where its editor is seen.
    bool editHere(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
        return QTableView::edit(index, trigger, event);
    }
};

TableView::TableView(QWidget* parent) : CellEditingView(parent), frozen_(new FrozenColumn(this)) {
    frozen_->setObjectName(QStringLiteral("FrozenColumnView"));
    // Keys go to the table itself; the overlay only shows and takes clicks.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFocusProxy(this);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bars exchange plain values below, so both views must count in the same unit,
    // pixels here and for the table itself.
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    frozen_->setWordWrap(false);
    // A line on its right edge shows where the scrolling part begins.
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setStyleSheet(
        QStringLiteral("QTableView#FrozenColumnView { border-right: 1px solid palette(mid); }"));
    // The overlay covers the table's own first column only while it stands above the viewport, its
    // sibling.
    viewport()->stackUnder(frozen_);
    setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (column != 0) return;
                frozen_->setColumnWidth(0, size);
                updateFrozenGeometry();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    // The two connections form a ring that ends by itself: a scroll bar given the value it already
    // has emits nothing.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A click on the overlay's header sorts as a click on the table's own does.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { horizontalHeader()->sectionClicked(column); });
}

QTableView* TableView::frozenView() const { return frozen_; }

void TableView::setRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    frozen_->verticalHeader()->setDefaultSectionSize(height);
}

void TableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Comes after both setModel calls, since each gives its view a selection model of its own; the
    // overlay's is replaced by the table's.
    frozen_->setSelectionModel(selectionModel());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // Connected after the views' own handlers, so these run once the views have taken in the
    // change; columns added since would otherwise show in the overlay.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { showOnlyFirstColumn(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { showOnlyFirstColumn(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { showOnlyFirstColumn(); });
    showOnlyFirstColumn();
}

// Triggers and selection settings changed on the table after setModel reach the overlay only when
// this next runs.
void TableView::showOnlyFirstColumn() {
    if (model() == nullptr) return;
    frozen_->setEditTriggers(editTriggers());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    for (int column = 1; column < model()->columnCount(); ++column) {
        frozen_->setColumnHidden(column, true);
    }
    frozen_->setColumnWidth(0, columnWidth(0));
    frozen_->setVisible(model()->columnCount() > 0 && !isColumnHidden(0));
    updateFrozenGeometry();
}

bool TableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // While the overlay is not visible, as when column 0 is hidden, the table opens the editor
    // itself.
    if (index.isValid() && index.column() == 0 && frozen_->isVisible()) {
        return frozen_->editHere(index, trigger, event);
    }
    return QTableView::edit(index, trigger, event);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    // The keys of the overlay's cells come here: a click's edit waiting there ends.
    frozen_->cancelPendingEdit();
    CellEditingView::keyPressEvent(event);
}

void TableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void TableView::updateGeometries() {
    // The base call may change the row header's width, for instance when row numbers gain a digit,
    // and the overlay's left edge is taken from that width.
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void TableView::updateFrozenGeometry() {
    if (frozen_ == nullptr) return;
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // With a row header of 40, a frame of 1, a first column of 200, a viewport of 400 and a column
    // header of 25, the overlay stands at (41, 1) and measures 200 by 425.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

// Moving left onto a cell hidden under the first column scrolls it out.
QModelIndex TableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() -
                             frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void TableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The first column is always in sight: only its row is scrolled to.
    const int across = horizontalScrollBar()->value();
    // The base call scrolls both ways and would bring the table back to its left end for column 0,
    // so the horizontal position is put back afterwards.
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) horizontalScrollBar()->setValue(across);
}
