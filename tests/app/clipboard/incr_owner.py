"""Holds the CLIPBOARD and offers image/png in parts (INCR), as a program
with a large image would, but with what a hostile one could send.

Usage: incr_owner.py READY_FILE SENT_FILE ANNOUNCED TOTAL
  ANNOUNCED  the size the first answer announces, in bytes
  TOTAL      the bytes actually sent, in parts of 200 KiB (one request
             without the big-requests extension): a PNG signature, then zeros
Writes READY_FILE once it owns the clipboard, and after each part the bytes
sent so far to SENT_FILE. Runs until it is ended.
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

ready_file, sent_file = sys.argv[1], sys.argv[2]
announced, total = int(sys.argv[3]), int(sys.argv[4])
PART = 200 * 1024
SIGNATURE = b"\x89PNG\r\n\x1a\n"

d = display.Display()
owner = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = d.intern_atom("CLIPBOARD")
targets = d.intern_atom("TARGETS")
png = d.intern_atom("image/png")
incr = d.intern_atom("INCR")
owner.set_selection_owner(clipboard, X.CurrentTime)
d.sync()
with open(ready_file, "w") as f:
    f.write("ready")

transfers = {}  # (requestor id, property) -> bytes sent so far
zeros = bytes(PART)


def notify(request, prop):
    request.requestor.send_event(event.SelectionNotify(
        time=request.time, requestor=request.requestor, selection=request.selection,
        target=request.target, property=prop))


def send_part(window, prop):
    sent = transfers[(window.id, prop)]
    if sent >= total:
        window.change_property(prop, png, 8, b"")
        del transfers[(window.id, prop)]
        return
    part = (SIGNATURE + zeros)[:PART] if sent == 0 else zeros
    part = part[:total - sent]
    window.change_property(prop, png, 8, part)
    transfers[(window.id, prop)] = sent + len(part)
    with open(sent_file, "w") as f:
        f.write(str(sent + len(part)))


while True:
    e = d.next_event()
    if e.type == X.SelectionRequest:
        if e.target == targets:
            e.requestor.change_property(e.property, Xatom.ATOM, 32, [targets, png])
            notify(e, e.property)
        elif e.target == png:
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            e.requestor.change_property(e.property, incr, 32, [announced])
            transfers[(e.requestor.id, e.property)] = 0
            notify(e, e.property)
        else:
            notify(e, X.NONE)
        d.flush()
    elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
        if (e.window.id, e.atom) in transfers:
            send_part(e.window, e.atom)
            d.flush()
