// The batch's own options (the words after --batch), one table of the program's shape
// (input/options.h): name, the value each takes, and its part of the batch's form in the usage.
// batch/command.cpp reads them; the usage lays out the form.
#pragma once

#include <array>

#include "input/options.h"

namespace quindo {

enum class BatchOption { Help, Quiet, Column, HeaderRow, OutputEncoding, OutputFile };

// In the order of the batch's form in the usage.
inline constexpr std::array kBatchOptions = std::to_array<OptionRow<BatchOption>>({
    {"-o", BatchOption::OutputFile, "a file name", "[-o FILE]", {}},
    {"--output-encoding",
     BatchOption::OutputEncoding,
     "utf-8, utf-8-bom or cp932",
     "[--output-encoding ENCODING]",
     {}},
    {"--quiet", BatchOption::Quiet, {}, "[--quiet]", {}},
    {"--column", BatchOption::Column, "VALUE=NAME", "[--column VALUE=NAME|0|1]...", {}},
    {"--header-row",
     BatchOption::HeaderRow,
     "the number of the header's row, from 1",
     "[--header-row N]",
     {}},
    {"--help", BatchOption::Help, {}, {}, {}},
    {"-h", BatchOption::Help, {}, {}, {}},
});

}  // namespace quindo
