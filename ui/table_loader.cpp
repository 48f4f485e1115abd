#include "ui/table_loader.h"

#include <exception>
#include <utility>

#include <QMetaObject>

using tarvex::table::TableCancelled;
using tarvex::table::TableDocument;
using tarvex::table::TableLoadOptions;

TableLoader::TableLoader(QObject* parent) : QObject(parent) {}

TableLoader::~TableLoader() {
    cancel();
    // Its last posted calls die with this object, unrun.
    if (worker_.joinable()) worker_.join();
}

void TableLoader::finish() {
    if (worker_.joinable()) worker_.join();
}

void TableLoader::start(const QString& path, const TableLoadOptions& options) {
    worker_ = std::thread([this, file = path.toStdString(), options] {
        // Each call below runs later on this object's own thread.
        const auto post = [this](auto call) {
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        };
        int shown = -1;
        const auto progress = [&](std::size_t done, std::size_t total) {
            if (cancelled_) return false;
            const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
            if (permille != shown) {
                shown = permille;
                post([this, permille] { emit progressed(permille); });
            }
            return true;
        };
        try {
            // Made whole here, so that the window's thread only takes it over.
            auto document = std::make_shared<std::unique_ptr<TableDocument>>(
                std::make_unique<TableDocument>(TableDocument::Load(file, options, progress)));
            post([this, document] {
                finish();
                document_ = std::move(*document);
                emit loaded();
            });
        } catch (const TableCancelled&) {
            post([this] {
                finish();
                emit cancelled();
            });
        } catch (const std::exception& error) {
            // TableError and the rest (out of memory) alike: one message.
            post([this, message = QString::fromUtf8(error.what())] {
                finish();
                emit failed(message);
            });
        }
    });
}
