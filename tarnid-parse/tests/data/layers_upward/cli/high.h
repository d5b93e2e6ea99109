#pragma once
#include "analysis/low.h"
