#!/usr/bin/env python3
"""Checks the macOS programs and archive that scripts/build-macos.sh writes, read from the files
alone: no Mac runs them here.

Usage: check_macos_build.py CHECK BUILD_DIR VERSION, where CHECK is one of
  architectures    each program (shotnote, shotnote-notify) holds one slice for each of the
                   Mac's processors, x86_64 and arm64;
  system-libraries each slice loads only libraries of the system, in /usr/lib or /System, which
                   every Mac has: Exiv2, expat, zlib and libc++ are inside the program;
  minimum-macos    each slice asks for macOS 11, the first that runs on both processors;
  signature        each arm64 slice carries a code signature (ad hoc) whose page hashes match
                   the slice, as Apple silicon demands before it runs a program;
  archive          shotnote-VERSION-macos.tar.gz holds the programs, their manual pages, the
                   Quick Action and its thumbnail, the install and remove commands, the read-me
                   for Mac users, the example settings file, the licence and the changelog, in
                   one folder, and no page whose links lead outside it; and the build's
                   catalogues and example settings in each language;
  quick-action     the archive's Quick Action as Finder and Automator read it, with its
                   thumbnail, shotnote's icon, and its name in each language of po/LINGUAS,
                   the translation of the archive's catalogue (quick_action.py);
  install          the archive's install.sh and remove.sh, run into a home and a prefix of the
                   check's own: the files land and leave again, the quarantine mark is taken off
                   what was installed and nothing else, and the installed Quick Action's command
                   runs the installed shotnote-notify on the files it is given.
Prints what it found and exits with 1 when the check fails."""
import hashlib
import os
import struct
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quick_action  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ARCHITECTURES = ["x86_64", "arm64"]
PROGRAMS = ["shotnote", "shotnote-notify"]
SYSTEM_FOLDERS = ("/usr/lib/", "/System/")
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
    print(f"{os.path.basename(program)} slices: {' '.join(found)}")
    if found != sorted(ARCHITECTURES):
        fail(f"{program} holds {found}, not {sorted(ARCHITECTURES)}")


def check_system_libraries(program):
    for architecture in slices(program):
        loaded = [line.split(" (")[0].strip()
                  for line in objdump(program, architecture, "--dylibs-used")]
        print(f"{os.path.basename(program)} {architecture} loads: {', '.join(loaded)}")
        others = [library for library in loaded if not library.startswith(SYSTEM_FOLDERS)]
        if others or "/usr/lib/libSystem.B.dylib" not in loaded:
            fail(f"the {architecture} slice of {program} loads {others or 'no libSystem'} "
                 "besides the system's libraries")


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
        print(f"{os.path.basename(program)} {architecture} asks for macOS "
              f"{' and '.join(versions) or 'nothing'}")
        if versions != [MINIMUM_MACOS]:
            fail(f"the {architecture} slice of {program} asks for macOS {versions}, "
                 f"not {MINIMUM_MACOS}")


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
    print(f"{os.path.basename(program)} arm64 signature: identifier {identifier}, flags "
          f"{flags:#x}, {code_slots} pages of {1 << page_shift} bytes up to {code_limit}")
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


# The archive's files besides the programs, the Quick Action and the translations, each the
# source tree's.
ARCHIVE_PAGES = {"README.txt": "packaging/macos/README.txt", "install.sh": "packaging/macos/install.sh",
                 "remove.sh": "packaging/macos/remove.sh", "shotnote.1": "doc/shotnote.1",
                 "shotnote-notify.1": "doc/shotnote-notify.1", "LICENSE": "LICENSE",
                 "CHANGELOG.md": "CHANGELOG.md"}


def languages():
    """The languages of po/LINGUAS."""
    with open(os.path.join(SOURCE, "po", "LINGUAS")) as linguas:
        return [line.strip() for line in linguas if line.strip() and line[0] != "#"]


def built_translations():
    """The archive's files that the build made from po/, each by its path in the build folder:
    the English example of the settings file, and each language's catalogue and example."""
    files = {"notify.conf": os.path.join("examples", "notify.conf")}
    for language in languages():
        catalogue = os.path.join("locale", language, "LC_MESSAGES", "shotnote.mo")
        example = os.path.join("examples", language, "notify.conf")
        files.update({catalogue: catalogue, example: example})
    return files
EXECUTABLES = PROGRAMS + ["install.sh", "remove.sh"]


def archive_path(build, version):
    path = os.path.join(build, f"shotnote-{version}-macos.tar.gz")
    if not os.path.isfile(path):
        fail(f"{path} is missing: run scripts/build-macos.sh")
    return path


