#include "bootentry/BootEntryMain.h"
#include "bootentry/BootEntryStart.h"
#include "bootentry/EcOutcomeReport.h"
#include "bootentry/ToolRun.h"
#include "bootentry/everyboot/Approval.h"
#include "bootentry/everyboot/EnrolledCommands.h"
#include "bootentry/everyboot/EveryBoot.h"
#include "print/EventWait.h"
#include "print/Print.h"

namespace {

// Long enough to read two lines, short enough that an unattended boot
// carries on soon; in units of 100 ns.
constexpr UINT64 ReaderPause = 5 * 10000000ULL;

struct OPTIONS_FAULT_LINE {
  LOAD_OPTIONS_FAULT Fault;
  const CHAR16 *Line;
};

constexpr OPTIONS_FAULT_LINE OptionsFaultLines[] = {
    {LoadOptionsOddSize, u"Kelmtrax: the load options are not UCS-2 text: %d bytes, an odd size\n"},
    {LoadOptionsNoTerminator, u"Kelmtrax: the load options are not UCS-2 text: no terminating zero in %d bytes\n"},
    {LoadOptionsBinary, u"Kelmtrax: the load options are not UCS-2 text: %d bytes, character %d is 0x%x\n"},
};

VOID PrintOptionsFault(const LOAD_OPTIONS_CHECK *Check) {
  for (const OPTIONS_FAULT_LINE &Entry : OptionsFaultLines) {
    if (Entry.Fault == Check->Fault) {
      PrintToConsole(Entry.Line, Check->Size, Check->Position, static_cast<UINTN>(Check->Unit));
    }
  }
}

// Someone who picked the entry from a boot menu gets to read the outcome
// before the firmware moves on. Without a console there is no one to wait
// for; the key that ends the wait is taken so that it goes nowhere else.
VOID PauseForReader(const EFI_SYSTEM_TABLE *SystemTable) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn = SystemTable->ConIn;
  if (SystemTable->ConOut == nullptr || ConIn == nullptr) {
    return;
  }
  if (WaitForEventTimeout(ConIn->WaitForKey, ReaderPause) == EFI_SUCCESS) {
    EFI_INPUT_KEY Key = {};
    ConIn->ReadKeyStroke(ConIn, &Key);
  }
}

}  // namespace

extern "C" EFI_STATUS EFIAPI KelmtraxBootMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  BOOT_ENTRY_START Start;
  EFI_STATUS Status = StartBootEntry(ImageHandle, SystemTable, &Start);
  PublishEnrolledCopy();
  if (Status == EFI_INVALID_PARAMETER) {
    PrintOptionsFault(&Start.Check);
  } else if (IsError(Status)) {
    PrintToConsole(u"Kelmtrax: cannot read the load options: %r\n", Status);
  } else if (IsEveryBootRequest(&Start.Words)) {
    Status = RunEveryBootSetUp(ImageHandle, &Start.Words);
  } else {
    Status = ApproveApplicationCommand(&Start.Words);
    if (!IsError(Status)) {
      const CHAR16 *EcLine = nullptr;
      Status = StatusWithEcOutcome(RunToolHere(ImageHandle, Start.Table, &Start.Words), &EcLine);
      PrintToConsole(EcLine != nullptr ? EcLine : u"Kelmtrax: %r\n", Status);
    }
  }
  FreeCommandWords(&Start.Words);
  PauseForReader(SystemTable);
  return Status;
}
