"""The EC model (EcModel.efi) as ./run and the end-to-end suite use it.

Settings: an EC_MODEL_SETTINGS record (ecmodel/AcpiEcModel.h), 12 bytes
little-endian: status reads that show IBF after each byte written, status
reads after that before an answer shows OBF, a bit field of what is pending
at start (1: a stale byte, 2: an event for QR_EC), the stale byte and the
event's query value, and a reserved byte. It goes into the boot's variable
store as the boot-services variable KelmtraxEcModel before QEMU starts; the
model reads it once, when the shell loads it.

Trace: the model writes it to port 0xE9, an isa-debugcon device whose
chardev is a file. Each "mm 80 NN -IO" of the case script starts a line
"[80=NN]"; on it the accesses as "R66=00 x2 W66=9E ..." and a "!" word after
every access that broke the handshake. Lines that start with '#' are notes.

Standard library only."""

import struct
import uuid

import variable_store

SETTINGS_GUID = uuid.UUID("8156853C-4286-424D-88CA-4DEEFC4286BB")
SETTINGS_NAME = "KelmtraxEcModel"
NV_BS = 0x3
_STALE_BYTE = 0x01
_QUERY_EVENT = 0x02

IMAGE = "EcModel.efi"
LOAD = "load -nc fs0:\\EcModel.efi"
# Written to the marker port after the last case, so that the model writes
# out the run of accesses it still holds.
END_MARKER = 0xFF
END = "mm 80 %X -IO -w 1 -n" % END_MARKER


def settings(busy_reads=2, answer_delay=2, stale=None, query=None):
    """The settings record; the defaults are the model's own."""
    pending = (_STALE_BYTE if stale is not None else 0) | (_QUERY_EVENT if query is not None else 0)
    return struct.pack("<IIBBBB", busy_reads, answer_delay, pending, stale or 0, query or 0, 0)


def describe_settings(record):
    """The settings as the model's note in its trace gives them."""
    busy_reads, answer_delay, pending, stale, query, _ = struct.unpack("<IIBBBB", record)
    return "IBF %d reads, OBF %d reads later, stale byte %s, event %s" % (
        busy_reads, answer_delay, "%02X" % stale if pending & _STALE_BYTE else "none",
        "%02X" % query if pending & _QUERY_EVENT else "none")


# The model scenarios of ./run (KELMTRAX_EC), by name: (settings, what for).
SCENARIOS = {
    "model": (settings(), "IBF for 2 status reads after each byte, OBF 2 reads after that"),
    "busy": (settings(busy_reads=200000), "IBF for 200,000 status reads after each byte"),
    "stale": (settings(stale=0x77), "a stale byte 0x77 waits in the output buffer"),
    "query": (settings(query=0x42), "an event waits (SCI_EVT): QR_EC (C84 I) answers 0x42"),
}


def write_settings(vars_file, record):
    variable_store.set_variables(vars_file, {SETTINGS_NAME: record}, guid=SETTINGS_GUID, attributes=NV_BS)


class Trace:
    def __init__(self, text):
        self.notes = []
        self.cases = {}  # {case number: [words]}, accesses and "!" words
        current = 0
        for line in text.split("\n"):
            line = line.strip()
            if line.startswith("#"):
                self.notes.append(line)
                continue
            if line.startswith("[80="):
                current = int(line[4:6], 16)
                line = line[7:]
            words = line.split()
            if words:
                self.cases.setdefault(current, []).extend(words)

    def traffic(self, case):
        """The case's accesses, without the "!" words."""
        return " ".join(word for word in self.cases.get(case, []) if not word.startswith("!"))

    def violations(self, case=None):
        """(case, the access before it, the "!" word) of every broken rule."""
        found = []
        for number, words in sorted(self.cases.items()):
            if case is not None and number != case:
                continue
            for index, word in enumerate(words):
                if word.startswith("!"):
                    before = [w for w in words[:index] if not w.startswith("!")]
                    found.append((number, before[-1] if before else "", word))
        return found
