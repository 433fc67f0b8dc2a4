// What every harness shares: reading the fuzzer's bytes as the inputs of one
// run, blocks that end exactly where their data ends, a fake firmware whose
// pool has a size limit, and the checks that turn a broken promise into a
// finding.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/RuntimeContext.h"
#include "tests/fake/FakeFirmware.h"
#include "tests/fake/FakeShell.h"

namespace fuzz {

// A broken promise: print it and end the run, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string &What) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(Condition, What)                                            \
  do {                                                                         \
    if (!(Condition)) ::fuzz::Fail(std::string(#Condition) + ": " + (What)); \
  } while (0)

inline std::string Show(const std::u16string &Text) {
  std::string Out = "\"";
  for (char16_t Unit : Text) {
    char Hex[12];
    if (Unit >= 0x20 && Unit < 0x7F && Unit != '"' && Unit != '\\') {
      Out += static_cast<char>(Unit);
    } else {
      std::snprintf(Hex, sizeof(Hex), "\\u%04X", static_cast<unsigned>(Unit));
      Out += Hex;
    }
  }
  return Out + "\"";
}

inline std::string Hex(uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

// The fuzzer's bytes, taken from the front; past the end every read is 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t *Data, size_t Size) : Data(Data), Size(Size) {}

  size_t Left() const { return Size; }
  uint8_t Byte() {
    if (Size == 0) return 0;
    Size--;
    return *Data++;
  }
  uint16_t Unit() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint64_t Word() {
    uint64_t Value = 0;
    for (int Shift = 0; Shift < 64; Shift += 8) Value |= static_cast<uint64_t>(Byte()) << Shift;
    return Value;
  }
  // Bytes up to the next Separator (dropped) or the end, at most Limit.
  std::string Field(char Separator, size_t Limit) {
    std::string Out;
    while (Size > 0 && Out.size() < Limit) {
      char Next = static_cast<char>(Byte());
      if (Next == Separator) break;
      Out += Next;
    }
    return Out;
  }
  // The same, as UTF-16: one byte is one unit, except that 0xFF introduces
  // a unit given by the two bytes after it.
  std::u16string Field16(char Separator, size_t Limit) {
    std::u16string Out;
    while (Size > 0 && Out.size() < Limit) {
      uint8_t Next = Byte();
      if (Next == static_cast<uint8_t>(Separator)) break;
      Out += Next == 0xFF ? static_cast<char16_t>(Unit()) : static_cast<char16_t>(Next);
    }
    return Out;
  }
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> Out(Data, Data + Size);
    Data += Size;
    Size = 0;
    return Out;
  }

 private:
  const uint8_t *Data;
  size_t Size;
};

// A heap block of exactly the bytes given, so that a read past them trips
// AddressSanitizer.
class ExactBlock {
 public:
  explicit ExactBlock(const void *Bytes, size_t Size) : Block(new uint8_t[Size]), Size(Size) {
    if (Size != 0) std::memcpy(Block.get(), Bytes, Size);
  }
  template <typename CHAR>
  static ExactBlock Terminated(const std::basic_string<CHAR> &Text) {
    return ExactBlock(Text.c_str(), (Text.size() + 1) * sizeof(CHAR));
  }
  template <typename T>
  T *As() const { return reinterpret_cast<T *>(Block.get()); }
  size_t Bytes() const { return Size; }

 private:
  std::unique_ptr<uint8_t[]> Block;
  size_t Size;
};

// A fake firmware attached as the runtime, whose pool refuses requests above
// a limit as a real one runs out, and that can fail one chosen allocation.
class Rig {
 public:
  explicit Rig(size_t PoolLimit = 1 << 20) {
    Limit = PoolLimit;
    Plain = Firmware.BootServices.AllocatePool;
    Firmware.BootServices.AllocatePool = LimitedAllocatePool;
  }
  ~Rig() { CheckPool(); }
  void Attach() { AttachRuntime(Firmware.ImageHandle, &Firmware.SystemTable); }
  // Allocation calls from now on, counting from 1; 0 fails none.
  void FailAllocationAfterNow(unsigned Nth) {
    if (Nth != 0) Firmware.FailAllocation(Firmware.Calls(fake::Service::AllocatePool) + Nth);
  }
  unsigned Allocations() const { return Firmware.Calls(fake::Service::AllocatePool); }
  // Nothing leaked, nothing freed twice, nothing the fake objected to.
  void CheckPool() {
    FUZZ_CHECK(Firmware.PoolErrors.empty(), Firmware.PoolErrors.front());
    FUZZ_CHECK(Firmware.OutstandingBlocks().empty(),
               std::to_string(Firmware.OutstandingBlocks().size()) + " pool blocks never freed");
    const ::testing::TestResult &Reported = ::testing::UnitTest::GetInstance()->ad_hoc_test_result();
    FUZZ_CHECK(!Reported.Failed(), Reported.GetTestPartResult(Reported.total_part_count() - 1).message());
  }

  fake::FakeFirmware Firmware;

 private:
  static inline size_t Limit;
  static inline EFI_ALLOCATE_POOL Plain;
  static EFI_STATUS EFIAPI LimitedAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer) {
    if (Size > Limit) {
      // Still counted, so that the Nth-call failures stay where they were.
      EFI_STATUS Ignored;
      fake::FakeFirmware::Current().Injected(fake::Service::AllocatePool, &Ignored);
      return EFI_OUT_OF_RESOURCES;
    }
    return Plain(Type, Size, Buffer);
  }
};

}  // namespace fuzz
