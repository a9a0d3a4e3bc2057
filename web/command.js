// The seal spec the page's fields describe, and the zolvo command that
// draws the same seal, both by the field table (fields.json, generated from
// the program's own table): a field's name, option, default and limits are
// written there and nowhere here.

export function ShellQuote(text) {
  if (text !== '' && /^[A-Za-z0-9_@%+=:,./-]+$/.test(text)) return text;
  return `'${text.replace(/'/g, `'\\''`)}'`;
}

// The table's rows by name: {fields, effects, patterns}.
export function FieldTable(json) {
  const byName = (rows) => Object.fromEntries(rows.map((r) => [r.name, r]));
  return { rows: json.fields, fields: byName(json.fields), effects: byName(json.effect_fields), patterns: json.patterns, version: json.version };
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

// The command's words, quoted for the shell: the spec's fields in the
// table's order, each by its option, the effects as --pattern (where it
// changes), --smear LINES:TOL and --knock-out LINES, the output last.
export function CommandWords(table, spec) {
  const words = ['zolvo'];
  for (const row of table.rows) {
    if (row.scope !== 'spec' || !(row.name in spec) || row.name === 'output') continue;
    const value = spec[row.name];
    if (row.type === 'effects') {
      let pattern = table.effects.pattern.default;
      for (const run of value) {
        if (run.pattern !== pattern) words.push(table.fields.pattern.option, String(run.pattern));
        pattern = run.pattern;
        if (run.kind === 'smear') words.push(table.fields.smear.option, `${run.lines}:${run.tolerance}`);
        else words.push(table.fields.knock_out.option, String(run.lines));
      }
    } else if (row.type === 'strings') {
      for (const line of value) words.push(row.option, ShellQuote(line));
    } else if (row.type === 'boolean') {
      if (value) words.push(row.option);
    } else if (value !== null) {
      words.push(row.option, ShellQuote(String(value)));
    }
  }
  const output = table.fields.output;
  words.push(output.short || output.option, ShellQuote(spec.output ?? output.default));
  return words;
}
