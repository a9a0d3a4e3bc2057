// The page's texts in English and Russian. A text may be a function of the
// values it shows.
export const STRINGS = {
  en: {
    tagline: 'Round seal impressions. Everything is drawn in this browser: nothing you type or upload leaves it.',
    language: 'Language',
    newVersion: 'A new version of the page is ready; your seal is kept over the reload.',
    reloadNow: 'Reload',
    clockwise: 'Lettering round the circle',
    clockwiseHint: 'Line 1 is the outermost. Each line fills its whole circle, whatever its length.',
    counterClockwise: 'Counter-clockwise lines (read along the bottom)',
    counterClockwiseHint: 'Line N lies on the same circle as clockwise line N.',
    lineCw: (n) => `Clockwise line ${n}`,
    lineCcw: (n) => `Counter-clockwise line ${n}`,
    lineCentre: (n) => `Centre line ${n}`,
    centre: 'Centre',
    centreKind: 'Centre holds',
    centreEmblem: 'the emblem',
    centreText: 'text lines',
    centrePicture: 'a picture (BMP or PNG)',
    centreNone: 'nothing',
    centreTextHint: 'Straight lines across the middle, line 1 at the top.',
    picture: 'Picture',
    pictureHint: 'An 8-bit BMP (even palette indices are ink) or a PNG (opaque pixels darker than half grey are ink). It is stretched into the centre.',
    look: 'Look',
    font: 'Letters from',
    fontBundled: 'the bundled font',
    fontBundledHint: 'Cyrillic and Latin letters, digits and signs (code page 866).',
    fontFile: 'a font file (TrueType, OpenType)',
    fontFileLabel: 'Font file',
    fontFace: 'Face of the collection, from 0',
    fontHint: 'Any script the font holds; its glyphs are fitted into the cells of the bundled font. The file stays in this browser.',
    fontNone: 'Choose a font file; until then the bundled font is used.',
    fontOpened: (name, face, faces) => `${name}${faces > 1 ? ` (face ${face} of ${faces}, counted from 0)` : ''}.`,
    fontClassic: 'A classic glyph font (code page 866).',
    fontRefused: (name, why) => `${name}: not a usable font: ${why}. The font in use stays.`,
    doubleFrame: 'double frame',
    glyphStar: '“*” as a star glyph, not a dot',
    ink: 'Ink',
    background: 'Background',
    transparent: 'transparent',
    white: 'white',
    diameter: 'Diameter, mm',
    diameterHint: 'The printed size of the outer ring; written into the PNG. Leave it empty for none.',
    noteDiameter: (max) => `A number above 0, at most ${max} mm, such as 40.5 or 40,5; no size is written until then.`,
    effects: 'Wear and smudges',
    effectsHint: 'Random straight lines across the seal smear its ink or knock pixels out. The same seed gives the same lines.',
    effectKind: 'Effect',
    smear: 'smear the ink',
    knockOut: 'knock pixels out',
    effectLines: 'Lines',
    effectTolerance: 'Tolerance, pixels',
    effectPattern: 'Where the lines lie',
    seed: 'Seed',
    dice: 'New random seed',
    apply: 'Apply',
    undo: 'Undo',
    redo: 'Redo',
    undoKeys: 'Undo the last effect run (Ctrl+Z)',
    redoKeys: 'Apply the run taken back again (Ctrl+Y or Ctrl+Shift+Z)',
    save: 'Save',
    bmpHint: 'The BMP is the classic zolvo.bmp when ink and background are left as they are.',
    commandLine: 'The same seal from the command line',
    commandHint: 'It writes the PNG. An output name ending in .bmp or .svg gives the other images (a worn seal as SVG with --svg-effects raster), and --json-out seal.truth.json the ground truth.',
    groundTruth: 'Ground truth (JSON)',
    copyCommand: 'Copy command line',
    saveSpec: 'Seal spec (seal.json)',
    openSpec: 'Open a seal spec…',
    copyLink: 'Copy link',
    linkCopied: 'Link copied: it opens this seal.',
    specHint: 'The seal spec holds the whole seal, for zolvo --spec seal.json or to open here again; drop one anywhere on the page to open it. The link holds it too.',
    specOpened: (name) => `${name}: opened.`,
    specWantsFiles: (name, files) => `${name}: opened. It names ${files.join(' and ')}: choose ${files.length > 1 ? 'them' : 'it'} above.`,
    theLink: 'the link',
    copied: 'Copied.',
    copyFailed: 'Could not copy: select the text and copy it by hand.',
    preview: 'Preview of the seal',
    previewFrame: 'Seal preview; scroll with the arrow keys at 1:1',
    zoom1: 'Zoom 1:1',
    zoomFit: 'Fit to window',
    loading: 'Loading the engine…',
    working: 'Working…',
    composed: (ms) => `composed in ${ms.toFixed(1)} ms`,
    effected: (ms) => `effects in ${ms.toFixed(1)} ms`,
    historyItem: (r) =>
      r.kind === 'smear'
        ? `smear: ${r.lines} lines, tolerance ${r.tolerance}, pattern ${r.pattern}`
        : `knock-out: ${r.lines} lines, pattern ${r.pattern}`,
    // A quotation mark is quoted with the other kind, not wrapped in itself.
    quoted: (c) => ('“”'.includes(c) ? `‘${c}’` : `“${c}”`),
    noteMissingList: (list) => `No glyph for ${list}: left blank.`,
    noteOverlap: (n) => `Longer than ${n} characters: the letters overlap on this circle.`,
    noteTooMany: (n) => `Too many lines: a group holds five, so ${n} pasted ${n === 1 ? 'line was' : 'lines were'} left out.`,
    noteCentreWide: 'Longer than 19 characters: wider than the seal, the ends are cut off.',
    noteCcwInside: (n) => `Clockwise line ${n} is empty, so this line lies inside the inner ring, over the centre.`,
    noteEmblemGone: 'With five clockwise lines the emblem is too small to leave a mark.',
    noteEffectLines: (lo, hi) => `Lines: a whole number from ${lo} to ${hi}.`,
    noteTolerance: (lo, hi) => `Tolerance: a whole number from ${lo} to ${hi}.`,
    noteSeed: (lo, hi) => `Seed: a whole number from ${lo} to ${hi}.`,
    noteSeedKept: (lo, hi, seed) => `Seed: a whole number from ${lo} to ${hi}; until then the effects keep seed ${seed}.`,
    pictureNone: 'Choose a BMP or PNG file.',
    threshold: 'Ink: pixels darker than',
    invert: 'invert: light ink on a dark ground',
    noteThreshold: (lo, hi) => `A whole number from ${lo} to ${hi}.`,
    pictureNoInkPng: (name, level, max) =>
      `${name}: no pixel is darker than ${level}, so the centre stays empty. Raise the level above (${max} takes every pixel that is not white), or invert it for a light logo on a dark ground.`,
    pictureNoInkBmp: (name) => `${name}: no pixel has an even palette index, so the centre stays empty. Give a BMP whose ink is in even indices, or a PNG.`,
    pictureKept: (name) => `${name}, kept from before the page was reloaded.`,
    pictureNotImage: (name) => `${name}: not a BMP or PNG picture. Choose another file; the seal is shown without it.`,
    pictureNegative: (name) => `${name}: the BMP header gives a negative width. Choose another file.`,
    pictureBadPng: (name, why) => `${name}: a broken PNG picture${why ? ` (${why})` : ''}. Choose another file.`,
    pictureBadBmp: (name, why) => `${name}: not a BMP the centre can use: ${why}. Give an uncompressed 8-bit BMP, or a PNG.`,
    bmpFlaw: (p) =>
      ({
        'top-down': 'its rows are stored top down (a negative height)',
        bits: `${p.bits} bits per pixel, not 8`,
        compressed: 'it is compressed',
        truncated: `cut short: ${p.rowsInFile} of its ${p.rows} rows are in the file`,
      })[p.flaw],
    loadFailed: (what) => `The page could not load ${what}. Reload it when the network is back.`,
    fontMissing: 'The glyph font could not be loaded: letters are left blank.',
  },
  ru: {
    tagline: 'Круглые печати. Всё рисуется в этом браузере: ни текст, ни картинка никуда не отправляются.',
    language: 'Язык',
    newVersion: 'Готова новая версия страницы; печать при перезагрузке сохранится.',
    reloadNow: 'Перезагрузить',
    clockwise: 'Надписи по кругу',
    clockwiseHint: 'Строка 1 — внешняя. Каждая строка занимает весь свой круг, какой бы длины она ни была.',
    counterClockwise: 'Строки против часовой стрелки (читаются внизу)',
    counterClockwiseHint: 'Строка N лежит на том же круге, что и строка N по часовой стрелке.',
    lineCw: (n) => `Строка по часовой стрелке ${n}`,
    lineCcw: (n) => `Строка против часовой стрелки ${n}`,
    lineCentre: (n) => `Строка в центре ${n}`,
    centre: 'Центр',
    centreKind: 'В центре',
    centreEmblem: 'герб',
    centreText: 'строки текста',
    centrePicture: 'картинка (BMP или PNG)',
    centreNone: 'пусто',
    centreTextHint: 'Прямые строки поперёк середины, строка 1 сверху.',
    picture: 'Картинка',
    pictureHint: '8-битный BMP (чётные индексы палитры — краска) или PNG (непрозрачные пиксели темнее половины серого — краска). Растягивается на весь центр.',
    look: 'Вид',
    font: 'Буквы',
    fontBundled: 'встроенного шрифта',
    fontBundledHint: 'Кириллица и латиница, цифры и знаки (кодовая страница 866).',
    fontFile: 'из файла (TrueType, OpenType)',
    fontFileLabel: 'Файл шрифта',
    fontFace: 'Начертание из набора, с 0',
    fontHint: 'Любая письменность, какая есть в шрифте; его буквы вписываются в клетки встроенного шрифта. Файл остаётся в браузере.',
    fontNone: 'Выберите файл шрифта; пока что буквы из встроенного.',
    fontOpened: (name, face, faces) => `${name}${faces > 1 ? ` (начертание ${face} из ${faces}, считая с 0)` : ''}.`,
    fontClassic: 'Классический шрифт (кодовая страница 866).',
    fontRefused: (name, why) => `${name}: шрифт не годится: ${why}. Остаётся прежний.`,
    doubleFrame: 'двойная рамка',
    glyphStar: '«*» звёздочкой из шрифта, а не точкой',
    ink: 'Краска',
    background: 'Фон',
    transparent: 'прозрачный',
    white: 'белый',
    diameter: 'Диаметр, мм',
    diameterHint: 'Размер внешнего кольца при печати; записывается в PNG. Пусто — не указывать.',
    noteDiameter: (max) => `Число больше 0 и не больше ${max} мм, например 40,5 или 40.5; пока размер не записывается.`,
    effects: 'Потёртость и смазанность',
    effectsHint: 'Случайные прямые линии размазывают краску или выбивают точки. Одно и то же зерно даёт одни и те же линии.',
    effectKind: 'Эффект',
    smear: 'размазать',
    knockOut: 'выбить точки',
    effectLines: 'Линий',
    effectTolerance: 'Допуск, пикселей',
    effectPattern: 'Где лежат линии',
    seed: 'Зерно',
    dice: 'Новое случайное зерно',
    apply: 'Применить',
    undo: 'Отменить',
    redo: 'Вернуть',
    undoKeys: 'Отменить последний эффект (Ctrl+Z)',
    redoKeys: 'Снова применить отменённый эффект (Ctrl+Y или Ctrl+Shift+Z)',
    save: 'Сохранить',
    bmpHint: 'BMP — это классический zolvo.bmp, пока краска и фон не изменены.',
    commandLine: 'Та же печать из командной строки',
    commandHint: 'Она пишет PNG. Имя файла на .bmp или .svg даёт другие картинки (потёртую печать в SVG — с --svg-effects raster), а --json-out seal.truth.json — разметку.',
    groundTruth: 'Разметка (JSON)',
    copyCommand: 'Скопировать команду',
    saveSpec: 'Описание печати (seal.json)',
    openSpec: 'Открыть описание…',
    copyLink: 'Скопировать ссылку',
    linkCopied: 'Ссылка скопирована: она открывает эту печать.',
    specHint: 'Описание печати хранит её целиком: для zolvo --spec seal.json или чтобы открыть здесь снова; его можно бросить в любое место страницы. Ссылка тоже хранит его.',
    specOpened: (name) => `${name}: открыто.`,
    specWantsFiles: (name, files) => `${name}: открыто. В нём названы ${files.join(' и ')}: выберите их выше.`,
    theLink: 'ссылка',
    copied: 'Скопировано.',
    copyFailed: 'Не удалось скопировать: выделите текст и скопируйте его вручную.',
    preview: 'Печать',
    previewFrame: 'Печать; в масштабе 1:1 прокручивается стрелками',
    zoom1: 'Масштаб 1:1',
    zoomFit: 'По размеру окна',
    loading: 'Загружается движок…',
    working: 'Работаю…',
    composed: (ms) => `печать за ${ms.toFixed(1).replace('.', ',')} мс`,
    effected: (ms) => `эффекты за ${ms.toFixed(1).replace('.', ',')} мс`,
    historyItem: (r) =>
      r.kind === 'smear'
        ? `размазать: ${r.lines} линий, допуск ${r.tolerance}, способ ${r.pattern}`
        : `выбить точки: ${r.lines} линий, способ ${r.pattern}`,
    quoted: (c) => ('«»'.includes(c) ? `„${c}“` : `«${c}»`),
    noteMissingList: (list) => `В шрифте нет ${list}: на их месте пусто.`,
    noteOverlap: (n) => `Длиннее ${n} знаков: буквы на этом круге налезают друг на друга.`,
    noteTooMany: (n) => `Слишком много строк: в группе их пять, вставленных строк не вошло: ${n}.`,
    noteCentreWide: 'Длиннее 19 знаков: шире печати, края обрезаются.',
    noteCcwInside: (n) => `Строка ${n} по часовой стрелке пуста, поэтому эта строка ляжет внутри внутреннего кольца, поверх центра.`,
    noteEmblemGone: 'При пяти строках по кругу герб слишком мал и не виден.',
    noteEffectLines: (lo, hi) => `Линий: целое число от ${lo} до ${hi}.`,
    noteTolerance: (lo, hi) => `Допуск: целое число от ${lo} до ${hi}.`,
    noteSeed: (lo, hi) => `Зерно: целое число от ${lo} до ${hi}.`,
    noteSeedKept: (lo, hi, seed) => `Зерно: целое число от ${lo} до ${hi}; пока что у эффектов прежнее зерно ${seed}.`,
    pictureNone: 'Выберите файл BMP или PNG.',
    threshold: 'Краска — пиксели темнее',
    invert: 'наоборот: светлая краска на тёмном фоне',
    noteThreshold: (lo, hi) => `Целое число от ${lo} до ${hi}.`,
    pictureNoInkPng: (name, level, max) =>
      `${name}: ни один пиксель не темнее ${level}, поэтому центр пуст. Поднимите уровень выше (${max} берёт все пиксели, кроме белых) или включите «наоборот» для светлого знака на тёмном фоне.`,
    pictureNoInkBmp: (name) => `${name}: ни у одного пикселя нет чётного индекса палитры, поэтому центр пуст. Нужен BMP с краской в чётных индексах или PNG.`,
    pictureKept: (name) => `${name} — сохранена с прошлого раза.`,
    pictureNotImage: (name) => `${name}: это не картинка BMP или PNG. Выберите другой файл; печать показана без неё.`,
    pictureNegative: (name) => `${name}: в заголовке BMP отрицательная ширина. Выберите другой файл.`,
    pictureBadPng: (name, why) => `${name}: испорченная картинка PNG${why ? ` (${why})` : ''}. Выберите другой файл.`,
    pictureBadBmp: (name, why) => `${name}: такой BMP центр не прочтёт: ${why}. Нужен несжатый 8-битный BMP или PNG.`,
    bmpFlaw: (p) =>
      ({
        'top-down': 'строки записаны сверху вниз (высота отрицательная)',
        bits: `${p.bits} бит на пиксель, а не 8`,
        compressed: 'он сжат',
        truncated: `файл обрывается: в нём ${p.rowsInFile} строк из ${p.rows}`,
      })[p.flaw],
    loadFailed: (what) => `Страница не смогла загрузить ${what}. Обновите её, когда появится сеть.`,
    fontMissing: 'Не удалось загрузить шрифт: буквы остаются пустыми.',
  },
};

