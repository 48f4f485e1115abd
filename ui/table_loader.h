#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QObject>
#include <QString>

#include "table/table_document.h"

// Reads and calculates a table on a thread of its own, so that the window
// stays responsive over a long file; the document comes back to the window's
// thread whole. Its signals arrive on the thread that made the loader.
class TableLoader : public QObject {
    Q_OBJECT

public:
    explicit TableLoader(QObject* parent = nullptr);
    // Cancels a load still running and waits for its thread.
    ~TableLoader() override;

    // One load per loader.
    void start(const QString& path, const tarvex::table::TableLoadOptions& options);
    // The load stops at its next progress step and reports cancelled().
    void cancel() { cancelled_ = true; }
    bool running() const { return worker_.joinable(); }

    // The document of a finished load; null before, after a failure, or once taken.
    std::unique_ptr<tarvex::table::TableDocument> takeDocument() { return std::move(document_); }

signals:
    // Thousandths of the file read and calculated.
    void progressed(int permille);
    // The document is ready: takeDocument().
    void loaded();
    // The message to show, as tarvex-calc words it.
    void failed(const QString& message);
    void cancelled();

private:
    void finish();

    std::thread worker_;
    std::atomic<bool> cancelled_ = false;
    std::unique_ptr<tarvex::table::TableDocument> document_;
};
