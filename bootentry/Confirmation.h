// Asking the person at the console to confirm a step that the OS could have
// asked for: the only answer that lets it go ahead is a key that nobody
// presses by chance, pressed after the question was shown.
#pragma once

#include "platform/EfiStatus.h"

enum CONFIRMATION {
  Confirmed,          // Y or y
  ConfirmRefused,     // any other key
  ConfirmTimedOut,    // no key within ConfirmTimeout
  ConfirmNoConsole,   // no console or no keyboard: nobody could be asked
};

// How long the question waits for its key, in units of 100 ns.
constexpr UINT64 ConfirmTimeout = 15 * 10000000ULL;
constexpr UINTN ConfirmTimeoutSeconds = 15;

// Throws away keys typed before the question, prints it (the caller has
// shown what is to be done), waits for one key and echoes it. Asks nothing
// without a console and keyboard.
CONFIRMATION ConfirmAtConsole();

// Asks; EFI_SUCCESS once confirmed. Otherwise one line after Prefix says
// the step was cancelled (or that there is no console to ask at) and what
// became of it, Outcome ("nothing sent"), and the answer is EFI_ABORTED.
EFI_STATUS ConfirmOrCancel(const CHAR16 *Prefix, const CHAR16 *Outcome);