def check_archive(build, version):
    name = f"shotnote-{version}-macos"
    path = archive_path(build, version)
    bundle_files = {os.path.join(quick_action.BUNDLE, file): os.path.join(
        "packaging", "macos", quick_action.BUNDLE, file) for file in quick_action.files_below(
        os.path.join(SOURCE, "packaging", "macos", quick_action.BUNDLE))}
    # The bundle's thumbnail is rendered from the icon, its names in each language written
    # from the catalogues, with their list in its Info.plist (check_quick_action).
    made = [os.path.join(quick_action.BUNDLE, quick_action.THUMBNAIL),
            os.path.join(quick_action.BUNDLE, "Contents", "Info.plist")]
    made += [os.path.join(quick_action.BUNDLE, quick_action.RESOURCES,
                          f"{quick_action.apple_language(language)}.lproj",
                          quick_action.SERVICES_MENU) for language in languages()]
    sources = dict(ARCHIVE_PAGES, **{file: original for file, original in bundle_files.items()
                                     if file not in made})
    translations = built_translations()
    expected = {f"{name}/{file}"
                for file in list(sources) + list(translations) + PROGRAMS + made}
    with tarfile.open(path) as archive:
        members = {member.name: member for member in archive.getmembers() if member.isfile()}
        print(f"{path} holds {len(members)} files")
        if set(members) != expected:
            fail(f"it also holds {sorted(set(members) - expected)} "
                 f"and lacks {sorted(expected - set(members))}")
        for file, member in members.items():
            executable = os.path.basename(file) in EXECUTABLES
            if bool(member.mode & 0o111) != executable:
                fail(f"{file} has the mode {member.mode:o}")
        for program in PROGRAMS:
            with open(os.path.join(build, program), "rb") as built:
                if archive.extractfile(members[f"{name}/{program}"]).read() != built.read():
                    fail(f"{program} is not the universal program of the build")
        for file, original in sources.items():
            with open(os.path.join(SOURCE, original), "rb") as source:
                if archive.extractfile(members[f"{name}/{file}"]).read() != source.read():
                    fail(f"{file} is not the source tree's {original}")
        for file, made in translations.items():
            with open(os.path.join(build, made), "rb") as built:
                if archive.extractfile(members[f"{name}/{file}"]).read() != built.read():
                    fail(f"{file} is not the build's {made}")
        # The links of the pages it ships lead to files that it holds.
        pages = [member for name_, member in members.items()
                 if os.path.basename(name_) not in PROGRAMS]
        with tempfile.TemporaryDirectory() as unpacked:
            archive.extractall(unpacked, members=pages)
            check = os.path.join(SOURCE, "scripts", "dev", "check-doc-links.py")
            links = subprocess.run([sys.executable, check, os.path.join(unpacked, name)],
                                   capture_output=True, text=True)
            print(links.stdout, end="")
            if links.returncode != 0:
                fail("the archive's pages link to files that it does not hold")


def check_quick_action(build, version):
    with tempfile.TemporaryDirectory() as folder:
        unpacked = quick_action.unpack(archive_path(build, version), folder)
        bundle = os.path.join(unpacked, quick_action.BUNDLE)
        command = quick_action.shell_action(bundle)
        quick_action.check_thumbnail(bundle)
        names = quick_action.check_localized_names(bundle, os.path.join(unpacked, "locale"),
                                                   languages())
        # The Info.plist of the source tree, with the list of the localizations added.
        info = quick_action.read_plist(os.path.join(bundle, "Contents", "Info.plist"))
        info.pop("CFBundleLocalizations")
        source = quick_action.read_plist(os.path.join(SOURCE, "packaging", "macos",
                                                      quick_action.BUNDLE, "Contents",
                                                      "Info.plist"))
        if info != source:
            fail("the Quick Action's Info.plist is not the source tree's with its localizations")
    for apple, name in sorted(names.items()):
        print(f"the Quick Action's name in {apple}.lproj: {name}")
    print(f"the Quick Action runs:\n{command}")
    if '/usr/local/bin/shotnote-notify "$@"' not in command:
        fail("the Quick Action does not run /usr/local/bin/shotnote-notify on its arguments")


# Stands in for the installed shotnote-notify, which only a Mac can run: records its arguments in
# the file that RECORDED_ARGUMENTS names, and ends with the status its first argument asks for.
RECORDER = """#!/bin/sh
printf '%s\\0' "$@" >"$RECORDED_ARGUMENTS"
case $1 in *status-255*) exit 255 ;; *status-1*) exit 1 ;; esac
"""


def check_install(build, version):
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "unpacked"))
        unpacked = quick_action.unpack(archive_path(build, version),
                                       os.path.join(folder, "unpacked"))
        installation = quick_action.Installation(unpacked, os.path.join(folder, "user"))
        run = installation.run("install.sh")
        print(run.stdout, end="")
        installation.check_installed(run)
        print(f"installed: {len(installation.installed())} paths, the quarantine mark off each")

        # The installed Quick Action's command runs the installed program on its arguments, and
        # tells Automator of a failure only where the notification could not have said it.
        command = quick_action.shell_action(installation.bundle)
        with open(os.path.join(installation.prefix, "bin", "shotnote-notify"), "w") as recorder:
            recorder.write(RECORDER)
        recorded = os.path.join(folder, "arguments")
        for photos, status in [(["/Users/me/Pictures/a b.jpg", "/Users/me/c.HEIC"], 0),
                               (["/Users/me/status-255.jpg"], 0), (["/Users/me/status-1.jpg"], 1)]:
            ran = quick_action.run_shell_action(
                command, photos, installation.environment(RECORDED_ARGUMENTS=recorded))
            with open(recorded, "rb") as arguments:
                given = arguments.read().decode().split("\0")[:-1]
            if given != photos or ran.returncode != status:
                fail(f"on {photos} the Quick Action ran shotnote-notify on {given} and ended "
                     f"with {ran.returncode}, not {status}")
        print("the installed Quick Action runs the installed shotnote-notify on its arguments")

        run = installation.run("remove.sh")
        print(run.stdout, end="")
        installation.check_removed(run)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    check, build, version = sys.argv[1:]
    archive_checks = {"archive": check_archive, "quick-action": check_quick_action,
                      "install": check_install}
    program_checks = {"architectures": check_architectures,
                      "system-libraries": check_system_libraries,
                      "minimum-macos": check_minimum_macos, "signature": check_signature}
    try:
        if check in archive_checks:
            archive_checks[check](build, version)
        elif check in program_checks:
            for name in PROGRAMS:
                program = os.path.join(build, name)
                if not os.path.isfile(program):
                    fail(f"{program} is missing: run scripts/build-macos.sh")
                program_checks[check](program)
        else:
            print(__doc__)
            sys.exit(2)
    except AssertionError as fault:
        fail(str(fault))
    print("ok")


main()
