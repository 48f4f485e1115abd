#pragma once

#include <memory>

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include "table/table_document.h"

// Reads and calculates a table off the GUI thread (QtConcurrent), so that the
// window stays responsive over a long file; the document comes back to the
// window's thread whole. Its signals arrive on the thread that made the
// loader. A loader destroyed while reading cancels the reading and waits for
// nothing: the task stops at its next progress step and its result is dropped.
class TableLoader : public QObject {
    Q_OBJECT

public:
    // progressed() counts in these steps from 0 to the whole file.
    static constexpr int kProgressSteps = 1000;

    explicit TableLoader(QObject* parent = nullptr);
    ~TableLoader() override;

    // One load per loader.
    void start(const QString& path, const tarvex::table::TableLoadOptions& options);
    // The load stops at its next progress step and reports cancelled().
    void cancel();
    bool running() const { return running_; }

    // The document of a finished load; null before, after a failure, or once taken.
    std::unique_ptr<tarvex::table::TableDocument> takeDocument() { return std::move(document_); }

    // What the task hands back: the document, or the message to show.
    struct Outcome {
        std::shared_ptr<tarvex::table::TableDocument> document;
        QString error;
    };

signals:
    // Steps of kProgressSteps read and calculated.
    void progressed(int steps);
    // The document is ready: takeDocument().
    void loaded();
    // The message to show, as tarvex-calc words it.
    void failed(const QString& message);
    void cancelled();

private:
    void finish();

    QFutureWatcher<Outcome> watcher_;
    bool running_ = false;
    std::unique_ptr<tarvex::table::TableDocument> document_;
};
