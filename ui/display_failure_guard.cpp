#include "ui/display_failure_guard.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tarvex::ui {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt would abort() right after this; nothing of the program exists yet
        // that needs its destructors, so the process ends here at once.
        std::fputs(
            "tarvex: no display; set DISPLAY or WAYLAND_DISPLAY, or run tarvex-calc "
            "for tables\n",
            stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, QByteArray(context.category), text});
}

}  // namespace

DisplayFailureGuard::DisplayFailureGuard() : previous_(qInstallMessageHandler(HoldMessage)) {}

DisplayFailureGuard::~DisplayFailureGuard() { release(); }

void DisplayFailureGuard::release() {
    if (released_) return;
    released_ = true;
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages = std::exchange(held, {});
    }
    // The display works: the warnings Qt gave on the way (a missing Wayland
    // plugin, say) are shown as they would have been.
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previous_(message.type, context, message.text);
    }
}

}  // namespace tarvex::ui
