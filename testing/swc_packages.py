"""Writes component packages (SWC files: ZIP archives with a catalog.xml) for the tests.

usage: swc_packages.py FOLDER

Every package is made with Python's zipfile; the crafted ones are then patched where
zipfile will not lie (stated sizes, the encryption flag). FOLDER/packages.txt lists each
file with what it is meant to be, one "name<TAB>kind<TAB>class" line per file.
"""
import os
import shutil
import struct
import sys
import zipfile

CATALOG = """<?xml version="1.0" encoding="utf-8"?>
<componentPackage>
{components}</componentPackage>
"""
COMPONENT = """  <component id="{id}" class="{cls}" implementation="{id}.swf" icon="{id}.png" tooltip="{id}">
    <movieclip id="{id}"><asset name="{id}" /></movieclip>
  </component>
"""

# A small stand-in for the compiled clip: the test only copies it.
SWF = b"FWS\x06" + struct.pack("<I", 21) + bytes(13)


def catalog(*classes):
    parts = "".join(COMPONENT.format(id=c.split(".")[-1] or "X", cls=c) for c in classes)
    return CATALOG.format(components=parts).encode("utf-8")


def package(path, catalog_bytes, method=zipfile.ZIP_DEFLATED, with_catalog=True, level=None):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with zipfile.ZipFile(path, "w", method, compresslevel=level) as z:
        if with_catalog:
            z.writestr("catalog.xml", catalog_bytes)
        z.writestr("library.swf", SWF)
        z.writestr("icon.png", b"\x89PNG\r\n\x1a\n")


def patch_entry(path, name, flags_or=0, stated_size=None):
    """Changes what the local and central headers of `name` state."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    local = info.header_offset
    assert data[local:local + 4] == b"PK\x03\x04"
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        name_len = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46:central + 46 + name_len] == name.encode():
            break
        central = data.find(b"PK\x01\x02", central + 4)
    assert central >= 0
    for flags_at, size_at in ((local + 6, local + 22), (central + 8, central + 24)):
        flags = struct.unpack_from("<H", data, flags_at)[0]
        struct.pack_into("<H", data, flags_at, flags | flags_or)
        if stated_size is not None:
            struct.pack_into("<I", data, size_at, stated_size)
    open(path, "wb").write(bytes(data))


def main(folder):
    listed = []

    def add(name, kind, cls=""):
        listed.append("%s\t%s\t%s" % (name, kind, cls))
        return os.path.join(folder, name)

    package(add("button.swc", "valid", "mx.controls.Button"), catalog("mx.controls.Button"))
    package(add("Label.SWC", "valid", "mx.controls.Label"), catalog("mx.controls.Label"))
    package(add(".hidden.swc", "valid", "mx.core.Hidden"), catalog("mx.core.Hidden"))
    package(add("stored.swc", "valid", "mx.controls.Stored"), catalog("mx.controls.Stored"), zipfile.ZIP_STORED)
    package(add("deep/a/b/c/nested.swc", "valid", "mx.controls.Nested"), catalog("mx.controls.Nested"))
    # The first component of the first package names the class.
    package(add("two.swc", "valid", "mx.controls.First"), catalog("mx.controls.First", "mx.controls.Second"))
    # Another package of the same class: copying it replaces the stored one.
    package(add("button_v2.swc", "valid", "mx.controls.Button"), catalog("mx.controls.Button") + b"<!-- 2 -->\n",
            zipfile.ZIP_STORED)
    package(add("button.swc.bak", "not-swc-name", "mx.controls.Backup"), catalog("mx.controls.Backup"))

    with open(add("text.swc", "not-zip"), "wb") as f:
        f.write(b"this is no archive\n")
    package(add("no_catalog.swc", "no-catalog"), b"", with_catalog=False)
    package(add("no_class.swc", "no-class"),
            b'<?xml version="1.0"?><componentPackage><component id="X"/></componentPackage>')

    for name, cls in (("traversal.swc", "../../escaped"), ("slash.swc", "mx/controls/Escaped"),
                      ("dots.swc", "mx..controls"), ("space.swc", "mx.controls.Two Words"),
                      ("empty_class.swc", ""), ("digit.swc", "mx.2controls"), ("dot_end.swc", "mx.controls."),
                      ("delete_char.swc", "mx.con&#x7f;trols"), ("absolute.swc", "/tmp/escaped")):
        package(add(name, "bad-class", cls), catalog(cls))
    # A dotted name one byte longer than its store file name can hold.
    long_class = "mx.controls." + "L" * 241
    package(add("long_class.swc", "long-class", long_class), catalog(long_class))

    # 65 MiB of blanks inflated from about 65 KiB: more than a package may hold.
    bomb = catalog("mx.controls.Bomb") + b" " * (65 << 20)
    package(add("bomb.swc", "bomb", "mx.controls.Bomb"), bomb, level=1)
    del bomb
    # The same, stating a small size: the reader must not believe it either way.
    shutil.copyfile(os.path.join(folder, "bomb.swc"), add("quiet_bomb.swc", "bomb", "mx.controls.Bomb"))
    patch_entry(os.path.join(folder, "quiet_bomb.swc"), "catalog.xml", stated_size=1000)

    # Headers that state a size the entry does not inflate to.
    real = catalog("mx.controls.Liar")
    package(add("states_less.swc", "lying-size", "mx.controls.Liar"), real)
    patch_entry(os.path.join(folder, "states_less.swc"), "catalog.xml", stated_size=len(real) - 40)
    package(add("states_more.swc", "lying-size", "mx.controls.Liar"), real)
    patch_entry(os.path.join(folder, "states_more.swc"), "catalog.xml", stated_size=len(real) + 40)

    package(add("encrypted.swc", "encrypted", "mx.controls.Secret"), catalog("mx.controls.Secret"))
    patch_entry(os.path.join(folder, "encrypted.swc"), "catalog.xml", flags_or=1)

    with open(os.path.join(folder, "packages.txt"), "w") as f:
        f.write("\n".join(listed) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
