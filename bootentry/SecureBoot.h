// Whether the firmware enforces Secure Boot on this boot.
#pragma once

#include "platform/EfiTypes.h"

// The firmware's own "SecureBoot" variable, which nothing but the firmware
// can write. Only a variable that is absent or reads a single 0 counts as
// off: one that cannot be read is taken for on, so that a failing read never
// lowers the bar.
BOOLEAN SecureBootIsOn();
