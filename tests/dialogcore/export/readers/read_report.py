"""Reads a report file with an independent reader and compares it with the
rows the test expected (a JSON list of rows, row 0 the headings).
Usage: read_report.py FORMAT FILE EXPECTED.json [TITLE-FILE]
Prints OK, or what differs and exits 1."""
import json
import sys


def fail(message):
    print(message)
    sys.exit(1)


def read_delimited(path, delimiter):
    import csv
    with open(path, newline='', encoding='utf-8') as f:
        raw = f.read()
    if raw.startswith('\ufeff'):
        fail('byte-order mark')
    import io
    return [row for row in csv.reader(io.StringIO(raw, newline=''), delimiter=delimiter, strict=True)]


def html_text(element):
    return ''.join(element.itertext())


def read_html(path, title):
    import html5lib
    with open(path, 'rb') as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
    document = parser.parse(data, transport_encoding='utf-8')
    # The HTML standard has control characters and noncharacters only as
    # references it flags (and a C1 control only raw, flagged): those flags
    # are no fault of the file; any other is.
    flagged = ('illegal-codepoint-for-numeric-entity', 'invalid-codepoint')
    errors = [e[1] for e in parser.errors if e[1] not in flagged]
    if errors != ['expected-doctype-but-got-start-tag']:
        fail('parse errors: %r' % (errors,))
    found_title = document.find('.//title')
    # An empty title element has no text at all.
    if title is not None and (found_title is None or (found_title.text or '') != title):
        fail('title %r, expected %r' % (found_title.text if found_title is not None else None, title))
    rows = []
    for tr in document.iter('tr'):
        cells = [c for c in tr if c.tag in ('th', 'td')]
        if not rows and any(c.tag != 'th' for c in cells):
            fail('row 1 is not made of headings')
        rows.append([html_text(c) for c in cells])
    return rows


def unescape_xstring(text):
    # The workbook format's own escape: _xHHHH_ stands for the character
    # HHHH, _x005F_ for an underscore, read from left to right.
    import re
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), text)


def read_string_table_whole(xml_source):
    # openpyxl's shared-string reader, less its removal of every "x005F_",
    # which loses the difference between an escaped underscore and an
    # escape; the texts are unescaped here instead.
    from openpyxl.cell.text import Text
    from openpyxl.xml.functions import iterparse
    from openpyxl.xml.constants import SHEET_MAIN_NS
    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == '{%s}si' % SHEET_MAIN_NS:
            strings.append(unescape_xstring(Text.from_tree(node).content))
            node.clear()
    return strings


def read_xlsx(path, expected):
    import openpyxl
    import openpyxl.reader.excel
    openpyxl.reader.excel.read_string_table = read_string_table_whole
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    width = max((len(r) for r in expected), default=0)
    for r in range(1, len(expected) + 1):
        row = []
        for c in range(1, width + 1):
            value = sheet.cell(row=r, column=c).value
            row.append('' if value is None else str(value))
        rows.append(row)
    if sheet.max_row > len(expected):
        fail('%d sheet rows, expected %d' % (sheet.max_row, len(expected)))
    for c in range(1, len(expected[0]) + 1):
        cell = sheet.cell(row=1, column=c)
        if cell.alignment.horizontal != 'center' or cell.alignment.vertical != 'center':
            fail('heading %d not centred: %r %r' % (c, cell.alignment.horizontal, cell.alignment.vertical))
        for side in ('left', 'right', 'top', 'bottom'):
            if getattr(cell.border, side).style != 'medium':
                fail('heading %d has no medium %s border' % (c, side))
    for c in range(1, width + 1):
        longest = max(len(r[c - 1]) if c - 1 < len(r) else 0 for r in expected)
        stored = sheet.column_dimensions[get_column_letter(c)].width
        if stored is None or stored < min(longest, 255) or stored > min(longest, 255) + 4:
            fail('column %d is %r wide for a longest text of %d' % (c, stored, longest))
    return rows


def main():
    kind, path, expected_path = sys.argv[1:4]
    title = None
    if len(sys.argv) > 4:
        with open(sys.argv[4], encoding='utf-8', newline='') as f:
            title = f.read()
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    if kind == 'csv':
        rows = read_delimited(path, ',')
    elif kind == 'tab':
        rows = read_delimited(path, '\t')
    elif kind == 'html':
        # HTML cannot hold NUL at all: a reader makes it U+FFFD.
        if title is not None:
            title = title.replace('\x00', '\ufffd')
        rows = read_html(path, title)
        # An empty cell holds the no-break space.
        expected = [[c.replace('\x00', '\ufffd') or '\xa0' for c in r] for r in expected]
    elif kind == 'xlsx':
        rows = read_xlsx(path, expected)
    else:
        fail('unknown kind ' + kind)
    if rows != expected:
        for i, (got, want) in enumerate(zip(rows, expected)):
            if got != want:
                fail('row %d: %r, expected %r' % (i, got, want))
        fail('%d rows, expected %d' % (len(rows), len(expected)))
    print('OK')


main()
