// A driver entry may run before any console is connected, and then the
// system table's ConOut is null. Everything the images and the tool print goes
// through the table this gives, so that nothing dereferences a null console.
#pragma once

#include "platform/SystemTable.h"

// SystemTable itself when it has a ConOut; otherwise a copy of it whose
// ConOut (and StdErr, when that is null too) accepts text and drops it.
EFI_SYSTEM_TABLE *TableWithSafeConsole(EFI_SYSTEM_TABLE *SystemTable);

// Whether a person can be at the screen: the firmware gave both a console
// to print to and a keyboard to read (the table is the one
// TableWithSafeConsole gave).
BOOLEAN HasConsoleAndKeyboard(const EFI_SYSTEM_TABLE *Table);
