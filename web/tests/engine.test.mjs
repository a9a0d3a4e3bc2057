// The engine module in Node, against the native zolvo: every preset, a
// classic seal and a realistic impression, each in every format it can be
// written in, must come out of render() with the bytes the command line
// writes for the same seal document, ground truth included.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import os from 'node:os';
import { fileURLToPath, pathToFileURL } from 'node:url';

// No browser here: the places as support.mjs gives them, without its driver.
const SOURCE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_ROOT = path.resolve(process.env.ZOLVO_WEB_ROOT || path.join(SOURCE_DIR, 'build-web/web'));
const NATIVE = path.resolve(process.env.ZOLVO_NATIVE || path.join(SOURCE_DIR, 'build/bin/zolvo'));
const Scratch = (prefix) => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

let engine;

before(async () => {
  const module = path.join(WEB_ROOT, 'zolvo_web.js');
  assert.ok(fs.existsSync(module), `no engine at ${module}: build it with emcmake first`);
  engine = await (await import(pathToFileURL(module).href)).default();
});

// The native program's files for the document: {png, svg, ..., truth}.
function NativeFiles(text, kinds) {
  const dir = Scratch('zolvo-engine-');
  try {
    fs.writeFileSync(path.join(dir, 'seal.json'), text);
    const files = {};
    for (const [i, kind] of kinds.entries()) {
      const name = `seal.${kind === 'jpeg' ? 'jpg' : kind}`;
      const args = ['--spec', 'seal.json', '-o', name];
      if (i === 0) args.push('--json-out', 'seal.truth.json');
      const run = spawnSync(NATIVE, args, { cwd: dir });
      assert.equal(run.status, 0, `zolvo ${args.join(' ')}: ${run.stderr}`);
      files[kind] = fs.readFileSync(path.join(dir, name));
    }
    files.truth = fs.readFileSync(path.join(dir, 'seal.truth.json'), 'utf8');
    return files;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function SameBytes(actual, expected, what) {
  assert.ok(actual instanceof Uint8Array, `${what}: no bytes`);
  assert.equal(actual.length, expected.length, `${what}: ${actual.length} bytes, the command line's ${expected.length}`);
  assert.ok(Buffer.from(actual).equals(expected), `${what}: the bytes differ from the command line's`);
}

function Check(name, text, kinds) {
  const doc = JSON.parse(text);
  const options = { formats: kinds };
  if (doc.font) {
    if (!fs.existsSync(doc.font)) return `its font ${doc.font} is not installed`;
    options.font = fs.readFileSync(doc.font);
  }
  const made = engine.render(text, options);
  assert.ok(made.ok, `${name}: ${made.error}`);
  const native = NativeFiles(text, kinds);
  for (const kind of kinds) SameBytes(made[kind], native[kind], `${name}.${kind}`);
  assert.equal(made.truth, native.truth, `${name}: the ground truth differs from the command line's`);
  assert.equal(made.pixels.length, made.width * made.height * 4, `${name}: RGBA pixels`);
  return null;
}

const CLASSIC = JSON.stringify({
  version: 1,
  line: ['ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ'],
  ccw_line: ['* МОСКВА *'],
  centre_line: ['ДЛЯ', 'ДОКУМЕНТОВ'],
});
const REALISTIC = JSON.stringify({
  version: 1,
  line: ['ACME TRADING LIMITED * LONDON *'],
  realism: 'medium',
  seed: 7,
});
// A realistic impression of a seal in two inks: a red ring and star, blue letters.
const TWO_INKS = JSON.stringify({
  version: 1,
  line: ['ACME TRADING COMPANY * LONDON *'],
  ink: '#1E3C96',
  realism: 'medium',
  seed: 3,
  design: {
    borders: [{ width: 1.0, ink: '#C81E1E' }],
    centre: [{ kind: 'star', size: 12, ink: '#C81E1E' }],
  },
});

describe('the engine module makes the command line bytes', () => {
  it('lists the presets built in, each with its seal document', () => {
    const presets = engine.presets();
    assert.ok(presets.length >= 8);
    for (const p of presets) {
      assert.match(p.name, /^[a-z0-9-]+$/);
      assert.equal(typeof JSON.parse(p.text), 'object');
    }
    assert.ok(presets.some((p) => p.name === 'classic'));
  });

  it('for every preset: PNG, SVG, PDF and JPEG', (t) => {
    const skipped = [];
    for (const p of engine.presets()) {
      const designed = 'design' in JSON.parse(p.text);
      const why = Check(p.name, p.text, designed ? ['png', 'svg', 'pdf', 'jpeg'] : ['png', 'svg', 'jpeg']);
      if (why) skipped.push(`${p.name} (${why})`);
    }
    if (skipped.length) t.diagnostic(`left out: ${skipped.join(', ')}`);
  });

  it('for a classic seal: PNG, BMP, SVG and JPEG', () => {
    Check('classic seal', CLASSIC, ['png', 'bmp', 'svg', 'jpeg']);
  });

  it('for a realistic impression: PNG and JPEG', () => {
    Check('realistic seal', REALISTIC, ['png', 'jpeg']);
  });

  it('for a realistic impression in two inks: PNG and JPEG', () => {
    Check('realistic seal in two inks', TWO_INKS, ['png', 'jpeg']);
  });

  it('gives the pixels alone when no format is asked for', () => {
    for (const text of [CLASSIC, engine.presets().find((p) => p.name === 'ru-company').text]) {
      const alone = engine.render(text, { formats: [] });
      const withPng = engine.render(text, { formats: ['png'] });
      assert.ok(alone.ok && withPng.ok);
      assert.equal(alone.png, undefined);
      assert.deepEqual([alone.width, alone.height, alone.truth], [withPng.width, withPng.height, withPng.truth]);
      assert.ok(Buffer.from(alone.pixels).equals(Buffer.from(withPng.pixels)));
    }
  });

  it('refuses a bad field with the reader message', () => {
    const made = engine.render(JSON.stringify({ version: 1, design: { borders: [{ width: 'wide' }] } }), {});
    assert.equal(made.ok, false);
    assert.match(made.error, /^seal\.json: .*borders\[0\]\.width/);
  });
});
