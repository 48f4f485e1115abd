#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvex::ui {

// The command line the application object gets. The window takes no
// options, so none of the user's arguments reach Qt (not even -style or
// -platform): only the program's name, plus the platform options the
// window needs on this system.
//
// On Windows that is Qt's own FreeType font engine. Through GDI, Qt's
// default there, the window's 11-pixel Liberation Sans lost its bold face
// and drew uneven, bitmap-like glyphs; FreeType draws it as on Linux. A
// platform the user names in QT_QPA_PLATFORM wins: nothing is added then.
// The table named on the command line (`tarvex FILE`, as "Open with" starts
// the program): the first argument that is no option, or the one after
// "--". Options the program does not know are passed over, as before, and
// with them the value of a Qt option such as "-style fusion".
std::optional<std::string> TableFileArgument(std::span<const std::string> arguments);

class ApplicationArguments {
public:
    ApplicationArguments(const char* program, bool onWindows, bool platformChosenByUser);
    ApplicationArguments(const ApplicationArguments&) = delete;
    ApplicationArguments& operator=(const ApplicationArguments&) = delete;

    // For QApplication, which keeps both and may take its options out.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;  // into arguments_, then a null
    int argc_ = 0;
};

}  // namespace tarvex::ui
