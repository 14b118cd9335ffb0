#!/usr/bin/env python3
"""pty_bridge.py LINK_A LINK_B: two pseudo-terminals joined into one line. Each LINK becomes a symbolic
link to one of the slave sides; what is written to one arrives at the other. Both slaves stay open
here, so a program closing its end never hangs the line up. Runs until killed."""
import os
import select
import sys
import tty

masters = []
for link in sys.argv[1:3]:
    master, slave = os.openpty()
    tty.setraw(slave)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(slave), link)
    masters.append(master)
a, b = masters
peer = {a: b, b: a}
while True:
    readable, _, _ = select.select(masters, [], [])
    for fd in readable:
        try:
            data = os.read(fd, 4096)
        except OSError:
            continue
        os.write(peer[fd], data)
