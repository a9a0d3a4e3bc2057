// The page in headless Chromium, against the native zolvo: what the page
// shows and saves must be what the program writes for the same seal.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  CanvasPixels,
  ClassicRun,
  Click,
  Count,
  Difference,
  Download,
  InkOfBmp,
  InkOfRgba,
  LaunchBrowser,
  ModernRun,
  NATIVE,
  OpenPage,
  PaletteBmp,
  PngPixels,
  Preview,
  RunCommand,
  Scratch,
  Select,
  StartServer,
  Type,
  WEB_ROOT,
} from './support.mjs';

const CLASSIC_INK = [4, 4, 212];

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_ROOT, 'index.html')), `no site at ${WEB_ROOT}: build it with emcmake first`);
  server = await StartServer();
  browser = await LaunchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function Open(options) {
  return OpenPage(browser, server.url, options);
}

async function TypeGroup(page, group, lines) {
  // The counter-clockwise lines sit in a section the user opens first.
  if (group === 'ccw' && !(await page.$eval('#ccw-block', (el) => el.open))) await page.click('#ccw-block summary');
  for (let n = 0; n < lines.length; ++n) await Type(page, `line-${group}-${n + 1}`, lines[n]);
}

// The preview's ink against the ink of a classic zolvo.bmp, and the page's
// BMP download against its bytes.
async function AssertSameSeal(session, classic, message) {
  const shown = InkOfRgba(await CanvasPixels(session.page), CLASSIC_INK);
  const written = InkOfBmp(classic);
  assert.ok(Count(written) > 0, `${message}: the native seal has ink`);
  assert.equal(Difference(shown, written), '', `${message}: preview against native`);
  const bmp = await Download(session, 'download-bmp', 'seal.bmp');
  assert.ok(bmp.equals(classic), `${message}: the BMP download is zolvo.bmp byte for byte`);
}

describe('composing', () => {
  const seals = [
    {
      name: 'two clockwise lines round the emblem',
      clockwise: ['ПЕРВАЯ СТРОКА ПЕЧАТИ * ООО', 'ВТОРАЯ'],
    },
    {
      name: 'double frame, glyph star, counter-clockwise lines and centre text',
      clockwise: ['ABC * DEF', 'Ёлка'],
      counterClockwise: ['GHI *'],
      centre: ['ЦЕНТР', 'ОДИН ДВА', '*'],
      switches: ['/l', '/s'],
    },
    {
      name: 'no lines, centre left empty',
      clockwise: [],
      centreNone: true,
    },
  ];
  for (const seal of seals) {
    it(seal.name, async () => {
      const session = await Open();
      const { page } = session;
      await TypeGroup(page, 'cw', seal.clockwise);
      if (seal.counterClockwise) await TypeGroup(page, 'ccw', seal.counterClockwise);
      if (seal.centre) {
        await Select(page, 'centre-kind', 'text');
        await TypeGroup(page, 'centre', seal.centre);
      }
      if (seal.centreNone) await Select(page, 'centre-kind', 'none');
      if ((seal.switches || []).includes('/l')) await Click(page, 'double-frame');
      if ((seal.switches || []).includes('/s')) await Click(page, 'glyph-star');
      let classic;
      if (seal.centreNone) {
        // The classic program always has a centre: text with no lines is none.
        classic = ClassicRun({ clockwise: seal.clockwise, centre: [] });
      } else {
        classic = ClassicRun(seal);
      }
      await AssertSameSeal(session, classic, seal.name);
      assert.deepEqual(session.problems, []);
      await session.context.close();
    });
  }

  it('redraws as each key is typed', async () => {
    const session = await Open();
    const { page } = session;
    const before = await page.evaluate(() => window.zolvoPage.state.renders);
    await Type(page, 'line-cw-1', 'ABCDE');
    const renders = await page.evaluate(() => window.zolvoPage.state.renders);
    assert.ok(renders - before >= 5, `one redraw a key (${renders - before})`);
    await AssertSameSeal(session, ClassicRun({ clockwise: ['ABCDE'] }), 'after typing');
    await session.context.close();
  });

  it('shows the ink over a checkerboard only when the paper is transparent', async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'line-cw-1', 'WHITE');
    const transparent = await CanvasPixels(page);
    assert.equal(transparent[3], 0, 'paper is transparent by default');
    assert.ok(await page.$eval('[data-testid=preview]', (c) => c.classList.contains('checker')));
    await Select(page, 'background', 'white');
    const white = await CanvasPixels(page);
    assert.deepEqual([...white.subarray(0, 4)], [255, 255, 255, 255]);
    assert.ok(!(await page.$eval('[data-testid=preview]', (c) => c.classList.contains('checker'))));
    await page.$eval('[data-testid=ink]', (el) => {
      el.value = '#aa0011';
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const red = InkOfRgba(await CanvasPixels(page), [0xaa, 0x00, 0x11]);
    assert.equal(Difference(red, InkOfBmp(ClassicRun({ clockwise: ['WHITE'] }))), '');
    await session.context.close();
  });
});

describe('effects', () => {
  it('a smear with a seed is the dialogue run with the same seed and answers; undo and redo', async () => {
    const session = await Open();
    const { page } = session;
    const lines = ['ПЕРВАЯ СТРОКА ПЕЧАТИ * ООО', 'ВТОРАЯ'];
    await TypeGroup(page, 'cw', lines);
    await Type(page, 'seed', '7');
    await Select(page, 'effect-kind', 'smear');
    await Type(page, 'effect-lines', '500');
    await Type(page, 'effect-tolerance', '3');
    await Select(page, 'effect-pattern', '9');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 1 && !document.body.hasAttribute('aria-busy'));
    const smeared = ClassicRun({ clockwise: lines, keys: 'N Y 1 500\n3\n9\nN N\n', seed: 7 });
    await AssertSameSeal(session, smeared, 'smear 500:3 pattern 9, seed 7');

    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '900');
    await Select(page, 'effect-pattern', '1');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 2 && !document.body.hasAttribute('aria-busy'));
    const both = ClassicRun({ clockwise: lines, keys: 'N Y 1 500\n3\n9\nN Y 2 900\n1\nN N\n', seed: 7 });
    await AssertSameSeal(session, both, 'then knock-out 900 pattern 1');

    await Click(page, 'undo');
    await AssertSameSeal(session, smeared, 'undo takes the knock-out back');
    await page.focus('[data-testid=effect-apply]');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyY');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => !document.body.hasAttribute('aria-busy') && window.zolvoPage.state.history.length === 2);
    await AssertSameSeal(session, both, 'Ctrl+Y applies it again');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    await AssertSameSeal(session, smeared, 'Ctrl+Z takes it back');
    await Click(page, 'undo');
    await AssertSameSeal(session, ClassicRun({ clockwise: lines }), 'undo again: the composed seal');
    await Click(page, 'redo');
    await page.waitForFunction(() => !document.body.hasAttribute('aria-busy'));
    await AssertSameSeal(session, smeared, 'redo');
    await session.context.close();
  });

  it('typing after an effect redraws the seal with the effect on it', async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'seed', '11');
    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '300');
    await Select(page, 'effect-pattern', '0');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => !document.body.hasAttribute('aria-busy') && window.zolvoPage.state.history.length === 1);
    await Type(page, 'line-cw-1', 'LATER');
    const classic = ClassicRun({ clockwise: ['LATER'], keys: 'N Y 2 300\n0\nN N\n', seed: 11 });
    await AssertSameSeal(session, classic, 'knock-out then typing');
    // A seed field left without a seed: the effects keep the last seed, in
    // the preview, the files and the command line alike.
    await Type(page, 'seed', '');
    assert.match(await page.$eval('#note-effect', (el) => el.textContent), /\b11\b/);
    await AssertSameSeal(session, classic, 'the seed field emptied');
    await Type(page, 'line-cw-2', 'X');
    await Type(page, 'line-cw-2', '');
    await AssertSameSeal(session, classic, 'typing with the seed field empty');
    assert.match(await page.$eval('[data-testid=command-line]', (el) => el.textContent), /--seed 11 /);
    await session.context.close();
  });
});

