"""Writes UEFI variables straight into a copy of OVMF's variable store (the
authenticated store that the ovmf package's VARS files hold), so that a boot
starts with the boot and driver entries a test needs, without a shell to make
them (the built-in shell does not start under Secure Boot). Also builds the
EFI_LOAD_OPTION values and device paths those entries hold.

Standard library only."""

import struct
import uuid

GLOBAL_VARIABLE = uuid.UUID("8BE4DF61-93CA-11D2-AA0D-00E098032B8C")
# The vendor GUID of the enrolled every-boot list and its copy for the OS.
KELMTRAX_VENDOR = uuid.UUID("B62F1C55-D696-4DA7-B814-D715A272D476")
# Where db and dbx live.
IMAGE_SECURITY_DATABASE = uuid.UUID("D719B2CB-3D3A-4596-A3BC-DAD00E67656F")
NV_BS_RT = 0x7
NV_BS = 0x3
NV_BS_RT_TIME_AUTH = 0x27
LOAD_OPTION_ACTIVE = 0x1

_FV_HEADER_LENGTH_AT = 0x30
_STORE_HEADER_SIZE = 28
_START_ID = 0x55AA
# The variable header of the authenticated store: StartId, State, Reserved,
# Attributes, MonotonicCount, TimeStamp, PubKeyIndex, NameSize, DataSize,
# VendorGuid.
_HEADER = struct.Struct("<HBBIQ16sIII16s")
# A record's State loses bits as it goes: added (0x3F), then while a new
# value is written "in deleted transition" (0x3F & 0xFE), then deleted
# (& 0xFD). The firmware deletes with 0xFD alone, leaving 0x3D.
_ADDED = 0x3F
_IN_DELETED_TRANSITION_ADDED = 0x3E
_DELETED = 0x3C


def ucs2(text):
    """UCS-2 text with its terminator, as load options hold it."""
    return text.encode("utf-16-le") + b"\0\0"


def file_path_node(name):
    return struct.pack("<BBH", 4, 4, 4 + len(ucs2(name))) + ucs2(name)


END_NODE = bytes([0x7F, 0xFF, 0x04, 0x00])

# The first partition of a drive QEMU makes from a folder (fat:rw:): vvfat
# writes the same MBR every time (disk signature 0xBE1AFDFA, the partition
# from sector 0x3F for 0xFBFC1 sectors). A path that starts at this node is
# the short form the firmware expands to whichever drive has the partition.
VVFAT_PARTITION_NODE = struct.pack("<BBHIQQ16sBB", 4, 1, 42, 1, 0x3F, 0xFBFC1,
                                   struct.pack("<I", 0xBE1AFDFA) + bytes(12), 1, 1)


def file_on_drive(name):
    """The short-form device path of a file on the vvfat drive."""
    return VVFAT_PARTITION_NODE + file_path_node(name) + END_NODE


def load_option(description, path, optional=b""):
    """An active EFI_LOAD_OPTION."""
    return struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path)) + ucs2(description) + path + optional


def option_order(*numbers):
    return b"".join(struct.pack("<H", number) for number in numbers)


def _records(store):
    """(offset, state, name, guid) of every record, and where the free space
    starts."""
    start = struct.unpack_from("<H", store, _FV_HEADER_LENGTH_AT)[0] + _STORE_HEADER_SIZE
    offset = start
    records = []
    while offset + _HEADER.size <= len(store):
        start_id, state, _, _, _, _, _, name_size, data_size, guid = _HEADER.unpack_from(store, offset)
        if start_id != _START_ID:
            break
        name_at = offset + _HEADER.size
        name = store[name_at:name_at + name_size].decode("utf-16-le").rstrip("\0")
        end = (name_at + name_size + data_size + 3) & ~3
        records.append((offset, state, name, uuid.UUID(bytes_le=guid)))
        offset = end
    return records, offset


def set_variables(path, variables, guid=GLOBAL_VARIABLE, attributes=NV_BS_RT):
    """Writes {name: value} into the store file at path: an earlier value of
    the same variable is marked deleted, the new one appended after the last
    record, as the firmware's own variable driver does."""
    with open(path, "rb") as stream:
        store = bytearray(stream.read())
    records, free = _records(store)
    for name, value in variables.items():
        for offset, state, old_name, old_guid in records:
            if old_name == name and old_guid == guid and state in (_ADDED, _IN_DELETED_TRANSITION_ADDED):
                store[offset + 2] = _DELETED
        encoded = ucs2(name)
        record = _HEADER.pack(_START_ID, _ADDED, 0, attributes, 0, bytes(16), 0, len(encoded), len(value),
                              guid.bytes_le) + encoded + value
        record += b"\xff" * (-len(record) % 4)
        if any(byte != 0xFF for byte in store[free:free + len(record)]):
            raise ValueError("no room left in the variable store for %s" % name)
        store[free:free + len(record)] = record
        records.append((free, _ADDED, name, guid))
        free += len(record)
    with open(path, "wb") as stream:
        stream.write(store)


def read_variables(path):
    """{(name, guid): (attributes, value)} of the variables the store holds
    now (records marked deleted left out)."""
    with open(path, "rb") as stream:
        store = stream.read()
    records, _ = _records(store)
    found = {}
    for offset, state, name, guid in records:
        if state not in (_ADDED, _IN_DELETED_TRANSITION_ADDED):
            continue
        _, _, _, attributes, _, _, _, name_size, data_size, _ = _HEADER.unpack_from(store, offset)
        value_at = offset + _HEADER.size + name_size
        found[(name, guid)] = (attributes, store[value_at:value_at + data_size])
    return found
