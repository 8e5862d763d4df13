#include "service/connections.h"

void printConnections(const fsSettings&) {}