describe('a long effect history', () => {
  it('no key, Apply, Undo or Redo blocks the page while a 65535-line smear is in the history', async () => {
    const session = await Open();
    const { page } = session;
    // Tasks of the page's thread longer than 50 ms, as the browser reports them.
    await page.evaluate(() => {
      window.zolvoLongTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.zolvoLongTasks.push(Math.round(e.duration));
      }).observe({ type: 'longtask' });
    });
    await Type(page, 'line-cw-1', 'WORN');
    await Type(page, 'seed', '99');
    await Type(page, 'effect-lines', '65535');
    await Type(page, 'effect-tolerance', '2');
    await Click(page, 'effect-apply');
    await page.evaluate(() => window.zolvoPage.settled());
    // What one application of the smear costs on this machine, as the worker
    // measured it: on the page's thread, each key would have cost that.
    const smear = await page.evaluate(() => window.zolvoPage.state.lastEffects);
    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '2000');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 2);
    const keys = 'LONG HISTORY';
    await page.focus('[data-testid=line-cw-2]');
    for (const key of keys) await page.keyboard.type(key);
    await Click(page, 'undo');
    await Click(page, 'redo');
    await page.evaluate(() => window.zolvoPage.settled());
    // The observer reports a task after it ends: one frame more.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    // None of the effects ran on the page's thread, and its long tasks (none,
    // on a quiet machine) are far from what a smear on every key would make;
    // both are measured on the same machine, so a loaded one scales both.
    assert.equal(await page.evaluate(() => window.zolvoPage.state.effectsHere), 0, 'effects applied on the page\'s thread');
    const long = await page.evaluate(() => window.zolvoLongTasks);
    const blocked = long.reduce((a, b) => a + b, 0);
    assert.ok(blocked < (smear * keys.length) / 4, `long tasks ${JSON.stringify(long)} ms, against a smear of ${smear} ms on each of ${keys.length} keys`);
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--smear 65535:2 --knock-out 2000 /);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png' })), 'the worn seal is the command line\'s');
    const shown = InkOfRgba(await CanvasPixels(page), CLASSIC_INK);
    const bmp = await Download(session, 'download-bmp', 'seal.bmp');
    assert.equal(Difference(shown, InkOfBmp(bmp)), '', 'the preview shows the seal saved');
    assert.ok(bmp.equals(RunCommand(command, { output: 'seal.bmp' })));
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });
});

describe('picture', () => {
  it('an uploaded BMP is the centre the program draws from it', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    const picture = PaletteBmp(60, 40, (x, y) => ((x >> 2) + (y >> 2)) % 2);
    fs.writeFileSync(path.join(dir, 'checks.bmp'), picture);
    await Type(page, 'line-cw-1', 'PICTURE');
    await Select(page, 'centre-kind', 'picture');
    const input = await page.$('[data-testid=picture]');
    await input.uploadFile(path.join(dir, 'checks.bmp'));
    await page.waitForFunction(() => window.zolvoPage.state.picture && window.zolvoPage.state.picture.status === 'drawn');
    const classic = ClassicRun({ clockwise: ['PICTURE'], switches: ['/pchecks.bmp'], files: { 'checks.bmp': picture } });
    await AssertSameSeal(session, classic, 'BMP picture');
    assert.equal(await page.$eval('[data-testid=picture-message]', (el) => el.textContent), '');
    await session.context.close();
  });

  it('a file that is no picture gets a message and the page goes on working', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'notes.txt'), 'not a picture at all\n');
    await Select(page, 'centre-kind', 'picture');
    const input = await page.$('[data-testid=picture]');
    await input.uploadFile(path.join(dir, 'notes.txt'));
    await page.waitForFunction(() => document.querySelector('[data-testid=picture-message]').textContent !== '');
    const message = await page.$eval('[data-testid=picture-message]', (el) => el.textContent);
    assert.match(message, /notes\.txt/);
    assert.match(message, /BMP|PNG/);
    await Type(page, 'line-cw-1', 'STILL HERE');
    await AssertSameSeal(session, ClassicRun({ clockwise: ['STILL HERE'], centre: [] }), 'after the refused picture');
    await Select(page, 'centre-kind', 'emblem');
    await AssertSameSeal(session, ClassicRun({ clockwise: ['STILL HERE'] }), 'back to the emblem');
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });

  it('a picture file over the limit is refused from as much of it as shows that', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    // 40 MiB that begin as a PNG, mostly a hole in the file system.
    const big = path.join(dir, 'huge.png');
    fs.writeFileSync(big, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    fs.truncateSync(big, 40 << 20);
    await Select(page, 'centre-kind', 'picture');
    const input = await page.$('[data-testid=picture]');
    await input.uploadFile(big);
    await page.waitForFunction(() => document.querySelector('[data-testid=picture-message]').textContent.includes('huge.png'));
    const message = await page.$eval('[data-testid=picture-message]', (el) => el.textContent);
    assert.match(message, /huge\.png/);
    assert.match(message, /over the limit of 32 MiB/);
    await Type(page, 'line-cw-1', 'STILL HERE');
    await AssertSameSeal(session, ClassicRun({ clockwise: ['STILL HERE'], centre: [] }), 'after the refused picture');
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });

  it('a BMP the command line refuses is refused with its reason; one stored top down is drawn upright', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    const checks = (x, y) => ((x >> 3) + (y >> 3)) % 2;
    const deep = PaletteBmp(32, 32, checks);
    deep.writeUInt16LE(24, 28);
    const upright = PaletteBmp(48, 32, (x, y) => (y < 8 ? 0 : checks(x, y)));
    // The same picture with its rows stored top first and a negative height.
    const topDown = Buffer.from(upright);
    const offset = topDown.readUInt32LE(10);
    for (let y = 0; y < 32; ++y) upright.copy(topDown, offset + y * 48, offset + (31 - y) * 48, offset + (32 - y) * 48);
    topDown.writeInt32LE(-32, 22);
    fs.writeFileSync(path.join(dir, 'deep.bmp'), deep);
    fs.writeFileSync(path.join(dir, 'top.bmp'), topDown);
    await Type(page, 'line-cw-1', 'BMP');
    await Select(page, 'centre-kind', 'picture');
    const input = await page.$('[data-testid=picture]');
    await input.uploadFile(path.join(dir, 'deep.bmp'));
    await page.waitForFunction(() => document.querySelector('[data-testid=picture-message]').textContent !== '');
    assert.match(await page.$eval('[data-testid=picture-message]', (el) => el.textContent), /deep\.bmp: .*24 bits per pixel, not 8/);
    assert.match(await page.$eval('[data-testid=command-line]', (el) => el.textContent), /--centre none/);
    await AssertSameSeal(session, ClassicRun({ clockwise: ['BMP'], centre: [] }), 'without the refused picture');
    await input.uploadFile(path.join(dir, 'top.bmp'));
    await page.waitForFunction(() => window.zolvoPage.state.picture.status === 'drawn');
    assert.equal(await page.$eval('[data-testid=picture-message]', (el) => el.textContent), '');
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--picture top\.bmp/);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files: { 'top.bmp': topDown } })), 'the top-down BMP as the command line draws it');
    await AssertSameSeal(session, ClassicRun({ clockwise: ['BMP'], switches: ['/pup.bmp'], files: { 'up.bmp': upright } }), 'the top-down BMP upright');
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });
});

describe('a light picture', () => {
  it('a PNG with no pixel darker than the level is told, and a higher level takes it as --threshold does', async () => {
    const session = await Open();
    const { page } = session;
    // A light grey logo on white: no pixel darker than half grey.
    const picture = ModernRun(['--line', 'A LIGHT GREY LOGO', '--ink', '#C8C8C8', '--background', 'white'], 'light.png');
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'light.png'), picture);
    await Type(page, 'line-cw-1', 'OUTER');
    await Select(page, 'centre-kind', 'picture');
    await (await page.$('[data-testid=picture]')).uploadFile(path.join(dir, 'light.png'));
    await page.waitForFunction(() => window.zolvoPage.state.picture && window.zolvoPage.state.picture.inkPixels === 0);
    const message = () => page.$eval('[data-testid=picture-message]', (el) => el.textContent);
    assert.match(await message(), /light\.png: no pixel is darker than 128.*255.*invert/);
    assert.equal(await page.$eval('#threshold-block', (el) => el.hidden), false, 'the level is offered');
    await Type(page, 'threshold', '220');
    await page.waitForFunction(() => window.zolvoPage.state.picture.threshold === 220 && window.zolvoPage.state.picture.inkPixels > 0);
    assert.equal(await message(), '');
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--picture light\.png --threshold 220 /);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files: { 'light.png': picture } })), 'the centre is the one --threshold 220 draws');
    // Inverted: the light pixels are the ink, as --invert takes them.
    await Click(page, 'invert');
    await page.waitForFunction(() => window.zolvoPage.state.picture.invert === true);
    const inverted = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(inverted, /--picture light\.png --threshold 220 --invert /);
    const invertedPng = await Download(session, 'download-png', 'seal.png');
    assert.ok(invertedPng.equals(RunCommand(inverted, { output: 'seal.png', files: { 'light.png': picture } })), 'the centre --invert draws');
    assert.ok(!invertedPng.equals(png));
    assert.notEqual(Count(InkOfRgba(await CanvasPixels(page), CLASSIC_INK)), Count(InkOfBmp(ClassicRun({ clockwise: ['OUTER'], centre: [] }))), 'the centre has ink');
    // A BMP with no even palette index is told too.
    fs.writeFileSync(path.join(dir, 'odd.bmp'), PaletteBmp(16, 16, () => 1));
    await (await page.$('[data-testid=picture]')).uploadFile(path.join(dir, 'odd.bmp'));
    await page.waitForFunction(() => window.zolvoPage.state.picture.name === 'odd.bmp');
    assert.match(await message(), /odd\.bmp: no pixel has an even palette index/);
    assert.equal(await page.$eval('#threshold-block', (el) => el.hidden), true, 'a level only for a PNG');
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });
});

