"""Judges the Texts folder of an extraction.

Usage: text.py FOLDER (every file below it is read)

Plain-text files: the UTF-16 text after the byte-order mark. HTML files: Python's
html.parser reads the page; every tag it opens must be closed in order (line breaks
and images excepted). RTF files: unrtf turns them into a page, read the same way.
For each file one line "NAME<TAB>HEX" is printed, NAME being its path below FOLDER
without extension and HEX the UTF-8 bytes of the
text the file shows (a line end for each line break and paragraph). Exit status 1
when a file lacks its byte-order mark, a page does not parse or does not balance its
tags, or unrtf fails.
"""
import html.parser
import os
import subprocess
import sys

EMPTY = {'br', 'img', 'meta', 'hr'}


class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problems = []
        self.text = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag == 'br':
            self.text.append('\n')
        if tag in ('title', 'style', 'head'):
            self.skip += 1
        if tag not in EMPTY:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag == 'br':
            self.text.append('\n')

    def handle_endtag(self, tag):
        if tag in ('title', 'style', 'head'):
            self.skip -= 1
        if tag == 'p':
            self.text.append('\n')
        if not self.open or self.open[-1] != tag:
            self.problems.append('</%s> closes %s' % (tag, self.open[-1] if self.open else 'nothing'))
        else:
            self.open.pop()

    def handle_data(self, data):
        if not self.skip:
            self.text.append(data)


def read_page(text, name, strict):
    reader = Reader()
    reader.feed(text)
    reader.close()
    if reader.open:
        reader.problems.append('left open: ' + ' '.join(reader.open))
    ok = True
    if strict:
        for p in reader.problems:
            print('UNBALANCED', name, p, file=sys.stderr)
            ok = False
    return ''.join(reader.text), ok


def main():
    folder = sys.argv[1]
    failed = False
    files = []
    for root, _, names in os.walk(folder):
        files += [os.path.relpath(os.path.join(root, n), folder) for n in names]
    for name in sorted(files):
        path = os.path.join(folder, name)
        raw = open(path, 'rb').read()
        stem, ext = os.path.splitext(name)
        if ext in ('.txt', '.html'):
            if raw[:2] != b'\xff\xfe':
                print('NO BYTE-ORDER MARK', name, file=sys.stderr)
                failed = True
                continue
            text = raw[2:].decode('utf-16-le')
            if ext == '.html':
                text, ok = read_page(text, name, True)
                failed = failed or not ok
        elif ext == '.rtf':
            run = subprocess.run(['unrtf', '--html', path], capture_output=True)
            if run.returncode != 0:
                print('UNRTF FAILED', name, run.stderr.decode(errors='replace'), file=sys.stderr)
                failed = True
                continue
            text, _ = read_page(run.stdout.decode('utf-8', errors='replace'), name, False)
        else:
            continue
        print('%s\t%s' % (stem, text.encode('utf-8').hex()))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
