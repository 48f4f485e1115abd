/*
 * Finds the table file among the user's arguments and builds the separate argument list for Qt.
 * TableFileArgument scans left to right and stops at the first match. ApplicationArguments owns
 * the strings its pointers refer to, so it must outlive the application object.
 */
#include "ui/application_arguments.h"

#include <set>

namespace tarvex::ui {

namespace {

// Qt's own options that take a value ("-style fusion"): Qt never sees them
// here, but their values are no table either.
bool TakesValue(const std::string& option) {
    static const std::set<std::string> kOptions = {
        "-platform",
        "-platformpluginpath",
        "-platformtheme",
        "-plugin",
        "-qwindowgeometry",
        "-geometry",
        "-qwindowicon",
        "-qwindowtitle",
        "-title",
        "-display",
        "-name",
        "-session",
        "-style",
        "-stylesheet",
    };
    return kOptions.contains(option);
}

}  // namespace

std::optional<std::string> TableFileArgument(std::span<const std::string> arguments) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded) return argument;
        if (argument == "--") {
            optionsEnded = true;
        } else if (!argument.empty() && argument[0] == '-') {
            // For "-style fusion a.csv", i skips "fusion" and a.csv is returned; an option in last
            // place just ends the loop.
            if (TakesValue(argument)) ++i;
        } else {
            return argument;
        }
    }
    return std::nullopt;
}

ApplicationArguments::ApplicationArguments(const char* program, bool onWindows,
                                           bool platformChosenByUser) {
    arguments_.emplace_back(program != nullptr ? program : "tarvex");
    if (onWindows && !platformChosenByUser) {
        arguments_.emplace_back("-platform");
        arguments_.emplace_back("windows:fontengine=freetype");
    }
    // Taken only once the list is complete: a later emplace_back could reallocate and leave these
    // pointers dangling.
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    // The closing null is not counted: 3 arguments make 4 pointers.
    argc_ = static_cast<int>(arguments_.size());
}

}  // namespace tarvex::ui
