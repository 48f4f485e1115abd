#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

// A table view where a typed key always belongs to the current cell.
//
// Qt's own "click on the selected cell" edit waits a double-click's time
// before it opens the editor, and while it waits the view refuses a key's
// edit and searches for a row by the key instead: "15" typed quickly after
// such a click went to the next row starting with "1". Here the click's edit
// waits on a timer of our own, which a key or a double-click stops, and the
// search by first letters is off, as an editable table wants.
class CellEditingView : public QTableView {
    Q_OBJECT

public:
    explicit CellEditingView(QWidget* parent = nullptr);
    void keyboardSearch(const QString& search) override;
    // Forgets a click's edit still waiting.
    void cancelPendingEdit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer clickEdit_;
    QPersistentModelIndex clicked_;  // the selected cell pressed, or none
};

// The table window's view: the first column (the box's name) stays in place
// when the table scrolls right. It is a second view laid over the left edge,
// sharing the model and the selection (as Qt's frozen-column example does);
// an edit of a first-column cell opens in it, so that its editor is seen.
class TableView : public CellEditingView {
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The view over the first column.
    QTableView* frozenView() const;
    // Every row's height, in both views. Set before rows come: a change of the
    // default afterwards resizes every row one by one.
    void setRowHeight(int height);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The width the column's texts in sight need.
    using QTableView::sizeHintForColumn;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    class FrozenColumn;
    void showOnlyFirstColumn();
    void updateFrozenGeometry();

    FrozenColumn* frozen_;
};
