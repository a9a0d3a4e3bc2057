// The seal spec the page's fields describe, by the field table (fields.json,
// generated from the program's own table): a field's name, default and
// limits are written there and nowhere here. The program (compiled into the
// page) reads the spec and writes it back, and makes the command line.

// The table's rows by name: {fields, effects, patterns}.
export function FieldTable(json) {
  const byName = (rows) => Object.fromEntries(rows.map((r) => [r.name, r]));
  return { fields: byName(json.fields), effects: byName(json.effect_fields), patterns: json.patterns, version: json.version };
}

// Whether a centre item takes the next centre line: a text or a column with
// no text of its own.
export function CentreLineItem(item) {
  return (!item.kind || item.kind === 'text' || item.kind === 'column') && !item.text;
}

// The design object of a designed seal (null: the classic drawing): the
// design the seal started from (a preset's, a spec's: its borders, centre
// items and what else the page has no field for) with the page's shape,
// size, lines and centre over it. form.design: {shape, width, height,
// cornerRadius, pixels, top, bottom: a style {start, span, size, size_px} a
// line, centre: a style {size, size_px} a centre line}.
// kinds: the kinds of centre item the design has (an emblem, a picture
// only where the engine draws them on designed seals).
export function DesignOfPage(base, form, kinds = []) {
  const d = form.design;
  if (!d || d.shape === 'classic') return null;
  const design = JSON.parse(JSON.stringify(base || {}));
  design.shape = d.shape;
  const number = (key, value) => {
    if (value === null || value === undefined) delete design[key];
    else design[key] = value;
  };
  number('width', d.width);
  number('height', d.shape === 'circle' ? null : d.height);
  number('corner_radius', d.shape === 'rectangle' ? d.cornerRadius : null);
  number('pixels', d.pixels);
  // One style a line (a line without one takes the last given), each the
  // base's style for it with the page's start, span and size over it.
  const styles = (key, lines, fields) => {
    const given = Array.isArray(design[key]) ? design[key] : [];
    if (!lines.length) return;
    const out = lines.map((_, i) => {
      const style = { ...(given.length ? given[Math.min(i, given.length - 1)] : {}) };
      for (const part of ['start', 'span', 'size', 'size_px']) {
        const v = fields[i] ? fields[i][part] : null;
        if (v === null || v === undefined) delete style[part];
        else style[part] = v;
      }
      return style;
    });
    while (out.length > 1 && JSON.stringify(out[out.length - 1]) === JSON.stringify(out[out.length - 2])) out.pop();
    if (out.length === 1 && !Object.keys(out[0]).length) delete design[key];
    else design[key] = out;
  };
  styles('top', form.clockwise, d.top);
  styles('bottom', form.counterClockwise, d.bottom);
  // The centre: the base's items of the kind chosen (a star, and the text
  // items the centre lines fill in turn), or none.
  const items = Array.isArray(design.centre) ? design.centre : [];
  const texts = items.filter((i) => !i.kind || i.kind === 'text' || i.kind === 'column');
  const own = (kind) => {
    const of = items.filter((i) => i.kind === kind);
    return of.length ? of : [{ kind }];
  };
  if (form.centreKind === 'star') design.centre = [...own('star'), ...texts];
  else if (form.centreKind === 'text') design.centre = texts;
  else if (kinds.includes(form.centreKind)) design.centre = own(form.centreKind);
  else design.centre = [];
  // Each centre line's letters: the size of the item it fills (one of its
  // own, after the design's, when the design has none left for it).
  if ((form.centreKind === 'text' || form.centreKind === 'star') && d.centre) {
    const sizes = (i) => d.centre[i] || {};
    const given = (i) => ['size', 'size_px'].some((part) => sizes(i)[part] !== null && sizes(i)[part] !== undefined);
    design.centre = design.centre.map((item) => ({ ...item }));
    let n = 0;
    const apply = (item) => {
      for (const part of ['size', 'size_px']) {
        const v = sizes(n)[part];
        if (v === null || v === undefined) delete item[part];
        else item[part] = v;
      }
      ++n;
    };
    for (const item of design.centre) if (CentreLineItem(item) && n < 5) apply(item);
    let last = -1;
    for (let i = n; i < (form.centre || []).length; ++i) if (given(i)) last = i;
    while (n <= last) {
      const item = {};
      apply(item);
      design.centre.push(item);
    }
  }
  if (!design.centre.length) delete design.centre;
  return design;
}

// page: {clockwise, counterClockwise, centre, centreKind, secondStar,
// doubleFrame, ink, background, diameter, design, realism} as the form
// holds them, and {fontName, fontIndex, allowMissing, pictureName,
// threshold, seed, effects, output, design (the base design), paperName}.
// Only what differs from a new spec is set.
export function SpecOfPage(table, form, extra) {
  const spec = { version: table.version };
  const set = (name, value) => {
    if (JSON.stringify(value) !== JSON.stringify(table.fields[name].default)) spec[name] = value;
  };
  set('line', form.clockwise);
  set('ccw_line', form.counterClockwise);
  const design = DesignOfPage(extra.design, form, extra.centreKinds);
  if (design && (form.centreKind === 'text' || form.centreKind === 'star')) {
    set('centre_line', form.centre);
  } else if (form.centreKind === 'text') {
    set('centre_line', form.centre);
    if (!form.centre.length) set('centre', 'none');
  } else if (form.centreKind === 'picture' && extra.pictureName) {
    set('picture', extra.pictureName);
    if (extra.threshold !== null && extra.threshold !== undefined) set('threshold', extra.threshold);
    set('invert', Boolean(extra.invert));
  } else if (form.centreKind !== 'emblem' && !design) {
    set('centre', 'none');
  }
  if (design) set('design', design);
  if (extra.fontName) {
    set('font', extra.fontName);
    set('font_index', extra.fontIndex);
  }
  set('allow_missing', Boolean(extra.allowMissing));
  if (!design) {
    set('double_frame', form.doubleFrame);
    set('glyph_star', form.secondStar);
  }
  set(
    'effects',
    extra.effects.map((r) => ({ kind: r.kind === 'smear' ? 'smear' : 'knock_out', lines: r.lines, tolerance: r.tolerance, pattern: r.pattern })),
  );
  const r = form.realism;
  if (r) {
    set('realism', r.level);
    for (const [name, value] of Object.entries(r.strengths)) if (value !== null) set(name, value);
    if (r.rotate !== null) set('rotate', r.rotate);
    if (extra.paperName) set('paper', extra.paperName);
    if (r.print) {
      set('print_text', r.print.text);
      if (r.print.font) set('print_font', r.print.font);
      if (r.print.size !== null) set('print_size', r.print.size);
    }
  }
  if ((extra.effects.length || (r && r.wanted)) && extra.seed !== null) set('seed', extra.seed);
  set('output', extra.output);
  set('background', form.background);
  set('ink', form.ink.toUpperCase());
  if (form.diameter && !design) set('diameter', form.diameter);
  if (design && form.dpi !== null && form.dpi !== undefined) set('dpi', form.dpi);
  return spec;
}

// The words of a command line as the program writes it (each quoted for a
// POSIX shell where it needs it), for showing them one by one.
export function CommandWords(line) {
  return line.match(/(?:'[^']*'|\\.|[^\s'\\])+/g) || [];
}
