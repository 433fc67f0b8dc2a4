// Whether the command in an image's load options may reach the EC. Anyone
// with root in the OS can write boot and driver entries with any options,
// so a command is sent only when the platform owner authorised it at the
// console: once, by enrolling it, or as it runs.
#pragma once

#include "bootentry/CommandWords.h"

// The driver runs at every boot with nobody asked: only an enrolled command
// goes, in any case of its letters. Otherwise one line says why not and the
// answer is EFI_ACCESS_DENIED. Words with no command are never enrolled.
EFI_STATUS ApproveDriverCommand(const COMMAND_WORDS *Words);

// The application sends an enrolled command, and any command while Secure
// Boot is off (then the OS can start any image of its own anyway). Under
// Secure Boot it asks the person at the console about any other command and
// answers EFI_ABORTED, with a line, unless they confirm. Words with no
// command (the usage text) send nothing and need no one.
EFI_STATUS ApproveApplicationCommand(const COMMAND_WORDS *Words);
