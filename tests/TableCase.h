#pragma once

// Table-driven GoogleTest suites: a case is a struct with a `name`, by
// which it is printed and listed in place of its bytes. In the suite's
// namespace, `using table_case::PrintTo;`, and name the instances with
// `table_case::NameOf()`.

#include <ostream>
#include <string>

namespace table_case {

template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct NameOf
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};

} // namespace table_case
