// The device path walker on any bytes, held at the very end of their block
// (and at an odd address at times), into an empty string or after a head.
// A walk without failures is the reference; the same walk with one of its
// allocations failing must either give the same status and text, or report
// EFI_OUT_OF_RESOURCES and leave no more than the start of that text: never
// a tail without its head, never lost text as success.
#include "devpath/DevicePathText.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ShellEnvironment.h"
#include "print/Print.h"
#include "runtime/Pool.h"

namespace {

constexpr EFI_GUID NamedGuid = {0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct Walk {
  EFI_STATUS Status;
  bool Dropped;  // the string came back without a block
  std::u16string Text;
  unsigned Allocations;
};

// One walk on a fresh firmware whose shell names one GUID; FailNth counts
// the walk's own allocations (0 fails none).
Walk WalkOnce(const fuzz::ExactBlock &Path, size_t Offset, const std::u16string &Head, unsigned FailNth) {
  fuzz::Rig Rig;
  fake::FakeShellEnvironment Shell;
  Shell.Names[fake::GuidKey(NamedGuid)] = u"BlockIo";
  Rig.Firmware.Install(Rig.Firmware.NewHandle(), ShellEnvironmentProtocolGuid, &Shell.Protocol);
  Rig.Attach();
  POOL_STRING String = {nullptr, 0, 0};
  if (!Head.empty()) PrintAppend(&String, Head.c_str());
  unsigned Before = Rig.Allocations();
  Rig.FailAllocationAfterNow(FailNth);
  const auto *Start = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Path.As<uint8_t>() + Offset);
  EFI_STATUS Status = AppendDevicePathText(&String, Start, Path.Bytes() - Offset);
  Walk Result = {Status, String.Str == nullptr, u"", Rig.Allocations() - Before};
  if (String.Str != nullptr) {
    auto Block = Rig.Firmware.OutstandingBlocks().find(String.Str);
    FUZZ_CHECK(Block != Rig.Firmware.OutstandingBlocks().end(), "Str is a pool block");
    FUZZ_CHECK(String.Length < String.Capacity && Block->second.Size >= String.Capacity * sizeof(CHAR16),
               "Length and Capacity within the block");
    FUZZ_CHECK(String.Str[String.Length] == 0, "terminated at Length");
    Result.Text.assign(String.Str, String.Length);
    PoolFree(String.Str);
  } else {
    FUZZ_CHECK(String.Length == 0 && String.Capacity == 0, "a dropped string is empty");
  }
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::FuzzInput Input(Data, Size);
  const uint8_t Choices = Input.Byte();
  const uint8_t FailChoice = Input.Byte();
  const size_t Offset = Choices & 1;
  const std::u16string Head = (Choices & 2) ? u"head:" : u"";
  std::vector<uint8_t> Bytes(Offset, 0);
  std::vector<uint8_t> Rest = Input.Rest();
  Bytes.insert(Bytes.end(), Rest.begin(), Rest.end());
  fuzz::ExactBlock Path(Bytes.data(), Bytes.size());

  const Walk Reference = WalkOnce(Path, Offset, Head, 0);
  FUZZ_CHECK(Reference.Status == EFI_SUCCESS || Reference.Status == EFI_INVALID_PARAMETER,
             "a walk with pool ends in success or on a malformed node");
  FUZZ_CHECK(!Reference.Dropped, "a walk with pool keeps its string");
  FUZZ_CHECK(Reference.Text.compare(0, Head.size(), Head) == 0, "the head stays");

  // Any one of the walk's allocations, or none past its last.
  const unsigned FailNth = 1 + FailChoice % (Reference.Allocations + 1);
  const Walk Failed = WalkOnce(Path, Offset, Head, FailNth);
  if (Failed.Status == EFI_OUT_OF_RESOURCES) {
    FUZZ_CHECK(Reference.Text.compare(0, Failed.Text.size(), Failed.Text) == 0,
               "allocation " + std::to_string(FailNth) + " failed: the string holds " + fuzz::Show(Failed.Text) +
                   ", not the start of " + fuzz::Show(Reference.Text));
  } else {
    FUZZ_CHECK(Failed.Status == Reference.Status && Failed.Text == Reference.Text,
               "allocation " + std::to_string(FailNth) + " failed, status " + std::to_string(Failed.Status) +
                   ": text " + fuzz::Show(Failed.Text) + " instead of " + fuzz::Show(Reference.Text));
  }
  return 0;
}
