/*
 * Waits on one event, or on it together with a one-shot relative timer that is closed before
 * returning, turning a wake by the timer into EFI_TIMEOUT.
 */
#include "runtime/EventWait.h"

#include "runtime/RuntimeContext.h"

namespace {

// The timer's slot in the Events array; WaitForEvent reports it in Index when the time runs out.
constexpr UINTN TimerIndex = 1;

}  // namespace

EFI_STATUS WaitForEventTimeout(EFI_EVENT Event, UINT64 Timeout) {
  EFI_BOOT_SERVICES *BootServices = RuntimeContext.BootServices;
  UINTN Index = 0;
  if (Timeout == 0) {
    return BootServices->WaitForEvent(1, &Event, &Index);
  }
  EFI_EVENT Timer = nullptr;
  EFI_STATUS Status = BootServices->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &Timer);
  if (IsError(Status)) {
    return Status;
  }
  // A timer that cannot be armed never fires: the wait is then unbounded.
  BootServices->SetTimer(Timer, TimerRelative, Timeout);
  EFI_EVENT Events[2] = {Event, Timer};
  Status = BootServices->WaitForEvent(2, Events, &Index);
  BootServices->CloseEvent(Timer);
  if (!IsError(Status) && Index == TimerIndex) {
    return EFI_TIMEOUT;
  }
  return Status;
}
