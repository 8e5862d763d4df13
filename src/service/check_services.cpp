// The services in `check`: the unit of every protocol in use runs when
// something asks it to (enabled at boot, started by this module).
#include "service/check_areas.h"

#include "service/unit_health.h"
#include "service/units.h"

namespace brindle::fileserver {

void checkServices(Findings& f, const fsSettings& s) {
  const std::vector<DeadUnit> dead = deadUnits(s);
  for (const std::string& unit : units(s)) {
    bool isDead = false;
    for (const DeadUnit& d : dead) {
      if (d.unit != unit) continue;
      isDead = true;
      f.failed("service " + unit, deadUnitText(d));
    }
    if (isDead) continue;
    if (systemd(unit, "is-active")) {
      f.passed("service " + unit, "active");
    } else {
      f.passed("service " + unit, "stopped: not enabled at boot, not started (start or enable serves the shares)");
    }
  }
}

}  // namespace brindle::fileserver
