// Characters to glyph codes, and pictures to the bytes the engine reads.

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

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function IsPng(bytes) {
  return bytes.length >= 8 && PNG_SIGNATURE.every((b, i) => bytes[i] === b);
}

// An 8-bit BMP of the ink mask: index 0 (ink) and 1 (paper), rows bottom-up,
// each padded to 4 bytes, as the picture centre reads it.
export function MaskBmp(width, height, ink) {
  const stride = (width + 3) & ~3;
  const offset = 14 + 40 + 256 * 4;
  const size = offset + stride * height;
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  bytes[0] = 0x42;
  bytes[1] = 0x4d;
  view.setUint32(2, size, true);
  view.setUint32(10, offset, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, width, true);
  view.setInt32(22, height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 8, true);
  view.setUint32(34, stride * height, true);
  view.setUint32(46, 256, true);
  // Palette: 0 black (ink), 1 white (paper).
  bytes.set([255, 255, 255, 0], 54 + 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) bytes[row + x] = ink[y * width + x] ? 0 : 1;
  }
  return bytes;
}

// Opaque pixels darker than half grey are ink.
export function PngInk(rgba, width, height) {
  const ink = new Uint8Array(width * height);
  for (let i = 0; i < width * height; ++i) {
    const r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
    ink[i] = a === 255 && 299 * r + 587 * g + 114 * b < 128 * 1000 ? 1 : 0;
  }
  return ink;
}

async function DecodePng(bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
    colorSpaceConversion: 'none',
    premultiplyAlpha: 'none',
  });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  return { width: bitmap.width, height: bitmap.height, rgba: data };
}

// What the engine gets for an uploaded file: a BMP as it stands (the engine
// checks it), a PNG turned into a BMP of its ink. status is null when the
// engine has yet to judge the bytes, "bad-png" when a PNG did not decode.
export async function PictureBytes(bytes) {
  if (!IsPng(bytes)) return { bytes, status: null };
  try {
    const png = await DecodePng(bytes);
    return { bytes: MaskBmp(png.width, png.height, PngInk(png.rgba, png.width, png.height)), status: null };
  } catch {
    return { bytes: null, status: 'bad-png' };
  }
}
