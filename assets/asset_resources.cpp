#include "assets/asset_resources.h"

#include <QFile>

// Must stand outside any namespace. Calling it also makes the linker keep the
// resource object, which a static library would otherwise drop.
static void InitAssetResources() { Q_INIT_RESOURCE(assets); }

namespace tarvex {

namespace {

void RegisterAssetResources() {
    static const bool registered = [] {
        InitAssetResources();
        return true;
    }();
    (void)registered;
}

}  // namespace

QByteArray ReadAssetResource(const QString& path) {
    RegisterAssetResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace tarvex
