#!/usr/bin/env python3
"""Checks the macOS program and archive that scripts/build-macos.sh writes, read from the files
alone: no Mac runs them here.

Usage: check_macos_build.py CHECK BUILD_DIR VERSION, where CHECK is one of
  architectures    the program holds one slice for each of the Mac's processors, x86_64 and arm64;
  system-libraries each slice loads no library but libSystem, which every Mac has: Exiv2, expat,
                   zlib and libc++ are inside the program;
  minimum-macos    each slice asks for macOS 11, the first that runs on both processors;
  signature        the arm64 slice carries a code signature (ad hoc) whose page hashes match the
                   slice, as Apple silicon demands before it runs a program;
  archive          shotnote-VERSION-macos.tar.gz holds the program, the read-me for Mac users,
                   the manual page, the licence and the changelog, in one folder, and no page
                   whose links lead outside it.
Prints what it found and exits with 1 when the check fails."""
import hashlib
import os
import struct
import subprocess
import sys
import tarfile
import tempfile

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ARCHITECTURES = ["x86_64", "arm64"]
SYSTEM_LIBRARIES = ["/usr/lib/libSystem.B.dylib"]
MINIMUM_MACOS = "11.0"


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def llvm_tool(name):
    bindir = subprocess.run(["llvm-config", "--bindir"], capture_output=True, text=True,
                            check=True).stdout.strip()
    return os.path.join(bindir, name)


def objdump(program, architecture, *options):
    """llvm-objdump's report on one slice of the program, without the line naming the file."""
    result = subprocess.run([llvm_tool("llvm-objdump"), "--macho", f"--arch={architecture}",
                             *options, program], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"llvm-objdump cannot read the {architecture} slice: {result.stderr.strip()}")
    return [line for line in result.stdout.splitlines()[1:] if line.strip()]


def slices(program):
    return sorted(subprocess.run([llvm_tool("llvm-lipo"), "-archs", program], capture_output=True,
                                 text=True, check=True).stdout.split())


def check_architectures(program):
    found = slices(program)
    print(f"slices: {' '.join(found)}")
    if found != sorted(ARCHITECTURES):
        fail(f"the program holds {found}, not {sorted(ARCHITECTURES)}")


def check_system_libraries(program):
    for architecture in slices(program):
        loaded = [line.split(" (")[0].strip()
                  for line in objdump(program, architecture, "--dylibs-used")]
        print(f"{architecture} loads: {', '.join(loaded)}")
        others = [library for library in loaded if library not in SYSTEM_LIBRARIES]
        if others or not loaded:
            fail(f"the {architecture} slice loads {others or 'nothing'} besides libSystem")


def check_minimum_macos(program):
    for architecture in slices(program):
        headers = objdump(program, architecture, "--private-headers")
        # LC_BUILD_VERSION says "minos 11.0"; the older LC_VERSION_MIN_MACOSX "version 10.x".
        versions = []
        for index, line in enumerate(headers):
            command = line.split()
            if command in (["cmd", "LC_BUILD_VERSION"], ["cmd", "LC_VERSION_MIN_MACOSX"]):
                key = "minos" if command[1] == "LC_BUILD_VERSION" else "version"
                versions += [field.split()[1] for field in headers[index + 1:index + 6]
                             if field.split()[0] == key]
        print(f"{architecture} asks for macOS {' and '.join(versions) or 'nothing'}")
        if versions != [MINIMUM_MACOS]:
            fail(f"the {architecture} slice asks for macOS {versions}, not {MINIMUM_MACOS}")


# Mach-O and code signing, as <mach-o/fat.h>, <mach-o/loader.h> and the kernel's code signing
# header lay them out: the fat header is big-endian, an arm64 slice little-endian, and the
# signature's blobs big-endian again.
FAT_MAGIC = 0xCAFEBABE
CPU_TYPE_ARM64 = 0x0100000C
MH_MAGIC_64 = 0xFEEDFACF
LC_CODE_SIGNATURE = 0x1D
SUPERBLOB_MAGIC = 0xFADE0CC0
CODEDIRECTORY_MAGIC = 0xFADE0C02
CS_ADHOC = 0x2
HASH_TYPES = {1: hashlib.sha1, 2: hashlib.sha256}


def arm64_slice(data):
    magic, count = struct.unpack_from(">II", data, 0)
    if magic != FAT_MAGIC:
        fail("the program is not a universal program")
    for index in range(count):
        cputype, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * index)
        if cputype == CPU_TYPE_ARM64:
            return data[offset:offset + size]
    fail("the program has no arm64 slice")


