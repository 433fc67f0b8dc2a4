/*
 * Gives every caller a console it can print to. When the firmware's table has no ConOut, a static
 * copy of the table is returned whose ConOut, and StdErr if that is null too, is a console that
 * discards text. HasConsoleAndKeyboard recognises that console by its address. There is only one
 * copy, so each call that needs it overwrites the previous one.
 */
#include "bootentry/SafeConsole.h"

namespace {

EFI_STATUS EFIAPI DropString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, const CHAR16 *String) {
  (void)This;
  (void)String;
  return EFI_SUCCESS;
}

// A single mode with the cursor hidden; KeepAttribute writes into Attribute here.
constinit SIMPLE_TEXT_OUTPUT_MODE DroppingMode = {
    .MaxMode = 1,
    .Mode = 0,
    .Attribute = EFI_LIGHTGRAY,
    .CursorColumn = 0,
    .CursorRow = 0,
    .CursorVisible = FALSE,
};

// The attribute is stored so that a caller reading Mode->Attribute back sees the value it set,
// though nothing is drawn.
EFI_STATUS EFIAPI KeepAttribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Attribute) {
  This->Mode->Attribute = static_cast<INT32>(Attribute);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI IgnoreCursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Column, UINTN Row) {
  (void)This;
  (void)Column;
  (void)Row;
  return EFI_SUCCESS;
}

constinit EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL DroppingConsole = {
    .Reset = nullptr,
    .OutputString = DropString,
    .TestString = nullptr,
    .QueryMode = nullptr,
    .SetMode = nullptr,
    .SetAttribute = KeepAttribute,
    .ClearScreen = nullptr,
    .SetCursorPosition = IgnoreCursor,
    .EnableCursor = nullptr,
    .Mode = &DroppingMode,
};

// Every call that finds no ConOut overwrites this copy, so all pointers returned that way address
// the same table.
constinit EFI_SYSTEM_TABLE TableCopy = {};

}  // namespace

EFI_SYSTEM_TABLE *TableWithSafeConsole(EFI_SYSTEM_TABLE *SystemTable) {
  if (SystemTable->ConOut != nullptr) {
    return SystemTable;
  }
  // The whole table is copied, so the services, ConIn and every other field stay the firmware's
  // own.
  TableCopy = *SystemTable;
  TableCopy.ConOut = &DroppingConsole;
  if (TableCopy.StdErr == nullptr) {
    TableCopy.StdErr = &DroppingConsole;
  }
  return &TableCopy;
}

BOOLEAN HasConsoleAndKeyboard(const EFI_SYSTEM_TABLE *Table) {
  // A table returned unchanged never points at DroppingConsole, so the address alone tells the two
  // cases apart.
  return Table->ConOut != &DroppingConsole && Table->ConIn != nullptr;
}
