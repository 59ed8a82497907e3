// The endgame tables as a setting of the session, shared by the xboard
// shell ("egtpath syzygy"), the UCI face (the Syzygy options) and the
// annotator (--syzygy): the folders named last, loaded into the search's
// tables, with what went wrong told once in the caller's form.
#pragma once

#include <string>

namespace brennik {

// The folders named last ("<empty>" for none).
const std::string& tablebasePath();

// Loads the tables of paths and calls say once for each line to show: each
// folder or file left out, then what was loaded. Between searches only.
void setTablebasePath(const std::string& paths, void (*say)(const std::string& line));

}  // namespace brennik
