// The page: fields in, a live preview and the image files out. The engine
// (zolvo_web.js and .wasm, loaded by engine.js) composes; this file only
// gathers the fields, words the notes and draws the pixels it is given.
import { STRINGS, DefaultLanguage, PoMessages } from './strings.js';
import { CentreLineItem, CommandWords, DesignOfPage, FieldTable, SpecOfPage } from './command.js';
import { loadEngine } from './engine.js';

const SIZE = 768;
const GROUPS = [
  { key: 'cw', container: 'lines-cw', label: 'lineCw' },
  { key: 'ccw', container: 'lines-ccw', label: 'lineCcw' },
  { key: 'centre', container: 'lines-centre', label: 'lineCentre' },
];
// Inner edge of the glyph band of clockwise line g, and the width of one letter
// on the canvas: beyond 2 pi R / width letters meet.
const ARC_RADIUS = (g) => 383 - 55 * g;
const LETTER_WIDTH = 33;
const CENTRE_LINE_FITS = 19;

const $ = (id) => document.getElementById(id);

const state = {
  lang: 'en',
  session: null,
  engine: null,
  encoded: new Map(), // line -> its glyph codes and missing characters
  picture: null, // {name, bytes, status}
  history: [], // effect runs applied, in order
  redo: [], // runs taken back, the latest last
  seed: 0, // the seed of the effects: the last the seed field held
  zoomed: false,
  lastCompose: null,
  command: '', // the command line shown, as text
  spec: null, // the seal spec the fields describe (only what differs from a new one)
  specRead: null, // the same as the program reads it: {ok, text, truth, command, error}
  addressTimer: null, // the spec goes into the page's address when it fires
  keptSpecs: [], // the specs of the work kept from before, as its link holds them
  addressed: null, // the spec put in the page's address last
  tab: null, // names this tab (in its session storage) and the work it keeps
  keptTab: null, // the tab that kept the work kept from before (null: not known)
  table: null, // the field table (fields.json)
  russian: new Map(), // the program's Russian texts (ru.po)
  renders: 0,
  timings: [],
  workerTimings: [], // from asking the worker to showing the worn seal it made, ms
  font: null, // the font file chosen: {file, name, loaded, outline, family, style, faces, refused}
  pasteDropped: null, // {group, count}: lines a paste had no field for
  restored: false, // the work kept from before is back (till then nothing is saved)
  request: null, // the request composed last
  views: 0, // states of the seal asked for, counted
  painted: 0, // the latest of them shown
  documentPixels: 0, // width times height of the seal drawn last from its spec document
  lastEffects: 0, // milliseconds the effects took last
  busy: false, // effects applied here, under way
  effectsHere: 0, // times the effect history was applied on the page's own thread
  newVersion: null, // the service worker of a new build, waiting
  presets: [], // the engine's presets: {name, description, text}
  design: null, // the design the seal started from (a preset's, a spec's), or null
  keptPreset: null, // the preset chosen before a reload, set once the engine has its list
  printFont: null, // the printed text's font file chosen: {file, name}
  paper: null, // the document chosen to stamp on: {file, name, ok, error, width, height}
  decoding: 0, // images of the seal being decoded for the preview
  files: {}, // the files the spec names, as bytes for the engine: {font, picture, paper}
  documentError: '', // why the engine drew no seal from the spec, if it said
  updating: false, // the page asked it to take over and reloads when it has
};

// A row of the field table: a spec field, or one of an effect's.
const Row = (name) => state.table.fields[name];
const EffectRow = (name) => state.table.effects[name];

// A text of the field table in the page's language.
function Tr(english) {
  return (state.lang === 'ru' && state.russian.get(english)) || english;
}

function T(key, ...args) {
  const v = STRINGS[state.lang][key] ?? STRINGS.en[key];
  return typeof v === 'function' ? v(...args) : v;
}

// ---- fields -------------------------------------------------------------

// The name the seal document and the command line give the printed text.
const PRINT_TEXT_NAME = 'print.txt';

// The parts of a ring line's style the page has a field for, by the
// design's own names.
const LINE_STYLE_PARTS = ['start', 'span', 'size', 'size_px'];
// A centre line's: its letters' size.
const CENTRE_STYLE_PARTS = ['size', 'size_px'];

// The field of a line's style part: line-cw-1-start, line-cw-1-size-px.
function StyleFieldId(line, part) {
  return `${line}-${part.replace('_', '-')}`;
}

function BuildLineFields() {
  for (const group of GROUPS) {
    const box = $(group.container);
    for (let n = 1; n <= 5; ++n) {
      const id = `line-${group.key}-${n}`;
      const row = document.createElement('div');
      row.className = 'line';
      const number = document.createElement('span');
      number.textContent = String(n);
      number.setAttribute('aria-hidden', 'true');
      const input = document.createElement('input');
      input.type = 'text';
      input.id = id;
      input.dataset.testid = id;
      input.maxLength = 255;
      input.spellcheck = false;
      input.setAttribute('aria-describedby', `note-${id}`);
      const note = document.createElement('p');
      note.className = 'note';
      note.id = `note-${id}`;
      note.setAttribute('role', 'status');
      row.append(number, input, note);
      // Where a designed seal's line lies: its start, span and letter size
      // (in millimetres, or in pixels of the image); a centre line's size.
      {
        const style = document.createElement('div');
        style.className = 'line-style';
        for (const part of group.key === 'centre' ? CENTRE_STYLE_PARTS : LINE_STYLE_PARTS) {
          const label = document.createElement('label');
          const words = document.createElement('span');
          words.dataset.i18n = `line${part.split('_').map((w) => w[0].toUpperCase() + w.slice(1)).join('')}`;
          const field = document.createElement('input');
          field.type = 'text';
          field.inputMode = 'decimal';
          field.spellcheck = false;
          field.id = StyleFieldId(id, part);
          field.dataset.testid = field.id;
          field.dataset.style = part;
          label.append(words, field);
          style.append(label);
        }
        row.append(style);
      }
      box.append(row);
    }
  }
}

function BuildPatternOptions() {
  const select = $('effect-pattern');
  const current = select.value || '9';
  select.textContent = '';
  // The menu's order: 1..9, then 0.
  for (const p of [1, 2, 3, 4, 5, 6, 7, 8, 9, 0]) {
    const option = document.createElement('option');
    option.value = String(p);
    option.textContent = `${p} — ${Tr(state.table.patterns[p])}`;
    select.append(option);
  }
  select.value = current;
}

// The kinds of seal: the engine's presets, the shapes of a designed seal
// (or the classic drawing), the realism levels, each from the engine's own
// list, named in the page's language.
function BuildKindOptions() {
  const fill = (select, entries) => {
    const current = select.value;
    select.textContent = '';
    for (const [value, text] of entries) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      select.append(option);
    }
    if (entries.some(([value]) => value === current)) select.value = current;
  };
  // Until the engine has given its presets (or where it has none), the
  // choice holds the classic drawing alone.
  if (state.presets.length) fill($('preset'), state.presets.map((p) => [p.name, PresetDescription(p).split(':')[0]]));
  $('preset').disabled = !state.presets.length;
  fill($('shape'), [['classic', T('shapeClassic')], ...Row('shape').words.map((w) => [w, T(`shape-${w}`) ?? w])]);
  fill($('realism'), Row('realism').words.map((w) => [w, T(`realism-${w}`) ?? w]));
  // The description of a preset chosen is said again in the new language.
  if ($('preset-hint').textContent) UpdatePresetHint();
}

// A preset's description in the page's language.
function PresetDescription(preset) {
  const own = (STRINGS[state.lang].presetDescriptions || {})[preset.name];
  return own || Tr(preset.description);
}

function UpdatePresetHint(extra = '') {
  const p = state.presets.find((x) => x.name === $('preset').value);
  ShowText($('preset-hint'), [p ? `--preset ${p.name}: ${PresetDescription(p).replace(/^[^:]*: /, '')}.` : '', extra].filter(Boolean).join(' '));
}

// The kinds of centre item a designed seal can have, from the table.
function DesignCentreKinds() {
  const schema = Row('design').schema;
  try {
    return schema.properties.centre.items.properties.kind.enum;
  } catch {
    return [];
  }
}

// A limit of the design's own fields, from its schema: path as
// ['width'] or ['top', 'span'].
function DesignLimits(path) {
  let node = Row('design').schema;
  for (const key of path) node = node.properties[key].items || node.properties[key];
  return node;
}

// A decimal number typed into input, within the limits of a row or schema
// entry: the number, null when empty, and the field marked while it holds
// none that fits (then null too, and bad is set).
function LimitedNumber(input, limits, bad) {
  const text = input.value.trim();
  if (text === '') {
    SetInvalid(input, false);
    return null;
  }
  const v = DecimalNumber(text.replace(/^-/, '')) * (text.startsWith('-') ? -1 : 1);
  const lo = limits.minimum ?? limits.exclusiveMinimum ?? -Infinity;
  const exclusive = limits.exclusive_minimum || limits.exclusiveMinimum !== undefined;
  const fits = Number.isFinite(v) && (exclusive ? v > lo : v >= lo) && v <= (limits.maximum ?? Infinity);
  SetInvalid(input, !fits);
  if (!fits) bad.push(input.id);
  return fits ? v : null;
}

// Marks a field as holding what it may not, touching the page only on a change.
function SetInvalid(input, invalid) {
  if (input.getAttribute('aria-invalid') !== String(invalid)) input.setAttribute('aria-invalid', String(invalid));
}

