#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "table/row_reporter.h"

namespace tarvex::cli {

// --report-dir: creates `folder` when missing, opens it once, starts Qt on its
// offscreen platform when no application object exists yet, and writes one
// report per error-free row; a row whose report fails is told on
// `standardError` and the run goes on. Throws std::runtime_error when the
// folder cannot be created, opened or written in.
std::unique_ptr<table::RowReporter> MakePdfRowReporter(const std::string& folder,
                                                       std::ostream& standardError);

// --note-dir: the same for the calculation note of every error-free row,
// "<name>.note.pdf". Shares the Qt application a report writer started.
std::unique_ptr<table::RowReporter> MakeNoteRowReporter(const std::string& folder,
                                                        std::ostream& standardError);

}  // namespace tarvex::cli
