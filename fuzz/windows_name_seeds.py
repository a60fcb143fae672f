#!/usr/bin/env python3
"""Writes the seed corpus of the windows_name fuzz target: real version
values laid out the way the target reads them with FuzzedDataProvider
(integers and flags from the end of the input, registry strings and the
os-release text from its start)."""
import os
import struct
import sys


def seed(query, registry, os_release=b""):
    major, minor, build, workstation, x64, r2 = query
    back = []  # bytes in the order the provider takes them from the end

    def u32(value):
        back.extend(struct.pack(">I", value & 0xFFFFFFFF))

    def flag(value):
        back.append(1 if value else 0)

    u32(major)
    u32(minor)
    u32(build)
    flag(workstation)
    flag(x64)
    flag(r2)
    front = b""
    for name in ("CurrentMajorVersionNumber", "CurrentMinorVersionNumber"):
        value = registry.get(name)
        flag(value is not None)
        if value is not None:
            u32(value)
    for name in ("CurrentVersion", "CurrentBuild", "CurrentBuildNumber"):
        value = registry.get(name)
        flag(value is not None)
        if value is not None:
            front += value.encode("utf-16-le").replace(b"\\", b"\\\\") + b"\\x"
    return front + os_release + bytes(reversed(back))


def ten(build, workstation):
    """10.0 as a manifested program sees it, the registry agreeing."""
    return seed((10, 0, build, workstation, True, False),
                {"CurrentMajorVersionNumber": 10, "CurrentMinorVersionNumber": 0,
                 "CurrentVersion": "6.3", "CurrentBuild": str(build), "CurrentBuildNumber": str(build)})


SEEDS = {
    # An unmanifested program on Windows 11 sees 6.2 build 9200.
    "windows-11": seed((6, 2, 9200, True, True, False),
                       {"CurrentMajorVersionNumber": 10, "CurrentMinorVersionNumber": 0,
                        "CurrentVersion": "6.3", "CurrentBuild": "22631", "CurrentBuildNumber": "22631"}),
    "windows-10": seed((6, 2, 9200, True, True, False),
                       {"CurrentMajorVersionNumber": 10, "CurrentMinorVersionNumber": 0,
                        "CurrentVersion": "6.3", "CurrentBuild": "19045", "CurrentBuildNumber": "19045"}),
    "server-2019": seed((6, 2, 9200, False, True, False),
                        {"CurrentMajorVersionNumber": 10, "CurrentMinorVersionNumber": 0,
                         "CurrentVersion": "6.3", "CurrentBuild": "17763", "CurrentBuildNumber": "17763"}),
    # Each side of the builds that start a later release of 10.0.
    "windows-10-last-build": ten(21999, True),
    "windows-11-first-build": ten(22000, True),
    "server-2016-last-build": ten(17762, False),
    "server-2019-first-build": ten(17763, False),
    "server-2019-last-build": ten(20347, False),
    "server-2022-first-build": ten(20348, False),
    "windows-8.1": seed((6, 2, 9200, True, True, False),
                        {"CurrentVersion": "6.3", "CurrentBuild": "9600", "CurrentBuildNumber": "9600"}),
    "windows-7": seed((6, 1, 7601, True, True, False), {}),
    "server-2003-r2": seed((5, 2, 3790, False, False, True), {}),
    "os-release": seed((0, 0, 0, True, True, False), {},
                       b'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nNAME="Debian GNU/Linux"\n'
                       b'VERSION_ID="12"\nID=debian\n'),
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "windows_name")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
