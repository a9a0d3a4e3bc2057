// The zolvo command that draws the same seal as the page.

export function ShellQuote(text) {
  if (text !== '' && /^[A-Za-z0-9_@%+=:,./-]+$/.test(text)) return text;
  return `'${text.replace(/'/g, `'\\''`)}'`;
}

// The shortest text that reads back as the same number: the size the page
// writes into its files.
function Diameter(mm) {
  return String(mm);
}

// The command's words, quoted for the shell: form: the page's fields (see
// ReadForm); extra: {pictureName, seed, effects, defaultInk, output}.
export function CommandWords(form, extra) {
  const args = ['zolvo'];
  if (extra.fontName) args.push('--font', ShellQuote(extra.fontName));
  if (extra.fontName && extra.fontIndex) args.push('--font-index', String(extra.fontIndex));
  if (extra.allowMissing) args.push('--allow-missing');
  for (const line of form.clockwise) args.push('--line', ShellQuote(line));
  for (const line of form.counterClockwise) args.push('--ccw-line', ShellQuote(line));
  if (form.centreKind === 'text') {
    for (const line of form.centre) args.push('--centre-line', ShellQuote(line));
    if (!form.centre.length) args.push('--centre', 'none');
  } else if (form.centreKind === 'picture' && extra.pictureName) {
    args.push('--picture', ShellQuote(extra.pictureName));
    if (extra.threshold !== null && extra.threshold !== undefined && extra.threshold !== 128) args.push('--threshold', String(extra.threshold));
  } else if (form.centreKind === 'none' || form.centreKind === 'picture') {
    args.push('--centre', 'none');
  }
  if (form.doubleFrame) args.push('--double-frame');
  if (form.secondStar) args.push('--glyph-star');
  if (form.ink !== extra.defaultInk) args.push('--ink', ShellQuote(form.ink.toUpperCase()));
  if (form.background !== 'transparent') args.push('--background', form.background);
  if (form.diameter) args.push('--diameter', Diameter(form.diameter));
  if (extra.effects.length) {
    if (extra.seed !== null) args.push('--seed', String(extra.seed));
    let pattern = 9;
    for (const run of extra.effects) {
      if (run.pattern !== pattern) {
        args.push('--pattern', String(run.pattern));
        pattern = run.pattern;
      }
      if (run.kind === 'smear') args.push('--smear', `${run.lines}:${run.tolerance}`);
      else args.push('--knock-out', String(run.lines));
    }
  }
  args.push('-o', ShellQuote(extra.output));
  return args;
}

export function CommandLine(form, extra) {
  return CommandWords(form, extra).join(' ');
}
