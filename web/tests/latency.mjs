// Measures how long the preview takes to follow a keystroke (not a test:
// numbers depend on the machine). Types into the page and reports, for a
// few seals, the median and the worst time from the key to the new pixels
// and to the next frame, and the longest the page's thread was busy with a
// key's events (the Event Timing API: keydown to the end of its input
// handler). Usage: node web/tests/latency.mjs [WORD] (WORD: only the seals
// whose name has it, e.g. designed).
import { Click, LaunchBrowser, OpenPage, Select, StartServer, Type } from './support.mjs';

const server = await StartServer();
const browser = await LaunchBrowser();
const long = 'ABCDEFGHIJ KLMNOPQRS TUVWXYZ АБВГДЕЖЗИЙ КЛМНОПР СТУФХЦЧ '.slice(0, 60);

async function Measure(name, prepare, field, text) {
  if (process.argv[2] && !name.includes(process.argv[2])) return;
  const { page, context } = await OpenPage(browser, server.url);
  await prepare(page);
  await page.evaluate(() => window.zolvoPage.settled());
  await page.evaluate(() => {
    window.zolvoPage.state.timings.length = 0;
    window.zolvoPage.state.workerTimings.length = 0;
    window.zolvoBusy = [];
    window.zolvoLong = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'keydown' || e.name === 'input' || e.name === 'keypress') window.zolvoBusy.push(e.processingEnd - e.processingStart);
    }).observe({ type: 'event', durationThreshold: 0, buffered: false });
    new PerformanceObserver((list) => (window.zolvoLong += list.getEntries().length)).observe({ type: 'longtask' });
  });
  const keys = [...text];
  for (const k of keys) {
    await page.keyboard.type(k);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  await page.focus(`[data-testid=${field}]`);
  await page.evaluate(() => window.zolvoPage.settled());
  const t = await page.evaluate(() => window.zolvoPage.state.timings.map((x) => ({ ...x })));
  const busy = await page.evaluate(() => ({ worst: Math.max(0, ...window.zolvoBusy), long: window.zolvoLong }));
  const worn = (await page.evaluate(() => [...window.zolvoPage.state.workerTimings])).sort((a, b) => a - b);
  const stat = (k) => {
    const v = t.map((x) => x[k]).filter((x) => x !== null).sort((a, b) => a - b);
    if (!v.length) return 'none here';
    return `median ${v[Math.floor(v.length / 2)].toFixed(1)} ms, worst ${v[v.length - 1].toFixed(1)} ms`;
  };
  console.log(
    `${name} (${t.length} keys): compose (the engine's drawing, for a seal document) ${stat('compose')}; to pixels ${stat('total')}; to frame ${stat('frame')}` +
      (t.some((x) => x.asked !== undefined) ? `; asked of the worker ${stat('asked')}; its answer back ${stat('answered')}` : '') +
      `; the thread busy with a key's events at most ${busy.worst.toFixed(1)} ms; ${busy.long} long tasks` +
      (worn.length ? `; the worker's worn seal shown after median ${worn[Math.floor(worn.length / 2)].toFixed(1)} ms (${worn.length} of them)` : ''),
  );
  await context.close();
}

try {
  await Measure('typical seal: two lines round the emblem', async (p) => {
    await Type(p, 'line-cw-1', 'ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ *');
    await p.focus('[data-testid=line-cw-2]');
  }, 'line-cw-2', 'РОМАШКА * МОСКВА *');
  await Measure('heavy seal: five and five lines of 60, three centre lines', async (p) => {
    for (let n = 1; n <= 5; ++n) await Type(p, `line-cw-${n}`, long);
    await p.click('#ccw-block summary');
    for (let n = 1; n <= 5; ++n) await Type(p, `line-ccw-${n}`, long);
    await Select(p, 'centre-kind', 'text');
    await Type(p, 'line-centre-1', 'ЦЕНТР');
    await Type(p, 'line-centre-2', 'ОДИН ДВА');
    await p.focus('[data-testid=line-centre-3]');
  }, 'line-centre-3', 'ТРИ ЧЕТЫРЕ');
  await Measure('typical seal with a smear of 500 lines and a knock-out of 300 on it', async (p) => {
    await Type(p, 'line-cw-1', 'ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ *');
    await Type(p, 'seed', '7');
    await Click(p, 'effect-apply');
    await Select(p, 'effect-kind', 'knock-out');
    await Type(p, 'effect-lines', '300');
    await Click(p, 'effect-apply');
    await p.waitForFunction(() => window.zolvoPage.state.history.length === 2 && !document.body.hasAttribute('aria-busy'));
    await p.focus('[data-testid=line-cw-2]');
  }, 'line-cw-2', 'РОМАШКА * МОСКВА *');
  await Measure('the same seal with a smear of 65535 lines in the history (applied by the worker)', async (p) => {
    await Type(p, 'line-cw-1', 'ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ *');
    await Type(p, 'seed', '7');
    await Type(p, 'effect-lines', '65535');
    await Click(p, 'effect-apply');
    await p.focus('[data-testid=line-cw-2]');
  }, 'line-cw-2', 'РОМАШКА * МОСКВА *');
  // Designed seals, drawn by the worker from their seal documents (where the
  // engine draws designed seals): keys into a centre line and into a ring.
  // The field emptied first, then its text typed key by key.
  const preset = (name, field) => async (p) => {
    await p.waitForFunction(() => window.zolvoPage.state.presets.length);
    await Select(p, 'preset', name);
    await p.waitForFunction(() => window.zolvoPage.state.spec && window.zolvoPage.state.spec.design);
    await Type(p, field, '');
    await p.focus(`[data-testid=${field}]`);
  };
  await Measure('a designed seal (the Russian company preset, 947 px): a centre line', preset('ru-company', 'line-centre-1'), 'line-centre-1', '«ВЕКТОР»');
  await Measure('a designed seal, the same preset: the second line round the ring', preset('ru-company', 'line-cw-2'), 'line-cw-2', 'ИНН 7701234567 * КПП 770101001 *');
  await Measure('a designed seal: a round date stamp (the date-stamp preset)', preset('date-stamp', 'line-centre-1'), 'line-centre-1', '26.12.2026');
} finally {
  await browser.close();
  await server.stop();
}