describe('files and the command line', () => {
  it('the PNG and BMP downloads are what the copied command writes', async () => {
    const session = await Open();
    const { page } = session;
    await TypeGroup(page, 'cw', ["ООО 'РОМАШКА' * МОСКВА *", '', 'THIRD']);
    await TypeGroup(page, 'ccw', ['ВНИЗУ $HOME "quoted"']);
    await Click(page, 'double-frame');
    await page.$eval('[data-testid=ink]', (el) => {
      el.value = '#7a1020';
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await Select(page, 'background', 'white');
    await Type(page, 'diameter', '42.5');
    await Type(page, 'seed', '4242');
    await Select(page, 'effect-kind', 'smear');
    await Type(page, 'effect-lines', '700');
    await Type(page, 'effect-tolerance', '2');
    await Select(page, 'effect-pattern', '3');
    await Click(page, 'effect-apply');
    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '200');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 2 && !document.body.hasAttribute('aria-busy'));
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /^zolvo /);
    await session.context.overridePermissions(server.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await Click(page, 'copy-command');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), command, 'the copy button puts the command on the clipboard');
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png' })), `the PNG download is what ${command} writes`);
    const bmp = await Download(session, 'download-bmp', 'seal.bmp');
    assert.ok(bmp.equals(RunCommand(command, { output: 'seal.bmp' })), 'the BMP download too');
    const svg = await Download(session, 'download-svg', 'seal.svg');
    const nativeSvg = RunCommand(command, { output: 'seal.svg', extra: '--svg-effects raster' });
    assert.ok(svg.equals(nativeSvg), 'the SVG download is the .svg with its effects as pixels');
    const json = await Download(session, 'download-json', 'seal.truth.json');
    const [, nativeJson] = RunCommand(command, { output: 'seal.png', extra: '--json-out seal.json', read: ['seal.png', 'seal.json'] });
    assert.equal(json.toString(), nativeJson.toString(), 'the ground truth is what --json-out writes');
    await session.context.close();
  });

  it('a PNG picture is read as the command line reads it', async () => {
    const session = await Open();
    const { page } = session;
    // A picture to upload: a seal the program draws, as a PNG.
    const picture = ModernRun(['--line', 'PICTURE IN A PICTURE', '--background', 'white'], 'inner.png');
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'inner.png'), picture);
    await Type(page, 'line-cw-1', 'OUTER');
    await Select(page, 'centre-kind', 'picture');
    await (await page.$('[data-testid=picture]')).uploadFile(path.join(dir, 'inner.png'));
    await page.waitForFunction(() => window.zolvoPage.state.picture && window.zolvoPage.state.picture.status === 'drawn');
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--picture inner\.png/);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files: { 'inner.png': picture } })));
    await session.context.close();
  });
});

describe('a realistic impression', () => {
  // Each seal on generated paper, as the fields set it: the preview, the
  // PNG download and the copied command's PNG are the same image.
  const cases = [
    { name: 'light, on generated paper', level: 'light', fields: { 'capture-strength': '0' } },
    { name: 'medium, as the level has it (its capture compressed as a JPEG)', level: 'medium', fields: {}, jpegCapture: true },
    { name: 'heavy, turned and with strengths of its own', level: 'heavy', fields: { rotate: '-30,5', 'ink-strength': '0.9', 'paper-strength': '0.2', 'capture-strength': '0' } },
  ];
  for (const c of cases) {
    it(`${c.name}: the preview and the PNG are the command line's for the same spec and seed`, async (t) => {
      const session = await Open();
      const { page } = session;
      if (c.jpegCapture && !(await page.evaluate(() => typeof window.zolvoPage.state.engine.render === 'function'))) return t.skip('this build of the engine has no JPEG');
      await TypeGroup(page, 'cw', ['ACME TRADING LIMITED * LONDON *']);
      await Type(page, 'seed', '31');
      await Select(page, 'realism', c.level);
      for (const [id, text] of Object.entries(c.fields)) await Type(page, id, text);
      const shown = await Preview(page);
      const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
      assert.match(command, new RegExp(`--realism ${c.level}\\b`));
      const native = RunCommand(command, { output: 'seal.png' });
      const png = await Download(session, 'download-png', 'seal.png');
      assert.ok(png.equals(native), `the PNG download is what ${command} writes`);
      const decoded = await PngPixels(page, native);
      assert.deepEqual([shown.width, shown.height], [decoded.width, decoded.height], 'the preview has the image\'s size');
      assert.ok(Buffer.from(shown.rgba).equals(Buffer.from(decoded.rgba)), 'the preview is the PNG\'s pixels');
      // A photograph has no vectors nor two colours.
      for (const id of ['download-bmp', 'download-svg', 'download-pdf'])
        assert.ok(await page.$eval(`[data-testid=${id}]`, (b) => b.disabled), `${id} is off`);
      // Another seed, another impression; back to none, the classic seal.
      await Type(page, 'seed', '32');
      const other = await Preview(page);
      assert.ok(!Buffer.from(other.rgba).equals(Buffer.from(shown.rgba)), 'another seed draws another impression');
      await Select(page, 'realism', 'none');
      for (const id of Object.keys(c.fields)) await Type(page, id, '');
      const plain = await Preview(page);
      assert.deepEqual([plain.width, plain.height], [768, 768]);
      assert.equal(Difference(InkOfRgba(plain.rgba, CLASSIC_INK), InkOfBmp(ClassicRun({ clockwise: ['ACME TRADING LIMITED * LONDON *'] }))), '');
      assert.deepEqual(session.problems, []);
      await session.context.close();
    });
  }

  it('on a document of one\'s own: the preview and the PNG are the command line\'s with --paper', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => typeof window.zolvoPage.state.engine.render === 'function'))) return t.skip('this build of the engine reads no paper');
    // A form to stamp on: a page the program draws, with a line of its own.
    const form = ModernRun(['--line', 'APPLICATION FORM * PAGE 1 *', '--background', '#F2EEE4', '--ink', '#303030'], 'form.png');
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'form.png'), form);
    await TypeGroup(page, 'cw', ['ACME TRADING LIMITED * LONDON *']);
    await Type(page, 'seed', '9');
    await Select(page, 'realism', 'light');
    await Select(page, 'paper', 'file');
    await (await page.$('[data-testid=paper-file]')).uploadFile(path.join(dir, 'form.png'));
    await page.waitForFunction(() => /--paper form\.png/.test(document.querySelector('[data-testid=command-line]').textContent));
    const shown = await Preview(page);
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    const native = RunCommand(command, { output: 'seal.png', files: { 'form.png': form } });
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(native), `the PNG is what ${command} writes`);
    const decoded = await PngPixels(page, native);
    assert.deepEqual([shown.width, shown.height], [768, 768], 'the image has the paper\'s size');
    assert.ok(Buffer.from(shown.rgba).equals(Buffer.from(decoded.rgba)), 'the preview is the PNG\'s pixels');
    const jpeg = await Download(session, 'download-jpeg', 'seal.jpg');
    assert.ok(jpeg.equals(RunCommand(command, { output: 'seal.jpg', files: { 'form.png': form } })), 'the JPEG too');
    await session.context.close();
  });

  it('a classic seal saved as a JPEG is the command line\'s; a PDF is refused with the engine\'s reason', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => typeof window.zolvoPage.state.engine.render === 'function'))) return t.skip('this build of the engine writes no JPEG');
    await TypeGroup(page, 'cw', ['ACME TRADING LIMITED * LONDON *']);
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    const jpeg = await Download(session, 'download-jpeg', 'seal.jpg');
    assert.ok(jpeg.equals(RunCommand(command, { output: 'seal.jpg' })), `the JPEG is what ${command} writes as seal.jpg`);
    await Click(page, 'download-pdf');
    await page.waitForFunction(() => document.querySelector('[data-testid=note-download]').textContent !== '');
    await session.context.close();
  });

  it('a spec with realism opens into the panel, and a strength out of its range is noted and left out', async () => {
    const session = await Open();
    const { page } = session;
    const spec = { version: 1, line: ['OPENED'], realism: 'medium', placement_strength: 0.25, rotate: 12, seed: 5, capture_strength: 0 };
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'real.json'), JSON.stringify(spec));
    await (await page.$('[data-testid=spec-file]')).uploadFile(path.join(dir, 'real.json'));
    await page.waitForFunction(() => document.querySelector('[data-testid=note-spec]').textContent !== '');
    assert.equal(await page.$eval('[data-testid=realism]', (el) => el.value), 'medium');
    assert.equal(await page.$eval('[data-testid=placement-strength]', (el) => el.value), '0.25');
    assert.equal(await page.$eval('[data-testid=rotate]', (el) => el.value), '12');
    await Type(page, 'ink-strength', '1.5');
    assert.notEqual(await page.$eval('[data-testid=note-strengths]', (el) => el.textContent), '');
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.doesNotMatch(command, /--ink-strength/);
    assert.match(command, /--placement-strength 0\.25/);
    assert.match(command, /--rotate 12/);
    await session.context.close();
  });
});

