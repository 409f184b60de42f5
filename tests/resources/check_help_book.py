#!/usr/bin/env python3
"""Reads the help book as any zip and HTML reader would: every page parses
with balanced elements, every link and contents entry names a file of the
book, every context the program opens is an ID of the contents, and every
popup topic the program shows has text. Given the folder of the dialogs'
layouts too, every window the program opens a page for is described as it
is: each name a person acts on in it (check boxes, option buttons, buttons,
group titles and field labels) stands in its page, every function key and
chord a page names is one a menu or that window takes, and the sentences
known to have told what the program does not do tell it no more."""
import html
import os
import posixpath
import re
import sys
import xml.etree.ElementTree as ET
import zipfile
from html.parser import HTMLParser

# Contexts the program opens by number: Help Topics (7), the help index (51),
# the main window (1) and its parts (3-6), the update dialog (55), and the
# windows of the context table that the program has.
REQUIRED_CONTEXTS = [1, 3, 4, 5, 6, 7, 51, 55,
                     14, 15, 21, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39,
                     40, 41, 42, 43, 44, 45, 46, 52, 53, 54, 56, 57, 58, 59, 60, 61]
# The program's windows laid out from the resource library (dialog id) and
# the context their help opens. The preferences page (394) is in no sheet
# the program shows, so the book has no page for it.
WINDOW_CONTEXTS = {330: 14, 322: 15, 397: 21, 326: 23, 248: 24, 364: 25, 306: 26, 374: 27, 204: 29,
                   200: 30, 208: 31, 202: 32, 347: 33, 351: 33, 456: 46, 102: 56, 242: 35, 358: 36,
                   370: 37, 267: 39, 289: 40, 278: 41, 285: 42, 280: 43, 296: 44, 259: 45, 580: 52,
                   604: 53, 606: 54, 250: 57, 216: 58, 695: 59,
                   196: 60, 387: 61}
XRC = '{http://www.wxwidgets.org/wxxrc}'
# The controls a person acts on by their names; a static text counts when it
# labels a field (it ends in a colon).
NAMED_CLASSES = {'wxCheckBox', 'wxRadioButton', 'wxButton', 'wxStaticBox', 'wxStaticBoxSizer', 'wxStaticText'}
STANDARD_BUTTONS = {'wxID_OK', 'wxID_CANCEL', 'wxID_HELP', 'wxID_CLOSE', 'wxID_CONTEXT_HELP', '1', '2', '9'}
# Popup files and the topics the program asks of them.
REQUIRED_TOPICS = {
    'Menus.txt': range(1, 45),
    'MainWindow.txt': range(3, 7),
    'ControlEditor.txt': [1081, 1206, 1122, 1, 2],
    'PasswordDlg.txt': [1070, 1074, 1150, 1, 2],
    'PasswordManager.txt': range(2, 15),
    'SearchDialog.txt': [1110, 1111, 1112, 1103, 1105, 1107, 1, 1222, 1039, 2],
    'AddNewFavorite.txt': [1087, 1095, 1, 2],
    'CreateFavorite.txt': [1087, 1095, 1, 2],
    'FavoritesManager.txt': [1139, 1086, 1, 2],
    'LDIFExport.txt': range(1, 8),
}
# Texts that tell what a click does, the ways they must not tell and a word
# they must use. The search dialog goes to a result at one click on its DN: its
# page and its popups tell no other way (a double-click, or Close after
# selecting one). A click on a tree node's name reads and shows the node, and
# the click option only decides whether the node is expanded too.
CLICK_TEXTS = [
    (['search.htm', 'popups/SearchDialog.txt'], [r'double[- ]click', r'select it and choose close'], r'\bclick'),
    (['options-interface.htm'], [r'only selects', r'read when you open', r'read when it is opened'], r'\bexpand'),
]
# Texts that tell what a key or a command does, the ways they must not tell
# (what the program does not do) and a word they must use. In the tree F2
# renames a server's profile and Delete deletes a profile or removes a
# message: entries are neither renamed nor deleted. Edit > Delete deletes a
# server profile, Edit > Rename edits a value or renames a profile. The
# interface page's More > Clear and Set change three check boxes.
KEY_AND_COMMAND_TEXTS = [
    (['tree.htm'], [r'f2 renames the selected entry', r'delete deletes (it|the selected entry)',
                    r'(renames|deletes) (an|the|the selected) entr'], r'\bf2\b.*\bprofile'),
    (['popups/Menus.txt'], [r'deletes the selected entry', r'gives the selected entry a new name'],
     r'server profile'),
    (['options-interface.htm'], [r'\b(two|four|five|six) check boxes'], r'\bthree check boxes'),
]
# Keys a window takes itself, beside the menus' accelerators, by the page
# that names them: a function key or a chord a page names is one of the two.
WINDOW_KEYS = {
    'tree.htm': {'f2'},
}
KEY_NAME = re.compile(r'\b(?:(?:ctrl|alt|shift)\+)+(?:f\d{1,2}|[a-z]+)\b|\bf\d{1,2}\b')
VOID = {'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source',
        'track', 'wbr'}
