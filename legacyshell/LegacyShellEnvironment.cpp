#include "legacyshell/LegacyShellEnvironment.h"

#include "legacyshell/ProtocolNames.h"

SHELL_ENVIRONMENT LegacyShellEnvironment;
UINT32 LegacyShellEnvironmentFlags;

namespace {

// The members we give no meaning answer this instead of being null, so a
// legacy command that calls one gets a status rather than a jump to zero.
EFI_STATUS EFIAPI UnsupportedMember() { return EFI_UNSUPPORTED; }

// There is nothing for a command to start up: whoever starts it (the
// firmware's own shell, or our boot entry application or driver) has the
// console set up.
EFI_STATUS EFIAPI StartupCall() { return EFI_SUCCESS; }

UINT32 EFIAPI GetFlags() { return LegacyShellEnvironmentFlags; }

VOID EFIAPI SetFlags(UINT32 Flags) { LegacyShellEnvironmentFlags = Flags; }

// GenId asks a legacy shell to make up a name for an unknown GUID; we never
// do, so an unknown GUID answers null either way.
CHAR16 *EFIAPI GetProtocolName(const EFI_GUID *Protocol, BOOLEAN GenId) {
  (void)GenId;
  // The caller reads the name only; the table stays constant.
  return const_cast<CHAR16 *>(ProtocolNameOf(Protocol));
}

void *Untyped(EFI_STATUS(EFIAPI *Function)()) { return reinterpret_cast<void *>(Function); }

}  // namespace

VOID BuildLegacyShellEnvironment() {
  void *Unsupported = Untyped(UnsupportedMember);
  LegacyShellEnvironment.Member1 = Unsupported;
  LegacyShellEnvironment.Member2 = Unsupported;
  LegacyShellEnvironment.Member3 = Unsupported;
  LegacyShellEnvironment.Member4 = Unsupported;
  LegacyShellEnvironment.Member5 = Unsupported;
  LegacyShellEnvironment.GetProtocolName = GetProtocolName;
  LegacyShellEnvironment.Member7 = Unsupported;
  LegacyShellEnvironment.Member8 = Unsupported;
  LegacyShellEnvironment.Member9 = Unsupported;
  LegacyShellEnvironment.Member10 = Unsupported;
  LegacyShellEnvironment.Member11 = Unsupported;
  LegacyShellEnvironment.Member12 = Unsupported;
  LegacyShellEnvironment.Signature = ShellEnvironmentSignatureGuid;
  LegacyShellEnvironment.MajorVersion = LegacyShellEnvironmentMajorVersion;
  LegacyShellEnvironment.MinorVersion = LegacyShellEnvironmentMinorVersion;
  LegacyShellEnvironment.Member16 = Unsupported;
  LegacyShellEnvironment.StartupCall = StartupCall;
  LegacyShellEnvironment.Member18 = Unsupported;
  LegacyShellEnvironment.SetFlags = SetFlags;
  LegacyShellEnvironment.GetFlags = GetFlags;
  LegacyShellEnvironmentFlags = 0;
}