describe('designed seals', () => {
  // The presets' font, where a preset names one.
  const serif = '/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc';

  // The preview, the PNG, SVG and PDF downloads and the ground truth against
  // the copied command's files; the preview on white paper, whose pixels are
  // all opaque, against the PNG the command writes with it.
  async function AssertSameAsCommand(session, files, message) {
    const { page } = session;
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files })), `${message}: the PNG is what ${command} writes`);
    const svg = await Download(session, 'download-svg', 'seal.svg');
    assert.ok(svg.equals(RunCommand(command, { output: 'seal.svg', files })), `${message}: the SVG too`);
    const pdf = await Download(session, 'download-pdf', 'seal.pdf');
    assert.ok(pdf.equals(RunCommand(command, { output: 'seal.pdf', files })), `${message}: the PDF too`);
    await Select(page, 'background', 'white');
    const shown = await Preview(page);
    const white = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    const decoded = await PngPixels(page, RunCommand(white, { output: 'seal.png', files }));
    assert.deepEqual([shown.width, shown.height], [decoded.width, decoded.height], `${message}: the preview has the image's size`);
    assert.ok(Buffer.from(shown.rgba).equals(Buffer.from(decoded.rgba)), `${message}: the preview is the PNG's pixels`);
    await Select(page, 'background', 'transparent');
  }

  it('offers the presets the command line lists, and each is drawn as the command line draws it', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    const listed = spawnSync(NATIVE, ['--list-presets'], { encoding: 'utf8' }).stdout.trim().split('\n').map((l) => l.split(/\s+/)[0]);
    assert.deepEqual(await page.$$eval('[data-testid=preset] option', (o) => o.map((x) => x.value)), listed);
    assert.equal(await page.$eval('[data-testid=preset]', (el) => el.value), 'classic', 'the page starts from the classic drawing');
    assert.equal(await page.$eval('[data-testid=shape]', (el) => el.value), 'classic');
    for (const name of listed.filter((n) => n !== 'classic')) {
      await Select(page, 'preset', name);
      await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
      const files = {};
      if (await page.evaluate((n) => /"font"\s*:/.test(window.zolvoPage.state.presets.find((p) => p.name === n).text), name)) {
        if (!fs.existsSync(serif)) continue;
        await Select(page, 'font-kind', 'file');
        await (await page.$('[data-testid=font-file]')).uploadFile(serif);
        await page.waitForFunction(() => window.zolvoPage.state.font && window.zolvoPage.state.font.loaded);
        files[path.basename(serif)] = fs.readFileSync(serif);
      }
      assert.notEqual(await page.$eval('[data-testid=shape]', (el) => el.value), 'classic', `${name} is a designed seal`);
      await AssertSameAsCommand(session, files, name);
    }
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });

  it('the shape, the size, the resolution and each line\'s start, span and size reach the seal document', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'shape', 'ellipse');
    assert.ok(await page.$eval('[data-testid=line-cw-1-span]', (el) => el.getClientRects().length > 0), 'each line has its place');
    await TypeGroup(page, 'cw', ['ACME TRADING LIMITED', 'SECOND LINE']);
    await TypeGroup(page, 'ccw', ['LONDON']);
    await Type(page, 'width', '50');
    await Type(page, 'height', '34,5');
    await Type(page, 'dpi', '300');
    await Type(page, 'pixels', '640');
    await Type(page, 'line-cw-1-span', '200');
    await Type(page, 'line-cw-1-size', '4');
    await Type(page, 'line-ccw-1-start', '-10');
    await Select(page, 'centre-kind', 'star');
    const spec = await page.evaluate(() => window.zolvoPage.state.spec);
    assert.deepEqual(spec.design, {
      shape: 'ellipse',
      width: 50,
      height: 34.5,
      pixels: 640,
      top: [{ span: 200, size: 4 }, {}],
      bottom: [{ start: -10 }],
      centre: [{ kind: 'star' }],
    });
    assert.equal(spec.dpi, 300);
    await AssertSameAsCommand(session, {}, 'an ellipse');
    // Back to the classic drawing: the classic seal, as it was.
    await Select(page, 'shape', 'classic');
    assert.equal(await page.evaluate(() => window.zolvoPage.state.spec.design), undefined);
    const plain = await Preview(page);
    assert.deepEqual([plain.width, plain.height], [768, 768]);
    await session.context.close();
  });

  it('a line\'s letters in pixels of the image: size_px in the seal document, the millimetres cleared', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'preset', 'ru-company');
    await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
    assert.equal(await page.$eval('[data-testid=line-cw-1-size]', (el) => el.value), '2.9', 'the preset\'s size is shown');
    await Type(page, 'pixels', '800');
    await Type(page, 'line-cw-1-size-px', '30');
    await Type(page, 'line-cw-2-size-px', '24,5');
    assert.equal(await page.$eval('[data-testid=line-cw-1-size]', (el) => el.value), '', 'pixels or millimetres, not both');
    const design = await page.evaluate(() => window.zolvoPage.state.spec.design);
    assert.equal(design.pixels, 800);
    assert.deepEqual(design.top, [{ span: 350, size_px: 30 }, { span: 350, size_px: 24.5 }]);
    await AssertSameAsCommand(session, {}, 'letters in pixels');
    // A size out of the table's range is marked and left out.
    await Type(page, 'line-cw-2-size-px', '20000');
    assert.equal(await page.$eval('[data-testid=line-cw-2-size-px]', (el) => el.getAttribute('aria-invalid')), 'true');
    assert.deepEqual((await page.evaluate(() => window.zolvoPage.state.spec.design)).top[1], { span: 350 });
    // Millimetres again clear the pixels.
    await Type(page, 'line-cw-1-size', '3');
    assert.equal(await page.$eval('[data-testid=line-cw-1-size-px]', (el) => el.value), '');
    assert.deepEqual((await page.evaluate(() => window.zolvoPage.state.spec.design)).top[0], { span: 350, size: 3 });
    await session.context.close();
  });

  it('a centre line\'s letters in pixels: size_px on its centre item, drawn as zolvo --spec draws the document', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'preset', 'ru-company');
    await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
    assert.equal(await page.$eval('[data-testid=line-centre-1-size]', (el) => el.value), '3.6', 'the preset\'s size is shown');
    await Type(page, 'line-centre-1-size-px', '40');
    assert.equal(await page.$eval('[data-testid=line-centre-1-size]', (el) => el.value), '', 'pixels or millimetres, not both');
    // A second line past the design's items has one of its own.
    await Type(page, 'line-centre-2', 'MOSCOW');
    await Type(page, 'line-centre-2-size', '2,5');
    assert.deepEqual((await page.evaluate(() => window.zolvoPage.state.spec.design)).centre, [{ size_px: 40 }, { size: 2.5 }]);
    const spec = await Download(session, 'download-spec', 'seal.json');
    assert.deepEqual(JSON.parse(spec).centre_line, ['«ВЕКТОР»', 'MOSCOW']);
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'seal.json'), spec);
    const run = spawnSync(NATIVE, ['--spec', 'seal.json', '-o', 'again.png'], { cwd: dir });
    assert.equal(run.status, 0, run.stderr.toString());
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(fs.readFileSync(path.join(dir, 'again.png'))), 'zolvo --spec seal.json draws the page\'s seal');
    await AssertSameAsCommand(session, {}, 'centre letters in pixels');
    // A size out of the table's range is marked and left out.
    await Type(page, 'line-centre-1-size-px', '20000');
    assert.equal(await page.$eval('[data-testid=line-centre-1-size-px]', (el) => el.getAttribute('aria-invalid')), 'true');
    assert.deepEqual((await page.evaluate(() => window.zolvoPage.state.spec.design)).centre, [{}, { size: 2.5 }]);
    await session.context.close();
  });

  it('a designed seal the engine cannot lay out, drawn on the page thread, says why', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'preset', 'ru-company');
    await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
    await Type(page, 'line-centre-1', 'ACME TRADING AND SHIPPING COMPANY OF GREATER LONDON');
    await page.waitForFunction(() => document.querySelector('[data-testid=note-spec-error]').textContent !== '');
    assert.match(await page.$eval('[data-testid=note-spec-error]', (el) => el.textContent), /too wide/);
    await session.context.close();
  });

  it('the built-in emblem and a picture in a designed seal\'s centre, as the command line draws them', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'shape', 'circle');
    await TypeGroup(page, 'cw', ['ACME TRADING LIMITED']);
    await Select(page, 'centre-kind', 'emblem');
    assert.deepEqual((await page.evaluate(() => window.zolvoPage.state.spec.design)).centre, [{ kind: 'emblem' }]);
    await AssertSameAsCommand(session, {}, 'the emblem');
    const picture = ModernRun(['--line', 'PICTURE', '--background', 'white'], 'inner.png');
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'inner.png'), picture);
    await Select(page, 'centre-kind', 'picture');
    await (await page.$('[data-testid=picture]')).uploadFile(path.join(dir, 'inner.png'));
    await page.waitForFunction(() => /--picture inner\.png/.test(document.querySelector('[data-testid=command-line]').textContent));
    await AssertSameAsCommand(session, { 'inner.png': picture }, 'a picture');
    await session.context.close();
  });

  it('a designed seal on a document, as a JPEG, is the command line\'s', async (t) => {
    const session = await Open();
    const { page } = session;
    if (!(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
    await Select(page, 'preset', 'date-stamp');
    await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
    await Type(page, 'seed', '77');
    await Select(page, 'realism', 'medium');
    const shown = await Preview(page);
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    const png = await Download(session, 'download-png', 'seal.png');
    const native = RunCommand(command, { output: 'seal.png' });
    assert.ok(png.equals(native), `the PNG is what ${command} writes`);
    const decoded = await PngPixels(page, native);
    assert.ok(Buffer.from(shown.rgba).equals(Buffer.from(decoded.rgba)), 'the preview is the PNG\'s pixels');
    const jpeg = await Download(session, 'download-jpeg', 'seal.jpg');
    assert.ok(jpeg.equals(RunCommand(command, { output: 'seal.jpg' })), 'the JPEG is what the command writes');
    await session.context.close();
  });
});

