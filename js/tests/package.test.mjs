// The npm package as a user gets it: its tarball installed into an empty
// project with no registry, then rendering there against the native
// command line, which must write the same bytes for the same seal document.
//
//   ZOLVO_NATIVE=build/bin/zolvo ZOLVO_NPM_TARBALL=build-web/js/zolvo-1.0.0.tgz node --test js/tests/
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const SOURCE_DIR = path.resolve(here, '../..');
const NATIVE = path.resolve(process.env.ZOLVO_NATIVE || path.join(SOURCE_DIR, 'build/bin/zolvo'));
const TARBALL = path.resolve(
  process.env.ZOLVO_NPM_TARBALL ||
    path.join(SOURCE_DIR, 'build-web/js', fs.readdirSync(path.join(SOURCE_DIR, 'build-web/js')).find((f) => f.endsWith('.tgz'))),
);
const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const PICTURE = path.join(SOURCE_DIR, 'web/icon-192.png');

let project; // the empty project the package is installed into
let zolvo; // the package as `import ... from 'zolvo'` gives it there

function Run(command, args, options = {}) {
  const run = spawnSync(command, args, { encoding: 'utf8', ...options });
  assert.equal(run.error, undefined, `${command}: ${run.error}`);
  return run;
}

before(() => {
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvo-npm-'));
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'uses-zolvo', private: true, type: 'module' }));
  // No registry: the tarball alone, with its engine and font inside.
  const install = Run('npm', ['install', TARBALL, '--offline', '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd: project,
    env: { ...process.env, npm_config_registry: 'http://127.0.0.1:9/', npm_config_update_notifier: 'false' },
  });
  assert.equal(install.status, 0, install.stderr);
  fs.writeFileSync(path.join(project, 'load.mjs'), "export * from 'zolvo';\n");
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

async function Zolvo() {
  zolvo = zolvo || (await import(pathToFileURL(path.join(project, 'load.mjs')).href));
  return zolvo;
}

// The native program's files for a document: {png, svg, truth}, made in a
// folder of their own under the names the package's ground truth gives.
function Native(document, files = {}) {
  const dir = fs.mkdtempSync(path.join(project, 'native-'));
  fs.writeFileSync(path.join(dir, 'seal.json'), JSON.stringify(document));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const made = {};
  for (const [kind, extra] of [
    ['png', ['--json-out', 'seal.truth.json']],
    ['svg', []],
  ]) {
    const run = Run(NATIVE, ['--spec', 'seal.json', '-o', `seal.${kind}`, ...extra], { cwd: dir });
    // A vector image of worn ink only with "svg_effects": "raster".
    if (kind !== 'png' && run.status === 64) continue;
    assert.equal(run.status, 0, run.stderr);
    made[kind] = fs.readFileSync(path.join(dir, `seal.${kind}`));
  }
  made.truth = JSON.parse(fs.readFileSync(path.join(dir, 'seal.truth.json'), 'utf8'));
  made.dir = dir;
  return made;
}

// The documents: the classic lines, effects with their seed, an outline font
// and a picture, each given the way a user would.
const DOCUMENTS = [
  { name: 'one line', document: { version: 1, line: ['ACME TRADING LIMITED * LONDON *'], seed: 7 } },
  {
    name: 'every group, worn by effects',
    document: {
      version: 1,
      line: ['ACME TRADING LIMITED * LONDON *'],
      ccw_line: ['COMPANY No 01234567'],
      centre_line: ['FOR', 'DOCUMENTS'],
      diameter: 40,
      ink: '#1f3fbf',
      effects: [
        { kind: 'knock_out', lines: 1500, pattern: 2 },
        { kind: 'smear', lines: 200, tolerance: 3, pattern: 9 },
      ],
      seed: 42,
    },
  },
  {
    name: 'worn, with its SVG carrying the worn pixels',
    document: { version: 1, line: ['WORN * SEAL *'], effects: [{ kind: 'smear', lines: 300, tolerance: 4, pattern: 5 }], svg_effects: 'raster', seed: 11 },
  },
  { name: 'Cyrillic in the classic font', document: { version: 1, line: ['ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ *'], seed: 1 } },
  {
    name: 'an outline font given as bytes',
    document: { version: 1, line: ['Grüße aus Köln * ÆØÅ *'], font: 'DejaVuSans.ttf', seed: 3 },
    files: { 'DejaVuSans.ttf': FONT },
  },
  {
    name: 'a PNG picture in the centre',
    document: { version: 1, line: ['PICTURE IN THE CENTRE *'], picture: 'logo.png', threshold: 160, seed: 9 },
    files: { 'logo.png': PICTURE },
  },
];