// A whole number within the limits of the field of that name, or null
// while the field is empty or holds none.
function OptionalWhole(id) {
  if ($(id).value.trim() !== '') return WholeOf(id, Row(id));
  SetInvalid($(id), false);
  return null;
}

function Designed() {
  return $('shape').value !== 'classic';
}

// The design fields: {shape, width, height, cornerRadius, pixels, top, bottom,
// centre: a style a line}, or
// null for the classic drawing.
function ReadDesign(bad) {
  if (!Designed()) return null;
  const styles = (key, field, parts) => {
    const out = [];
    for (let n = 1; n <= 5; ++n) {
      const style = {};
      for (const part of parts) style[part] = LimitedNumber($(StyleFieldId(`line-${key}-${n}`, part)), DesignLimits([field, part]), bad);
      out.push(style);
    }
    return out;
  };
  return {
    shape: $('shape').value,
    width: LimitedNumber($('width'), DesignLimits(['width']), bad),
    height: LimitedNumber($('height'), DesignLimits(['height']), bad),
    cornerRadius: LimitedNumber($('corner-radius'), DesignLimits(['corner_radius']), bad),
    pixels: OptionalWhole('pixels'),
    top: styles('cw', 'top', LINE_STYLE_PARTS),
    bottom: styles('ccw', 'bottom', LINE_STYLE_PARTS),
    centre: styles('centre', 'centre', CENTRE_STYLE_PARTS),
  };
}

// The realism fields: {level, strengths: {field: value}, rotate, wanted:
// whether the seal is a realistic impression at all}.
function ReadRealism(bad) {
  const strengths = {};
  for (const input of document.querySelectorAll('[data-strength]'))
    strengths[input.dataset.strength] = LimitedNumber(input, Row(input.dataset.strength), bad);
  const rotate = LimitedNumber($('rotate'), Row('rotate'), bad);
  const level = $('realism').value;
  const paper = PaperInUse();
  const print = PrintInUse(bad);
  const wanted = level !== 'none' || Object.values(strengths).some((v) => v !== null) || rotate !== null || Boolean(paper) || Boolean(print);
  return { level, strengths, rotate, wanted, print };
}

// The text printed on the page behind the seal, when there is any: {text:
// the file's name, font: the font file's name (null: the bundled sans),
// size: its letters in pixels or null}.
function PrintInUse(bad) {
  if ($('print-text').value.trim() === '') return null;
  const font = $('print-font-kind').value === 'file' && state.printFont ? state.printFont.name : null;
  return { text: PRINT_TEXT_NAME, font, size: LimitedNumber($('print-size'), Row('print_size'), bad) };
}

// The printed text's lines as the file the command line reads: UTF-8, a
// line a row, ending with a newline.
function PrintTextBytes() {
  const text = $('print-text').value.replace(/\r\n?/g, '\n').replace(/\n*$/, '\n');
  return new TextEncoder().encode(text);
}

// The engine's copy of the printed text, after each change to it.
function UpdatePrintText() {
  KeepEngineFile('printText', $('print-text').value.trim() === '' ? null : PrintTextBytes());
}

async function ChoosePrintFont() {
  Hide($('print-font-block'), $('print-font-kind').value !== 'file');
  const file = $('print-font-file').files[0] || null;
  if (file && (!state.printFont || state.printFont.file !== file)) {
    KeepFile('print-font', file);
    state.printFont = { file, name: file.name };
    KeepEngineFile('printFont', new Uint8Array(await file.arrayBuffer()));
  } else if (!file && !state.printFont) {
    KeepEngineFile('printFont', null);
  }
  Render();
}

// The document chosen to stamp on, when it is in use and was read.
function PaperInUse() {
  return $('paper-kind').value === 'file' && state.paper && state.paper.ok ? state.paper : null;
}

function Lines(key) {
  const values = [];
  for (let n = 1; n <= 5; ++n) values.push($(`line-${key}-${n}`).value);
  // The group runs to its last line with text; empty lines before it keep
  // their circles (or rows).
  while (values.length && values[values.length - 1] === '') values.pop();
  return values;
}

// The number fields take their limits and defaults from the table's rows.
function SetUpFields() {
  const setUp = (input, row) => {
    if (row.type === 'integer' || row.type === 'number') {
      input.min = String(row.minimum);
      input.max = String(row.maximum);
    }
    // A colour field always holds a colour, black when none is given.
    if (row.default !== null && (input.value === '' || input.type === 'color')) input.value = String(row.default).toLowerCase();
  };
  for (const input of document.querySelectorAll('[data-field]')) setUp(input, Row(input.dataset.field));
  for (const input of document.querySelectorAll('[data-effect-field]')) setUp(input, EffectRow(input.dataset.effectField));
}

function WholeOf(id, row) {
  return WholeNumber(id, row.minimum, row.maximum);
}

function WholeNumber(id, lo, hi) {
  const input = $(id);
  const text = input.value.trim();
  const ok = /^\d+$/.test(text) && Number(text) >= lo && Number(text) <= hi;
  input.setAttribute('aria-invalid', ok ? 'false' : 'true');
  return ok ? Number(text) : null;
}

