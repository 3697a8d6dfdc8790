#!/usr/bin/python3
"""What Python's html.parser finds in texts of HTML, to judge the conversion's reader.

Usage: html_items.py < TEXTS   (UTF-8 texts, each ended by a NUL byte)

For each text, one line per item and then a line "--":
    start NAME ATTR=VALUE ...   a tag that opens (or closes itself); names in lower
                                case, values with their entities decoded
    end NAME                    a tag that closes
    text TEXT                   the text between tags, entities decoded
In TEXT and VALUE a backslash, a carriage return and a line feed are written \\\\, \\r
and \\n.
"""
import html.parser
import sys


def escape(text):
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


class Items(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []

    def handle_starttag(self, tag, attrs):
        self.items.append("start " + tag + "".join(" %s=%s" % (name, escape(value or "")) for name, value in attrs))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        self.items.append("end " + tag)

    def handle_data(self, data):
        if self.items and self.items[-1].startswith("text "):
            self.items[-1] += escape(data)
        else:
            self.items.append("text " + escape(data))


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    texts = sys.stdin.buffer.read().split(b"\0")[:-1]
    for text in texts:
        parser = Items()
        parser.feed(text.decode("utf-8"))
        parser.close()
        for item in parser.items:
            print(item)
        print("--")
    return 0


if __name__ == "__main__":
    sys.exit(main())
