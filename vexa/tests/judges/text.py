"""Judges the Texts folder of an extraction.

Usage: text.py FOLDER

For every HTML file: Python's html.parser reads it, every tag the page opens is
closed in order (line breaks and images excepted), and the text it shows, with a
line end for each line break and paragraph, is printed. For every plain-text file:
the UTF-16 text after its byte-order mark is printed. Output: one block per file,
"== NAME" and then the text; exit status 1 when a page does not parse or does not
balance its tags.
"""
import html.parser
import os
import sys

EMPTY = {'br', 'img'}


class Balance(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problems = []
        self.text = []

    def handle_starttag(self, tag, attrs):
        if tag == 'br':
            self.text.append('\n')
        if tag not in EMPTY:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag == 'br':
            self.text.append('\n')

    def handle_endtag(self, tag):
        if tag == 'p':
            self.text.append('\n')
        if not self.open or self.open[-1] != tag:
            self.problems.append('</%s> closes %s' % (tag, self.open[-1] if self.open else 'nothing'))
        else:
            self.open.pop()

    def handle_data(self, data):
        self.text.append(data)


def main():
    folder = sys.argv[1]
    failed = False
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        raw = open(path, 'rb').read()
        if name.endswith('.html') or name.endswith('.txt'):
            if raw[:2] != b'\xff\xfe':
                print('NO BYTE-ORDER MARK', name)
                failed = True
                continue
            text = raw[2:].decode('utf-16-le')
        else:
            continue
        print('==', name)
        if name.endswith('.html'):
            parser = Balance()
            parser.feed(text)
            parser.close()
            if parser.open:
                parser.problems.append('left open: ' + ' '.join(parser.open))
            for p in parser.problems:
                print('UNBALANCED', name, p)
                failed = True
            text = ''.join(parser.text)
        print(text)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
