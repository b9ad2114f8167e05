#pragma once

// A counter in memory for tests of the counter programs' windows, and a wait that keeps the
// event loop running.

#include "FakeCounterDevice.h"
#include "WaitUntil.h"
