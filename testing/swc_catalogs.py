"""Writes component packages with full catalogs for the tests of the catalog reader.

usage: swc_catalogs.py FOLDER [--greedy]

Each package is FOLDER/<class>.cm (the store's own naming), made with Python's zipfile.
FOLDER/catalogs.txt lists "class<TAB>catalog entry" per package, so that the test can have
xmllint judge each catalog as unzip -p gives it. With --greedy only the package that
inflates more than one page may is written (it takes seconds to make and to read).
"""
import os
import struct
import sys
import zipfile
import zlib

SWF = b"FWS\x06" + struct.pack("<I", 21) + bytes(13)


def png(width, height, rgba):
    """A small truecolour-with-alpha PNG, every pixel `rgba`."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


FULL = """<?xml version="1.0" encoding="utf-8"?>
<componentPackage>
  <component id="Button" class="mx.controls.Button" implementation="Button.swf" livePreview="ButtonPreview.swf"
             iconFile="Button.png" tooltip="A push button" src="mx/controls/Button.as" modified="1128633346">
    <movieBounds xmax="1000" />
    <class id="mx.controls.Button">
      <property id="label" type="String" defaultValue="Push">
        <Inspectable defaultValue="Button" category="Text" verbose="1" />
      </property>
      <property id="labelPlacement">
        <Inspectable enumeration="left,center,right" defaultValue="center" verbose="0" />
      </property>
      <property id="color" type="Color">
        <Inspectable defaultValue="#FF0000" />
      </property>
      <property id="icon">
        <Inspectable />
      </property>
      <property id="notShown" type="Number" />
      <method id="toggle" returnType="Boolean">
        <Inspectable defaultValue="false" />
      </method>
      <method id="width" returnType="Number">
        <Inspectable defaultValue="100" />
      </method>
    </class>
    <class id="mx.core.UIObject">
      <property id="color" type="String">
        <Inspectable defaultValue="#00FF00" />
      </property>
      <property id="data" type="Array">
        <Inspectable defaultValue="[a,b]" />
      </property>
      <property id="wsdl" type="Web Service Url">
        <Inspectable />
      </property>
      <property id="operation" type="Web Service Operation">
        <Inspectable />
      </property>
      <property id="choices">
        <Inspectable enumeration="a,b" defaultValue="zz" />
      </property>
    </class>
    <asset id="ButtonSkin" src="ButtonSkin.as" modified="7">
      <include id="Border">
        <include id="Inner" />
      </include>
      <exportAfter id="UIObject" />
    </asset>
    <asset id="Arrow" />
    <asset id="Arrow" modified="9" />
  </component>
</componentPackage>
"""

LISTED = """<?xml version="1.0"?>
<componentPackage>
  <component id="List" class="mx.controls.List">
    <class id="mx.controls.List">
      <InspectableList a="rowCount" b="editable" />
      <property id="rowCount" type="Number"><Inspectable defaultValue="4" /></property>
      <property id="editable" type="Boolean"><Inspectable defaultValue="true" /></property>
      <property id="multipleSelection" type="Boolean"><Inspectable /></property>
      <property id="labels" type="Array"><Inspectable /></property>
      <property id="data" type="Array"><Inspectable /></property>
    </class>
  </component>
</componentPackage>
"""

# The deepest nesting the reader follows, one level too deep.
DEEP = ('<?xml version="1.0"?><componentPackage><component id="Deep" class="mx.Deep">' +
        '<include id="i">' * 70 + '</include>' * 70 + '</component></componentPackage>')


def package(folder, cls, catalog, entries=(), listed=None):
    with zipfile.ZipFile(os.path.join(folder, cls + ".cm"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("catalog.xml", catalog.encode("utf-8"))
        for name, data in entries:
            z.writestr(name, data)
    if listed is not None:
        listed.append(cls)


def greedy(folder):
    # Five assets whose scripts each inflate to 60 MiB: more than one page may inflate.
    os.makedirs(folder, exist_ok=True)
    assets = "".join('<asset id="a%d" src="big.as" />' % i for i in range(5))
    package(folder, "mx.Greedy", '<?xml version="1.0"?><componentPackage><component id="G" class="mx.Greedy">' +
            assets + '</component></componentPackage>', [("big.as", b" " * (60 << 20))])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    listed = []
    package(folder, "mx.controls.Button", FULL,
            [("Button.swf", SWF), ("ButtonPreview.swf", SWF + b"preview"), ("Button.png", png(3, 2, (255, 0, 0, 255))),
             ("ButtonSkin.as", b"#initclip\n_global.skin = 1;\n#endinitclip\n"),
             ("mx/controls/Button.as", b"class mx.controls.Button {}\n")], listed)
    package(folder, "mx.controls.List", LISTED, [], listed)
    package(folder, "mx.controls.Unlisted", LISTED.replace('<InspectableList a="rowCount" b="editable" />', "")
            .replace("mx.controls.List", "mx.controls.Unlisted"), [], listed)
    # An icon that is no image: the page keeps no icon but is still filled.
    package(folder, "mx.controls.BadIcon", FULL.replace("mx.controls.Button", "mx.controls.BadIcon"),
            [("Button.swf", SWF), ("ButtonPreview.swf", SWF), ("Button.png", b"\x89PNG\r\n\x1a\nbroken"),
             ("ButtonSkin.as", b""), ("mx/controls/Button.as", b"")], listed)
    # Entries the catalog names but the package lacks.
    for cls, missing in (("mx.missing.Implementation", "Button.swf"), ("mx.missing.Icon", "Button.png"),
                         ("mx.missing.Source", "ButtonSkin.as")):
        entries = [e for e in [("Button.swf", SWF), ("ButtonPreview.swf", SWF), ("Button.png", png(1, 1, (0, 0, 0, 0))),
                               ("ButtonSkin.as", b""), ("mx/controls/Button.as", b"")] if e[0] != missing]
        package(folder, cls, FULL.replace("mx.controls.Button", cls), entries, listed)
    package(folder, "mx.NoComponent", '<?xml version="1.0"?><componentPackage><nothing/></componentPackage>',
            [], listed)
    package(folder, "mx.Deep", DEEP, [], listed)
    with open(os.path.join(folder, "mx.NotAnArchive.cm"), "wb") as f:
        f.write(b"no archive here\n")
    with open(os.path.join(folder, "catalogs.txt"), "w") as f:
        f.write("\n".join(listed) + "\n")


if __name__ == "__main__":
    (greedy if sys.argv[2:] == ["--greedy"] else main)(sys.argv[1])