// A number typed with a decimal point or a decimal comma (40.5, 40,5), as
// people write it in either language; anything else, a thousands separator
// included (1,234.5), is no number rather than another one.
function DecimalNumber(text) {
  const m = /^\+?(\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?$/.exec(text);
  return m ? Number(text.replace(',', '.')) : NaN;
}

function DiameterFits(mm) {
  const row = Row('diameter');
  return Number.isFinite(mm) && (row.exclusive_minimum ? mm > row.minimum : mm >= row.minimum) && mm <= row.maximum;
}

function ReadForm() {
  const diameterText = $('diameter').value.trim();
  const diameter = diameterText === '' ? null : DecimalNumber(diameterText);
  const bad = [];
  const design = ReadDesign(bad);
  const realism = ReadRealism(bad);
  return {
    design,
    realism,
    bad,
    dpi: design ? OptionalWhole('dpi') : null,
    clockwise: Lines('cw'),
    counterClockwise: Lines('ccw'),
    centre: Lines('centre'),
    centreKind: $('centre-kind').value,
    secondStar: $('glyph-star').checked,
    doubleFrame: $('double-frame').checked,
    ink: $('ink').value.toLowerCase(),
    background: $('background').value,
    diameter: diameter !== null && DiameterFits(diameter) ? diameter : null,
    diameterRefused: diameter !== null && !DiameterFits(diameter),
  };
}

// ---- notes --------------------------------------------------------------

function SetNote(id, text) {
  const note = $(id);
  if (note && note.textContent !== (text || '')) note.textContent = text || '';
}

// Hides or shows el, touching the page only on a change.
function Hide(el, hidden) {
  if (el.hidden !== hidden) el.hidden = hidden;
}

// The engine's conversion of a line to the font's characters, kept for the
// lines as they stand.
// starIsDot: a line round the circle without the glyph star, where "*" is
// drawn as a dot and needs no glyph.
function EncodeLine(line, starIsDot = false) {
  const key = `${starIsDot ? 1 : 0}${line}`;
  let encoded = state.encoded.get(key);
  if (!encoded) {
    encoded = state.session.encodeLine(line, starIsDot);
    if (state.encoded.size > 64) state.encoded.clear();
    state.encoded.set(key, encoded);
  }
  return encoded;
}

function MissingNote(line, starIsDot = false) {
  const missing = [...new Set(EncodeLine(line, starIsDot).missing)];
  if (!missing.length) return '';
  return T('noteMissingList', missing.map((c) => T('quoted', c)).join(', '));
}

// A text element shown in the page's language under another key.
function SetText(el, key) {
  if (el.dataset.i18n === key) return;
  el.dataset.i18n = key;
  ShowText(el, T(key));
}

// What shows for a designed seal, a realistic one, or the classic drawing.
function UpdateKindFields(form) {
  const designed = Boolean(form.design);
  $('fields').classList.toggle('designed', designed);
  Hide($('size-block'), !designed);
  Hide($('height-block'), !designed || form.design.shape === 'circle');
  Hide($('corner-block'), !designed || form.design.shape !== 'rectangle');
  SetText($('width-label'), designed && form.design.shape === 'circle' ? 'diameter' : 'width');
  SetText($('clockwise-legend'), designed ? 'alongTop' : 'clockwise');
  SetText($('clockwise-hint'), designed ? 'alongTopHint' : 'clockwiseHint');
  SetText($('ccw-summary'), designed ? 'alongBottom' : 'counterClockwise');
  SetText($('ccw-hint'), designed ? 'alongBottomHint' : 'counterClockwiseHint');
  Hide($('diameter').closest('.field'), designed);
  Hide($('diameter-hint'), designed);
  Hide($('double-frame').closest('.checks'), designed);
  const kinds = DesignCentreKinds();
  for (const option of $('centre-kind').options) {
    const off = option.value === 'star' ? !designed : (option.value === 'emblem' || option.value === 'picture') && designed && !kinds.includes(option.value);
    if (option.disabled !== off) option.disabled = off;
    if (option.value === 'star') Hide(option, !designed);
  }
  const centre = $('centre-kind').value;
  SetNote('note-shape', designed && !state.presets.length ? T('noteNoDesign') : '');
  const sizeBad = ['dpi', 'pixels'].some((id) => designed && $(id).getAttribute('aria-invalid') === 'true');
  SetNote('note-size', sizeBad || form.bad.some((id) => ['width', 'height', 'corner-radius'].includes(id)) ? T('noteSize') : '');
  SetNote('note-strengths', form.bad.some((id) => id.endsWith('-strength')) ? T('noteStrength') : '');
  SetNote('note-rotate', form.bad.includes('rotate') ? T('noteRotate', Row('rotate').minimum, Row('rotate').maximum) : '');
  Hide($('paper-block'), $('paper-kind').value !== 'file');
  UpdatePaperMessage();
  // A photograph of the seal is no vector, and no two-colour BMP.
  const photo = form.realism.wanted;
  for (const id of ['download-bmp', 'download-svg', 'download-pdf']) if ($(id).disabled !== photo) $(id).disabled = photo;
  SetNote('note-download', photo ? T('notePhoto') : '');
  return { designed, centre };
}

function UpdatePaperMessage() {
  const p = state.paper;
  let text = '';
  if ($('paper-kind').value === 'file') {
    if (!p) text = T('paperNone');
    else if (!p.ok) text = T('paperRefused', p.name, p.error);
    else if (state.documentError) text = T('paperRefused', p.name, state.documentError);
    else text = T('paperChosen', p.name);
  }
  SetNote('paper-message', text);
  $('paper-message').classList.toggle('error', Boolean(p && !p.ok && $('paper-kind').value === 'file'));
}

function UpdateNotes(form) {
  const kind = UpdateKindFields(form);
  if (kind.designed) {
    // A designed seal spreads each line over its span in the font it has:
    // the classic glyph notes do not apply.
    for (const key of ['cw', 'ccw', 'centre']) for (let n = 1; n <= 5; ++n) SetNote(`note-line-${key}-${n}`, '');
    SetNote('note-centre-kind', (kind.centre === 'emblem' || kind.centre === 'picture') && !DesignCentreKinds().includes(kind.centre) ? T('noteCentreDesigned') : '');
    $('centre-text-block').hidden = kind.centre !== 'text' && kind.centre !== 'star';
    $('picture-block').hidden = kind.centre !== 'picture';
    $('tolerance-block').hidden = $('effect-kind').value !== 'smear';
    $('font-block').hidden = $('font-kind').value !== 'file';
    $('font-bundled-hint').hidden = $('font-kind').value !== 'bundled';
    UpdateFontMessage();
    UpdatePictureMessage(form);
    if (form.counterClockwise.length) $('ccw-block').open = true;
    return;
  }
  for (let n = 1; n <= 5; ++n) {
    const cw = $(`line-cw-${n}`).value;
    const limit = Math.floor((2 * Math.PI * ARC_RADIUS(n)) / LETTER_WIDTH);
    const dot = !form.secondStar;
    SetNote(`note-line-cw-${n}`, [MissingNote(cw, dot), [...cw].length > limit ? T('noteOverlap', limit) : ''].filter(Boolean).join(' '));
    const ccw = $(`line-ccw-${n}`).value;
    const notes = [MissingNote(ccw, dot)];
    if ([...ccw].length > limit) notes.push(T('noteOverlap', limit));
    if (ccw !== '' && form.clockwise.length < n) notes.push(T('noteCcwInside', n));
    SetNote(`note-line-ccw-${n}`, notes.filter(Boolean).join(' '));
    const centre = $(`line-centre-${n}`).value;
    SetNote(`note-line-centre-${n}`, [MissingNote(centre), [...centre].length > CENTRE_LINE_FITS ? T('noteCentreWide') : ''].filter(Boolean).join(' '));
  }
  const dropped = state.pasteDropped;
  if (dropped && dropped.count) {
    const note = $(`note-line-${dropped.group}-5`);
    note.textContent = [note.textContent, T('noteTooMany', dropped.count)].filter(Boolean).join(' ');
  }
  SetNote('note-diameter', form.diameterRefused ? T('noteDiameter', Row('diameter').maximum) : '');
  $('diameter').setAttribute('aria-invalid', String(form.diameterRefused));
  if (form.counterClockwise.length) $('ccw-block').open = true;
  SetNote('note-centre-kind', form.centreKind === 'emblem' && form.clockwise.length >= 5 ? T('noteEmblemGone') : '');
  $('centre-text-block').hidden = form.centreKind !== 'text';
  $('picture-block').hidden = form.centreKind !== 'picture';
  $('tolerance-block').hidden = $('effect-kind').value !== 'smear';
  $('font-block').hidden = $('font-kind').value !== 'file';
  $('font-bundled-hint').hidden = $('font-kind').value !== 'bundled';
  UpdateFontMessage();
  UpdatePictureMessage(form);
}

function UpdateFontMessage() {
  const f = state.font;
  let text = '';
  if ($('font-kind').value === 'file') {
    if (!f || (!f.loaded && !f.refused)) text = T('fontNone');
    else if (f.refused) text = T('fontRefused', f.refused.name, f.refused.reason);
    else text = f.outline ? T('fontOpened', [f.family, f.style].filter(Boolean).join(' ') || f.name, f.face, f.faces) : T('fontClassic');
  }
  $('font-face-block').hidden = !(f && (f.faces > 1 || $('font-face').value !== '0'));
  $('font-message').textContent = text;
  $('font-message').classList.toggle('error', Boolean(f && f.refused));
  $('font-message').classList.toggle('ok', Boolean(f && !f.refused && $('font-kind').value === 'file'));
}

// Whether any line has characters the font in use lacks.
function AnyMissing(form) {
  const dot = !form.secondStar;
  return (
    form.clockwise.some((l) => EncodeLine(l, dot).missing.length) ||
    form.counterClockwise.some((l) => EncodeLine(l, dot).missing.length) ||
    (form.centreKind === 'text' && form.centre.some((l) => EncodeLine(l).missing.length))
  );
}

function UpdatePictureMessage(form) {
  let text = '';
  let kept = '';
  if (form.centreKind === 'picture') {
    const p = state.picture;
    if (!p) text = T('pictureNone');
    else if (p.status === 'not-bmp') text = T('pictureNotImage', p.name);
    else if (p.status === 'negative-width') text = T('pictureNegative', p.name);
    else if (p.status === 'bad-png') text = T('pictureBadPng', p.name, p.error);
    else if (p.status === 'bad-bmp') text = T('pictureBadBmp', p.name, T('bmpFlaw', p));
    else if (p.inkPixels === 0) text = p.png ? T('pictureNoInkPng', p.name, p.threshold, Row('threshold').maximum) : T('pictureNoInkBmp', p.name);
    else if (!$('picture').files.length) kept = T('pictureKept', p.name);
  }
  $('picture-message').textContent = text;
  $('threshold-block').hidden = !(form.centreKind === 'picture' && state.picture && state.picture.png);
  $('picture-kept').textContent = kept;
}

// ---- composing and drawing ----------------------------------------------

function Request(form) {
  const encode = (lines, starIsDot = false) => lines.map((l) => EncodeLine(l, starIsDot).codes);
  let centreKind = form.centreKind;
  const p = state.picture;
  if (centreKind === 'picture' && (!p || (p.status && p.status !== 'drawn'))) centreKind = 'none';
  return {
    clockwise: encode(form.clockwise, !form.secondStar),
    counterClockwise: encode(form.counterClockwise, !form.secondStar),
    centre: centreKind === 'text' ? encode(form.centre) : [],
    centreKind,
    secondStar: form.secondStar,
    doubleFrame: form.doubleFrame,
  };
}

function ColourNumber(hex) {
  return parseInt(hex.slice(1), 16);
}

// The seal as this thread's session holds it.
function Paint(form) {
  const transparent = form.background === 'transparent';
  PaintPixels(new Uint8ClampedArray(state.session.rgba(ColourNumber(form.ink), transparent, 0xffffff)), transparent);
  state.painted = ++state.views;
}

// The preview canvas at the size of the image it shows.
function SizeCanvas(width, height) {
  const canvas = $('preview');
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  canvas.style.aspectRatio = `${width} / ${height}`;
  canvas.classList.toggle('reduced', canvas.getBoundingClientRect().width < width - 0.5);
}

function PaintPixels(rgba, transparent) {
  const canvas = $('preview');
  SizeCanvas(SIZE, SIZE);
  canvas.getContext('2d').putImageData(new ImageData(rgba, SIZE, SIZE), 0, 0);
  canvas.classList.toggle('checker', transparent);
}

// ---- the worn seal, away from the page's thread -------------------------

// Applying a long effect history takes longer than a frame (a smear of
// 65535 lines some 70 ms), so a worker does it with a session of its own,
// which this one keeps in step (fonts, picture): the page composes at once
// and shows the last worn seal finished until the next one is. At most one
// job is with the worker; while it works, only the latest wish waits.
// Without a worker the effects are applied here.
const worker = { it: null, busy: false, wanted: null, next: 1, files: new Map(), waiters: [] };

function StartWorker() {
  try {
    worker.it = new Worker('effects_worker.js', { type: 'module' });
  } catch {
    worker.it = null;
    return;
  }
  worker.it.onmessage = OnWorkerMessage;
  worker.it.onerror = (event) => {
    event.preventDefault();
    WorkerFailed();
  };
}

// The worker could not start or broke: the effects are applied here from now on.
function WorkerFailed() {
  worker.it = null;
  worker.busy = false;
  worker.wanted = null;
  for (const f of worker.files.values()) f.reject(new Error('no worker'));
  worker.files.clear();
  if (state.session) RenderEffects();
  UpdateBusy();
}

// A file a spec document names (font, picture, paper), as bytes, or null:
// kept here and in the worker for drawing documents.
function KeepEngineFile(key, bytes) {
  if (bytes) state.files[key] = bytes;
  else delete state.files[key];
  if (worker.it) worker.it.postMessage({ files: { [key]: bytes || null } });
}

// A call that changes what the sessions draw with, made on both.
function BothSessions(call, ...args) {
  const result = state.session[call](...args);
  if (worker.it) worker.it.postMessage({ call, args });
  return result;
}

function WantEffects(job) {
  job.view = ++state.views;
  job.asked = performance.now();
  worker.wanted = job;
  if (!worker.busy) SendJob();
  UpdateBusy();
}

function SendJob() {
  const job = worker.wanted;
  worker.wanted = null;
  worker.busy = true;
  worker.it.postMessage(job);
}

function OnWorkerMessage(event) {
  const m = event.data;
  if (m.file) {
    const f = worker.files.get(m.file);
    worker.files.delete(m.file);
    if (f) f.resolve(m.bytes);
    return;
  }
  worker.busy = false;
  if (m.document) {
    m.answered = performance.now();
    ShowDocument(m, performance.now() - m.asked, m.from);
    if (worker.wanted) SendJob();
    UpdateBusy();
    return;
  }
  // The last finished worn seal is shown, unless the page has shown a newer
  // state of its own since it was asked for.
  if (m.view > state.painted) {
    PaintPixels(new Uint8ClampedArray(m.rgba), m.transparent);
    state.painted = m.view;
    state.lastEffects = m.milliseconds;
    state.workerTimings.push(performance.now() - m.asked);
    if (state.workerTimings.length > 200) state.workerTimings.shift();
    ShowStatus(state.lastCompose ? state.lastCompose.milliseconds : 0, m.milliseconds);
  }
  if (worker.wanted) SendJob();
  UpdateBusy();
}

function Settled() {
  if (!worker.busy && !worker.wanted && !state.busy && !state.decoding) return Promise.resolve();
  return new Promise((resolve) => worker.waiters.push(resolve));
}

function UpdateBusy() {
  const busy = worker.busy || Boolean(worker.wanted) || state.busy || state.decoding > 0;
  if (busy) {
    document.body.setAttribute('aria-busy', 'true');
    $('preview-status').textContent = $('preview-status').title = T('working');
    return;
  }
  document.body.removeAttribute('aria-busy');
  const waiters = worker.waiters.splice(0);
  for (const resolve of waiters) resolve();
}

// The seal with its effects: at once from this session when there are none
// (or no worker), else from the worker. Returns the milliseconds the effects
// took here.
function ShowSeal(form) {
  if (worker.it && state.history.length) {
    WantEffects({
      request: state.request,
      seed: Seed(),
      runs: EffectRuns(),
      ink: ColourNumber(form.ink),
      transparent: form.background === 'transparent',
      paper: 0xffffff,
    });
    return 0;
  }
  if (!worker.it && state.history.length) state.effectsHere += 1;
  const ms = worker.it ? 0 : state.session.applyEffects(Seed(), EffectRuns()).milliseconds;
  Paint(form);
  state.lastEffects = ms;
  return ms;
}

// A seal drawn from its spec document (a designed seal, a realistic
// impression): its pixels as the PNG the command line writes holds them,
// made by the worker, or the PNG itself, shown once decoded. m: {pixels,
// width, height (RGBA rows) | png | neither: the engine drew none; error
// (why, if it said), view, transparent, milliseconds}.
async function ShowDocument(m, waited, from) {
  state.decoding += 1;
  try {
    const bitmap = m.png ? await createImageBitmap(new Blob([m.png], { type: 'image/png' }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' }) : null;
    if (m.view <= state.painted) return;
    state.painted = m.view;
    state.documentError = m.error || '';
    if (!bitmap && !m.pixels) {
      $('preview-status').textContent = $('preview-status').title = T('notDrawn');
      SetNote('note-spec-error', m.error || '');
      return;
    }
    const canvas = $('preview');
    const { width, height } = bitmap || m;
    SizeCanvas(width, height);
    state.documentPixels = width * height;
    const context = canvas.getContext('2d');
    if (bitmap) {
      context.clearRect(0, 0, width, height);
      context.drawImage(bitmap, 0, 0);
    } else {
      context.putImageData(new ImageData(new Uint8ClampedArray(m.pixels.buffer, m.pixels.byteOffset, m.pixels.length), width, height), 0, 0);
    }
    canvas.classList.toggle('checker', m.transparent);
    if (m.asked !== undefined) {
      state.workerTimings.push(waited);
      if (state.workerTimings.length > 200) state.workerTimings.shift();
    }
    // From the user's key to the pixels drawn, and to the next frame.
    if (from !== undefined) {
      const timing = { compose: m.milliseconds, effects: 0, total: performance.now() - from, frame: null };
      // Drawn by the worker: when it was asked, and when its answer came.
      if (m.asked !== undefined) Object.assign(timing, { asked: m.asked - from, answered: m.answered - from });
      requestAnimationFrame(() => (timing.frame = performance.now() - from));
      state.timings.push(timing);
      if (state.timings.length > 200) state.timings.shift();
    }
    $('preview-status').textContent = $('preview-status').title = T('drawn', m.milliseconds, width, height);
  } finally {
    state.decoding -= 1;
    UpdateBusy();
  }
}

// Whether the seal is drawn from its spec document rather than composed here.
function FromDocument(form) {
  return Boolean(form.design) || form.realism.wanted;
}

// A designed seal the engine draws in a few milliseconds (no realistic
// impression, no effect runs, not many more pixels than the presets have,
// no font of megabytes to copy into the engine) is drawn here, in the key's
// own handler, so that its pixels reach the frame the key asks for; the
// worker would hand them over a frame later.
const HERE_PIXELS = 1200 * 1200;
const HERE_FILE_BYTES = 1 << 20;

function DrawnHere(form) {
  const fileBytes = Object.values(state.files).reduce((sum, bytes) => sum + bytes.length, 0);
  return Boolean(form.design) && !form.realism.wanted && !state.history.length && state.documentPixels <= HERE_PIXELS && fileBytes <= HERE_FILE_BYTES;
}

// The seal drawn from its spec document: by the worker, or here.
function WantDocument(text, transparent, from, here) {
  if (worker.it && !here) {
    WantEffects({ document: text, transparent, from });
    return;
  }
  // Drawn here: a drawing the worker was still to start is not wanted.
  if (worker.wanted && worker.wanted.document) worker.wanted = null;
  const started = performance.now();
  let drawn;
  if (state.engine.render) {
    const made = state.engine.render(text, { formats: [], pixels: true, truth: false, ...state.files });
    drawn = made.ok ? { pixels: made.pixels, width: made.width, height: made.height } : { error: made.error };
  } else {
    drawn = { png: state.session.specFile('png', text) };
  }
  ShowDocument({ ...drawn, view: ++state.views, transparent, milliseconds: performance.now() - started }, 0, from);
}

// An image file of the seal as it stands, with its effects.
async function SealFile(kind, args) {
  await Settled();
  if (!worker.it || (!state.history.length && !FromDocument(ReadForm()))) return state.session[kind](...args);
  const id = worker.next++;
  return new Promise((resolve, reject) => {
    worker.files.set(id, { resolve, reject });
    worker.it.postMessage({ file: id, kind, args });
  });
}

function EffectRuns() {
  return state.history.map((r) => ({ ...r }));
}

// The seed field's number, or null while it holds none.
function FieldSeed() {
  return WholeOf('seed', Row('seed'));
}

// The seed the effects use: the field's, or while the field holds no seed
// the last one it held, so that the preview, the files and the command line
// keep showing the same worn seal.
function Seed() {
  const seed = FieldSeed();
  if (seed !== null) state.seed = seed;
  return state.seed;
}

// Composes the seal from the fields, applies the effect history and paints
// it. started: when the user's action happened (performance.now() time).
function Render(started) {
  if (!state.session) return;
  const form = ReadForm();
  if (FromDocument(form)) {
    RenderDocument(form, started);
    return;
  }
  UpdateNotes(form);
  const request = Request(form);
  let result = state.session.compose(request);
  if (request.centreKind === 'picture' && result.picture !== 'drawn') {
    state.picture.status = result.picture;
    UpdatePictureMessage(form);
    request.centreKind = 'none';
    result = state.session.compose(request);
  } else if (request.centreKind === 'picture') {
    state.picture.status = 'drawn';
  }
  state.request = request;
  state.lastCompose = result;
  const effectMs = ShowSeal(form);
  state.renders += 1;
  // From the user's key to the pixels handed over, and to the next frame.
  const from = started ?? performance.now();
  const timing = { compose: result.milliseconds, effects: effectMs, total: performance.now() - from, frame: null };
  requestAnimationFrame(() => (timing.frame = performance.now() - from));
  state.timings.push(timing);
  if (state.timings.length > 200) state.timings.shift();
  if (!worker.busy) ShowStatus(result.milliseconds, effectMs);
  UpdateCommand(form);
  UpdateHistory();
  SaveWork();
}

function ShowStatus(composeMs, effectMs) {
  if (worker.busy) return;
  const parts = [T('composed', composeMs)];
  if (state.history.length) parts.push(T('effected', effectMs));
  // Cut short on a narrow screen; the whole text is its title.
  $('preview-status').textContent = $('preview-status').title = parts.join(' · ');
}

// A designed seal or a realistic impression: drawn from the spec the
// fields make, as the command line draws it.
function RenderDocument(form, started) {
  ReadPageSpec(form);
  state.renders += 1;
  const read = state.specRead;
  const drawable = read.ok && !(form.design && !state.presets.length);
  // The worker is asked first; the notes and the command line are written
  // while it draws. A seal drawn here is shown at once, with the engine's
  // reason when it draws none: the notes come first, not to wipe it.
  const here = drawable && DrawnHere(form);
  if (here) {
    UpdateNotes(form);
    ShowPageSpec();
  }
  if (!drawable) {
    state.painted = ++state.views;
    // No seal this engine can draw: none shown rather than another.
    if (read.ok) $('preview').getContext('2d').clearRect(0, 0, $('preview').width, $('preview').height);
    $('preview-status').textContent = $('preview-status').title = read.ok ? T('noteNoDesign') : T('notDrawn');
  } else {
    WantDocument(read.text, form.background === 'transparent' && !form.realism.wanted, started ?? performance.now(), here);
  }
  if (!here) {
    UpdateNotes(form);
    ShowPageSpec();
  }
  UpdateHistory();
  SaveWork();
}

// Effects alone changed (undo, redo, a new run): the composed seal stands.
function RenderEffects() {
  const form = ReadForm();
  if (FromDocument(form)) {
    SetNote('note-effect', FieldSeed() === null ? T('noteSeedKept', Row('seed').minimum, Row('seed').maximum, state.seed) : '');
    RenderDocument(form);
    return;
  }
  const ms = ShowSeal(form);
  SetNote('note-effect', FieldSeed() === null ? T('noteSeedKept', Row('seed').minimum, Row('seed').maximum, state.seed) : '');
  state.renders += 1;
  ShowStatus(state.lastCompose ? state.lastCompose.milliseconds : 0, ms);
  UpdateCommand(form);
  UpdateHistory();
  SaveWork();
}

// ---- effects and history ------------------------------------------------

function ReadEffect() {
  const kind = $('effect-kind').value;
  const lines = WholeOf('effect-lines', EffectRow('lines'));
  const tolerance = kind === 'smear' ? WholeOf('effect-tolerance', EffectRow('tolerance')) : 0;
  const pattern = Number($('effect-pattern').value);
  const notes = [];
  const range = (row) => [row.minimum, row.maximum];
  if (lines === null) notes.push(T('noteEffectLines', ...range(EffectRow('lines'))));
  if (tolerance === null) notes.push(T('noteTolerance', ...range(EffectRow('tolerance'))));
  if (FieldSeed() === null) notes.push(T('noteSeed', ...range(Row('seed'))));
  SetNote('note-effect', notes.join(' '));
  if (notes.length) return null;
  return { kind, lines, tolerance, pattern };
}

function ApplyNewEffect() {
  const run = ReadEffect();
  if (!run) return;
  state.history.push(run);
  state.redo = [];
  Busy(() => RenderEffects());
}

function Undo() {
  if (!state.history.length) return;
  state.redo.push(state.history.pop());
  RenderEffects();
}

function Redo() {
  if (!state.redo.length) return;
  state.history.push(state.redo.pop());
  Busy(() => RenderEffects());
}

// Long effect runs without a worker: show that work is under way before
// the page blocks.
function Busy(work) {
  if (worker.it) {
    work();
    return;
  }
  state.busy = true;
  UpdateBusy();
  setTimeout(() => {
    try {
      work();
    } finally {
      state.busy = false;
      UpdateBusy();
    }
  }, 0);
}

function UpdateHistory() {
  const list = $('effect-history');
  list.textContent = '';
  for (const run of state.history) {
    const item = document.createElement('li');
    item.textContent = T('historyItem', run);
    list.append(item);
  }
  for (const run of [...state.redo].reverse()) {
    const item = document.createElement('li');
    item.className = 'undone';
    item.textContent = T('historyItem', run);
    list.append(item);
  }
  const focused = document.activeElement;
  $('undo').disabled = !state.history.length;
  $('redo').disabled = !state.redo.length;
  // A button that has just turned itself off would drop the keyboard's
  // place to the page's start: it moves to the other one, or to Apply.
  if (focused && focused.disabled && (focused.id === 'undo' || focused.id === 'redo')) {
    const other = $(focused.id === 'undo' ? 'redo' : 'undo');
    (other.disabled ? $('effect-apply') : other).focus();
  }
}

// ---- keeping the work over a reload -------------------------------------

// The fields as typed, the effect history (and the runs taken back) and the
// seed go to the browser's storage after every change; the picture and font
// files to its file store. A reload, or Back to the page, starts from them.
const WORK_KEY = 'zolvo-work';

function KeptFields() {
  return [...document.querySelectorAll('#fields input, #fields select, #fields textarea')].filter((el) => el.type !== 'file');
}

function SaveWork() {
  if (!state.restored) return;
  const fields = {};
  for (const el of KeptFields()) fields[el.id] = el.type === 'checkbox' ? el.checked : el.value;
  const work = {
    fields,
    history: state.history,
    redo: state.redo,
    seed: state.seed,
    design: state.design,
    spec: JSON.stringify(state.spec),
    addressed: state.addressed,
    tab: state.tab,
  };
  try {
    localStorage.setItem(WORK_KEY, JSON.stringify(work));
  } catch {
    // storage refused (private mode, full): the work lasts for this visit
  }
}

function ValidRun(r) {
  const fits = (v, row) => Number.isInteger(v) && v >= row.minimum && v <= row.maximum;
  return (
    r && (r.kind === 'smear' || r.kind === 'knock-out') &&
    fits(r.lines, EffectRow('lines')) && fits(r.tolerance, EffectRow('tolerance')) && fits(r.pattern, EffectRow('pattern'))
  );
}

// This tab's name, kept over its reloads and Back in its session storage; a
// new one for every start when there is none.
function TabName() {
  const fresh = `${RandomSeed().toString(36)}-${Date.now().toString(36)}`;
  try {
    const kept = sessionStorage.getItem('zolvo-tab');
    if (kept) return kept;
    sessionStorage.setItem('zolvo-tab', fresh);
  } catch {
    // no session storage: the address alone tells this tab's work
  }
  return fresh;
}

// The fields, history and seed kept from before, if any; false when none.
function RestoreWork() {
  let work = null;
  try {
    work = JSON.parse(localStorage.getItem(WORK_KEY) || 'null');
  } catch {
    work = null;
  }
  if (!work || typeof work !== 'object' || !work.fields) return false;
  // The specs of the work kept: its last, and the last put in the address
  // (which follows a moment later).
  state.keptSpecs = [work.spec, work.addressed].filter((t) => typeof t === 'string');
  state.keptTab = typeof work.tab === 'string' ? work.tab : null;
  for (const el of KeptFields()) {
    const v = work.fields[el.id];
    if (el.type === 'checkbox') el.checked = v === true;
    else if (typeof v === 'string' && (el.tagName !== 'SELECT' || [...el.options].some((o) => o.value === v))) el.value = v;
  }
  const runs = (list) => (Array.isArray(list) ? list.filter(ValidRun).map(({ kind, lines, tolerance, pattern }) => ({ kind, lines, tolerance, pattern })) : []);
  state.history = runs(work.history);
  state.redo = runs(work.redo);
  state.design = work.design && typeof work.design === 'object' && !Array.isArray(work.design) ? work.design : null;
  if (typeof work.fields.preset === 'string') state.keptPreset = work.fields.preset;
  const seed = Row('seed');
  if (Number.isInteger(work.seed) && work.seed >= seed.minimum && work.seed <= seed.maximum) state.seed = work.seed;
  return true;
}

function OpenFileStore() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('zolvo', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Keeps a chosen file (null: forgets it) under key.
async function KeepFile(key, file) {
  try {
    const db = await OpenFileStore();
    await new Promise((resolve, reject) => {
      const tx = db.transaction('files', 'readwrite');
      if (file) tx.objectStore('files').put(file, key);
      else tx.objectStore('files').delete(key);
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  } catch {
    // no file store: the file is chosen again after a reload
  }
}

async function KeptFile(key) {
  try {
    const db = await OpenFileStore();
    const file = await new Promise((resolve, reject) => {
      const request = db.transaction('files').objectStore('files').get(key);
      request.onsuccess = () => resolve(request.result || null);
      request.onerror = () => reject(request.error);
    });
    db.close();
    return file;
  } catch {
    return null;
  }
}

// ---- downloads and the command line -------------------------------------

// The seal spec of the fields, and the command line made from it.
function UpdateCommand(form) {
  ReadPageSpec(form);
  ShowPageSpec();
}

// The seal spec of the fields (state.spec), as the program reads it (state.specRead).
function ReadPageSpec(form) {
  const font = $('font-kind').value === 'file' && state.font && state.font.loaded ? state.font : null;
  // The picture as the seal has it: drawn by the composing here, or, for a
  // seal drawn from its document, read (the engine judges it as it draws).
  const p = state.picture;
  const picture = p && (p.status === 'drawn' || (FromDocument(form) && !p.status)) ? p : null;
  state.spec = SpecOfPage(state.table, form, {
    fontName: font ? font.loaded : null,
    fontIndex: font ? font.face : 0,
    allowMissing: !form.design && AnyMissing(form),
    design: state.design,
    centreKinds: DesignCentreKinds().filter((k) => k !== 'picture' || picture),
    paperName: form.realism.wanted && PaperInUse() ? PaperInUse().name : null,
    pictureName: picture ? picture.name : null,
    threshold: picture && picture.png ? picture.threshold : null,
    invert: Boolean(picture && picture.png && picture.invert),
    seed: Seed(),
    effects: state.history,
    output: 'seal.png',
  });
  state.specRead = ReadSpec(JSON.stringify(state.spec), 'seal.json');
}

// The command line of the spec read, and the page's address.
function ShowPageSpec() {
  const read = state.specRead;
  ShowCommand(read.ok ? CommandWords(read.command) : []);
  SetNote('note-spec-error', read.ok ? '' : read.error);
  ShowSpecInAddress();
}

// ---- the spec as a file and as a link -----------------------------------

// The spec in the page's address (#spec=...), so that the address is a
// link to the same seal: only what differs from a new spec, as UTF-8 in
// base64url. Updated a moment after the last change (browsers limit how
// often a page may change its address).
function SpecLink() {
  const bytes = new TextEncoder().encode(JSON.stringify(state.spec));
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  const code = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${location.href.replace(/#.*$/, '')}#spec=${code}`;
}

function SpecOfLink(hash) {
  const m = /^#spec=([A-Za-z0-9_-]+)$/.exec(hash);
  if (!m) return null;
  try {
    const binary = atob(m[1].replace(/-/g, '+').replace(/_/g, '/'));
    return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
  } catch {
    return '';
  }
}

function ShowSpecInAddress() {
  if (!state.restored || state.addressTimer) return;
  state.addressTimer = setTimeout(() => {
    state.addressTimer = null;
    history.replaceState(history.state, '', SpecLink());
    state.addressed = JSON.stringify(state.spec);
    SaveWork();
  }, 300);
}

function DownloadSpec() {
  if (state.specRead && state.specRead.ok) Download(state.specRead.text, 'seal.json', 'application/json');
}

// A spec document read into the fields: the lines, the centre, the look,
// the effects and their seed. The files it names are the ones chosen if
// their names agree; otherwise the note asks for them.
// Returns the files it names that are not chosen yet (false: refused).
async function OpenSpec(text, name, { preset = false } = {}) {
  const read = ReadSpec(text, name);
  if (!read.ok) {
    SetNote('note-spec', '');
    SetNote('note-spec-error', read.error);
    return false;
  }
  const spec = JSON.parse(read.text);
  const fill = (group, lines) => {
    for (let n = 1; n <= 5; ++n) $(`line-${group}-${n}`).value = lines[n - 1] ?? '';
  };
  fill('cw', spec.line);
  fill('ccw', spec.ccw_line);
  fill('centre', spec.centre_line);
  const design = spec.design || null;
  state.design = design;
  const items = (design && design.centre) || [];
  const has = (kind) => items.some((i) => i.kind === kind);
  if (design)
    $('centre-kind').value = has('star') ? 'star' : spec.picture || has('picture') ? 'picture' : has('emblem') ? 'emblem' : spec.centre_line.length ? 'text' : 'none';
  else $('centre-kind').value = spec.picture ? 'picture' : spec.centre_line.length ? 'text' : spec.centre === 'none' ? 'none' : 'emblem';
  OpenDesign(spec);
  OpenRealism(spec);
  if (preset) $('preset').value = name;
  else if (!design && state.presets.some((p) => p.name === 'classic')) $('preset').value = 'classic';
  $('threshold').value = String(spec.threshold);
  $('invert').checked = spec.invert;
  $('double-frame').checked = spec.double_frame;
  $('glyph-star').checked = spec.glyph_star;
  if (/^#?[0-9A-Fa-f]{6}$/.test(spec.ink)) $('ink').value = `#${spec.ink.replace('#', '').toLowerCase()}`;
  if ([...$('background').options].some((o) => o.value === spec.background)) $('background').value = spec.background;
  $('diameter').value = spec.diameter === null ? '' : String(spec.diameter);
  state.history = spec.effects.map((e) => ({ kind: e.kind === 'knock_out' ? 'knock-out' : 'smear', lines: e.lines, tolerance: e.tolerance, pattern: e.pattern }));
  state.redo = [];
  if (spec.seed !== null) {
    $('seed').value = String(spec.seed);
    state.seed = spec.seed;
  }
  $('font-kind').value = spec.font ? 'file' : 'bundled';
  $('font-face').value = String(spec.font_index);
  // A file is named by its path; the page has only the name of the one chosen.
  const named = (path, chosen) => chosen && chosen.name === path.replace(/^.*[\\/]/, '');
  const wanted = [];
  if (spec.picture && !named(spec.picture, state.picture)) wanted.push(spec.picture);
  if (spec.font && !named(spec.font, state.font)) wanted.push(spec.font);
  if (spec.paper && spec.paper !== 'generated' && !named(spec.paper, state.paper)) wanted.push(spec.paper);
  if (spec.print_text && $('print-text').value.trim() === '') wanted.push(spec.print_text);
  if (spec.print_font && !named(spec.print_font, state.printFont)) wanted.push(spec.print_font);
  SetNote('note-spec-error', '');
  if (!preset) SetNote('note-spec', wanted.length ? T('specWantsFiles', name, wanted) : T('specOpened', name));
  if (spec.picture && state.picture && named(spec.picture, state.picture) && state.picture.png) await UsePicture(state.picture.file);
  await ChooseFont();
  return wanted;
}

// The design fields from a spec: the shape, size and resolution, and each
// line's place (a line without a style of its own takes the last given).
function OpenDesign(spec) {
  const d = spec.design;
  const shown = (v) => (v === null || v === undefined ? '' : String(v));
  $('shape').value = d ? d.shape || 'circle' : 'classic';
  $('width').value = shown(d ? (d.width ?? spec.diameter) : null);
  $('height').value = shown(d && d.shape !== 'circle' ? d.height : null);
  $('corner-radius').value = shown(d ? d.corner_radius : null);
  $('dpi').value = shown(d ? spec.dpi : null);
  $('pixels').value = shown(d && d.pixels ? d.pixels : null);
  for (const [key, group] of [['top', 'cw'], ['bottom', 'ccw']]) {
    const styles = (d && d[key]) || [];
    for (let n = 1; n <= 5; ++n) {
      const style = styles.length ? styles[Math.min(n - 1, styles.length - 1)] : {};
      for (const part of LINE_STYLE_PARTS) $(StyleFieldId(`line-${group}-${n}`, part)).value = shown(style[part]);
    }
  }
  // The centre lines fill the design's text items that have no text of
  // their own, in turn; a line past them has an item of its own, sized as
  // the engine sizes it.
  const items = ((d && d.centre) || []).filter(CentreLineItem);
  for (let n = 1; n <= 5; ++n)
    for (const part of CENTRE_STYLE_PARTS) $(StyleFieldId(`line-centre-${n}`, part)).value = shown(items[n - 1] ? items[n - 1][part] : null);
}

function OpenRealism(spec) {
  if ([...$('realism').options].some((o) => o.value === spec.realism)) $('realism').value = spec.realism;
  for (const input of document.querySelectorAll('[data-strength]')) {
    const v = spec[input.dataset.strength];
    input.value = v === null || v === undefined ? '' : String(v);
  }
  $('rotate').value = spec.rotate === null || spec.rotate === undefined ? '' : String(spec.rotate);
  $('paper-kind').value = spec.paper && spec.paper !== 'generated' ? 'file' : 'generated';
  $('print-size').value = spec.print_size === null || spec.print_size === undefined ? '' : String(spec.print_size);
  $('print-font-kind').value = spec.print_font ? 'file' : 'bundled';
}

async function OpenSpecFile(file) {
  if (file) await OpenSpec(await file.text(), file.name);
}

// A spec file dropped anywhere on the page is opened.
function TakeDroppedSpec() {
  const spec = (event) => [...(event.dataTransfer ? event.dataTransfer.items : [])].some((i) => i.kind === 'file');
  document.addEventListener('dragover', (event) => {
    if (!spec(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    // Pictures and fonts go to their own fields; a drop elsewhere is a spec.
    if (event.target instanceof HTMLInputElement && event.target.type === 'file') return;
    event.preventDefault();
    OpenSpecFile(file);
  });
}

async function CopyLink() {
  let ok = false;
  try {
    await navigator.clipboard.writeText(SpecLink());
    ok = true;
  } catch {
    ok = false;
  }
  $('copy-status').textContent = ok ? T('linkCopied') : T('copyFailed');
}

// The spec as the program reads it: {ok, text (seal.json), truth (what the
// ground truth records), error}.
function ReadSpec(text, name) {
  return state.engine.readSpec(text, name);
}

// The command as text to copy, and shown word by word: the lines break only
// between words, an option's name is never split.
function ShowCommand(words) {
  state.command = words.join(' ');
  const box = $('command-line');
  box.textContent = '';
  words.forEach((word, i) => {
    if (i) box.append(' ');
    if (word.startsWith('-')) {
      const option = document.createElement('span');
      option.className = 'option';
      option.textContent = word;
      box.append(option);
    } else {
      box.append(word);
    }
  });
}

function Download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The files are made from the page's seal spec by the program's own entry
// point, as the command line makes them from the same spec; with effects,
// by the worker.
// The first bytes of each kind of file, by which one this build of the
// engine does not write yet is told from one it does.
const MAGIC = { pdf: [0x25, 0x50, 0x44, 0x46], jpeg: [0xff, 0xd8, 0xff] };

// A file of a seal drawn from its spec document, by the engine's render
// (in the worker when there is one): the bytes, or null with the reason noted.
async function RenderFile(kind, text) {
  await Settled();
  const options = { formats: [kind === 'truth' ? 'png' : kind], pixels: false, truth: kind === 'truth' };
  let made;
  if (worker.it) {
    const id = worker.next++;
    made = await new Promise((resolve, reject) => {
      worker.files.set(id, { resolve, reject });
      worker.it.postMessage({ render: id, text, options });
    });
  } else {
    made = state.engine.render(text, { ...options, ...state.files });
  }
  if (!made.ok) {
    SetNote('note-download', made.error);
    return null;
  }
  return kind === 'truth' ? made.truth : made[kind] || null;
}

async function DownloadFile(kind, name, type) {
  if (!state.specRead || !state.specRead.ok) return;
  SetNote('note-download', '');
  // A seal drawn from its document, and any JPEG or PDF, by the engine's
  // render where it has one (it says why when it makes none).
  if (state.engine.render && (FromDocument(ReadForm()) || kind === 'jpeg' || kind === 'pdf')) {
    const bytes = await RenderFile(kind, state.specRead.text);
    if (bytes !== null) Download(bytes, name, type);
    return;
  }
  const bytes = await SealFile('specFile', [kind, state.specRead.text]);
  if (bytes === null) {
    SetNote('note-download', T('notDrawn'));
  } else if (MAGIC[kind] && !MAGIC[kind].every((b, i) => bytes[i] === b)) {
    SetNote('note-download', T('noFormat', kind.toUpperCase()));
  } else {
    Download(bytes, name, type);
  }
}

const DownloadPng = () => DownloadFile('png', 'seal.png', 'image/png');
const DownloadBmp = () => DownloadFile('bmp', 'seal.bmp', 'image/bmp');
const DownloadSvg = () => DownloadFile('svg', 'seal.svg', 'image/svg+xml');
const DownloadPdf = () => DownloadFile('pdf', 'seal.pdf', 'application/pdf');
const DownloadJpeg = () => DownloadFile('jpeg', 'seal.jpg', 'image/jpeg');
// The ground truth names the image it describes: the PNG saved beside it.
const DownloadGroundTruth = () => DownloadFile('truth', 'seal.truth.json', 'application/json');

async function CopyCommand() {
  const text = state.command;
  let ok = false;
  try {
    await navigator.clipboard.writeText(text);
    ok = true;
  } catch {
    const range = document.createRange();
    range.selectNodeContents($('command-line'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    try {
      ok = document.execCommand('copy');
    } catch {
      ok = false;
    }
  }
  $('copy-status').textContent = ok ? T('copied') : T('copyFailed');
  setTimeout(() => ($('copy-status').textContent = ''), 4000);
}

// ---- picture ------------------------------------------------------------

// The level below which a PNG picture's pixels are ink: the field's, or
// while it holds none the one the picture was read with.
function Threshold() {
  const row = Row('threshold');
  const level = WholeOf('threshold', row);
  SetNote('note-threshold', level === null ? T('noteThreshold', row.minimum, row.maximum) : '');
  return level ?? (state.picture && state.picture.threshold) ?? row.default;
}

// A new level: the PNG is read again with it.
function ChangeThreshold() {
  const p = state.picture;
  const level = Threshold();
  if (p && p.png && p.file && (level !== p.threshold || $('invert').checked !== p.invert)) UsePicture(p.file);
}

async function ChoosePicture() {
  const file = $('picture').files[0] || null;
  KeepFile('picture', file);
  await UsePicture(file);
}

async function UsePicture(file) {
  if (!file) {
    state.picture = null;
    BothSessions('clearPicture');
    KeepEngineFile('picture', null);
    Render();
    return;
  }
  // A file over the limit is read only as far as the limit and a byte, so
  // that the engine refuses it without the tab taking in the whole file.
  const limit = state.engine.maxPictureFileBytes;
  const bytes = new Uint8Array(await (file.size > limit ? file.slice(0, limit + 1) : file).arrayBuffer());
  const threshold = Threshold();
  const invert = $('invert').checked;
  const read = BothSessions('setPicture', bytes, threshold, invert);
  KeepEngineFile('picture', read.ok ? bytes : null);
  // A BMP the centre can read is judged when the seal is composed; a PNG,
  // and a BMP of another kind, when the file is read.
  let status = null;
  if (!read.ok) status = read.png ? 'bad-png' : 'bad-bmp';
  state.picture = {
    file,
    name: file.name,
    status,
    png: read.png,
    threshold,
    invert,
    inkPixels: read.inkPixels,
    error: read.error,
    flaw: read.flaw,
    bits: read.bits,
    rows: read.rows,
    rowsInFile: read.rowsInFile,
  };
  Render();
}

// ---- kind of seal ---------------------------------------------------------

// Back to the classic drawing, a centre it cannot hold gives way to its emblem.
function ChangeShape() {
  if (!Designed() && $('centre-kind').value === 'star') $('centre-kind').value = 'emblem';
}

// A preset: its spec opened into the fields, as a spec file is.
async function ChoosePreset(name) {
  const preset = state.presets.find((p) => p.name === name);
  if (!preset) return;
  const wanted = await OpenSpec(preset.text, name, { preset: true });
  UpdatePresetHint(wanted && wanted.length ? T('presetWantsFiles', wanted) : '');
}

// ---- the document under the seal ---------------------------------------

async function ChoosePaper() {
  const file = $('paper-file').files[0] || null;
  KeepFile('paper', file);
  await UsePaper(file);
}

async function UsePaper(file) {
  if (!file) {
    state.paper = null;
    KeepEngineFile('paper', null);
  } else if (!state.engine.render) {
    state.paper = { file, name: file.name, ok: false, error: T('paperUnread') };
  } else {
    // The engine reads it as it draws, and says so if it cannot.
    state.paper = { file, name: file.name, ok: true };
    KeepEngineFile('paper', new Uint8Array(await file.arrayBuffer()));
  }
  Render();
}

// ---- font ---------------------------------------------------------------

// The lettering's font: the bundled one, or the file chosen (kept while the
// choice goes back and forth).
async function ChooseFont(event) {
  if (event && event.target.id === 'font-file') KeepFile('font', $('font-file').files[0] || null);
  // The file chosen, or after a reload the one kept from before it.
  const file = $('font-file').files[0] || (state.font && state.font.file);
  const face = WholeOf('font-face', Row('font_index')) ?? Row('font_index').default;
  if ($('font-kind').value === 'file' && file && (!state.font || state.font.file !== file || state.font.face !== face)) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const opened = BothSessions('loadLetteringFont', bytes, face);
    if (opened.ok) {
      KeepEngineFile('font', bytes);
      state.font = { file, face, name: file.name, loaded: file.name, outline: opened.outline, family: opened.family, style: opened.style, faces: opened.faces };
    } else {
      const previous = state.font && state.font.loaded && !state.font.refused ? state.font : null;
      state.font = { ...(previous || {}), file, refused: { name: file.name, reason: opened.reason } };
      if (!previous) BothSessions('useBundledFont');
    }
  } else if ($('font-kind').value === 'bundled') {
    BothSessions('useBundledFont');
    KeepEngineFile('font', null);
  } else if (state.font && state.font.loaded && !state.font.refused) {
    const bytes = new Uint8Array(await state.font.file.arrayBuffer());
    BothSessions('loadLetteringFont', bytes, state.font.face);
    KeepEngineFile('font', bytes);
  }
  state.encoded.clear();
  Render();
}

// ---- language, zoom, keys -----------------------------------------------

// A text into its element, the names of options in it kept whole on a line.
function ShowText(el, text) {
  el.textContent = '';
  text.split(/(--[a-z][a-z-]*)/).forEach((part, i) => {
    if (i % 2 === 0) {
      if (part) el.append(part);
      return;
    }
    const option = document.createElement('span');
    option.className = 'option';
    option.textContent = part;
    el.append(option);
  });
}

function ApplyLanguage(lang) {
  state.lang = lang;
  document.documentElement.lang = lang;
  for (const el of document.querySelectorAll('[data-i18n]')) ShowText(el, T(el.dataset.i18n));
  for (const el of document.querySelectorAll('[data-i18n-aria]')) el.setAttribute('aria-label', T(el.dataset.i18nAria));
  for (const el of document.querySelectorAll('[data-i18n-title]')) el.title = T(el.dataset.i18nTitle);
  for (const b of document.querySelectorAll('[data-lang]')) b.setAttribute('aria-pressed', String(b.dataset.lang === lang));
  for (const group of GROUPS)
    for (let n = 1; n <= 5; ++n) $(`line-${group.key}-${n}`).setAttribute('aria-label', T(group.label, n));
  BuildPatternOptions();
  BuildKindOptions();
  $('zoom').textContent = state.zoomed ? T('zoomFit') : T('zoom1');
  try {
    localStorage.setItem('zolvo-language', lang);
  } catch {
    // storage refused (private mode): the choice lasts for this visit
  }
  if (state.session) Render();
}

function ToggleZoom() {
  state.zoomed = !state.zoomed;
  const frame = $('frame');
  frame.classList.toggle('fit', !state.zoomed);
  frame.classList.toggle('actual', state.zoomed);
  $('zoom').setAttribute('aria-pressed', String(state.zoomed));
  $('zoom').textContent = state.zoomed ? T('zoomFit') : T('zoom1');
  const canvas = $('preview');
  if (state.zoomed) frame.scrollTo((canvas.width - frame.clientWidth) / 2, (canvas.height - frame.clientHeight) / 2);
}

function OnKey(event) {
  const target = event.target;
  const typing = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  if (typing || !(event.ctrlKey || event.metaKey)) return;
  const key = event.key.toLowerCase();
  if (key === 'z' && !event.shiftKey) {
    event.preventDefault();
    Undo();
  } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
    event.preventDefault();
    Redo();
  }
}

function RandomSeed() {
  const a = new Uint32Array(1);
  crypto.getRandomValues(a);
  return a[0];
}

// ---- start --------------------------------------------------------------

// Several lines pasted into a line field fill it and the fields after it;
// what does not fit in the group's five is left out, and the note says so.
function PasteLines(event) {
  const input = event.target;
  const m = /^line-(cw|ccw|centre)-(\d)$/.exec(input.id || '');
  const text = event.clipboardData ? event.clipboardData.getData('text') : '';
  if (!m || !/[\r\n]/.test(text)) return;
  event.preventDefault();
  const lines = text.replace(/\r\n?/g, '\n').replace(/\n$/, '').split('\n');
  const first = Number(m[2]);
  const room = 6 - first;
  lines.slice(0, room).forEach((line, i) => {
    $(`line-${m[1]}-${first + i}`).value = line.slice(0, 255);
  });
  state.pasteDropped = { group: m[1], count: Math.max(0, lines.length - room) };
  Render(event.timeStamp);
  state.pasteDropped = null;
}

// Pixelated when the seal is shown at its size or larger, smooth below.
function WatchPreviewSize() {
  const canvas = $('preview');
  const update = () => canvas.classList.toggle('reduced', canvas.getBoundingClientRect().width < canvas.width - 0.5);
  if ('ResizeObserver' in window) new ResizeObserver(update).observe(canvas);
  update();
}

function Wire() {
  const live = (event) => Render(event.timeStamp);
  $('fields').addEventListener('input', (event) => {
    const id = event.target.id;
    if (id === 'picture' || id === 'spec-file' || id === 'paper-file' || id === 'preset' || id.startsWith('effect-') || id.startsWith('font-') || id.startsWith('print-font-')) return;
    if (id === 'shape') ChangeShape();
    // A line's letters are sized in millimetres or in pixels, not both:
    // the one typed in clears the other.
    const style = event.target.dataset.style;
    if ((style === 'size' || style === 'size_px') && event.target.value.trim() !== '') {
      const other = $(id.replace(/-size(-px)?$/, style === 'size' ? '-size-px' : '-size'));
      if (other.value !== '') {
        other.value = '';
        SetInvalid(other, false);
      }
    }
    if (id === 'print-text') UpdatePrintText();
    if (id === 'threshold' || id === 'invert') {
      ChangeThreshold();
      return;
    }
    if (id === 'seed') {
      if (state.history.length || FromDocument(ReadForm())) RenderEffects();
      else UpdateCommand(ReadForm());
      return;
    }
    live(event);
  });
  $('fields').addEventListener('change', (event) => {
    const id = event.target.id;
    if (id === 'effect-kind') UpdateNotes(ReadForm());
  });
  $('fields').addEventListener('submit', (event) => event.preventDefault());
  $('fields').addEventListener('paste', PasteLines);
  $('picture').addEventListener('change', ChoosePicture);
  $('preset').addEventListener('change', () => ChoosePreset($('preset').value));
  $('paper-file').addEventListener('change', ChoosePaper);
  $('font-file').addEventListener('change', ChooseFont);
  $('print-font-kind').addEventListener('change', ChoosePrintFont);
  $('print-font-file').addEventListener('change', ChoosePrintFont);
  $('download-print-text').addEventListener('click', () => Download(PrintTextBytes(), PRINT_TEXT_NAME, 'text/plain'));
  $('font-kind').addEventListener('change', ChooseFont);
  $('font-face').addEventListener('change', ChooseFont);
  $('effect-apply').addEventListener('click', ApplyNewEffect);
  $('undo').addEventListener('click', Undo);
  $('redo').addEventListener('click', Redo);
  $('seed-dice').addEventListener('click', () => {
    $('seed').value = String(RandomSeed());
    if (state.history.length || FromDocument(ReadForm())) Busy(() => RenderEffects());
    else UpdateCommand(ReadForm());
  });
  $('download-png').addEventListener('click', DownloadPng);
  $('download-bmp').addEventListener('click', DownloadBmp);
  $('download-svg').addEventListener('click', DownloadSvg);
  $('download-pdf').addEventListener('click', DownloadPdf);
  $('download-jpeg').addEventListener('click', DownloadJpeg);
  $('download-json').addEventListener('click', DownloadGroundTruth);
  $('copy-command').addEventListener('click', CopyCommand);
  $('copy-link').addEventListener('click', CopyLink);
  $('download-spec').addEventListener('click', DownloadSpec);
  $('spec-file').addEventListener('change', () => OpenSpecFile($('spec-file').files[0]));
  TakeDroppedSpec();
  // A link to another seal followed in a page already open.
  window.addEventListener('hashchange', () => {
    const linked = SpecOfLink(location.hash);
    if (state.session && linked !== null && linked !== JSON.stringify(state.spec)) OpenSpec(linked, T('theLink'));
  });
  $('zoom').addEventListener('click', ToggleZoom);
  for (const b of document.querySelectorAll('[data-lang]')) b.addEventListener('click', () => ApplyLanguage(b.dataset.lang));
  document.addEventListener('keydown', OnKey);
  WatchPreviewSize();
}

function ShowLoadError(text) {
  const box = $('load-error');
  box.textContent = text;
  box.hidden = false;
}

async function Start() {
  // The field table and the program's Russian texts, before any field is read.
  try {
    const [table, russian] = await Promise.all(
      ['fields.json', 'ru.po'].map((name) =>
        fetch(name).then((r) => {
          if (!r.ok) throw new Error(name);
          return name.endsWith('.json') ? r.json() : r.text();
        }),
      ),
    );
    state.table = FieldTable(table);
    state.russian = PoMessages(russian);
  } catch (e) {
    document.documentElement.classList.add('ready');
    ShowLoadError(T('loadFailed', e.message));
    return;
  }
  SetUpFields();
  BuildLineFields();
  let lang = null;
  try {
    lang = localStorage.getItem('zolvo-language');
  } catch {
    lang = null;
  }
  ApplyLanguage(lang === 'ru' || lang === 'en' ? lang : DefaultLanguage(navigator.languages));
  document.documentElement.classList.add('ready');
  state.tab = TabName();
  const restored = RestoreWork();
  if (!restored) {
    $('seed').value = String(RandomSeed());
    state.seed = FieldSeed();
  }
  $('preview-status').textContent = T('loading');
  Wire();
  UpdateHistory();
  try {
    state.engine = await loadEngine();
  } catch {
    ShowLoadError(T('loadFailed', 'zolvo_web.wasm'));
    return;
  }
  state.session = new state.engine.SealSession();
  // The presets built into the engine (designed seals are drawn where it has them).
  if (typeof state.engine.presets === 'function') {
    const list = state.engine.presets();
    state.presets = typeof list === 'string' ? JSON.parse(list) : [...list];
  }
  BuildKindOptions();
  if (state.keptPreset && state.presets.some((p) => p.name === state.keptPreset)) $('preset').value = state.keptPreset;
  StartWorker();
  try {
    const response = await fetch('script');
    if (!response.ok) throw new Error(String(response.status));
    BothSessions('loadFont', new Uint8Array(await response.arrayBuffer()));
  } catch {
    ShowLoadError(T('fontMissing'));
  }
  if (restored) {
    const [picture, font, paper, printFont] = await Promise.all([KeptFile('picture'), KeptFile('font'), KeptFile('paper'), KeptFile('print-font')]);
    if (picture) await UsePicture(picture);
    if (paper) await UsePaper(paper);
    if (printFont) {
      state.printFont = { file: printFont, name: printFont.name };
      KeepEngineFile('printFont', new Uint8Array(await printFont.arrayBuffer()));
    }
    Hide($('print-font-block'), $('print-font-kind').value !== 'file');
    if (font) {
      state.font = { file: font, face: -1 };
      if ($('font-kind').value === 'file') await ChooseFont();
    }
  }
  // A link to another seal opens that seal, over the work kept from before.
  // The page's own address, come back to by a reload or Back, is no such
  // link: it follows the work a moment late, and the browser takes it when
  // it does, perhaps before the last keys reached it, so the work this tab
  // kept is the newer record. When another tab kept the work since, this
  // tab's address is its own record.
  const linked = SpecOfLink(location.hash);
  const [arrival] = performance.getEntriesByType('navigation');
  const returned = Boolean(arrival) && (arrival.type === 'reload' || arrival.type === 'back_forward');
  const ours = restored && returned && state.keptTab !== null && state.keptTab === state.tab;
  if (linked !== null && !ours && !state.keptSpecs.includes(linked)) await OpenSpec(linked, T('theLink'));
  state.addressed = linked;
  state.restored = true;
  UpdatePrintText();
  Render();
}

// For the tests: the state, the page's start, and when the seal shown is
// the one the fields describe.
window.zolvoPage = { state, ready: Start(), settled: Settled };

// ---- new versions -------------------------------------------------------

// A new build of the site, once its files are all stored, waits; the page
// says so and reloads into it when asked (the work is kept over the reload).
// Another tab that took it first makes this one say so too.
function WatchForUpdates(registration) {
  const offer = (worker) => {
    state.newVersion = worker;
    $('update').hidden = false;
  };
  if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    if (!worker) return;
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
    });
  });
  let controlled = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (state.updating) location.reload();
    else if (controlled) $('update').hidden = false;
    controlled = true;
  });
  $('update-reload').addEventListener('click', () => {
    state.updating = true;
    if (state.newVersion && state.newVersion.state === 'installed') state.newVersion.postMessage('take-over');
    else location.reload();
  });
  // A page left open for days looks for a new build when it is looked at again.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') registration.update().catch(() => {});
  });
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker
    .register('sw.js', { updateViaCache: 'none' })
    .then(WatchForUpdates)
    .catch(() => {
      // no offline copy; the page works as it is
    });
}
