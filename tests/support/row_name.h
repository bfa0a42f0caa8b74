// Names parameterised tests' rows after their name field in the test output.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace korvo::testing {

struct RowName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& row) const {
        return row.param.name;
    }
};

}  // namespace korvo::testing