describe('text printed behind the seal', () => {
  // Two lines of a document under a realistic impression: the preview, the
  // PNG and print.txt against the copied command with that file.
  const lines = 'INVOICE No. 118 of 26 December\nPaid in full, with thanks';
  const cases = [
    { name: 'a classic seal on generated paper, the bundled sans at 18 px', setUp: async (page) => TypeGroup(page, 'cw', ['ACME TRADING LIMITED * LONDON *']), size: '18' },
    {
      name: 'a designed seal (the date stamp), in a font file of one\'s own',
      designed: true,
      setUp: async (page) => {
        await Select(page, 'preset', 'date-stamp');
        await page.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
      },
      font: '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
    },
  ];
  for (const c of cases) {
    it(`${c.name}: the page's image is the command line's with --print-text`, async (t) => {
      const session = await Open();
      const { page } = session;
      if (c.designed && !(await page.evaluate(() => window.zolvoPage.state.presets.length))) return t.skip('this build of the engine draws no designed seals');
      if (c.font && !fs.existsSync(c.font)) return t.skip(`no ${c.font}`);
      await c.setUp(page);
      await Type(page, 'seed', '41');
      await Select(page, 'realism', 'light');
      await Type(page, 'capture-strength', '0');
      await Type(page, 'print-text', lines);
      if (c.size) await Type(page, 'print-size', c.size);
      const files = { 'print.txt': Buffer.from(`${lines}\n`) };
      if (c.font) {
        await Select(page, 'print-font-kind', 'file');
        await (await page.$('[data-testid=print-font-file]')).uploadFile(c.font);
        await page.waitForFunction((name) => document.querySelector('[data-testid=command-line]').textContent.includes(`--print-font ${name}`), {}, path.basename(c.font));
        files[path.basename(c.font)] = fs.readFileSync(c.font);
      }
      const shown = await Preview(page);
      const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
      assert.match(command, /--print-text print\.txt/);
      if (c.size) assert.match(command, new RegExp(`--print-size ${c.size}\\b`));
      assert.ok((await Download(session, 'download-print-text', 'print.txt')).equals(files['print.txt']), 'print.txt holds the lines');
      const native = RunCommand(command, { output: 'seal.png', files });
      assert.ok((await Download(session, 'download-png', 'seal.png')).equals(native), `the PNG is what ${command} writes`);
      const decoded = await PngPixels(page, native);
      assert.ok(Buffer.from(shown.rgba).equals(Buffer.from(decoded.rgba)), 'the preview is the PNG\'s pixels');
      // Without the lines, another image: the text is really printed.
      await Type(page, 'print-text', '');
      assert.doesNotMatch(await page.$eval('[data-testid=command-line]', (el) => el.textContent), /--print-text/);
      assert.ok(!Buffer.from((await Preview(page)).rgba).equals(Buffer.from(shown.rgba)), 'the paper without the lines differs');
      assert.deepEqual(session.problems, []);
      await session.context.close();
    });
  }
});

describe('the seal spec', () => {
  // A seal with something in most fields, made on the page.
  async function MakeSeal(page) {
    await TypeGroup(page, 'cw', ["ООО 'РОМАШКА' * МОСКВА *", '', 'THIRD']);
    await TypeGroup(page, 'ccw', ['ВНИЗУ']);
    await Select(page, 'centre-kind', 'text');
    await TypeGroup(page, 'centre', ['ЦЕНТР', 'ДВА']);
    await Click(page, 'double-frame');
    await page.$eval('[data-testid=ink]', (el) => {
      el.value = '#7a1020';
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await Select(page, 'background', 'white');
    await Type(page, 'diameter', '42,5');
    await Type(page, 'seed', '4242');
    await Type(page, 'effect-lines', '700');
    await Type(page, 'effect-tolerance', '2');
    await Select(page, 'effect-pattern', '3');
    await Click(page, 'effect-apply');
    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '200');
    await Click(page, 'effect-apply');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 2);
  }
  const Command = (page) => page.$eval('[data-testid=command-line]', (el) => el.textContent);

  it('seal.json is what --print-spec writes for the copied command, and --spec of it makes the same PNG', async () => {
    const session = await Open();
    const { page } = session;
    await MakeSeal(page);
    const command = await Command(page);
    const spec = await Download(session, 'download-spec', 'seal.json');
    const dir = Scratch();
    const printed = spawnSync('bash', ['-c', command.replace(/^zolvo /, `${NATIVE} --print-spec `)], { cwd: dir });
    assert.equal(printed.status, 0, printed.stderr.toString());
    assert.equal(spec.toString(), printed.stdout.toString(), 'seal.json is the command line\'s spec');
    const png = await Download(session, 'download-png', 'seal.png');
    fs.writeFileSync(path.join(dir, 'seal.json'), spec);
    const run = spawnSync(NATIVE, ['--spec', 'seal.json', '-o', 'again.png'], { cwd: dir });
    assert.equal(run.status, 0, run.stderr.toString());
    assert.ok(png.equals(fs.readFileSync(path.join(dir, 'again.png'))), 'zolvo --spec seal.json draws the page\'s seal');
    await session.context.close();
  });

  it('a spec opened from a file or dropped on the page fills the fields; a faulty one is refused with its field', async () => {
    const maker = await Open();
    await MakeSeal(maker.page);
    const command = await Command(maker.page);
    const spec = await Download(maker, 'download-spec', 'seal.json');
    const png = await Download(maker, 'download-png', 'seal.png');
    await maker.context.close();
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'seal.json'), spec);

    const session = await Open({ languages: ['ru-RU'] });
    const { page } = session;
    await (await page.$('[data-testid=spec-file]')).uploadFile(path.join(dir, 'seal.json'));
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 2);
    assert.equal(await Command(page), command, 'the same command line');
    assert.ok((await Download(session, 'download-png', 'seal.png')).equals(png), 'the same seal');
    assert.match(await page.$eval('[data-testid=note-spec]', (el) => el.textContent), /seal\.json/);

    // Dropped on the page: another spec, with a field out of its range.
    const drop = (text, name) =>
      page.evaluate(
        (text, name) => {
          const data = new DataTransfer();
          data.items.add(new File([text], name, { type: 'application/json' }));
          document.querySelector('[data-testid=preview]').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        },
        text,
        name,
      );
    await drop('{"version": 1, "line": ["DROPPED"], "effects": [{"kind": "smear", "lines": 70000}]}', 'bad.json');
    await page.waitForFunction(() => document.querySelector('[data-testid=note-spec-error]').textContent !== '');
    assert.match(await page.$eval('[data-testid=note-spec-error]', (el) => el.textContent), /^bad\.json: effects\[0\]\.lines: .*65535/);
    assert.equal(await page.$eval('[data-testid=line-cw-1]', (el) => el.value), "ООО 'РОМАШКА' * МОСКВА *", 'nothing taken from a refused spec');
    await drop('{"version": 1, "line": ["DROPPED", "ON THE PAGE"], "picture": "logo.png"}', 'dropped.json');
    await page.waitForFunction(() => document.querySelector('[data-testid=line-cw-1]').value === 'DROPPED');
    assert.equal(await page.$eval('[data-testid=note-spec-error]', (el) => el.textContent), '');
    assert.match(await page.$eval('[data-testid=note-spec]', (el) => el.textContent), /dropped\.json: .*logo\.png/, 'the file it names is asked for');
    assert.equal(await page.$eval('[data-testid=line-cw-3]', (el) => el.value), '');
    assert.deepEqual(await page.evaluate(() => window.zolvoPage.state.history), []);
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });

  it('the page\'s address is a link to its seal: "copy link" opens the same seal elsewhere', async () => {
    const session = await Open();
    const { page } = session;
    await MakeSeal(page);
    const command = await Command(page);
    const png = await Download(session, 'download-png', 'seal.png');
    await session.context.overridePermissions(server.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await Click(page, 'copy-link');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(link, /#spec=[A-Za-z0-9_-]+$/);
    await page.waitForFunction((link) => location.href === link, {}, link);
    await session.context.close();
    // A browser that has never seen the page, and one showing another seal.
    for (const how of ['opened afresh', 'followed in an open page']) {
      const other = how === 'opened afresh' ? await OpenPage(browser, link) : await Open();
      if (how !== 'opened afresh') {
        await Type(other.page, 'line-cw-1', 'ANOTHER SEAL');
        await other.page.goto(link);
        await other.page.waitForFunction(() => document.querySelector('[data-testid=line-cw-3]').value === 'THIRD');
      }
      assert.equal(await Command(other.page), command, how);
      assert.ok((await Download(other, 'download-png', 'seal.png')).equals(png), `the same seal from the link, ${how}`);
      assert.deepEqual(other.problems, []);
      await other.context.close();
    }
  });
});

