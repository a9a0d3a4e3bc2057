// Characters to glyph codes.

// The font holds each letter at its code page 866 byte. The table comes from
// the browser's own decoder of that code page: bytes 0x80..0xFF to the
// characters they stand for; printable ASCII stands for itself.
export function CodePage() {
  const table = new Map();
  for (let b = 0x20; b < 0x7f; ++b) table.set(String.fromCharCode(b), b);
  const high = new Uint8Array(128).map((_, i) => 0x80 + i);
  const chars = [...new TextDecoder('ibm866').decode(high)];
  chars.forEach((c, i) => {
    if (!table.has(c)) table.set(c, 0x80 + i);
  });
  return table;
}

// A line as glyph codes. A character the code page lacks becomes code 0,
// which has no glyph: it keeps its place and is left blank.
export function EncodeLine(table, line) {
  const codes = [];
  const missing = [];
  for (const c of line) {
    const code = table.get(c);
    if (code === undefined) {
      codes.push(0);
      missing.push(c);
    } else {
      codes.push(code);
    }
  }
  return { codes, missing };
}
