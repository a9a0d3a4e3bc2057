// Types of the zolvo package: a seal document rendered by the WebAssembly
// engine into the command line's bytes.

/** A seal document, as `zolvo --spec` reads it: {"version": 1, "line": [...], ...}. */
export interface SealDocument {
  version: number;
  line?: string[];
  ccw_line?: string[];
  centre_line?: string[];
  font?: string;
  font_index?: number;
  picture?: string;
  paper?: string;
  /** A text file of lines printed on the page behind a realistic impression, and their font. */
  print_text?: string;
  print_font?: string;
  seed?: number;
  design?: Record<string, unknown>;
  [field: string]: unknown;
}

export interface RenderOptions {
  /** The effects' seed, over the document's own. */
  seed?: number;
  /** The image files to make; default all the engine writes ("png", "svg" and, where it has it, "pdf"). */
  formats?: Array<'png' | 'svg' | 'pdf'>;
  /** The bytes of the files the document names ("font", "picture", "paper", "print_text", "print_font"), by the name it gives them. */
  files?: Record<string, Uint8Array | ArrayBuffer>;
  /** Node only: where files not in `files` are read from (default: the working directory). */
  dir?: string;
}

export interface Seal {
  /** The PNG file, byte for byte the command line's for the same document. */
  png?: Uint8Array;
  /** The SVG file's text. */
  svg?: string;
  /** The PDF file, when the engine writes PDF. */
  pdf?: Uint8Array;
  /** The ground truth (the JSON `--json-out` writes), parsed. */
  truth: Record<string, unknown>;
  width: number;
  height: number;
  /** width * height * 4 bytes of RGBA, rows from the top. */
  pixels: Uint8Array;
}

/** A document the engine refuses: the field (`path`, "" when it is no one field's) and the reason. */
export class SpecError extends Error {
  readonly name: 'SpecError';
  /** The field's path in the document: "line[0]", "design.top[0].size"; "" for the whole document. */
  readonly path: string;
  readonly reason: string;
  constructor(path: string, reason: string);
}

export interface Preset {
  name: string;
  description: string;
  spec: SealDocument;
}

/** The seal a document describes. Rejects with a SpecError for a document the engine refuses. */
export function render(spec: SealDocument | string, options?: RenderOptions): Promise<Seal>;

/** The built-in presets, in name order. */
export function presets(): Preset[];

export interface LoadOptions {
  /** The engine's wasm, as bytes or where to read it, instead of the package's own. */
  wasm?: Uint8Array | ArrayBuffer | URL | string;
}

/** The emscripten module itself (its SealSession, readSpec, ...), one per realm. */
export function loadEngine(options?: LoadOptions): Promise<any>;

/** The bundled glyph font ("script"), or the file given, as bytes. */
export function loadFont(given?: Uint8Array | ArrayBuffer | URL | string): Promise<Uint8Array>;
