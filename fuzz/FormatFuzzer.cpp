// The format engine through PrintToBuffer and PrintAppend on any format. The
// harness reads the format as the engine does to hand each directive a value
// of its kind: 's', 'a', 'g' and 't' get pointers to fuzzer-made strings,
// GUIDs and times (each at the very end of its own block, or null where the
// directive takes null), the rest fuzzer-made numbers, absurd widths
// included. A string may instead lie inside the fixed buffer that
// PrintToBuffer writes: that call must then give the text or an empty
// string, never text read from where it was writing, while PrintAppend reads
// the same string from a copy of the buffer. Every buffer ends where its
// allocation ends. One allocation may fail, and the pool refuses blocks
// above a limit as a real one runs out.
#include "fuzz/FuzzSupport.h"
#include "platform/EfiTime.h"
#include "platform/ShellEnvironment.h"
#include "print/Print.h"
#include "print/TextLoss.h"
#include "runtime/Pool.h"

namespace {

constexpr EFI_GUID NamedGuid = {0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

// A string that lies inside the fixed buffer, at a byte offset into it.
struct InBuffer {
  size_t Slot;
  size_t Offset;
  std::vector<uint8_t> Bytes;  // the text and its terminator
};

// The values of one call, with the blocks they point to and the strings
// that lie in the fixed buffer.
struct Values {
  std::vector<UINT64> Slots;
  std::vector<fuzz::ExactBlock> Blocks;
  std::vector<InBuffer> Placed;

  void Number(UINT64 Value) { Slots.push_back(Value); }
  void Pointer(fuzz::ExactBlock Block) {
    Slots.push_back(reinterpret_cast<uintptr_t>(Block.As<void>()));
    Blocks.push_back(std::move(Block));
  }
  void InFixedBuffer(size_t Offset, std::vector<uint8_t> Bytes) {
    Placed.push_back({Slots.size(), Offset, std::move(Bytes)});
    Slots.push_back(0);
  }
  // The buffer's bytes before the call: the fill, then each string in turn.
  // A later string may cover an earlier one's terminator; the buffer's last
  // bytes are zero, so that every string still ends inside it.
  std::vector<uint8_t> BufferBytes(size_t Size) const {
    std::vector<uint8_t> Bytes(Size, 0x5A);
    for (const InBuffer &Text : Placed) std::copy(Text.Bytes.begin(), Text.Bytes.end(), Bytes.begin() + Text.Offset);
    if (!Placed.empty()) std::fill(Bytes.end() - static_cast<ptrdiff_t>(std::min(Size, 2 + Size % 2)), Bytes.end(), 0);
    return Bytes;
  }
  // The slots with the strings in the buffer pointing into Buffer.
  std::vector<UINT64> SlotsInto(uint8_t *Buffer) const {
    std::vector<UINT64> Out = Slots;
    for (const InBuffer &Text : Placed) Out[Text.Slot] = reinterpret_cast<uintptr_t>(Buffer + Text.Offset);
    return Out;
  }
};

PRINT_ARGS ArgsOf(const std::vector<UINT64> &Slots) { return {Slots.data(), Slots.data() + Slots.size()}; }

// Where a string of Bytes bytes (terminator included) goes in a buffer of
// BufferSize bytes, aligned to its characters; the string is cut to fit.
size_t PlaceInBuffer(uint16_t Wanted, size_t Unit, size_t BufferSize, std::vector<uint8_t> &Bytes) {
  size_t Offset = (Wanted % BufferSize) / Unit * Unit;
  if (Offset + Unit > BufferSize) Offset = 0;
  const size_t Room = (BufferSize - Offset) / Unit * Unit;  // whole characters only
  if (Bytes.size() > Room) {
    Bytes.resize(Room);
    std::fill(Bytes.end() - static_cast<ptrdiff_t>(Unit), Bytes.end(), 0);
  }
  return Offset;
}

enum class Kind { None, Number, WideString, AsciiString, Guid, Time };

// What the directive letter takes; flags and digits take nothing and let
// the directive go on ('*' is read apart).
Kind KindOf(char16_t Letter, bool *Ends) {
  *Ends = true;
  switch (Letter) {
    case u's': return Kind::WideString;
    case u'a': return Kind::AsciiString;
    case u'g': return Kind::Guid;
    case u't': return Kind::Time;
    case u'c': case u'd': case u'x': case u'X': case u'r': return Kind::Number;
    case u',': case u'-': case u'.': case u'l':
    case u'n': case u'h': case u'e': case u'b': case u'v':
    // Capital attribute letters are flags in the buffer destinations.
    case u'N': case u'H': case u'E': case u'B': case u'V':
      *Ends = false;
      return Kind::None;
    default:
      *Ends = Letter >= u'0' && Letter <= u'9' ? false : true;
      return Kind::None;
  }
}

void TakeValue(Kind What, fuzz::FuzzInput &Input, Values &Out, size_t BufferSize) {
  uint8_t Shape = What == Kind::Number ? 0 : Input.Byte();
  switch (What) {
    case Kind::None:
      return;
    case Kind::Number:
      Out.Number(Input.Word());
      return;
    case Kind::WideString:
    case Kind::AsciiString:
      if (Shape == 0) {
        Out.Number(0);  // prints "(null)"
      } else if (Shape == 1) {
        const uint16_t Wanted = Input.Unit();
        std::vector<uint8_t> Bytes;
        size_t Unit = 1;
        if (What == Kind::WideString) {
          std::u16string Text = Input.Field16('\0', 300);
          Text = Text.substr(0, Text.find(u'\0'));
          const uint8_t *Start = reinterpret_cast<const uint8_t *>(Text.c_str());
          Bytes.assign(Start, Start + (Text.size() + 1) * sizeof(char16_t));
          Unit = sizeof(char16_t);
        } else {
          std::string Text = Input.Field('\0', 300);
          Bytes.assign(Text.begin(), Text.end());
          Bytes.push_back(0);
        }
        size_t Offset = PlaceInBuffer(Wanted, Unit, BufferSize, Bytes);
        Out.InFixedBuffer(Offset, std::move(Bytes));
      } else if (What == Kind::WideString) {
        std::u16string Text = Input.Field16('\0', 300);
        Out.Pointer(fuzz::ExactBlock::Terminated(Text.substr(0, Text.find(u'\0'))));
      } else {
        Out.Pointer(fuzz::ExactBlock::Terminated(Input.Field('\0', 300)));
      }
      return;
    case Kind::Guid: {
      if (Shape == 0) {
        Out.Number(0);
        return;
      }
      EFI_GUID Guid = NamedGuid;
      if (Shape & 1) {
        for (size_t Index = 0; Index < sizeof(Guid); Index++) reinterpret_cast<uint8_t *>(&Guid)[Index] = Input.Byte();
      }
      Out.Pointer(fuzz::ExactBlock(&Guid, sizeof(Guid)));
      return;
    }
    case Kind::Time: {
      EFI_TIME Time;
      for (size_t Index = 0; Index < sizeof(Time); Index++) reinterpret_cast<uint8_t *>(&Time)[Index] = Input.Byte();
      Out.Pointer(fuzz::ExactBlock(&Time, sizeof(Time)));
      return;
    }
  }
}

// Walks the format as the engine reads it and takes one value per slot.
Values ValuesFor(const std::u16string &Format, fuzz::FuzzInput &Input, size_t BufferSize) {
  Values Out;
  for (size_t At = 0; At < Format.size(); At++) {
    if (Format[At] != u'%') continue;
    bool Ends = false;
    while (!Ends && ++At < Format.size()) {
      if (Format[At] == u'*') {
        Out.Number(Input.Word());
        continue;
      }
      TakeValue(KindOf(Format[At], &Ends), Input, Out, BufferSize);
    }
  }
  return Out;
}

std::u16string Text(const CHAR16 *Str, UINTN Length) { return Str == nullptr ? u"" : std::u16string(Str, Length); }

// PrintToBuffer into a block of Size bytes: its result, the text, and that
// the buffer holds no more than it may, is terminated where it must be, and
// keeps every byte past the terminator. A call that reads a string in the
// buffer gives an empty string instead, and may leave the rest changed.
std::u16string CheckBuffer(fuzz::Rig &Rig, const std::u16string &Format, const Values &Args, UINTN Size) {
  const UINTN Limit = Size / 2 - 1;
  const std::vector<uint8_t> Fill = Args.BufferBytes(Size);
  fuzz::ExactBlock Buffer(Fill.data(), Size);
  CHAR16 *Units = Buffer.As<CHAR16>();
  const std::vector<UINT64> Slots = Args.SlotsInto(Buffer.As<uint8_t>());
  UINTN Placed = PrintToBufferArgs(Units, Size, Format.c_str(), ArgsOf(Slots));
  Rig.CheckPool();
  if (Size < 4) {
    FUZZ_CHECK(Placed == 0 && std::memcmp(Units, Fill.data(), Size) == 0, "a buffer below 4 bytes stays untouched");
    return u"";
  }
  FUZZ_CHECK(Placed <= Limit, std::to_string(Placed) + " characters in room for " + std::to_string(Limit));
  FUZZ_CHECK(Units[Placed] == 0, "the terminator follows the text");
  const UINTN Written = (Placed + 1) * sizeof(CHAR16);
  FUZZ_CHECK((Placed == 0 && !Args.Placed.empty()) ||
                 std::memcmp(Buffer.As<uint8_t>() + Written, Fill.data() + Written, Size - Written) == 0,
             "a byte past the terminator changed");
  FUZZ_CHECK(std::u16string(Units, Placed).find(u'\0') == std::u16string::npos, "no terminator inside the text");
  return std::u16string(Units, Placed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::FuzzInput Input(Data, Size);
  const UINTN BufferSize = 2 + Input.Unit() % 1200;
  const unsigned FailNth = Input.Byte() % 8;  // 0: every allocation succeeds
  const bool WithHead = Input.Byte() & 1;
  std::u16string Format = Input.Field16('\0', 600);
  Format = Format.substr(0, Format.find(u'\0'));
  const Values Args = ValuesFor(Format, Input, BufferSize);
  // PrintAppend reads the strings placed in the buffer from a copy of it.
  const std::vector<uint8_t> BufferCopyBytes = Args.BufferBytes(BufferSize);
  fuzz::ExactBlock BufferCopy(BufferCopyBytes.data(), BufferSize);
  const std::vector<UINT64> CopySlots = Args.SlotsInto(BufferCopy.As<uint8_t>());

  // Each run on a fresh firmware whose shell names one GUID.
  auto Step = [&](auto &&Body) {
    fuzz::Rig Rig(1 << 16);
    fake::FakeShellEnvironment Shell;
    Shell.Names[fake::GuidKey(NamedGuid)] = u"BlockIo";
    Rig.Firmware.Install(Rig.Firmware.NewHandle(), ShellEnvironmentProtocolGuid, &Shell.Protocol);
    Rig.Attach();
    Body(Rig);
  };

  // The whole text, appended to an empty string or after a head.
  const std::u16string Head = WithHead ? u"head:" : u"";
  std::u16string Whole;
  Step([&](fuzz::Rig &Rig) {
    POOL_STRING String = {nullptr, 0, 0};
    PrintAppend(&String, Head.c_str());
    CHAR16 *Result = PrintAppendArgs(&String, Format.c_str(), ArgsOf(CopySlots));
    FUZZ_CHECK(Result == String.Str, "PrintAppend returns the string's Str");
    if (Result != nullptr) {
      auto Block = Rig.Firmware.OutstandingBlocks().find(Result);
      FUZZ_CHECK(Block != Rig.Firmware.OutstandingBlocks().end(), "Str is a pool block");
      FUZZ_CHECK(String.Length < String.Capacity && Block->second.Size >= String.Capacity * sizeof(CHAR16),
                 "Length and Capacity within the block");
      FUZZ_CHECK(Result[String.Length] == 0, "terminated at Length");
      Whole = Text(Result, String.Length);
      FUZZ_CHECK(Whole.compare(0, Head.size(), Head) == 0, "the head stays");
      Whole.erase(0, Head.size());
      PoolFree(Result);
    } else {
      // Only a string too large for the pool is dropped when nothing fails.
      FUZZ_CHECK(String.Length == 0 && String.Capacity == 0, "a dropped string is empty");
      Whole.clear();
      Whole += u'\xFFFF';  // marks the text as unknown
    }
  });
  const bool WholeKnown = Whole != u"\xFFFF";

  // The fixed buffer holds the start of the same text.
  std::u16string Placed;
  Step([&](fuzz::Rig &Rig) {
    Placed = CheckBuffer(Rig, Format, Args, BufferSize);
    // An empty string is the answer to a call that read from its buffer.
    const bool ReadFromBuffer = Placed.empty() && !Args.Placed.empty();
    if (WholeKnown && BufferSize >= 4 && !ReadFromBuffer) {
      const size_t Limit = BufferSize / 2 - 1;
      FUZZ_CHECK(Whole.compare(0, Placed.size(), Placed) == 0, "the buffer holds the start of the text");
      FUZZ_CHECK(Placed.size() == Limit || Placed.size() == Whole.size(),
                 "the buffer is cut only when full: " + std::to_string(Placed.size()) + " of " +
                     std::to_string(Whole.size()));
    }
  });

  if (FailNth == 0) return 0;
  // One allocation fails: both destinations keep their promises, and any
  // text that differs from the run without the failure is counted as lost.
  Step([&](fuzz::Rig &Rig) {
    Rig.FailAllocationAfterNow(FailNth);
    UINTN LossesBefore = TextLosses();
    std::u16string Got = CheckBuffer(Rig, Format, Args, BufferSize);
    FUZZ_CHECK(Got == Placed || TextLosses() != LossesBefore,
               "the buffer holds " + fuzz::Show(Got) + " instead of " + fuzz::Show(Placed) + ", no loss counted");
  });
  Step([&](fuzz::Rig &Rig) {
    POOL_STRING String = {nullptr, 0, 0};
    PrintAppend(&String, Head.c_str());
    Rig.FailAllocationAfterNow(FailNth);
    UINTN LossesBefore = TextLosses();
    CHAR16 *Result = PrintAppendArgs(&String, Format.c_str(), ArgsOf(CopySlots));
    const bool Lost = TextLosses() != LossesBefore;
    FUZZ_CHECK(Result == String.Str, "PrintAppend returns the string's Str");
    if (Result == nullptr) {
      FUZZ_CHECK(String.Length == 0 && String.Capacity == 0, "a dropped string is empty");
      FUZZ_CHECK(Lost, "a string dropped without a loss counted");
      return;
    }
    FUZZ_CHECK(Result[String.Length] == 0, "terminated at Length");
    std::u16string Got = Text(Result, String.Length);
    PoolFree(Result);
    if (WholeKnown && !Lost) {
      FUZZ_CHECK(Got == Head + Whole, "text lost without a count: " + fuzz::Show(Got));
    }
    FUZZ_CHECK(Got.compare(0, Head.size(), Head) == 0, "the head stays");
  });
  return 0;
}