// The language a first visit gets: the first of the browser's languages
// that the page has, English when it has none of them.
export function DefaultLanguage(languages) {
  for (const l of languages || []) {
    const code = String(l).toLowerCase();
    if (code.startsWith('ru')) return 'ru';
    if (code.startsWith('en')) return 'en';
  }
  return 'en';
}

// The program's own translations (po/ru.po, as gettext reads it for the
// command line): msgid -> msgstr, for the texts the page shows from the
// field table. Plural forms and fuzzy entries are left out.
export function PoMessages(text) {
  const messages = new Map();
  let id = null;
  let str = null;
  let part = null;
  let fuzzy = false;
  const flush = () => {
    if (id && str && !fuzzy) messages.set(id, str);
    id = str = part = null;
    fuzzy = false;
  };
  for (const line of text.split(/\r?\n/)) {
    let m;
    if (/^#,.*\bfuzzy\b/.test(line)) {
      flush();
      fuzzy = true;
    } else if ((m = /^msgid (".*")$/.exec(line))) {
      const wasFuzzy = fuzzy;
      flush();
      fuzzy = wasFuzzy;
      id = JSON.parse(m[1]);
      part = 'id';
    } else if ((m = /^msgstr (".*")$/.exec(line))) {
      str = JSON.parse(m[1]);
      part = 'str';
    } else if ((m = /^(".*")$/.exec(line))) {
      if (part === 'id') id += JSON.parse(m[1]);
      else if (part === 'str') str += JSON.parse(m[1]);
    } else if (/^msg/.test(line)) {
      part = null;
      str = null;
      id = null;
    }
  }
  flush();
  return messages;
}
