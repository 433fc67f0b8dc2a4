/*
 * Holds the driver's single state object, initialized at compile time from a constant that
 * ShellCompatStateAtLoad also returns by value.
 */
#include "shellcompat/ShellCompatState.h"

namespace {
constexpr SHELL_COMPAT_STATE StateAtLoad = {
    .DriverHandle = nullptr,
    .ParametersEvent = nullptr,
    .ParametersRegistration = nullptr,
    .Commands = nullptr,
};
}  // namespace

constinit SHELL_COMPAT_STATE ShellCompat = StateAtLoad;

SHELL_COMPAT_STATE ShellCompatStateAtLoad() { return StateAtLoad; }
