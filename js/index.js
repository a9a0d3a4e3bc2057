// zolvo for JavaScript: a seal document (the JSON `zolvo --spec` reads)
// rendered by the engine the page runs, compiled to WebAssembly, into the
// command line's own bytes.
import { loadEngine, loadFont, NodeModule } from './engine.js';
import PRESETS from './presets.js';

export { loadEngine, loadFont };

// A seal document the engine refuses: path is the field ("line[0]",
// "design.top[0].size"; "" when it is no one field's), reason the words.
export class SpecError extends Error {
  constructor(path, reason) {
    super(path ? `${path}: ${reason}` : reason);
    this.name = 'SpecError';
    this.path = path;
    this.reason = reason;
  }
}

// "name: path: reason" (the engine's message for the document named name)
// split into its field and reason.
const FIELD = /^([a-z_]+(\[[0-9]+\])?(\.[a-z_]+(\[[0-9]+\])?)*): (.*)$/s;
function ErrorOf(message, name) {
  let text = String(message);
  if (text.startsWith(`${name}: `)) text = text.slice(name.length + 2);
  else if (text.startsWith(`${name}:`)) return new SpecError('', `line ${text.slice(name.length + 1)}`);
  const m = FIELD.exec(text);
  return m ? new SpecError(m[1], m[5]) : new SpecError('', text);
}

// The built-in presets, in name order: [{name, description, spec}], spec the
// seal document as an object (render takes it as it is), as --preset NAME
// reads it: the preset's file without its description.
export function presets() {
  return PRESETS.map(({ name, text }) => {
    const { description = '', ...spec } = JSON.parse(text);
    return { name, description, spec };
  });
}

const NAME = 'seal.json';
const IS_NODE = typeof process === 'object' && Boolean(process.versions && process.versions.node);

// The bytes of a file the document names: from options.files, else (in Node)
// read from the disk, relative to options.dir or the working directory.
async function FileBytes(name, field, options) {
  const given = options.files && options.files[name];
  if (given !== undefined) return given instanceof Uint8Array ? given : new Uint8Array(given);
  if (IS_NODE) {
    const fs = await NodeModule('fs/promises');
    const path = await NodeModule('path');
    try {
      return new Uint8Array(await fs.readFile(path.resolve(options.dir || '.', name)));
    } catch (e) {
      throw new SpecError(field, `cannot read "${name}": ${e.message}`);
    }
  }
  throw new SpecError(field, `no bytes given for "${name}"; pass them as options.files["${name}"]`);
}

// The seal a document describes: {png, svg, pdf, truth, width, height,
// pixels}. spec: the document as an object or as its JSON text. options:
// {seed} over the document's, {formats} the image files to make (default
// all the engine makes: "png", "svg", "pdf"), {files} the bytes of the files
// it names by name, {dir} where Node reads the others from. Rejects with a
// SpecError naming the field for a document the engine refuses.
export async function render(spec, options = {}) {
  let document;
  if (typeof spec === 'string') {
    try {
      document = JSON.parse(spec);
    } catch (e) {
      throw new SpecError('', `not JSON: ${e.message}`);
    }
  } else if (spec && typeof spec === 'object' && !Array.isArray(spec)) {
    document = spec;
  } else {
    throw new SpecError('', 'a seal document is a JSON object ({"version": 1, ...}) or its text');
  }
  if (options.seed !== undefined) document = { ...document, seed: options.seed };
  const text = typeof spec === 'string' && options.seed === undefined ? spec : JSON.stringify(document);

  const engine = await loadEngine();
  const read = engine.readSpec(text, NAME);
  if (!read.ok) throw ErrorOf(read.error, NAME);
  const full = JSON.parse(read.text);

  // The image files to make, each refused as the command line refuses it:
  // asked for by name, with a SpecError; by default, left out.
  const designed = full.design !== null && full.design !== undefined;
  const kinds = [];
  for (const kind of ['png', 'svg', 'pdf']) {
    if (!(options.formats || ['png', 'svg', 'pdf']).includes(kind)) continue;
    const refusal =
      kind === 'png'
        ? null
        : kind === 'pdf' && !designed
          ? new SpecError('design', 'a PDF is made of a designed seal\'s outlines; give the document a design')
          : VectorRefusal(full, kind);
    if (refusal && options.formats) throw refusal;
    if (!refusal) kinds.push(kind);
  }
  const made = await Rendered(engine, text, full, kinds, options);
  if (made.svg) made.svg = new TextDecoder().decode(made.svg);
  return made;
}

// The document's fields that name files, and the engine's options for their bytes.
const FILE_FIELDS = { font: 'font', picture: 'picture', paper: 'paper', print_text: 'printText', print_font: 'printFont' };

// The bytes of the files the document names, for the engine.
async function NamedFiles(full, options) {
  const files = {};
  for (const [field, option] of Object.entries(FILE_FIELDS))
    if (typeof full[field] === 'string' && !(field === 'paper' && full[field] === 'generated'))
      files[option] = await FileBytes(full[field], field, options);
  return files;
}

// The engine's message as a SpecError: the reader's ("seal.json: path:
// reason"), or one about a file the document names ("NAME: reason").
function EngineError(message, full) {
  for (const field of Object.keys(FILE_FIELDS))
    if (typeof full[field] === 'string' && message.startsWith(`${full[field]}: `))
      return new SpecError(field, message.slice(full[field].length + 2));
  return ErrorOf(message, NAME);
}

// Through the engine's render: every file in one pass over the document.
async function Rendered(engine, text, full, kinds, options) {
  const out = engine.render(text, { ...(await NamedFiles(full, options)), formats: kinds.length ? kinds : ['png'], pixels: true, truth: true, name: NAME });
  if (!out.ok) throw EngineError(out.error, full);
  const result = { truth: JSON.parse(out.truth), width: out.width, height: out.height, pixels: out.pixels };
  for (const kind of kinds) result[kind] = out[kind];
  return result;
}

// Why the command line makes no vector image (kind: "svg", "pdf") of a
// document (read in full), or null: a realistic impression is a photograph,
// and effects change pixels, which only "svg_effects": "raster" carries.
function VectorRefusal(full, kind) {
  const realistic =
    full.realism !== 'none' ||
    ['ink_strength', 'placement_strength', 'paper_strength', 'capture_strength', 'rotate', 'paper', 'page_width', 'page_height', 'print_text'].some(
      (f) => full[f] !== null && full[f] !== undefined,
    ) ||
    (full.realism_set || []).length > 0;
  if (realistic)
    return new SpecError('realism', `a realistic impression is a photograph of the seal on paper, which a ${kind.toUpperCase()} image does not hold; make a PNG`);
  if ((full.effects || []).length > 0 && full.svg_effects !== 'raster')
    return new SpecError(
      'svg_effects',
      `the effects change pixels, which a vector image has none of; "svg_effects": "raster" carries them in the ${kind.toUpperCase()} as an embedded mask`,
    );
  return null;
}
