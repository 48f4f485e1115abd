#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvex {

// Stands for GOST 9142-2014's load cases; the numeric values are fixed.
enum class LoadScenario : int { Cutouts = 0, Normal = 1, ProductBearsLoad = 2 };

// The value is the radio item index of the board-type choice.
enum class BoardType : int { ThreeLayer = 0, FiveLayer = 1 };

// The board types as the user sees them named, indexed by their value.
inline constexpr std::array<std::string_view, 2> kBoardTypeNames = {"Трехслойный", "Пятислойный"};

constexpr std::string_view BoardTypeName(BoardType type) {
    return kBoardTypeNames[static_cast<std::size_t>(type)];
}

struct BoxInput {
    double length = 0;     // mm
    double width = 0;      // mm
    double height = 0;     // mm
    double grossMass = 0;  // kg
    std::int32_t stackCount = 0;
    BoardType boardType = BoardType::ThreeLayer;
    bool hasCutouts = false;
    bool productBearsLoad = false;
    bool humidStorage = false;
};

// The six result texts, as the window's result labels show them; a report
// page prints them too. A text stays empty only when the step that makes it
// did not run.
struct ResultTexts {
    std::string compressionForceText;
    std::string stackMassText;
    std::string edgeCrushText;
    std::string burstText;
    std::string tearText;
    std::string gradeText;
};

// The texts in the order of the window's result labels (compression force,
// stacking mass, edge crush, burst, tear, grade).
inline constexpr std::array<std::string ResultTexts::*, 6> kResultTexts = {
    &ResultTexts::compressionForceText,
    &ResultTexts::stackMassText,
    &ResultTexts::edgeCrushText,
    &ResultTexts::burstText,
    &ResultTexts::tearText,
    &ResultTexts::gradeText};

// The caller supplies it fresh; each stage fills its own fields: the numbers
// here, and the texts they are shown as.
struct CalcResult : ResultTexts {
    LoadScenario scenario = LoadScenario::Cutouts;
    double k = 0;
    double k0 = 0;
    double compressionForce = 0;  // N
    double stackMass = 0;         // kg
    double proportionIndex = 0;
    int forceRow = 0;          // 1..17
    int proportionColumn = 0;  // 1..15
    double edgeCrush = 0;      // kN/m
    double sizeBasis = 0;      // mm
    int massRow = 0;           // 1..7
    int sizeColumn = 0;        // 1..10
    double burst = 0;          // MPa
    double tear = 0;           // kN/m
    int gradeIndex = 0;        // 0..14, 0 when no grade is named
};

// What made a calculation fail, where the message alone does not say it: a
// table words its errors in its own language from this.
enum class CalcErrorCause {
    Unnamed,
    ZeroLengthAndWidth,    // 0 / 0 in the proportion
    LengthAndWidthCancel,  // length + width is zero
    ZeroWidth,
    ZeroHeight,
};

// The engine's one error. message() is the exact message the user sees, whole:
// it quotes the user's text, which may hold a NUL that would cut what().
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const std::string& message, CalcErrorCause cause = CalcErrorCause::Unnamed)
        : std::runtime_error(message), message_(message), cause_(cause) {}
    explicit CalcError(const char* message, CalcErrorCause cause = CalcErrorCause::Unnamed)
        : CalcError(std::string(message), cause) {}

    const std::string& message() const noexcept { return message_; }
    CalcErrorCause cause() const noexcept { return cause_; }

private:
    std::string message_;
    CalcErrorCause cause_;
};

// Status words of the result texts.
inline constexpr const char* kNotAssessedText = "не проводится";
inline constexpr const char* kNotRequiredText = "не требуется";
inline constexpr const char* kExperimentalText = "экспериментально";

// Messages of the run-time library the users know.
inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";

}  // namespace tarvex
