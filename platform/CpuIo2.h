// EFI_CPU_IO2_PROTOCOL: the firmware's processor I/O access, through which
// the UEFI Shell's "mm -IO" reaches I/O ports. Only Io.Write is called.
#pragma once

#include "platform/EfiStatus.h"

inline constexpr EFI_GUID EfiCpuIo2ProtocolGuid = {
    0xAD61F191, 0xAE5F, 0x4C0E, {0xB9, 0xFA, 0xE8, 0x69, 0xD2, 0x88, 0xC6, 0x4F}};

enum EFI_CPU_IO_PROTOCOL_WIDTH : UINT32 {
  EfiCpuIoWidthUint8 = 0,
};

struct EFI_CPU_IO2_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_CPU_IO_PROTOCOL_IO_MEM)(EFI_CPU_IO2_PROTOCOL *This, EFI_CPU_IO_PROTOCOL_WIDTH Width,
                                                       UINT64 Address, UINTN Count, VOID *Buffer);

struct EFI_CPU_IO_PROTOCOL_ACCESS {
  EFI_CPU_IO_PROTOCOL_IO_MEM Read;
  EFI_CPU_IO_PROTOCOL_IO_MEM Write;
};

struct EFI_CPU_IO2_PROTOCOL {
  EFI_CPU_IO_PROTOCOL_ACCESS Mem;
  EFI_CPU_IO_PROTOCOL_ACCESS Io;
};
static_assert(offsetof(EFI_CPU_IO2_PROTOCOL, Io) + offsetof(EFI_CPU_IO_PROTOCOL_ACCESS, Write) == 24);
