#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tarvex {
// Unnamed, so that these join each test file's own unnamed namespace, where
// the row structs live: GoogleTest finds PrintTo by argument-dependent lookup.
namespace {

// Test names come from each row's name field.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

// Rows print as their names in test output.
template <class Row>
requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace
}  // namespace tarvex
