/*
 * Gives the fake EC its behaviour: status reads report OBF while Output holds bytes and IBF while
 * a busy count lasts, writes queue answers and reload the busy count, and every access goes to a
 * log that folds runs of identical accesses. Describe turns that log into the text the tests
 * compare.
 */
#include "tests/fake/FakeEc.h"

#include <cstdio>

namespace fake {

// A blank goes before every entry but the first, and the count only when it is not 1; for example
// {read, 0x66, 0x02, 3} gives "R66=02 x3".
std::string Describe(const std::vector<PortAccess> &Log) {
  std::string Text;
  for (const PortAccess &Access : Log) {
    char Entry[48];
    std::snprintf(Entry, sizeof(Entry), "%s%c%02X=%02X", Text.empty() ? "" : " ", Access.Write ? 'W' : 'R',
                  Access.Port, Access.Value);
    Text += Entry;
    if (Access.Count != 1) {
      Text += " x" + std::to_string(Access.Count);
    }
  }
  return Text;
}

void EcModel::Record(bool Write, UINT16 Port, UINT8 Value) {
  if (!Log.empty()) {
    PortAccess &Last = Log.back();
    if (Last.Write == Write && Last.Port == Port && Last.Value == Value) {
      Last.Count++;
      return;
    }
  }
  Log.push_back({Write, Port, Value, 1});
}

UINT8 EcModel::Read(UINT16 Port) {
  // InitialBusyReads is loaded only if this read is the first access; a write that comes first
  // sets Started and skips it.
  if (!Started) {
    Started = true;
    BusyLeft = InitialBusyReads;
  }
  UINT8 Value;
  if (IsStatusPort(Port)) {
    if (StuckStatus) {
      Value = *StuckStatus;
    } else {
      // Bit 0x01 is set while Output holds a byte. Each status read with busy reads left adds 0x02
      // and uses one of them.
      Value = Output.empty() ? 0 : 0x01;
      if (BusyLeft > 0) {
        Value |= 0x02;
        BusyLeft--;
      }
    }
  } else if (!Output.empty()) {
    Value = Output.front();
    Output.pop_front();
  } else {
    Value = EmptyDataValue;
  }
  Record(false, Port, Value);
  return Value;
}

void EcModel::Write(UINT16 Port, UINT8 Value) {
  Started = true;
  Record(true, Port, Value);
  // After a data-port write, BusyReadsAfterData wins when set; otherwise BusyReadsAfterWrite
  // applies after writes to either port.
  BusyLeft = !IsStatusPort(Port) && BusyReadsAfterData ? *BusyReadsAfterData : BusyReadsAfterWrite;
  if (IsStatusPort(Port)) {
    CommandsWritten.push_back(Value);
    auto Answer = Answers.find(Value);
    if (Answer != Answers.end()) {
      Output.push_back(Answer->second);
    }
  } else {
    DataWritten.push_back(Value);
  }
}

}  // namespace fake
