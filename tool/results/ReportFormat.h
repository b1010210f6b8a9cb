// ReportFormat: the forms --report writes (see Report.h for each).
#pragma once

namespace tool {

enum class ReportFormat { json, csv };

}  // namespace tool
