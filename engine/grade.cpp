#include "engine/calculate.h"
#include "engine/grade_table.h"
#include "engine/requirements.h"

namespace tarvex {

namespace {

void ReportGrade(int index, CalcResult& result) {
    result.gradeIndex = index;
    result.gradeText.assign(GradeTable[index].mark);
}

void ReportExperimental(CalcResult& result) {
    result.gradeIndex = 0;
    result.gradeText = kExperimentalText;
}

}  // namespace

void SelectGrade(const BoxInput& input, CalcResult& result) {
    const int weakest =
        input.boardType == BoardType::FiveLayer ? kFirstFiveLayerGrade : kFirstThreeLayerGrade;
    const int strongest = weakest + kGradesPerFamily - 1;
    const BoardRequirements requirements = RequirementsOf(result);

    // Beyond the edge crush table no grade can be named (the force as
    // computed, not its display).
    if (requirements.compareEdgeCrush && requirements.beyondForceLimit) {
        ReportExperimental(result);
        return;
    }

    // Strict comparisons, in this order: a value equal to its requirement
    // does not exceed it.
    const auto exceeds = [&](const GradeRow& row) {
        return row.sprd > result.burst && row.sprr > result.tear &&
               (!requirements.compareEdgeCrush || row.stk > result.edgeCrush);
    };
    const auto reaches = [&](const GradeRow& row) { return GradeReaches(row, requirements); };

    // From the strongest grade down, while the grade exceeds every requirement.
    int stop = strongest;
    while (stop >= weakest && exceeds(GradeTable[stop])) --stop;

    if (stop < weakest) {
        ReportGrade(weakest, result);  // even the weakest grade exceeds everything
        return;
    }
    if (reaches(GradeTable[stop])) {
        ReportGrade(stop, result);  // the weakest grade that meets every requirement
        return;
    }
    // The stopping grade falls short of some requirement. Naming it would be a
    // wrong answer for an engineer who relies on the grade, so the next
    // stronger grade is reported: it exceeded every requirement in the scan
    // and is the weakest grade that meets them all. When even the strongest
    // grade falls short, no grade of this board type is adequate and the
    // requirement is left to experiment.
    if (stop < strongest) {
        ReportGrade(stop + 1, result);
    } else {
        ReportExperimental(result);
    }
}

}  // namespace tarvex