def code_signature(binary):
    """The slice's signature blob, or None when no load command points to one."""
    magic, _, _, _, commands, _, _, _ = struct.unpack_from("<IiiIIIII", binary, 0)
    if magic != MH_MAGIC_64:
        fail("the arm64 slice is not a 64-bit Mach-O file")
    offset = 32
    for _ in range(commands):
        command, size = struct.unpack_from("<II", binary, offset)
        if command == LC_CODE_SIGNATURE:
            data_offset, data_size = struct.unpack_from("<II", binary, offset + 8)
            return data_offset, binary[data_offset:data_offset + data_size]
        offset += size
    return None


def check_signature(program):
    with open(program, "rb") as file:
        binary = arm64_slice(file.read())
    found = code_signature(binary)
    if found is None:
        fail("the arm64 slice carries no code signature (no LC_CODE_SIGNATURE)")
    signature_offset, signature = found
    magic, _, count = struct.unpack_from(">III", signature, 0)
    if magic != SUPERBLOB_MAGIC:
        fail(f"the signature is not a blob of blobs (magic {magic:#x})")
    blobs = [struct.unpack_from(">II", signature, 12 + 8 * index)[1] for index in range(count)]
    directories = [at for at in blobs
                   if struct.unpack_from(">I", signature, at)[0] == CODEDIRECTORY_MAGIC]
    if not directories:
        fail("the signature has no code directory")
    directory = directories[0]
    (_, _, _, flags, hash_offset, identifier_offset, _, code_slots, code_limit, hash_size,
     hash_type, _, page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", signature, directory)
    identifier = signature[directory + identifier_offset:].split(b"\0")[0].decode()
    print(f"arm64 signature: identifier {identifier}, flags {flags:#x}, {code_slots} pages "
          f"of {1 << page_shift} bytes up to {code_limit}")
    if not flags & CS_ADHOC:
        fail(f"the signature is not ad hoc (flags {flags:#x}): it names an identity")
    if code_limit != signature_offset:
        fail(f"the signature covers {code_limit} bytes, not the {signature_offset} before it")
    digest = HASH_TYPES.get(hash_type)
    if digest is None:
        fail(f"unknown hash type {hash_type}")
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page:
        fail(f"{code_slots} page hashes for {code_limit} bytes")
    for slot in range(code_slots):
        recorded = signature[directory + hash_offset + slot * hash_size:][:hash_size]
        actual = digest(binary[slot * page:min((slot + 1) * page, code_limit)]).digest()
        if recorded != actual[:hash_size]:
            fail(f"the hash of page {slot} does not match the slice: the signature is broken")


def check_archive(build, version):
    name = f"shotnote-{version}-macos"
    path = os.path.join(build, f"{name}.tar.gz")
    if not os.path.isfile(path):
        fail(f"{path} is missing: run scripts/build-macos.sh")
    expected = {f"{name}/{file}" for file in ["shotnote", "README.txt", "shotnote.1", "LICENSE",
                                              "CHANGELOG.md"]}
    with tarfile.open(path) as archive:
        members = {member.name: member for member in archive.getmembers() if member.isfile()}
        print(f"{path} holds {len(members)} files")
        if set(members) != expected:
            fail(f"it also holds {sorted(set(members) - expected)} "
                 f"and lacks {sorted(expected - set(members))}")
        program = members[f"{name}/shotnote"]
        if program.mode & 0o111 != 0o111:
            fail(f"the program is not executable (mode {program.mode:o})")
        with open(os.path.join(build, "shotnote"), "rb") as built:
            if archive.extractfile(program).read() != built.read():
                fail("the program is not the universal program of the build")
        for file, original in [("LICENSE", "LICENSE"), ("CHANGELOG.md", "CHANGELOG.md"),
                               ("README.txt", "packaging/macos/README.txt"),
                               ("shotnote.1", "doc/shotnote.1")]:
            with open(os.path.join(SOURCE, original), "rb") as source:
                if archive.extractfile(members[f"{name}/{file}"]).read() != source.read():
                    fail(f"{file} is not the source tree's {original}")
        # The links of the pages it ships lead to files that it holds.
        pages = [member for name_, member in members.items() if name_ != f"{name}/shotnote"]
        with tempfile.TemporaryDirectory() as unpacked:
            archive.extractall(unpacked, members=pages)
            check = os.path.join(SOURCE, "scripts", "dev", "check-doc-links.py")
            links = subprocess.run([sys.executable, check, os.path.join(unpacked, name)],
                                   capture_output=True, text=True)
            print(links.stdout, end="")
            if links.returncode != 0:
                fail("the archive's pages link to files that it does not hold")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    check, build, version = sys.argv[1:]
    program = os.path.join(build, "shotnote")
    if check == "archive":
        check_archive(build, version)
    elif not os.path.isfile(program):
        fail(f"{program} is missing: run scripts/build-macos.sh")
    elif check == "architectures":
        check_architectures(program)
    elif check == "system-libraries":
        check_system_libraries(program)
    elif check == "minimum-macos":
        check_minimum_macos(program)
    elif check == "signature":
        check_signature(program)
    else:
        print(__doc__)
        sys.exit(2)
    print("ok")


main()