describe('fonts', () => {
  const face = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

  it('an uploaded outline font letters any script as the command line does', async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'line-cw-1', 'ΣΦΡΑΓΙΣ * Ελλάδα * ŁÓDŹ *');
    await Type(page, 'line-cw-2', 'ОДИН 中 ДВА');
    await Select(page, 'font-kind', 'file');
    await (await page.$('[data-testid=font-file]')).uploadFile(face);
    await page.waitForFunction(() => window.zolvoPage.state.font && window.zolvoPage.state.font.loaded);
    assert.match(await page.$eval('[data-testid=font-message]', (el) => el.textContent), /DejaVu Sans/);
    assert.match(await page.$eval('#note-line-cw-2', (el) => el.textContent), /中/);
    assert.equal(await page.$eval('#note-line-cw-1', (el) => el.textContent), '');
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /^zolvo .* --font DejaVuSans\.ttf --allow-missing /);
    const png = await Download(session, 'download-png', 'seal.png');
    const files = { 'DejaVuSans.ttf': fs.readFileSync(face) };
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files })), 'the PNG is what the command writes');
    const svg = await Download(session, 'download-svg', 'seal.svg');
    assert.ok(svg.equals(RunCommand(command, { output: 'seal.svg', files })), 'so is the SVG, glyphs as outlines');
    await Select(page, 'font-kind', 'bundled');
    await page.waitForFunction(() => !/--font/.test(document.querySelector('[data-testid=command-line]').textContent));
    await session.context.close();
  });

  const collection = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc';
  it('a face of a font collection, as --font-index picks it', { skip: !fs.existsSync(collection) && 'no Noto CJK' }, async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'line-cw-1', '中华人民共和国 * 北京 * ');
    await Select(page, 'font-kind', 'file');
    await (await page.$('[data-testid=font-file]')).uploadFile(collection);
    await page.waitForFunction(() => window.zolvoPage.state.font && window.zolvoPage.state.font.loaded);
    await Type(page, 'font-face', '2');
    await page.$eval('[data-testid=font-face]', (el) => el.dispatchEvent(new Event('change', { bubbles: true })));
    await page.waitForFunction(() => window.zolvoPage.state.font.face === 2);
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--font NotoSansCJK-Regular\.ttc --font-index 2 /);
    const png = await Download(session, 'download-png', 'seal.png');
    const files = { 'NotoSansCJK-Regular.ttc': fs.readFileSync(collection) };
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png', files })));
    await session.context.close();
  });

  it('a file that is no font is refused with its reason and the letters stay', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    fs.writeFileSync(path.join(dir, 'notes.ttf'), 'not a font\n');
    await Type(page, 'line-cw-1', 'STILL BUNDLED');
    await Select(page, 'font-kind', 'file');
    await (await page.$('[data-testid=font-file]')).uploadFile(path.join(dir, 'notes.ttf'));
    await page.waitForFunction(() => window.zolvoPage.state.font && window.zolvoPage.state.font.refused);
    assert.match(await page.$eval('[data-testid=font-message]', (el) => el.textContent), /notes\.ttf/);
    await AssertSameSeal(session, ClassicRun({ clockwise: ['STILL BUNDLED'] }), 'with the bundled font');
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });
});

describe('new versions', () => {
  // The site as deployed: first the build under test, its files dated a year
  // back (so the browser's HTTP cache takes them as fresh for weeks), then a
  // second build over it: another page title and another version in the
  // service worker, as a build with a changed file has.
  it('a new build is stored from the network, waits, and is told; Reload brings it in with the work kept', async () => {
    const root = Scratch('zolvo-site-');
    fs.cpSync(WEB_ROOT, root, { recursive: true });
    const old = new Date(Date.now() - 365 * 24 * 3600 * 1000);
    for (const name of fs.readdirSync(root)) fs.utimesSync(path.join(root, name), old, old);
    const site = await StartServer(root);
    const session = await OpenPage(browser, site.url);
    const { page } = session;
    try {
      const version = () =>
        page.evaluate(async () => {
          const names = await caches.keys();
          return names.filter((n) => n.startsWith('zolvo-'));
        });
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller)
          await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
      });
      const first = await version();
      assert.equal(first.length, 1);
      // The new build comes right after the keys, before the address has
      // caught up with them.
      await Type(page, 'line-cw-1', 'SAME SEAL IN THE NEW BUILD');
      assert.equal(await page.$eval('[data-testid=update]', (el) => el.hidden), true, 'no notice without a new build');

      const index = path.join(root, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>zolvo</title>', '<title>zolvo, the second build</title>'));
      const worker = path.join(root, 'sw.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'second-build'"));
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await page.waitForSelector('[data-testid=update]:not([hidden])');
      // Till asked, the page stays on its build.
      assert.equal(await page.title(), 'zolvo');
      await Click(page, 'update-reload');
      // The reload: waited for by what it brings (the page also changes its
      // address in place, which is no reload).
      await page.waitForFunction(() => document.title === 'zolvo, the second build' && window.zolvoPage && window.zolvoPage.state.restored);
      await page.evaluate(() => window.zolvoPage.ready);
      assert.equal(await page.title(), 'zolvo, the second build', 'the new build, not the old page from the HTTP cache');
      assert.deepEqual(await version(), ['zolvo-second-build'], 'the store of the new build alone');
      assert.equal(await page.$eval('[data-testid=line-cw-1]', (el) => el.value), 'SAME SEAL IN THE NEW BUILD');
      assert.equal(await page.$eval('[data-testid=update]', (el) => el.hidden), true);
      assert.deepEqual(session.problems, []);
    } finally {
      await session.context.close();
      await site.stop();
    }
  });
});

