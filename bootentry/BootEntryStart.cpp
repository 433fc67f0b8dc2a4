/*
 * Fills a BOOT_ENTRY_START in a fixed order: the console-safe table, then the runtime attached to
 * that table (HandleProtocol below goes through RuntimeContext.BootServices, so this must come
 * first), then the command words read from the image's own load options.
 */
#include "bootentry/BootEntryStart.h"

#include "bootentry/SafeConsole.h"
#include "platform/LoadedImage.h"
#include "runtime/RuntimeContext.h"

EFI_STATUS StartBootEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable, BOOT_ENTRY_START *Start) {
  Start->Table = TableWithSafeConsole(SystemTable);
  // Words and Check are set before any early return, so the caller can free Words and read Check
  // whatever status comes back.
  Start->Words = {nullptr, 0};
  Start->Check = {LoadOptionsAreText, 0, 0, 0};
  // The tool's own AttachRuntime later finds the context filled with this
  // same table.
  AttachRuntime(ImageHandle, Start->Table);
  VOID *Interface = nullptr;
  EFI_STATUS Status = RuntimeContext.BootServices->HandleProtocol(ImageHandle, &EfiLoadedImageProtocolGuid, &Interface);
  if (IsError(Status)) {
    return Status;
  }
  auto *Image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(Interface);
  return CommandWordsFromOptions(Image->LoadOptions, Image->LoadOptionsSize, &Start->Words, &Start->Check);
}