describe('render gives the command line bytes', () => {
  for (const { name, document, files = {} } of DOCUMENTS) {
    test(name, async () => {
      const { render } = await Zolvo();
      const bytes = Object.fromEntries(Object.entries(files).map(([n, f]) => [n, fs.readFileSync(f)]));
      const seal = await render(document, { files: bytes });
      const native = Native(document, bytes);
      assert.ok(Buffer.from(seal.png).equals(native.png), 'PNG differs from the command line');
      if (native.svg) assert.ok(Buffer.from(seal.svg).equals(native.svg), 'SVG differs from the command line');
      else assert.equal(seal.svg, undefined, 'an SVG the command line refuses');
      assert.deepEqual(seal.truth, native.truth);
      // The pixels: the PNG's size, and as many ink pixels as the ground truth counts.
      assert.equal(seal.pixels.length, seal.width * seal.height * 4);
      let ink = 0;
      for (let i = 3; i < seal.pixels.length; i += 4) ink += seal.pixels[i] === 255 ? 1 : 0;
      assert.equal(ink, native.truth.ink_pixels.after_effects);
    });
  }

  test('a realistic impression with lines printed behind it, in a font given as bytes', async () => {
    const { render } = await Zolvo();
    const document = { version: 1, line: ['ACME TRADING LIMITED * LONDON *'], realism: 'light', capture_strength: 0, print_text: 'print.txt', print_font: 'DejaVuSans.ttf', print_size: 16, seed: 4 };
    const bytes = { 'print.txt': Buffer.from('INVOICE No. 118\nPaid in full\n'), 'DejaVuSans.ttf': fs.readFileSync(FONT) };
    const seal = await render(document, { files: bytes, formats: ['png'] });
    assert.ok(Buffer.from(seal.png).equals(Native(document, bytes).png), 'PNG differs from the command line');
  });

  test('the text of a document, and a seed over its own', async () => {
    const { render } = await Zolvo();
    const document = DOCUMENTS[1].document;
    const fromText = await render(JSON.stringify({ ...document, seed: 5 }));
    const reseeded = await render(document, { seed: 5 });
    assert.ok(Buffer.from(fromText.png).equals(Buffer.from(reseeded.png)));
    assert.ok(!Buffer.from(reseeded.png).equals(Native(document).png), 'the seed changed nothing');
  });

  test('files the document names are read from the disk in Node', async () => {
    const { render } = await Zolvo();
    const dir = fs.mkdtempSync(path.join(project, 'files-'));
    fs.copyFileSync(FONT, path.join(dir, 'DejaVuSans.ttf'));
    const { document } = DOCUMENTS[3];
    const seal = await render(document, { dir });
    assert.ok(Buffer.from(seal.png).equals(Native(document, { 'DejaVuSans.ttf': fs.readFileSync(FONT) }).png));
  });
});

describe('a document the engine refuses', () => {
  // The field and the reason the command line gives for the same document.
  const CASES = [
    { document: { version: 1, line: [5] }, path: 'line[0]', reason: 'must be a string, not a number' },
    { document: { version: 1, diameter: 'x' }, path: 'diameter', reason: 'must be a number, not a string' },
    {
      document: { version: 1, effects: [{ kind: 'smear', lines: -1 }] },
      path: 'effects[0].lines',
      reason: '-1 is not a whole number from 0 to 65535',
    },
    {
      document: { version: 1, line: ['A', 'B', 'C', 'D', 'E', 'F'] },
      path: 'line[5]',
      reason: 'given more than 5 times; a group holds at most 5 lines',
    },
    { document: '{"version": 1,', path: '', reason: /^not JSON/ },
    { document: [1, 2], path: '', reason: /JSON object/ },
    { document: { version: 1, line: ['A'], font: 'missing.ttf' }, path: 'font', reason: /missing\.ttf/ },
    { document: { version: 1, line: ['A'], font: 'x.ttf' }, files: { 'x.ttf': new Uint8Array(10) }, path: 'font', reason: /./ },
    {
      document: { version: 1, line: ['A'], effects: [{ kind: 'smear', lines: 5 }] },
      formats: ['svg'],
      path: 'svg_effects',
      reason: /effects change pixels/,
    },
  ];
  for (const { document, files, formats, path: field, reason } of CASES) {
    test(`${typeof document === 'string' ? document : JSON.stringify(document)}`, async () => {
      const { render, SpecError } = await Zolvo();
      await assert.rejects(render(document, { files, formats, dir: project }), (e) => {
        assert.ok(e instanceof SpecError && e instanceof Error, `not a SpecError: ${e}`);
        assert.equal(e.path, field);
        if (reason instanceof RegExp) assert.match(e.reason, reason);
        else assert.equal(e.reason, reason);
        assert.equal(e.message, field ? `${field}: ${e.reason}` : e.reason);
        return true;
      });
      if (typeof document === 'object' && !Array.isArray(document) && !files && !formats && field !== 'font') {
        fs.writeFileSync(path.join(project, 'bad.json'), JSON.stringify(document));
        const run = Run(NATIVE, ['--spec', 'bad.json', '-o', 'bad.png'], { cwd: project });
        assert.equal(run.status, 65);
        assert.ok(run.stderr.includes(`bad.json: ${field}: ${reason}`), run.stderr);
      }
    });
  }
});

