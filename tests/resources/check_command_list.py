#!/usr/bin/env python3
"""The command list and the generator that makes the command-id header from
it: the shipped list passes and gives every id its name; a list missing an
id the menus or toolbars name, or naming an id or a name twice, or holding a
line of another shape, stops the generator with the fault named."""
import os
import re
import subprocess
import sys
import tempfile


def generate(cmake, generator, resources, text, folder):
    listing = os.path.join(folder, 'commands.txt')
    header = os.path.join(folder, 'CommandIds.h')
    with open(listing, 'w', encoding='utf-8') as out:
        out.write(text)
    if os.path.exists(header):
        os.remove(header)
    run = subprocess.run([cmake, '-DLIST=' + listing, '-DRESOURCES=' + resources, '-DOUTPUT=' + header,
                          '-P', generator], capture_output=True, text=True)
    made = open(header, encoding='utf-8').read() if os.path.exists(header) else None
    return run.returncode, run.stdout + run.stderr, made


def main(cmake, generator, resources):
    shipped = open(os.path.join(resources, 'commands.txt'), encoding='utf-8').read()
    entries = re.findall(r'^(\d+)\t(\w+)$', shipped, re.M)
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        code, output, made = generate(cmake, generator, resources, shipped, folder)
        if code != 0 or made is None:
            faults.append('the shipped list fails:\n' + output)
        else:
            for number, name in entries:
                if 'constexpr uint32_t kCmd%s = %s;' % (name, number) not in made:
                    faults.append('kCmd%s = %s is not in the header' % (name, number))
        first_id, first_name = entries[0]
        menu_id = '32845'  # File > New Server Profile
        planted = [
            ('an id the menus name is missing', re.sub(r'^%s\t\w+\n' % menu_id, '', shipped, flags=re.M),
             'command %s is not in' % menu_id),
            ('an id twice', shipped + '%s\tSomethingElse\n' % first_id, 'id %s listed before' % first_id),
            ('a name twice', shipped + '65000\t%s\n' % first_name, 'name %s listed before' % first_name),
            ('a line of another shape', shipped + '65001 Spaced\n', 'not "id<TAB>Name"'),
            ('a name that is no identifier', shipped + '65002\tbad-name\n', 'not "id<TAB>Name"'),
        ]
        for what, text, expected in planted:
            code, output, made = generate(cmake, generator, resources, text, folder)
            if code == 0 or made is not None:
                faults.append('%s: the generator went on' % what)
            elif expected not in output:
                faults.append('%s: "%s" is not in:\n%s' % (what, expected, output))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:4]))
