#include "ui/table_loader.h"

#include <exception>
#include <utility>

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/extended_precision.h"

using tarvex::table::TableCancelled;
using tarvex::table::TableDocument;
using tarvex::table::TableLoadOptions;

namespace {

// Runs on a pool thread: reads the whole table, reporting progress through
// the promise and stopping when the promise is cancelled.
void Load(QPromise<TableLoader::Outcome>& promise, const std::string& file,
          const TableLoadOptions& options) {
    // The engine needs the x87 unit's 64 bits, which start-up set for the
    // main thread alone: Windows starts every other thread at 53, and the
    // results would be wrong (a force of 614,4 for 617,4, a mass of 0).
    tarvex::platform::EnsureExtendedPrecision();
    promise.setProgressRange(0, TableLoader::kProgressSteps);
    const auto progress = [&promise](std::size_t done, std::size_t total) {
        if (promise.isCanceled()) return false;
        // An unknown total (a workbook before its sheet is found) shows nothing yet.
        if (total > 0) {
            promise.setProgressValue(static_cast<int>(done * TableLoader::kProgressSteps / total));
        }
        return true;
    };
    TableLoader::Outcome outcome;
    try {
        outcome.document =
            std::make_shared<TableDocument>(TableDocument::Load(file, options, progress));
    } catch (const TableCancelled&) {
        return;
    } catch (const std::exception& error) {
        // TableError and the rest (out of memory) alike: one message.
        outcome.error = QString::fromUtf8(error.what());
    }
    promise.addResult(std::move(outcome));
}

}  // namespace

TableLoader::TableLoader(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<Outcome>::progressValueChanged, this,
            &TableLoader::progressed);
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &TableLoader::finish);
}

TableLoader::~TableLoader() {
    // The task holds only its promise: it stops at its next step, and nobody waits.
    watcher_.disconnect(this);
    watcher_.cancel();
}

void TableLoader::start(const QString& path, const TableLoadOptions& options) {
    running_ = true;
    watcher_.setFuture(QtConcurrent::run(Load, path.toStdString(), options));
}

void TableLoader::cancel() { watcher_.cancel(); }

void TableLoader::finish() {
    running_ = false;
    const QFuture<Outcome> future = watcher_.future();
    if (future.isCanceled() || future.resultCount() == 0) {
        emit cancelled();
        return;
    }
    Outcome outcome = future.result();
    if (!outcome.document) {
        emit failed(outcome.error);
        return;
    }
    // The task made the document whole; only this thread holds it now.
    document_ = std::make_unique<TableDocument>(std::move(*outcome.document));
    emit loaded();
}
