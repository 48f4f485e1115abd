#include "ui/application_arguments.h"

namespace tarvex::ui {

std::optional<std::string> TableFileArgument(std::span<const std::string> arguments) {
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || (!argument.empty() && argument[0] != '-')) {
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
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(arguments_.size());
}

}  // namespace tarvex::ui
