#pragma once

// ODPI-C's header declares its functions without C++ linkage.
extern "C" {
#include <dpi.h>
}
