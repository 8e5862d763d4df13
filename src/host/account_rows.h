// The colon-separated rows of the account databases, as getent and pdbedit
// print them; the one way the module asks getent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

using Row = std::vector<std::string>;

// Colon-separated rows of a tool's standard output; never fails.
std::vector<Row> accountRows(const std::string& tool, const std::vector<std::string>& args);
// getent's rows of one database ("passwd", "group", "initgroups") for the
// keys, names or numbers; the whole database when there are none. A key that
// getent does not know has no row.
std::vector<Row> getentRows(std::string_view database, const std::vector<std::string>& keys = {});

}  // namespace brindle::fileserver