describe('every preset', () => {
  // Their fonts are the system's; a preset whose font this machine lacks is
  // drawn by the program with its bundled font, which the package does not read.
  for (const file of fs.readdirSync(path.join(SOURCE_DIR, 'data/presets')).sort()) {
    test(file, async () => {
      const { render, presets } = await Zolvo();
      const { spec } = presets().find((p) => `${p.name}.json` === file);
      const seal = await render(spec, { seed: 1 });
      const native = Native({ ...spec, seed: 1 });
      assert.ok(Buffer.from(seal.png).equals(native.png), 'PNG differs from the command line');
      if (native.svg) assert.ok(Buffer.from(seal.svg).equals(native.svg), 'SVG differs from the command line');
      assert.deepEqual(seal.truth, native.truth);
      assert.equal(seal.pixels.length, seal.width * seal.height * 4);
      if (spec.design) {
        const run = Run(NATIVE, ['--spec', 'seal.json', '-o', 'seal.pdf'], { cwd: native.dir });
        assert.equal(run.status, 0, run.stderr);
        assert.ok(Buffer.from(seal.pdf).equals(fs.readFileSync(path.join(native.dir, 'seal.pdf'))), 'PDF differs from the command line');
      }
    });
  }
});

test('presets() lists the presets of data/presets with their documents', async () => {
  const { presets } = await Zolvo();
  const names = fs
    .readdirSync(path.join(SOURCE_DIR, 'data/presets'))
    .filter((f) => f.endsWith('.json'))
    .map((f) => f.slice(0, -5))
    .sort();
  const listed = presets();
  assert.deepEqual(
    listed.map((p) => p.name),
    names,
  );
  for (const p of listed) {
    const { description, ...spec } = JSON.parse(fs.readFileSync(path.join(SOURCE_DIR, 'data/presets', `${p.name}.json`), 'utf8'));
    assert.deepEqual(p.spec, spec);
    assert.equal(p.description, description);
    // As the program reads it with --preset.
    const run = Run(NATIVE, ['--preset', p.name, '--print-spec']);
    fs.writeFileSync(path.join(project, 'preset.json'), JSON.stringify(p.spec));
    const read = Run(NATIVE, ['--spec', 'preset.json', '--print-spec'], { cwd: project });
    assert.equal(read.stdout, run.stdout, read.stderr);
  }
});

test('the typings describe the API as a TypeScript user calls it', (t) => {
  const tsc = spawnSync('tsc', ['--version']);
  if (tsc.error) return t.skip('no tsc (Debian: node-typescript)');
  fs.writeFileSync(
    path.join(project, 'use.ts'),
    `import { render, presets, SpecError, Seal } from 'zolvo';
const seal: Seal = await render({ version: 1, line: ['A'] }, { seed: 1, formats: ['png', 'svg'] });
const size: number = seal.width * seal.height + seal.pixels.length + (seal.png ? seal.png.length : 0);
const names: string[] = presets().map((p) => p.name);
try { await render('{}'); } catch (e) { if (e instanceof SpecError) console.log(e.path, e.reason, size, names); }
// @ts-expect-error: a seed is a number
await render({ version: 1 }, { seed: 'one' });
`,
  );
  const check = Run(
    'tsc',
    ['--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext', '--target', 'es2022', 'use.ts'],
    { cwd: project },
  );
  assert.equal(check.status, 0, check.stdout + check.stderr);
});

test('a browser runs it bundled by esbuild, the files beside the bundle', async (t) => {
  if (spawnSync('esbuild', ['--version']).error) return t.skip('no esbuild (Debian: esbuild)');
  const { StartServer, LaunchBrowser } = await import('../../web/tests/support.mjs');
  const site = fs.mkdtempSync(path.join(project, 'site-'));
  fs.writeFileSync(
    path.join(project, 'app.mjs'),
    `import { render, SpecError } from 'zolvo';
window.seal = (async () => {
  const seal = await render(${JSON.stringify(DOCUMENTS[0].document)});
  let refused = null;
  try { await render({ version: 1, line: [5] }); } catch (e) { refused = e instanceof SpecError && e.path; }
  return { png: btoa(String.fromCharCode(...seal.png)), svg: seal.svg, pixels: seal.pixels.length, refused };
})();
`,
  );
  const bundle = Run('esbuild', ['app.mjs', '--bundle', '--format=esm', '--platform=browser', `--outfile=${site}/app.js`], { cwd: project });
  assert.equal(bundle.status, 0, bundle.stderr);
  // esbuild leaves the loader's new URL('...', import.meta.url) to the files beside the bundle.
  for (const file of ['zolvo_web.wasm', 'script']) fs.copyFileSync(path.join(project, 'node_modules/zolvo', file), path.join(site, file));
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><script type="module" src="app.js"></script>');
  const server = await StartServer(site);
  const browser = await LaunchBrowser();
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(server.url);
    await page.waitForFunction(() => window.seal !== undefined);
    const got = await page.evaluate(() => window.seal);
    const native = Native(DOCUMENTS[0].document);
    assert.ok(Buffer.from(got.png, 'base64').equals(native.png), 'PNG differs from the command line');
    assert.ok(Buffer.from(got.svg).equals(native.svg), 'SVG differs from the command line');
    assert.equal(got.pixels, 768 * 768 * 4);
    assert.equal(got.refused, 'line[0]');
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
