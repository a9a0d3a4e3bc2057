// The seal spec the page's fields describe, by the field table (fields.json,
// generated from the program's own table): a field's name, default and
// limits are written there and nowhere here. The program (compiled into the
// page) reads the spec and writes it back, and makes the command line.

// The table's rows by name: {fields, effects, patterns}.
export function FieldTable(json) {
  const byName = (rows) => Object.fromEntries(rows.map((r) => [r.name, r]));
  return { fields: byName(json.fields), effects: byName(json.effect_fields), patterns: json.patterns, version: json.version };
}

// page: {clockwise, counterClockwise, centre, centreKind, secondStar,
// doubleFrame, ink, background, diameter} as the form holds them, and
// {fontName, fontIndex, allowMissing, pictureName, threshold, seed, effects,
// output}. Only what differs from a new spec is set.
export function SpecOfPage(table, form, extra) {
  const spec = { version: table.version };
  const set = (name, value) => {
    if (JSON.stringify(value) !== JSON.stringify(table.fields[name].default)) spec[name] = value;
  };
  set('line', form.clockwise);
  set('ccw_line', form.counterClockwise);
  if (form.centreKind === 'text') {
    set('centre_line', form.centre);
    if (!form.centre.length) set('centre', 'none');
  } else if (form.centreKind === 'picture' && extra.pictureName) {
    set('picture', extra.pictureName);
    if (extra.threshold !== null && extra.threshold !== undefined) set('threshold', extra.threshold);
    set('invert', Boolean(extra.invert));
  } else if (form.centreKind !== 'emblem') {
    set('centre', 'none');
  }
  if (extra.fontName) {
    set('font', extra.fontName);
    set('font_index', extra.fontIndex);
  }
  set('allow_missing', Boolean(extra.allowMissing));
  set('double_frame', form.doubleFrame);
  set('glyph_star', form.secondStar);
  set(
    'effects',
    extra.effects.map((r) => ({ kind: r.kind === 'smear' ? 'smear' : 'knock_out', lines: r.lines, tolerance: r.tolerance, pattern: r.pattern })),
  );
  if (extra.effects.length && extra.seed !== null) set('seed', extra.seed);
  set('output', extra.output);
  set('background', form.background);
  set('ink', form.ink.toUpperCase());
  if (form.diameter) set('diameter', form.diameter);
  return spec;
}

// The words of a command line as the program writes it (each quoted for a
// POSIX shell where it needs it), for showing them one by one.
export function CommandWords(line) {
  return line.match(/(?:'[^']*'|\\.|[^\s'\\])+/g) || [];
}
