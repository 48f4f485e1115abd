/*
 * Carries out the table's edits and takes them back through the model's row functions. QUndoStack
 * calls redo() once when a command is pushed, so building a command changes nothing yet.
 */
#include "ui/table_edits.h"

#include <QString>

#include "ui/table_model.h"

CellEdit::CellEdit(TableModel& model, int row, int column, std::string text)
    : QUndoCommand(QStringLiteral("изменение ячейки")),
      model_(model),
      row_(row),
      column_(column),
      text_(std::move(text)) {}

void CellEdit::redo() {
    // Copied on every redo, because undo() moves the copy away.
    before_ = model_.document_->CopyRow(static_cast<std::size_t>(row_));
    model_.setField(row_, column_, text_);
}

void CellEdit::undo() { model_.replaceRow(row_, std::move(before_)); }

RowsAdded::RowsAdded(TableModel& model, int row, std::vector<std::vector<std::string>> rows)
    : QUndoCommand(rows.size() == 1 ? QStringLiteral("добавление строки")
                                    : QStringLiteral("добавление строк")),
      model_(model),
      row_(row),
      rows_(std::move(rows)) {}

// Passed without a move: rows_ must survive for the next redo and for the count in undo().
void RowsAdded::redo() { model_.insertFields(row_, rows_); }

void RowsAdded::undo() { model_.takeRows(row_, static_cast<int>(rows_.size())); }

RowsRemoved::RowsRemoved(TableModel& model, const std::vector<int>& rows)
    : QUndoCommand(rows.size() == 1 ? QStringLiteral("удаление строки")
                                    : QStringLiteral("удаление строк")),
      model_(model) {
    for (const int row : rows) {
        // A row right after the last run lengthens it: rows 2, 3, 7 become the runs (2, 2) and (7,
        // 1).
        if (!runs_.empty() && runs_.back().first + runs_.back().second == row) {
            ++runs_.back().second;
        } else {
            runs_.emplace_back(row, 1);
        }
    }
    removed_.resize(runs_.size());
}

void RowsRemoved::redo() {
    // The last run first: the places of the runs before it stay as they were.
    for (std::size_t i = runs_.size(); i-- > 0;) {
        removed_[i] = model_.takeRows(runs_[i].first, runs_[i].second);
    }
}

void RowsRemoved::undo() {
    // Ascending, the reverse of redo(): each run's first row is right only once the runs before it
    // are back.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        model_.putRows(runs_[i].first, std::move(removed_[i]));
    }
}
