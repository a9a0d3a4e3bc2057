// The page's second engine session, in a worker: the page keeps it in step
// (the same fonts and picture, by the same calls) and sends it the seal to
// wear, the effect runs and the seed; it answers with the worn seal's
// pixels, and with the image files of it. Runs already applied with the same
// seal and seed are kept (the session's own cache), so undo, redo and a new
// run cost only what changed. A designed seal or a realistic impression
// comes as its spec document, drawn as the command line draws it.
import { loadEngine } from './engine.js';

let engine = null;
let session = null;
let composed = null; // the request the session holds composed, as JSON
const files = {}; // the files a spec document names: {font, picture, paper} bytes
const queue = [];
let draining = false;

const ready = loadEngine().then((made) => {
  engine = made;
  session = new engine.SealSession();
});

self.onmessage = (event) => {
  queue.push(event.data);
  if (!draining) Drain();
};

async function Drain() {
  draining = true;
  await ready;
  while (queue.length) Handle(queue.shift());
  draining = false;
}

// A spec document drawn: {pixels, width, height}, its RGBA rows as the PNG
// the command line writes holds them (no image file made nor decoded), or
// {png} from an engine without render(), or {error}.
function DrawDocument(text) {
  if (!engine.render) return { png: session.specFile('png', text) };
  const made = engine.render(text, { formats: [], pixels: true, truth: false, ...files });
  return made.ok ? { pixels: made.pixels, width: made.width, height: made.height } : { error: made.error };
}

function Handle(m) {
  if (m.call) {
    session[m.call](...m.args);
    composed = null;
  } else if (m.files) {
    for (const [key, bytes] of Object.entries(m.files)) {
      if (bytes) files[key] = bytes;
      else delete files[key];
    }
  } else if (m.document) {
    const started = performance.now();
    const drawn = DrawDocument(m.document);
    const milliseconds = performance.now() - started;
    const bytes = drawn.pixels || drawn.png;
    postMessage({ document: true, view: m.view, asked: m.asked, from: m.from, transparent: m.transparent, milliseconds, ...drawn }, bytes ? [bytes.buffer] : []);
  } else if (m.render) {
    const made = engine.render(m.text, { ...m.options, ...files });
    // Each file a copy of its own, not a view of the engine's memory.
    const out = {};
    for (const [key, value] of Object.entries(made)) out[key] = value instanceof Uint8Array ? value.slice() : value;
    postMessage({ file: m.render, bytes: out });
  } else if (m.file) {
    postMessage({ file: m.file, bytes: session[m.kind](...m.args) });
  } else {
    const key = JSON.stringify(m.request);
    if (key !== composed) {
      session.compose(m.request);
      composed = key;
    }
    const milliseconds = session.applyEffects(m.seed, m.runs).milliseconds;
    const rgba = new Uint8Array(session.rgba(m.ink, m.transparent, m.paper));
    postMessage({ view: m.view, asked: m.asked, rgba, transparent: m.transparent, milliseconds }, [rgba.buffer]);
  }
}