describe('the work over a slow reload', () => {
  // The address follows the keys a moment late, and the browser takes the
  // address to reload when the reload starts; the page it is leaving still
  // runs till the new one comes, and brings its address up to date
  // meanwhile. The keys are kept all the same.
  it('a reload slow to come, right after a key, keeps every key', async () => {
    const root = Scratch('zolvo-site-');
    fs.cpSync(WEB_ROOT, root, { recursive: true });
    fs.rmSync(path.join(root, 'sw.js')); // no offline copy: the reload goes to the (slowed) network
    const site = await StartServer(root);
    const session = await OpenPage(browser, site.url);
    const { page } = session;
    try {
      await Type(page, 'line-cw-1', 'FIRST');
      await page.waitForFunction(() => !window.zolvoPage.state.addressTimer && location.hash.length > 1);
      await Type(page, 'line-cw-1', 'SECOND AND LAST');
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      const slow = (latency) => cdp.send('Network.emulateNetworkConditions', { offline: false, latency, downloadThroughput: -1, uploadThroughput: -1 });
      await slow(1500);
      await page.reload({ timeout: 120000 });
      await slow(0);
      await page.evaluate(() => window.zolvoPage.ready);
      assert.equal(await page.$eval('[data-testid=line-cw-1]', (el) => el.value), 'SECOND AND LAST');
      assert.deepEqual(session.problems, []);
    } finally {
      await session.context.close();
      await site.stop();
    }
  });
});