# Elements HTML lets a writer leave open (the contents and index files do).
OPTIONAL_END = {'li', 'p', 'dt', 'dd', 'option', 'tr', 'td', 'th'}

failures = []


def fail(text):
    failures.append(text)


class Page(HTMLParser):
    def __init__(self, name):
        super().__init__(convert_charrefs=True)
        self.name = name
        self.stack = []
        self.links = []
        self.params = []
        self.title = ''
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))
        for key in ('href', 'src'):
            if attrs.get(key):
                self.links.append(attrs[key])
        if tag == 'param':
            self.params.append((attrs.get('name', ''), attrs.get('value', '')))
        if tag == 'title':
            self._in_title = True

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag == 'title':
            self._in_title = False
        while self.stack and self.stack[-1][0] != tag and self.stack[-1][0] in OPTIONAL_END:
            self.stack.pop()
        if not self.stack or self.stack[-1][0] != tag:
            fail('%s: </%s> at line %d closes nothing open' % (self.name, tag, self.getpos()[0]))
            return
        self.stack.pop()

    def handle_data(self, data):
        if self._in_title:
            self.title += data

    def finish(self):
        self.close()
        left = [t for t, _ in self.stack if t not in OPTIONAL_END]
        if left:
            fail('%s: left open: %s' % (self.name, ', '.join(left)))


