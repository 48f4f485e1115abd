#pragma once

#include <stdexcept>

namespace tarvex {

// The report writer's one error; what() is the exact message the user sees.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarvex
