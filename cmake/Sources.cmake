# The library's sources. Kelmtrax.efi is built from them, the three other
# images link what they use of them from an archive, and the host library
# that the tests link is built from them too.
set(KELMTRAX_SOURCES
  platform/EcPlatformBytes.cpp
  runtime/Arithmetic.cpp
  runtime/BuiltinCollation.cpp
  runtime/CollationBinding.cpp
  runtime/FirmwareCalls.cpp
  runtime/Guid.cpp
  runtime/Language.cpp
  runtime/Memory.cpp
  runtime/Pool.cpp
  runtime/RuntimeContext.cpp
  runtime/ShellAttach.cpp
  runtime/Strings.cpp
  runtime/Variables.cpp
  runtime/WildcardMatch.cpp
  runtime/EventWait.cpp
  print/FormatEngine.cpp
  print/FormatOutput.cpp
  print/GuidText.cpp
  print/ItemRenderers.cpp
  print/NumberText.cpp
  print/OutputPause.cpp
  print/PageBreak.cpp
  print/PageBreakState.cpp
  print/PoolString.cpp
  print/PrintDestinations.cpp
  print/StatusText.cpp
  print/TextLoss.cpp
  print/TimeText.cpp
  print/UnitScan.cpp
  ectool/CommandLine.cpp
  ectool/EcHostInterface.cpp
  ectool/EcToolMain.cpp
  ectool/Usage.cpp
  devpath/AcpiNodeText.cpp
  devpath/BbsNodeText.cpp
  devpath/DevicePathNodeText.cpp
  devpath/DevicePathText.cpp
  devpath/EndNodeText.cpp
  devpath/HardwareNodeText.cpp
  devpath/MediaNodeText.cpp
  devpath/MessagingNodeText.cpp
  devpath/VendorNodeText.cpp
)

# The shell compatibility driver's own sources; it links what it uses of the
# library above from an archive, so the tool's code stays out of it.
set(KELMTRAX_SHELLCOMPAT_SOURCES
  shellcompat/CommandInterfaces.cpp
  shellcompat/ShellCompatMain.cpp
  shellcompat/ShellCompatState.cpp
)

# The legacy shell records that the compatibility driver and the shell-less
# images both provide.
set(KELMTRAX_LEGACYSHELL_SOURCES
  legacyshell/LegacyShellEnvironment.cpp
  legacyshell/LegacyShellRecords.cpp
  legacyshell/ProtocolNames.cpp
  legacyshell/ShellInterfaceRecord.cpp
)

# The shell-less images' shared sources: the boot entry application and the
# driver that run the tool from their load options (each adds its own entry
# point).
set(KELMTRAX_BOOTENTRY_SOURCES
  bootentry/BootEntryStart.cpp
  bootentry/CommandWords.cpp
  bootentry/Confirmation.cpp
  bootentry/EcOutcomeReport.cpp
  bootentry/SafeConsole.cpp
  bootentry/SecureBoot.cpp
  bootentry/ToolRun.cpp
  bootentry/everyboot/Approval.cpp
  bootentry/everyboot/DriverOption.cpp
  bootentry/everyboot/DriverPath.cpp
  bootentry/everyboot/DriverVariables.cpp
  bootentry/everyboot/EnrolledCommands.cpp
  bootentry/everyboot/EveryBoot.cpp
)

# The ACPI EC model for the demo and the end-to-end suite: the EcModel.efi
# driver and a host library for its tests. Not a shipped image.
set(KELMTRAX_ECMODEL_SOURCES
  ecmodel/AcpiEcModel.cpp
  ecmodel/ModelStart.cpp
  ecmodel/ModelTrace.cpp
  ecmodel/RootBridgeHook.cpp
)
