#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QUndoCommand>

#include "table/table_document.h"

class TableModel;

// The table window's edits as undo steps; each works on the model's rows by
// their place in the file's order, which every later step has taken back
// before this one is undone.

// One cell given a new text; undone, the row is put back whole as it was.
class CellEdit final : public QUndoCommand {
public:
    CellEdit(TableModel& model, int row, int column, std::string text);
    void redo() override;
    void undo() override;

private:
    TableModel& model_;
    int row_, column_;
    std::string text_;
    tarvex::table::TableDocument::RowCopy before_;
};

// Rows of the given fields added before `row`.
class RowsAdded final : public QUndoCommand {
public:
    RowsAdded(TableModel& model, int row, std::vector<std::vector<std::string>> rows);
    void redo() override;
    void undo() override;

private:
    TableModel& model_;
    int row_;
    std::vector<std::vector<std::string>> rows_;
};

// Rows deleted, each unbroken run at once; undone, they come back whole in
// their places.
class RowsRemoved final : public QUndoCommand {
public:
    // `rows` sorted ascending, without repeats.
    RowsRemoved(TableModel& model, const std::vector<int>& rows);
    void redo() override;
    void undo() override;

private:
    TableModel& model_;
    std::vector<std::pair<int, int>> runs_;  // first row and count, ascending
    std::vector<std::vector<tarvex::table::TableDocument::RowCopy>> removed_;
};
