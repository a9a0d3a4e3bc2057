#!/usr/bin/env python3
"""Writes the seed corpora of the key decoder (fuzz/corpus/key_decoder/) and
of the seal-text parser (fuzz/corpus/seal_text/): small inputs written out
by hand, one way of each thing the parsers know. Run it again and the files
come out the same.

    python3 fuzz/make_text_corpora.py
"""
import pathlib

root = pathlib.Path(__file__).resolve().parent / "corpus"

keys = {
    "letters": b"ynuYNU12 \r\t\x7f",
    "russian-utf8": "нтгНТГйя".encode(),
    "russian-cp866": b"\xad\xe2\xa3\x8d\x92\x83",
    "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOB\x1bOC\x1bOD",
    "esc-then-key": b"\x1by\x1b\x1b\x1bn",
    "kitty-events": b"\x1b[121u\x1b[121;1:2u\x1b[121;1:3u\x1b[1085;1:3u\x1b[1;1:3A\x1b[27u\x1b[13u\x1b[127u",
    "kitty-ctrl": b"\x1b[99;5u\x1b[99;5:3u\x1b[122;5u\x1b[90;6u\x1b[122;5:3u",
    "mouse": b"\x1b[<35;120;7M\x1b[<0;1;1m\x1b[<35;99999999;0M",
    "replies": b"\x1b[?15u\x1b[?62;22c\x1b[3~\x1b[>1u",
    "cut-csi": b"\x1b[12",
    "cut-ss3": b"\x1bO",
    "cut-utf8": b"\xe2\x80",
    "lone-esc": b"\x1b",
    "long-csi": b"\x1b[" + b"1" * 45 + b"y",
    "typed-number": b"3\x7f4\r\x1b[A2\r",
}

seal_texts = {
    "example": (root.parent.parent / "examples" / "seal.txt").read_bytes(),
    "all-groups": b"2\r\nONE\r\nTWO\r\n1\r\nBACK\r\n3\r\nC1\r\nC2\r\nC3\r\n",
    "count-7": b"7\r\n" + b"".join(b"L%d\r\n" % i for i in range(1, 8)) + b"1\r\nX\r\n",
    "hex-count": b"$3\r\na\r\nb\r\nc\r\n",
    "negative-count": b"-1\r\nx\r\n",
    "spaces-count": b"  2\r\nx\r\ny\r\n",
    "not-a-count": b"2x\r\nx\r\n",
    "typed-lf": b"2\nA\nB\n1\nC\n",
    "cr-only": b"2\rA\rB\r",
    "end-of-text": b"2\r\nA\x1aB\r\n",
    "long-line": b"1\r\n" + b"a" * 300 + b"\r\n1\r\nb\r\n",
    "cp866-letters": b"1\r\n\x8f\xa5\xe7\xa0\xe2\xec\r\n",
    "no-line-end": b"1\r\nlast",
    "empty": b"",
}

for name, corpus in (("key_decoder", keys), ("seal_text", seal_texts)):
    out = root / name
    out.mkdir(parents=True, exist_ok=True)
    for file, data in corpus.items():
        (out / file).write_bytes(data)
