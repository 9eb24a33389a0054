// Test seam of translated formatting: the keys whose text could not be
// formatted, each reported once a process.
#pragma once

namespace vorrak::testing {

// Every key counts as not yet reported again (a test that runs twice in one
// process expects its warnings each time).
void forgetReportedUnformattable();

}  // namespace vorrak::testing
