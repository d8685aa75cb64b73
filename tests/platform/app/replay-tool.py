#!/usr/bin/env python3
"""Reads and edits replay files for the replay tests (the format is in docs/REPLAYS.md).

  replay-tool.py keys FILE                 one line per input record: frame, held key indices
  replay-tool.py setbyte FILE OFFSET VALUE  writes one byte
  replay-tool.py swapkey FILE FROM TO      in the first record holding only FROM, holds TO instead;
                                           prints the frame of that record
"""
import sys


def varint(b, i):
    v, shift = 0, 0
    while True:
        c = b[i]
        i += 1
        v |= (c & 0x7F) << shift
        shift += 7
        if not c & 0x80:
            return v, i


def records(b):
    """Yields (frame, held keys, offset of the first held key's byte) per input record."""
    i = b.index(b"\n") + 1
    i = b.index(b"\n", i) + 1
    while i + 5 <= len(b):
        tag = b[i : i + 1]
        n = int.from_bytes(b[i + 1 : i + 5], "little")
        start, end = i + 5, i + 5 + n
        if end > len(b):
            return
        if tag == b"B":
            frame, j = varint(b, start)
            frame -= 1
            while j < end:
                t = b[j]
                j += 1
                if t == 1:
                    ln, j = varint(b, j)
                    rec = j
                    frame += 1
                    held, k = [], rec + 1
                    count, k = varint(b, k)
                    first = k
                    key = 0
                    for _ in range(count):
                        d, k = varint(b, k)
                        key += d
                        held.append(key)
                    yield frame, held, first
                    j = rec + ln
                elif t == 2:
                    _, j = varint(b, j)
                elif t == 3:
                    r, j = varint(b, j)
                    frame += r
                elif t == 4:
                    _, j = varint(b, j)
                    j += 8
                elif t == 5:
                    _, j = varint(b, j)
                    j += 1
                    _, j = varint(b, j)
                else:
                    raise SystemExit("unknown record %d" % t)
        i = end


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    b = bytearray(open(path, "rb").read())
    if cmd == "keys":
        for frame, held, _ in records(bytes(b)):
            print(frame, *held)
    elif cmd == "setbyte":
        b[int(sys.argv[3])] = int(sys.argv[4])
        open(path, "wb").write(b)
    elif cmd == "swapkey":
        want, to = int(sys.argv[3]), int(sys.argv[4])
        for frame, held, at in records(bytes(b)):
            if held == [want]:
                assert want < 128 and to < 128
                b[at] = to
                open(path, "wb").write(b)
                print(frame)
                return
        raise SystemExit("no record holds only key %d" % want)


main()
