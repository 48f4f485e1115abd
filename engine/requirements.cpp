#include "engine/requirements.h"

#include <cstddef>

#include "engine/burst_tear_tables.h"
#include "engine/calc_types.h"
#include "engine/ect_table.h"
#include "engine/grade_table.h"
#include "engine/number_text.h"

namespace tarvex {

LoadRequirements RequirementsAt(const CalcResult& box, double grossMass, std::int32_t stackCount) {
    LoadRequirements at;
    at.massRow = MassRowFor(grossMass);
    at.board.burst = BurstTable(at.massRow, box.sizeColumn);
    at.board.tear = TearTable(at.massRow, box.sizeColumn);
    at.board.compareEdgeCrush = box.scenario != LoadScenario::ProductBearsLoad;
    if (!at.board.compareEdgeCrush) return at;

    at.compressionForce = CompressionForce(box.k, box.k0, grossMass, stackCount);
    // Calculate shows P to a tenth and fails where it cannot. The stacking
    // mass, 0.082 P, is smaller and so never fails where P does not.
    static_cast<void>(RoundToTenth(at.compressionForce));
    at.forceRow = EctRowForForce(at.compressionForce);
    // The cell is read also beyond the force limit; the flag says so.
    at.board.beyondForceLimit = at.compressionForce > EctForceLimit;
    at.board.edgeCrush = EctTable[static_cast<std::size_t>(at.forceRow)]
                                 [static_cast<std::size_t>(box.proportionColumn)];
    return at;
}

BoardRequirements RequirementsOf(const CalcResult& result) {
    BoardRequirements requirements;
    requirements.burst = result.burst;
    requirements.tear = result.tear;
    requirements.compareEdgeCrush = result.scenario != LoadScenario::ProductBearsLoad;
    requirements.beyondForceLimit =
        requirements.compareEdgeCrush && result.compressionForce > EctForceLimit;
    requirements.edgeCrush = result.edgeCrush;
    return requirements;
}

bool GradeReaches(const GradeRow& grade, const BoardRequirements& requirements) {
    return grade.sprd >= requirements.burst && grade.sprr >= requirements.tear &&
           (!requirements.compareEdgeCrush ||
            (!requirements.beyondForceLimit && grade.stk >= requirements.edgeCrush));
}

}  // namespace tarvex
