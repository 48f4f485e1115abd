#include "assets/asset_resources.h"

#include <QString>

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

QImage LoadBannerPicture() {
    RegisterAssetResources();
    const QImage banner(QStringLiteral(":/assets/banner.png"));
    if (banner.isNull()) qWarning("tarvex: the banner picture cannot be read");
    return banner;
}

QIcon LoadProgramIcon() {
    RegisterAssetResources();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/assets/icon-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace tarvex
