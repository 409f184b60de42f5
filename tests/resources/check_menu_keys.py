#!/usr/bin/env python3
"""Within one menu, no two items share the letter a person presses for them
(the letter after '&'): the second could never be reached by its key."""
import glob
import sys
import xml.etree.ElementTree as ET

XRC = '{http://www.wxwidgets.org/wxxrc}'


def mnemonic(label):
    at = label.replace('&&', '').find('&')
    return label.replace('&&', '')[at + 1].lower() if at >= 0 else None


def clashes(menu, path):
    found = []
    letters = {}
    for child in menu:
        if child.tag != XRC + 'object' or child.get('class') not in ('wxMenu', 'wxMenuItem'):
            continue
        label = child.findtext(XRC + 'label') or ''
        key = mnemonic(label)
        if key:
            letters.setdefault(key, []).append(label)
        if child.get('class') == 'wxMenu':
            found += clashes(child, path + ' > ' + label.replace('&', ''))
    found += ['%s: "%s" on %s' % (path, key, ', '.join(labels)) for key, labels in letters.items() if len(labels) > 1]
    return found


def main(folder):
    files = sorted(glob.glob(folder + '/*.xrc'))
    if not files:
        print('no menus in', folder)
        return 1
    found = []
    for path in files:
        for top in ET.parse(path).getroot():
            found += clashes(top, path.rsplit('/', 1)[-1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
