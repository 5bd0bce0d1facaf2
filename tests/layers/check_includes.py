#!/usr/bin/env python3
# Fails when an #include runs up the layers: engine <- game (Classes/) <- shared host (host/) <-
# the hosts (proj.*/), the scores server (server/) and the tools (tools/). Each include is
# resolved as the compiler would find it (beside the file, then from the top of the tree, then
# in each layer's folder); one that lands in a layer its file may not use is reported with the
# file and line. SDL belongs to the desktop host alone.
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc')

# Each layer's folder and the layers it may not include.
HOSTS = ('proj.desktop', 'proj.web')
FORBIDDEN = {
    'engine': ('Classes', 'host', 'server', 'tools') + HOSTS,
    'Classes': ('host', 'server', 'tools') + HOSTS,
    'host': ('server', 'tools') + HOSTS,
    'server': ('tools',) + HOSTS,
    'tools': ('server',) + HOSTS,
    'proj.desktop': ('server', 'tools', 'proj.web'),
    'proj.web': ('server', 'tools', 'proj.desktop'),
}
NO_SDL = ('engine', 'Classes', 'host', 'server', 'tools', 'proj.web')
LAYERS = tuple(FORBIDDEN)


def layer_of(root, path):
    rel = os.path.relpath(path, root)
    top = rel.split(os.sep, 1)[0]
    return top if top in LAYERS else None


def resolve(root, source, name, quoted):
    """The file an include names, or None (a system or generated header)."""
    candidates = [os.path.join(os.path.dirname(source), name)] if quoted else []
    candidates.append(os.path.join(root, name))
    candidates += [os.path.join(root, layer, name) for layer in LAYERS]
    for c in candidates:
        if os.path.isfile(c):
            return os.path.normpath(c)
    return None


def faults(root):
    found, checked = [], 0
    for layer in LAYERS:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith(SOURCES):
                    continue
                path = os.path.join(folder, file)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        checked += 1
                        quoted, name = m.group(1) == '"', m.group(2)
                        where = '%s:%d' % (os.path.relpath(path, root), number)
                        if layer in NO_SDL and re.match(r'SDL2?[/_.]|SDL\.h', name):
                            found.append('%s: includes <%s>: only the desktop host uses SDL' % (where, name))
                            continue
                        target = resolve(root, path, name, quoted)
                        into = layer_of(root, target) if target else None
                        if into in FORBIDDEN[layer]:
                            found.append('%s: includes "%s" (%s), but %s/ may not include from %s/' %
                                         (where, name, os.path.relpath(target, root), layer, into))
    return found, checked


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--root', default=os.path.join(os.path.dirname(__file__), '..', '..'))
    root = os.path.abspath(parser.parse_args().root)
    found, checked = faults(root)
    for line in found:
        print(line)
    print('%d includes checked, %d against the layers' % (checked, len(found)))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
