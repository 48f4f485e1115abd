#pragma once

#include <gtest/gtest.h>

#include <string>

// Names a table row by its `name` member, for INSTANTIATE_TEST_SUITE_P.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& caseInfo) {
    return caseInfo.param.name;
}
