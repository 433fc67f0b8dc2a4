// The format engine beside glibc's swprintf on the same values, with boot
// services that are plain malloc and free, and the floor every run of the
// engine pays: its two pool blocks (the scratch one zero-filled), taken and
// freed through the same pool calls and boot services the engine uses. At
// the end it prints, per format, (engine - floor) / swprintf from the
// medians of the repetitions, and from their fastest ("fastest"). On a
// shared machine many short repetitions give the steadier fastest:
// --benchmark_repetitions=40 --benchmark_min_time=0.05.
// Every figure comes from the host build (optimised for speed, with the
// host's memcpy behind MemCopy), not from the EFI image, which is built for
// size with a byte-loop MemCopy; a ratio to glibc also depends on the
// processor.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
//         -DKELMTRAX_BUILD_EFI=OFF
//   cmake --build build/bench -j2 --target engine_vs_swprintf
//   build/bench/bench/engine_vs_swprintf --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "print/FormatState.h"
#include "print/Print.h"
#include "runtime/Pool.h"
#include "runtime/RuntimeContext.h"

namespace {

EFI_STATUS EFIAPI MallocPool(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  *Buffer = std::malloc(Size);
  return *Buffer != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI FreeToMalloc(VOID *Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

// Only the pool services: no console, so no run is a console run.
void AttachMallocPool() {
  static EFI_BOOT_SERVICES BootServices = {};
  BootServices.AllocatePool = MallocPool;
  BootServices.FreePool = FreeToMalloc;
  RuntimeContext.SystemTable = nullptr;
  RuntimeContext.BootServices = &BootServices;
}

const std::u16string Long180a(180, u'a');
const std::u16string Long180b(180, u'b');
const std::wstring Wide180a(180, L'a');
const std::wstring Wide180b(180, L'b');

constexpr UINTN BufferUnits = 1024;

// The same text through both, so that the comparison is fair.
struct FORMAT_CASE {
  const char *Name;
  void (*Engine)(CHAR16 *Buffer);
  void (*Glibc)(wchar_t *Buffer);
};

const FORMAT_CASE Cases[] = {
    {"trace",
     [](CHAR16 *Buffer) {
       PrintToBuffer(Buffer, BufferUnits * sizeof(CHAR16), u"SendEcCommand(0x%x,0x%x)\n", 0x9Eu, 0x01u);
     },
     [](wchar_t *Buffer) { std::swprintf(Buffer, BufferUnits, L"SendEcCommand(0x%X,0x%X)\n", 0x9Eu, 0x01u); }},
    {"mixed",
     [](CHAR16 *Buffer) {
       PrintToBuffer(Buffer, BufferUnits * sizeof(CHAR16), u"%d %lX %08x [%s] %5d|%-.6s|\n", -12345,
                     0xFEEDFACECAFEBEEFULL, 0x1Fu, u"a string", 42, u"abcdefghij");
     },
     [](wchar_t *Buffer) {
       std::swprintf(Buffer, BufferUnits, L"%lld %016llX %08X [%ls] %5lld|%-6.6ls|\n", -12345LL,
                     0xFEEDFACECAFEBEEFULL, 0x1Fu, L"a string", 42LL, L"abcdefghij");
     }},
    {"strings",
     [](CHAR16 *Buffer) {
       PrintToBuffer(Buffer, BufferUnits * sizeof(CHAR16), u"%s %s\n", Long180a.c_str(), Long180b.c_str());
     },
     [](wchar_t *Buffer) { std::swprintf(Buffer, BufferUnits, L"%ls %ls\n", Wide180a.c_str(), Wide180b.c_str()); }},
    {"long mixed",
     [](CHAR16 *Buffer) {
       PrintToBuffer(Buffer, BufferUnits * sizeof(CHAR16),
                     u"Entry %4d: name=%-.16s size=%12d address=%016lX flags=%08x status=%s\n"
                     u"  the rest of the entry is plain text that names the device, its driver and its parent "
                     u"controller, %d of %d, handle %x.\n",
                     7, u"BOOTX64.EFI", 1048576, 0x00000000FEDC0000ULL, 0x8001u, u"Success", 3, 12, 0x7F3A1018u);
     },
     [](wchar_t *Buffer) {
       std::swprintf(Buffer, BufferUnits,
                     L"Entry %4lld: name=%-16.16ls size=%12lld address=%016llX flags=%08X status=%ls\n"
                     L"  the rest of the entry is plain text that names the device, its driver and its parent "
                     L"controller, %lld of %lld, handle %X.\n",
                     7LL, L"BOOTX64.EFI", 1048576LL, 0x00000000FEDC0000ULL, 0x8001u, L"Success", 3LL, 12LL,
                     0x7F3A1018u);
     }},
};

void Engine(benchmark::State &State, const FORMAT_CASE *Case) {
  RUNTIME_CONTEXT Saved = RuntimeContext;
  AttachMallocPool();
  std::vector<CHAR16> Buffer(BufferUnits);
  for (auto _ : State) {
    Case->Engine(Buffer.data());
    benchmark::DoNotOptimize(Buffer.data());
    benchmark::ClobberMemory();
  }
  RuntimeContext = Saved;
}

void Swprintf(benchmark::State &State, const FORMAT_CASE *Case) {
  std::vector<wchar_t> Buffer(BufferUnits);
  for (auto _ : State) {
    Case->Glibc(Buffer.data());
    benchmark::DoNotOptimize(Buffer.data());
    benchmark::ClobberMemory();
  }
}

// What the engine's run costs before it formats anything: the same pool
// calls, the same fills. (A fill written out here with a constant size
// would be a different fill: GCC stores it with a string instruction that
// costs more than the library fill the pool calls, and clang may fold the
// allocation and the fill into calloc.)
void Floor(benchmark::State &State) {
  RUNTIME_CONTEXT Saved = RuntimeContext;
  AttachMallocPool();
  for (auto _ : State) {
    void *Scratch = PoolAllocateZero(FormatScratchUnits * sizeof(CHAR16));
    void *Block = PoolAllocate(FormatBufferUnits * sizeof(CHAR16));
    benchmark::DoNotOptimize(Scratch);
    benchmark::DoNotOptimize(Block);
    benchmark::ClobberMemory();
    PoolFree(Scratch);
    PoolFree(Block);
  }
  RuntimeContext = Saved;
}

// The fastest of a benchmark's repetitions: noise on a shared machine can
// only slow a repetition down, so this moves less than the median does.
double Fastest(const std::vector<double> &Times) { return *std::min_element(Times.begin(), Times.end()); }

// CPU times, which on a shared machine are steadier than the wall clock.
struct TIMES {
  double Median = 0;
  double Fastest = 0;
};

// Keeps the median and the fastest CPU time of every benchmark (both are the
// single run's time without repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, TIMES> Times;

  void ReportRuns(const std::vector<Run> &Runs) override {
    for (const Run &R : Runs) {
      TIMES &Kept = Times[R.run_name.str()];
      if (R.run_type == Run::RT_Iteration) {
        Kept.Median = Kept.Fastest = R.GetAdjustedCPUTime();
      } else if (R.aggregate_name == "median") {
        Kept.Median = R.GetAdjustedCPUTime();
      } else if (R.aggregate_name == "min") {
        Kept.Fastest = R.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

double AboveFloor(double Engine, double Floor, double Glibc) { return (Engine - Floor) / Glibc; }

// Every benchmark keeps its fastest repetition beside the median.
template <class... ARGUMENTS>
void Register(const std::string &Name, ARGUMENTS... Arguments) {
  benchmark::RegisterBenchmark(Name.c_str(), Arguments...)->ComputeStatistics("min", Fastest);
}

}  // namespace

int main(int argc, char **argv) {
  Register("Floor", Floor);
  for (const FORMAT_CASE &Case : Cases) {
    Register("Engine/" + std::string(Case.Name), Engine, &Case);
    Register("Swprintf/" + std::string(Case.Name), Swprintf, &Case);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  const TIMES FloorTimes = Reporter.Times["Floor"];
  std::printf("\n%-12s %10s %10s %10s %8s %8s   (host build, CPU ns, medians; goal <= 1.00)\n", "format", "engine",
              "floor", "swprintf", "ratio", "fastest");
  for (const FORMAT_CASE &Case : Cases) {
    const TIMES EngineTimes = Reporter.Times["Engine/" + std::string(Case.Name)];
    const TIMES GlibcTimes = Reporter.Times["Swprintf/" + std::string(Case.Name)];
    if (EngineTimes.Median == 0 || GlibcTimes.Median == 0) continue;
    std::printf("%-12s %10.1f %10.1f %10.1f %8.2f %8.2f\n", Case.Name, EngineTimes.Median, FloorTimes.Median,
                GlibcTimes.Median, AboveFloor(EngineTimes.Median, FloorTimes.Median, GlibcTimes.Median),
                AboveFloor(EngineTimes.Fastest, FloorTimes.Fastest, GlibcTimes.Fastest));
  }
  benchmark::Shutdown();
  return 0;
}
