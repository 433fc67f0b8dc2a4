// What the application and the driver do first: attach the support library
// with a console that is safe to print to, and read the tool's command line
// from the image's own load options.
#pragma once

#include "bootentry/CommandWords.h"
#include "platform/SystemTable.h"

struct BOOT_ENTRY_START {
  EFI_SYSTEM_TABLE *Table;  // the table everything prints through
  COMMAND_WORDS Words;      // freed with FreeCommandWords
  LOAD_OPTIONS_CHECK Check;
};

// EFI_INVALID_PARAMETER when the load options are not text (Check says
// why); the loaded-image lookup's error, or EFI_OUT_OF_RESOURCES, otherwise.
EFI_STATUS StartBootEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable, BOOT_ENTRY_START *Start);
