#pragma once
// Reaches up into the command line: the layer check must name this include.
#include "cli/high.h"
