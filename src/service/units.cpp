#include "service/units.h"

std::vector<std::string> units(const fsSettings&) { return {}; }
bool systemd(const std::string&, const std::string&) { return false; }
ServiceState state(const fsSettings&) { return {"stopped", "disabled"}; }