describe('page', () => {
  it('speaks the browser language first and switches', async () => {
    const ru = await Open({ languages: ['ru-RU', 'ru'] });
    assert.equal(await ru.page.$eval('html', (el) => el.lang), 'ru');
    assert.equal(await ru.page.$eval('[data-testid=effect-apply]', (el) => el.textContent), 'Применить');
    await Click(ru.page, 'lang-en');
    assert.equal(await ru.page.$eval('[data-testid=effect-apply]', (el) => el.textContent), 'Apply');
    await ru.context.close();
    const en = await Open({ languages: ['de-DE', 'en-US'] });
    assert.equal(await en.page.$eval('html', (el) => el.lang), 'en');
    await en.context.close();
  });

  it('notes characters the font lacks beside their field', async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'line-cw-2', 'ZOLVO ✓');
    const note = await page.$eval('#note-line-cw-2', (el) => el.textContent);
    assert.match(note, /✓/);
    assert.equal(await page.$eval('#note-line-cw-1', (el) => el.textContent), '');
    // The copied command draws them blank as the page does.
    const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
    assert.match(command, /--allow-missing/);
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(command, { output: 'seal.png' })), `the PNG download is what ${command} writes`);
    await session.context.close();
  });

  it('notes a diameter the command line would refuse and writes none; any other reaches the file as typed', async () => {
    const session = await Open();
    const { page } = session;
    await Type(page, 'line-cw-1', 'SIZE');
    // Never another number than the one typed: a thousands separator, two
    // commas or a letter is refused, not read as some other size.
    for (const refused of ['20000', '-5', '0', '1,234.5', '40,5,1', '40 5', '4O']) {
      await Type(page, 'diameter', refused);
      assert.match(await page.$eval('#note-diameter', (el) => el.textContent), /10000/, refused);
      assert.doesNotMatch(await page.$eval('[data-testid=command-line]', (el) => el.textContent), /--diameter/, refused);
    }
    // A decimal comma is a decimal point, in either language.
    for (const [lang, typed, written] of [['en', '40,5', '40.5'], ['ru', '40,5', '40.5'], ['ru', '38.12345', '38.12345']]) {
      await Click(page, `lang-${lang}`);
      await Type(page, 'diameter', typed);
      assert.equal(await page.$eval('#note-diameter', (el) => el.textContent), '', typed);
      assert.equal(await page.$eval('[data-testid=diameter]', (el) => el.value), typed, 'the field keeps what was typed');
      const command = await page.$eval('[data-testid=command-line]', (el) => el.textContent);
      assert.match(command, new RegExp(`--diameter ${written.replace('.', '\\.')}( |$)`));
      const png = await Download(session, 'download-png', 'seal.png');
      assert.ok(png.equals(RunCommand(command, { output: 'seal.png' })), `the PNG download is what ${command} writes`);
    }
    await session.context.close();
  });

  it('spreads pasted lines over the fields and notes those left out', async () => {
    const session = await Open();
    const { page } = session;
    await page.$eval('[data-testid=line-cw-4]', (el) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'FOURTH\r\nFIFTH\r\nSIXTH\r\nSEVENTH\r\n');
      el.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    assert.equal(await page.$eval('[data-testid=line-cw-5]', (el) => el.value), 'FIFTH');
    assert.match(await page.$eval('#note-line-cw-5', (el) => el.textContent), /2 pasted lines/);
    await AssertSameSeal(session, ClassicRun({ clockwise: ['', '', '', 'FOURTH', 'FIFTH'] }), 'pasted lines');
    await session.context.close();
  });

  it('puts the preview above the fields in one column on a phone, and keeps it in view', async () => {
    const session = await Open({ width: 390, height: 844 });
    const { page } = session;
    const box = (selector) => page.$eval(selector, (el) => el.getBoundingClientRect().toJSON());
    const preview = await box('[data-testid=preview]');
    assert.ok(preview.bottom <= (await box('[data-testid=line-cw-1]')).top, 'the preview comes first');
    assert.ok(preview.width <= 390 && preview.width > 300, `the seal fills the width (${preview.width})`);
    const scrollWidth = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(scrollWidth <= 390, `no sideways scrolling (${scrollWidth})`);
    // Down at the save buttons, the seal is still on the screen, and a field
    // the keyboard moves to is not hidden under it.
    await page.focus('[data-testid=seed]');
    const seen = await box('[data-testid=preview]');
    assert.ok(seen.top >= 0 && seen.bottom <= 844, `the preview stays in view (${seen.top}..${seen.bottom})`);
    const seed = await box('[data-testid=seed]');
    assert.ok(seed.top >= seen.bottom, `the focused field is below the preview (${seed.top} < ${seen.bottom})`);
    await session.context.close();
  });

  it('lays out in both languages from a phone to a desktop', async () => {
    const session = await Open({ width: 390, height: 844 });
    const { page } = session;
    for (const lang of ['en', 'ru'])
      for (const [width, height] of [[390, 844], [720, 900], [760, 900], [800, 900], [860, 900], [1280, 900]]) {
        await page.setViewport({ width, height });
        await Click(page, `lang-${lang}`);
        const where = `${lang} at ${width} px`;
        const seal = await page.$eval('[data-testid=preview]', (c) => c.getBoundingClientRect().width);
        if (width >= 720) assert.ok(seal >= 400, `${where}: the seal is ${seal} px wide`);
        // A choice shows its whole text in its box.
        const cut = await page.evaluate(() => {
          const measure = document.createElement('canvas').getContext('2d');
          return [...document.querySelectorAll('select')].flatMap((select) => {
            const style = getComputedStyle(select);
            measure.font = style.font;
            // The room left of the arrow: the box less its padding and the arrow's.
            const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
            return [...select.options].filter((o) => measure.measureText(o.text).width > room).map((o) => `${select.id}: ${o.text}`);
          });
        });
        assert.deepEqual(cut, [], `${where}: options wider than their box`);
        // Switches are targets a finger can hit: the box and its words.
        const small = await page.$$eval('input[type=checkbox]', (boxes) =>
          boxes
            .filter((b) => b.getClientRects().length > 0)
            .map((b) => ({ id: b.id, own: b.getBoundingClientRect(), label: b.closest('label').getBoundingClientRect() }))
            .filter((b) => b.own.width < 24 || b.own.height < 24 || b.label.height < 44)
            .map((b) => `${b.id}: ${b.own.width} x ${b.own.height}, label ${b.label.height} high`),
        );
        assert.deepEqual(small, [], `${where}: small switches`);
        // The command line is shown whole, and no option's name is broken.
        const command = await page.$eval('[data-testid=command-line]', (el) => ({ scroll: el.scrollHeight, client: el.clientHeight }));
        assert.ok(command.scroll <= command.client, `${where}: the command line is cut (${command.scroll} > ${command.client})`);
        const broken = await page.$$eval('[data-testid=command-line] .option', (options) => options.filter((o) => o.getClientRects().length > 1).map((o) => o.textContent));
        assert.deepEqual(broken, [], `${where}: options broken over lines`);
      }
    await session.context.close();
  });

  it('moves nothing while loading, nor when the status changes', async () => {
    for (const languages of [['en-GB'], ['ru-RU']]) {
      const session = await Open({ languages, width: 760, height: 900 });
      const { page } = session;
      assert.deepEqual(await page.evaluate(() => window.zolvoLayoutShifts), [], `${languages}: layout shifts at load`);
      // The longest statuses, on a phone: the seal stays where it is.
      await page.setViewport({ width: 390, height: 844 });
      await TypeGroup(page, 'cw', ['ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ * РОМАШКА * ', 'МОСКВА']);
      const offset = () => page.$eval('[data-testid=preview]', (c) => c.getBoundingClientRect().top - c.closest('section').getBoundingClientRect().top);
      const before = await offset();
      await Click(page, 'effect-apply');
      await page.waitForFunction(() => window.zolvoPage.state.history.length === 1 && !document.body.hasAttribute('aria-busy'));
      assert.equal(await offset(), before, `${languages}: the preview moved when the status changed`);
      const status = await page.$eval('[data-testid=preview-status]', (el) => el.getClientRects().length);
      assert.equal(status, 1, 'the status keeps to one line');
      await session.context.close();
    }
  });

  it('names the effect patterns as --help does, and quotes a missing quotation mark plainly', async () => {
    // The pattern option's help: "... 1 top, 2 bottom, ... 0 from a point outwards".
    const names = (env) => {
      const help = spawnSync(NATIVE, ['--help'], { env: { ...process.env, ...env } }).stdout.toString();
      const option = help.slice(help.indexOf('--pattern'));
      const text = option.slice(0, option.search(/\n\s+-/)).replace(/\s+/g, ' ');
      const pairs = text.slice(text.indexOf(':') + 1).split(',').map((p) => /^(\d) (.+?)(?: \(.*\))?$/.exec(p.trim()));
      return new Map(pairs.map((m) => [m[1], m[2]]));
    };
    const session = await Open();
    const { page } = session;
    for (const [lang, env] of [['en', { LANG: 'en_GB.UTF-8', LANGUAGE: 'en' }], ['ru', { LANG: 'ru_RU.UTF-8', LANGUAGE: 'ru' }]]) {
      await Click(page, `lang-${lang}`);
      const help = names(env);
      const shown = await page.$$eval('[data-testid=effect-pattern] option', (options) => options.map((o) => [o.value, o.text]));
      assert.equal(shown.length, 10);
      for (const [value, text] of shown) assert.equal(text, `${value} — ${help.get(value)}`, `${lang}: pattern ${value}`);
    }
    await Click(page, 'lang-ru');
    await Type(page, 'line-cw-1', 'ООО «РОМАШКА»');
    assert.equal(await page.$eval('#note-line-cw-1', (el) => el.textContent), 'В шрифте нет „«“, „»“: на их месте пусто.');
    await session.context.close();
  });

  it('zooms to 1:1 and back', async () => {
    const session = await Open();
    const { page } = session;
    const width = () => page.$eval('[data-testid=preview]', (c) => c.getBoundingClientRect().width);
    await Click(page, 'zoom');
    assert.equal(await width(), 768);
    await Click(page, 'zoom');
    assert.notEqual(await width(), 768);
    await session.context.close();
  });

  it('is reached from the keyboard: Tab to a line, type, Tab to Apply, Enter', async () => {
    const session = await Open();
    const { page } = session;
    await page.focus('[data-testid=lang-en]');
    let id = '';
    for (let i = 0; i < 10 && id !== 'line-cw-1'; ++i) {
      await page.keyboard.press('Tab');
      id = await page.evaluate(() => document.activeElement.id);
    }
    assert.equal(id, 'line-cw-1');
    await page.keyboard.type('KEYS');
    await page.focus('[data-testid=effect-apply]');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 1 && !document.body.hasAttribute('aria-busy'));
    // Undo and Redo turn themselves off at the ends of the history; the
    // keyboard's place stays on a button.
    await page.focus('[data-testid=undo]');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zolvoPage.state.redo.length === 1);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'redo');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 1 && !document.body.hasAttribute('aria-busy'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'undo');
    await session.context.close();
  });

  it('keeps the work over a reload and Back: the fields, the effect history, the seed and the files', async () => {
    const session = await Open();
    const { page } = session;
    const dir = Scratch();
    const picture = PaletteBmp(40, 40, (x, y) => ((x >> 3) + (y >> 3)) % 2);
    fs.writeFileSync(path.join(dir, 'logo.bmp'), picture);
    await TypeGroup(page, 'cw', ['KEPT * OVER * A RELOAD', '', 'THIRD']);
    await TypeGroup(page, 'ccw', ['BELOW']);
    await Click(page, 'double-frame');
    await Select(page, 'centre-kind', 'picture');
    await (await page.$('[data-testid=picture]')).uploadFile(path.join(dir, 'logo.bmp'));
    await page.waitForFunction(() => window.zolvoPage.state.picture && window.zolvoPage.state.picture.status === 'drawn');
    await Type(page, 'diameter', '40,5');
    await Type(page, 'seed', '31337');
    for (const [kind, lines, pattern] of [['smear', '800', '3'], ['knock-out', '500', '0'], ['smear', '300', '9']]) {
      await Select(page, 'effect-kind', kind);
      await Type(page, 'effect-lines', lines);
      await Select(page, 'effect-pattern', pattern);
      await Click(page, 'effect-apply');
    }
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 3 && !document.body.hasAttribute('aria-busy'));
    await Click(page, 'undo');
    await page.waitForFunction(() => window.zolvoPage.state.redo.length === 1 && !document.body.hasAttribute('aria-busy'));
    // The seed field emptied: the effects keep the seed they had.
    await Type(page, 'seed', '');
    const look = () =>
      page.evaluate(() => ({
        fields: [...document.querySelectorAll('#fields input:not([type=file]), #fields select')].map((el) => [el.id, el.type === 'checkbox' ? el.checked : el.value]),
        history: window.zolvoPage.state.history,
        redo: window.zolvoPage.state.redo,
        seed: window.zolvoPage.state.seed,
        command: document.querySelector('[data-testid=command-line]').textContent,
      }));
    const before = await look();
    const png = await Download(session, 'download-png', 'seal.png');
    assert.ok(png.equals(RunCommand(before.command, { output: 'seal.png', files: { 'logo.bmp': picture } })), 'the seal before the reload is the command line\'s');
    const again = async (what) => {
      await page.evaluate(() => window.zolvoPage.ready);
      await page.waitForFunction(() => window.zolvoPage.state.picture && window.zolvoPage.state.picture.status === 'drawn');
      assert.deepEqual(await look(), before, `${what}: the same work`);
      assert.match(await page.$eval('[data-testid=picture-kept]', (el) => el.textContent), /logo\.bmp/);
      const after = await Download(session, 'download-png', 'seal.png');
      assert.ok(after.equals(png), `${what}: the same seal`);
    };
    await page.reload();
    await again('after a reload');
    await page.goto('about:blank');
    await page.goBack();
    await again('after Back');
    // A reload right after a key, before the address has caught up with it.
    await Type(page, 'line-cw-3', 'THIRD AND LAST');
    await page.reload();
    await page.evaluate(() => window.zolvoPage.ready);
    assert.equal(await page.$eval('[data-testid=line-cw-3]', (el) => el.value), 'THIRD AND LAST');
    // Redo still brings back the run taken back before the reload.
    await Click(page, 'redo');
    await page.waitForFunction(() => window.zolvoPage.state.history.length === 3 && !document.body.hasAttribute('aria-busy'));
    assert.deepEqual(session.problems, []);
    await session.context.close();
  });

  it('can be installed and works with no network once loaded', async () => {
    const session = await Open();
    const { page } = session;
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    });
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    // The tests' browser contexts are private windows, where nothing installs.
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
    assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
    await page.setOfflineMode(true);
    await page.reload();
    await page.evaluate(() => window.zolvoPage.ready);
    await Type(page, 'line-cw-1', 'OFFLINE');
    const shown = InkOfRgba(await CanvasPixels(page), CLASSIC_INK);
    assert.equal(Difference(shown, InkOfBmp(ClassicRun({ clockwise: ['OFFLINE'] }))), '');
    // The effects' worker comes from the store too.
    await Type(page, 'seed', '5');
    await Select(page, 'effect-kind', 'knock-out');
    await Type(page, 'effect-lines', '700');
    await Click(page, 'effect-apply');
    const worn = InkOfRgba(await CanvasPixels(page), CLASSIC_INK);
    assert.equal(Difference(worn, InkOfBmp(ClassicRun({ clockwise: ['OFFLINE'], keys: 'N Y 2 700\n9\nN N\n', seed: 5 }))), '');
    assert.ok(await page.evaluate(() => window.zolvoPage.state.workerTimings.length > 0), 'worn by the worker');
    await page.setOfflineMode(false);
    await session.context.close();
  });
});
