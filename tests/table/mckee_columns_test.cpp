// The McKee columns of a processed table: where the thickness comes from, and
// when the two columns stay empty.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "table/columns.h"
#include "table/row_processor.h"
#include "tests/table/process_csv.h"
#include "tests/table/case_name.h"

namespace tarvex::table {
namespace {

struct McKeeCase {
    const char* name;
    std::string header;               // after length;width;height;mass
    std::string row;                  // after the four numbers
    std::optional<double> thickness;  // --thickness
    // The row's error and the two columns, as written.
    std::string tail;
};

// The window's start values: P = 617,4 Н, Т-24 (E = 4,6 кН/м), Z = 1000 mm.
// BCT = 5,87 · 4,6 · √(t · 1000): t = 4 → 1707,8; t = 3 → 1479,0; t = 1,5 → 1045,9.
class McKeeColumns : public testing::TestWithParam<McKeeCase> {};

TEST_P(McKeeColumns, ThicknessFromRowOptionOrBoard) {
    const McKeeCase& c = GetParam();
    std::istringstream in("length;width;height;mass" + c.header + "\n300;200;100;3" + c.row + "\n");
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = U',';
    options.mckee = true;
    options.thickness = c.thickness;
    ProcessCsvStream(in, out, options);
    std::istringstream lines(out.str());
    std::string head;
    std::string row;
    std::getline(lines, head);
    std::getline(lines, row);
    EXPECT_TRUE(head.ends_with(";error;bct_mckee;bct_ratio")) << head;
    // The last three fields: the error and the two columns.
    std::size_t cut = row.size();
    for (int i = 0; i < 3; ++i) cut = row.rfind(';', cut - 1);
    EXPECT_EQ(row.substr(cut + 1), c.tail);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, McKeeColumns, testing::Values(
    McKeeCase{"BoardDefaultThreeLayer", "", "", std::nullopt, ";1708;2,76"},
    // П-32 at the five-layer default of 7 mm: 5,87 · 6 · √7000 = 2946,8 Н;
    // P = 617,4 Н (the stack does not depend on the board).
    McKeeCase{"BoardDefaultFiveLayer", ";board", ";1", std::nullopt, ";2947;4,77"},
    McKeeCase{"OptionWhenNoColumn", "", "", 3.0, ";1479;2,39"},
    McKeeCase{"OptionWhenFieldEmpty", ";thickness", "; ", 3.0, ";1479;2,39"},
    McKeeCase{"ColumnBeatsOption", ";Thickness", ";1,5", 3.0, ";1046;1,69"},
    McKeeCase{"RussianName", ";Толщина, мм", ";1,5", std::nullopt, ";1046;1,69"},
    McKeeCase{"RussianLongName", "; Толщина гофрокартона ", ";1,5", std::nullopt, ";1046;1,69"},
    McKeeCase{"BadThicknessIsTheRowsError", ";thickness", ";-2", std::nullopt,
              "'-2' is not a valid thickness value (a positive number of mm);;"},
    // Beyond the edge crush table: no grade named.
    McKeeCase{"NoGradeLeavesThemEmpty", ";stack", ";100", std::nullopt, ";;"},
    McKeeCase{"RowErrorLeavesThemEmpty", ";board", ";2", std::nullopt,
              "'2' is not a valid board value (0, 1, Трехслойный or Пятислойный);;"},
    // The product bears the load: P is not assessed, so no ratio.
    McKeeCase{"NoRatioWithoutForce", ";product_load", ";1", std::nullopt, ";1708;"}
), CaseName<McKeeCase>);
// clang-format on

TEST(McKeeColumns, ThicknessNamedTwiceStopsTheRun) {
    std::istringstream in("length;width;height;mass;thickness;Толщина, мм\n300;200;100;3;4;4\n");
    std::ostringstream out;
    ProcessOptions options;
    options.mckee = true;
    EXPECT_THROW(ProcessCsvStream(in, out, options), HeaderError);
    EXPECT_EQ(out.str(), "");
}

TEST(McKeeColumns, WithoutTheOptionTheThicknessColumnIsCarriedThrough) {
    std::istringstream in("length;width;height;mass;thickness\n300;200;100;3;abc\n");
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = U',';
    ProcessCsvStream(in, out, options);
    EXPECT_EQ(out.str(),
              "length;width;height;mass;thickness;force;stack_mass;edge_crush;burst;tear;grade;"
              "error\n300;200;100;3;abc;617,4;50,6;2,2;1,1;8;Т-24;\n");
}

}  // namespace
}  // namespace tarvex::table
