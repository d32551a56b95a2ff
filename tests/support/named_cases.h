// Tables of cases in which each row is a test of its own, under the row's `name`.
#pragma once

#include <gmock/gmock.h>

#define TEST_EACH(suite, test, cases)                                                      \
    using suite##test##_row = std::remove_cvref_t<decltype(cases[0])>;                     \
    class suite : public testing::TestWithParam<suite##test##_row> {};                     \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(cases),                            \
                             [](const auto& row) { return std::string(row.param.name); }); \
    TEST_P(suite, test)