class Text(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = ''

    def handle_data(self, data):
        self.text += data


def plain(text):
    return re.sub(r'\s+', ' ', text).strip().lower()


def window_names(layout):
    """The names a person reads on the window's controls, as shown."""
    names = []
    for control in ET.parse(layout).getroot().iter(XRC + 'object'):
        label = control.find(XRC + 'label')
        if control.get('class') not in NAMED_CLASSES or label is None or not label.text:
            continue
        if control.get('name') in STANDARD_BUTTONS:
            continue
        text = html.unescape(label.text)
        if control.get('class') == 'wxStaticText' and not text.rstrip().endswith(':'):
            continue
        text = text.replace('&', '').replace('\u25be', '').replace('...', '').strip().rstrip(':').strip()
        if len(text) > 1:
            names.append(text)
    return names


def check_windows(book, names, layouts, contents_pages):
    for dialog, context in sorted(WINDOW_CONTEXTS.items()):
        layout = os.path.join(layouts, '%d.xrc' % dialog)
        page = contents_pages.get(context)
        if not os.path.exists(layout) or page not in names:
            fail('window %d: no layout or no page for context %d' % (dialog, context))
            continue
        reader = Text()
        reader.feed(book.read(page).decode('utf-8'))
        described = plain(reader.text)
        for name in window_names(layout):
            if plain(name) not in described:
                fail('%s does not name "%s" of window %d' % (page, name, dialog))


def parse(book, name):
    try:
        text = book.read(name).decode('utf-8')
    except UnicodeDecodeError as e:
        fail('%s: not UTF-8 (%s)' % (name, e))
        return None
    page = Page(name)
    page.feed(text)
    page.finish()
    return page


def resolves(names, base, link):
    if re.match(r'^(https?|mailto):', link):
        return True
    target = link.split('#', 1)[0]
    if not target:
        return True
    return posixpath.normpath(posixpath.join(posixpath.dirname(base), target)) in names


def topics_of(text):
    topics, current = {}, None
    for line in text.splitlines():
        m = re.match(r'^\s*\.topic\s+(\d+)\s*$', line)
        if m:
            current = int(m.group(1))
            if current in topics:
                fail('topic %d twice' % current)
            topics[current] = ''
        elif current is not None:
            topics[current] += line.strip()
    return topics


def menu_accelerators(menus):
    """The keys the menus give their commands, as "ctrl+g" or "f5"."""
    keys = set()
    for name in sorted(os.listdir(menus)):
        if not name.endswith('.xrc'):
            continue
        for label in ET.parse(os.path.join(menus, name)).getroot().iter(XRC + 'label'):
            text = html.unescape(label.text or '')
            if '\\t' in text:
                keys.add(text.split('\\t', 1)[1].strip().lower())
    return keys


def check_keys_named(book, names, accelerators):
    for member in sorted(names):
        if not member.endswith(('.htm', '.txt')):
            continue
        reader = Text()
        reader.feed(book.read(member).decode('utf-8'))
        allowed = accelerators | WINDOW_KEYS.get(member, set())
        for key in sorted(set(KEY_NAME.findall(plain(reader.text)))):
            if key not in allowed:
                fail('%s: names the key %s, which no menu and no window of it takes' % (member, key))


def main(path, layouts=None):
    with zipfile.ZipFile(path) as book:
        if book.testzip() is not None:
            fail('a damaged member: %s' % book.testzip())
        names = set(book.namelist())
        for needed in ('arbolite.hhp', 'arbolite.hhc', 'arbolite.hhk', 'welcome.htm'):
            if needed not in names:
                fail('the book lacks ' + needed)
        project = book.read('arbolite.hhp').decode('utf-8')
        options = dict(re.findall(r'^([A-Za-z ]+)=(.*)$', project, re.M))
        for key in ('Contents file', 'Index file', 'Default topic'):
            if options.get(key, '').strip() not in names:
                fail('project: %s names no file of the book' % key)
        files = project.split('[FILES]', 1)[1].split() if '[FILES]' in project else []
        for f in files:
            if f not in names:
                fail('project lists %s, not in the book' % f)

        pages = sorted(n for n in names if n.endswith(('.htm', '.html', '.hhc', '.hhk')))
        contents_ids = {}
        for name in pages:
            page = parse(book, name)
            if page is None:
                continue
            if name.endswith(('.htm', '.html')) and not page.title.strip():
                fail('%s: no title' % name)
            for link in page.links:
                if not resolves(names, name, link):
                    fail('%s: link %s leads nowhere' % (name, link))
            local = None
            for key, value in page.params:
                if key == 'Local':
                    local = value
                    if not resolves(names, name, value):
                        fail('%s: entry %s leads nowhere' % (name, value))
                if key == 'ID' and name == 'arbolite.hhc':
                    contents_ids[int(value)] = local
        for context in REQUIRED_CONTEXTS:
            if context not in contents_ids:
                fail('context %d is no ID of the contents' % context)
        if layouts:
            check_windows(book, names, layouts, contents_ids)
            menus = os.path.join(os.path.dirname(os.path.abspath(layouts)), 'menu')
            if os.path.isdir(menus):
                check_keys_named(book, names, menu_accelerators(menus))
            else:
                fail('no menus beside the layouts: %s' % menus)
        for popup, wanted in REQUIRED_TOPICS.items():
            member = 'popups/' + popup
            if member not in names:
                fail('the book lacks ' + member)
                continue
            topics = topics_of(book.read(member).decode('utf-8'))
            for n in wanted:
                if not topics.get(n):
                    fail('%s: topic %d has no text' % (popup, n))
        for members, wrong_ways, needed in CLICK_TEXTS:
            for member in members:
                if member not in names:
                    continue
                text = plain(book.read(member).decode('utf-8')).lower()
                for wrong in wrong_ways:
                    if re.search(wrong, text):
                        fail('%s: tells that a click acts by "%s"' % (member, wrong))
                if not re.search(needed, text):
                    fail('%s: does not tell what a click does ("%s")' % (member, needed))
        for members, wrong_ways, needed in KEY_AND_COMMAND_TEXTS:
            for member in members:
                if member not in names:
                    fail('the book lacks ' + member)
                    continue
                reader = Text()
                reader.feed(book.read(member).decode('utf-8'))
                text = plain(reader.text)
                for wrong in wrong_ways:
                    if re.search(wrong, text):
                        fail('%s: tells what the program does not do: "%s"' % (member, wrong))
                if not re.search(needed, text):
                    fail('%s: does not tell what it does ("%s")' % (member, needed))
    for f in failures:
        print('FAIL', f)
    print('%s: %d pages, %d contexts, %d failures' % (path, len(pages), len(contents_ids), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None))
