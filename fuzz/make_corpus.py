#!/usr/bin/python3
"""Writes the seed corpora of the fuzzers from the sample keys: fuzz/corpus/<fuzzer>/.

Run from the top of the tree after the samples change: fuzz/make_corpus.py
"""
import pathlib
import struct

TOP = pathlib.Path(__file__).resolve().parent.parent
SAMPLES = TOP / "samples"
CORPUS = TOP / "fuzz" / "corpus"
PAGE = 128


def sample(name):
    return (SAMPLES / name).read_bytes()


def block_count(key):
    return key[49] | key[50] << 8


def needed(key):
    """The bytes that the header and the stored records occupy."""
    return min(len(key), 107 + 12 * min(block_count(key), 5452))


def further_pages(count):
    if count > 5451:
        return 511
    if count < 2:
        return 1
    return ((12 * count - 21) >> 7) + 1


def load_flow(key, first):
    return struct.pack("<H", first) + key


def report(key, name, signature, begin, end, date=(2026, 12, 22)):
    n, s = name.encode(), signature.encode()
    head = struct.pack("<HHhhhBB", len(n), len(s), begin, end, *date)
    return head + n + s + key


# The script steps of ScriptedReaderPort.
def arrive(data):
    out = b""
    for i in range(0, len(data), 255):
        out += bytes([0, len(data[i:i + 255])]) + data[i:i + 255]
    return out or bytes([0, 0])


def ticks(count):
    return bytes([1 | count << 2])


END, VANISH, OPENS, CANNOT_OPEN = bytes([3]), bytes([2]), bytes([0]), bytes([1])


def reader_link(key, pieces=1, probe=b"\x01", stop=None):
    """A read of `key`, every page in `pieces` notifications; `stop`: a script that
    replaces the turn of that page (0 the first page)."""
    script = OPENS + arrive(probe) + END
    for page in range(further_pages(block_count(key)) + 1):
        if stop and page == stop[0]:
            return script + stop[1]
        data = key[page * PAGE:(page + 1) * PAGE]
        cut = [len(data) * i // pieces for i in range(pieces + 1)]
        for a, b in zip(cut, cut[1:]):
            script += arrive(data[a:b])
        script += END
    return script


def write(fuzzer, name, data):
    folder = CORPUS / fuzzer
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    new, partial, ring = (sample(f"crane-{k}.512") for k in ("new", "partial", "full-ring"))
    presets = ("Наименование крана, его номер", "Подпись (ФИО)")

    write("load_flow_fuzzer", "new-from-0", load_flow(new[:needed(new)], 0))
    write("load_flow_fuzzer", "partial-last-blocks", load_flow(partial[:needed(partial)], 2080))
    write("load_flow_fuzzer", "full-ring-last-blocks", load_flow(ring, 5440))
    write("load_flow_fuzzer", "header-only", load_flow(new[:107], 0))

    write("report_fuzzer", "new-report2-all", report(new[:needed(new)], *presets, 0, 134))
    write("report_fuzzer", "partial-report2-range",
          report(partial[:needed(partial)], "Кран КБ-405 №17 {\\par}", "Иванов\tИ.И.", 100, 180))
    write("report_fuzzer", "full-ring-refused-range", report(ring, *presets, 5, 5))
    write("report_fuzzer", "header-only", report(new[:107], "", "", -1, 0))

    write("reader_link_fuzzer", "new-read", reader_link(new))
    write("reader_link_fuzzer", "new-read-in-pieces", reader_link(new, pieces=5))
    write("reader_link_fuzzer", "partial-read", reader_link(partial))
    write("reader_link_fuzzer", "full-ring-read", reader_link(ring))
    write("reader_link_fuzzer", "key-not-inserted", reader_link(new, probe=b"\x00"))
    write("reader_link_fuzzer", "cannot-open", CANNOT_OPEN + ticks(11))
    write("reader_link_fuzzer", "page-5-times-out",
          reader_link(new, stop=(5, arrive(new[640:700]) + ticks(11) + END)))
    write("reader_link_fuzzer", "device-vanishes-at-page-3",
          reader_link(new, stop=(3, VANISH + ticks(11) + END)))
    write("reader_link_fuzzer", "over-long-first-page",
          reader_link(new, stop=(0, arrive(new[:129]) + END)))


if __name__ == "__main__":
    main()
