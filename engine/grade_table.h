#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tarvex {

struct GradeRow {
    double sprd;            // bursting strength, MPa
    double sprr;            // specific tear resistance along the crease line, kN/m
    double stk;             // edge crush resistance along the flute, kN/m
    std::string_view mark;  // the grade's name, UTF-8
};

inline constexpr int kGradeCount = 14;
inline constexpr int kFirstThreeLayerGrade = 1;  // rows 1..7, weakest to strongest
inline constexpr int kFirstFiveLayerGrade = 8;   // rows 8..14, weakest to strongest
inline constexpr int kGradesPerFamily = 7;

// The fourteen grades, indexed from 1 like gradeIndex.
struct GradeTableData {
    std::array<GradeRow, kGradeCount> rows;

    constexpr const GradeRow& operator[](int index) const {
        return rows[static_cast<std::size_t>(index - 1)];
    }
};

extern const GradeTableData GradeTable;

}  // namespace tarvex
