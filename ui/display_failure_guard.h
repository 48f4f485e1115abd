#pragma once

#include <QtGlobal>

namespace tarvex::ui {

// Qt ends the program with abort() (exit status 134, and several lines about
// platform plugins) when it cannot reach any display. While a guard lives,
// Qt's messages are held back; a fatal one prints the single line below
// instead and ends the program with status 1:
//   tarvex: no display; set DISPLAY or WAYLAND_DISPLAY, or run tarvex-calc for tables
// Made just before the application object and released just after it, once
// the display is known to work; release() passes the held messages on.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;

    void release();

private:
    QtMessageHandler previous_ = nullptr;
    bool released_ = false;
};

}  // namespace tarvex::ui
