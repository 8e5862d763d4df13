// Who is connected now, from smbstatus and ss.
#pragma once

#include "store/settings.h"

void printConnections(const fsSettings& s);
