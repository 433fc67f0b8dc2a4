#include "bootentry/Confirmation.h"

#include "bootentry/SafeConsole.h"
#include "print/EventWait.h"
#include "print/Print.h"
#include "runtime/RuntimeContext.h"

namespace {

// Keys already waiting were typed before anyone saw the question (or come
// from a key held down at the boot menu); a keyboard that never runs dry is
// not read for ever.
constexpr UINTN MostKeysThrownAway = 64;

VOID ThrowAwayWaitingKeys(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn) {
  EFI_INPUT_KEY Key = {};
  for (UINTN Count = 0; Count < MostKeysThrownAway && !IsError(ConIn->ReadKeyStroke(ConIn, &Key)); Count++) {
  }
}

bool IsYes(CHAR16 Unit) { return Unit == u'y' || Unit == u'Y'; }

}  // namespace

CONFIRMATION ConfirmAtConsole() {
  EFI_SYSTEM_TABLE *Table = RuntimeContext.SystemTable;
  if (!HasConsoleAndKeyboard(Table)) {
    return ConfirmNoConsole;
  }
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn = Table->ConIn;
  ThrowAwayWaitingKeys(ConIn);
  PrintToConsole(u"Press Y to go ahead, any other key to cancel (%d s): ", ConfirmTimeoutSeconds);
  EFI_INPUT_KEY Key = {};
  // A wait that ends without a key to read counts as no key at all.
  if (WaitForEventTimeout(ConIn->WaitForKey, ConfirmTimeout) != EFI_SUCCESS ||
      IsError(ConIn->ReadKeyStroke(ConIn, &Key))) {
    PrintToConsole(u"no key\n");
    return ConfirmTimedOut;
  }
  // Only a printable key is shown back.
  CHAR16 Echo = Key.UnicodeChar >= u' ' && Key.UnicodeChar <= u'~' ? Key.UnicodeChar : u'-';
  PrintToConsole(u"%c\n", Echo);
  return IsYes(Key.UnicodeChar) ? Confirmed : ConfirmRefused;
}

EFI_STATUS ConfirmOrCancel(const CHAR16 *Prefix, const CHAR16 *Outcome) {
  CONFIRMATION Answer = ConfirmAtConsole();
  if (Answer == Confirmed) {
    return EFI_SUCCESS;
  }
  PrintToConsole(Answer == ConfirmNoConsole ? u"%s: no console to confirm at; %s\n" : u"%s: cancelled; %s\n", Prefix,
                 Outcome);
  return EFI_ABORTED;
}
