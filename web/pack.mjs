// Readies a web build for serving: gzip and brotli copies of each file beside it (a server sends the
// one the browser accepts), the sizes of the game's files written into the page for its loading bar
// (and the size of the runtime's thread pool, which the page starts early), and index.html as a copy
// of the page.   node web/pack.mjs build-web
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const packed = ['decant.html', 'index.html', 'decant.js', 'decant.worker.js', 'decant.wasm', 'decant.data',
                       'sw.js', 'manifest.webmanifest'];
// What the page downloads before the game can start, in the order of its loading bar.
const loaded = ['decant.js', 'decant.wasm', 'decant.data'];

function fresh(copy, source) {
  try { return fs.statSync(copy).mtimeMs >= fs.statSync(source).mtimeMs; } catch { return false; }
}

export function pack(dir) {
  const page = path.join(dir, 'decant.html');
  const sizes = Object.fromEntries(loaded.map((f) => [f, fs.statSync(path.join(dir, f)).size]));
  const html = fs.readFileSync(page, 'utf8');
  // The runtime's pool of thread workers (-sPTHREAD_POOL_SIZE), which the page starts while it downloads.
  const pool = /pthreadPoolSize=(\d+)/.exec(fs.readFileSync(path.join(dir, 'decant.js'), 'latin1'));
  const withSizes = html.replace(/\/\*@SIZES@\*\/[^;]*;/, `/*@SIZES@*/${JSON.stringify(sizes)};`)
    .replace(/\/\*@THREADS@\*\/\d+/, `/*@THREADS@*/${pool ? Number(pool[1]) : 0}`);
  if (withSizes !== html) fs.writeFileSync(page, withSizes);
  if (fs.readFileSync(page, 'utf8') !== readOr(path.join(dir, 'index.html'))) fs.copyFileSync(page, path.join(dir, 'index.html'));
  for (const f of packed) {
    const source = path.join(dir, f);
    if (!fs.existsSync(source)) continue;
    const body = fs.readFileSync(source);
    if (!fresh(`${source}.gz`, source)) fs.writeFileSync(`${source}.gz`, zlib.gzipSync(body, { level: 9 }));
    if (!fresh(`${source}.br`, source)) {
      fs.writeFileSync(`${source}.br`, zlib.brotliCompressSync(body, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length },
      }));
    }
  }
  return sizes;
}

function readOr(file) {
  try { return fs.readFileSync(file, 'utf8'); } catch { return ''; }
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2] || 'build-web';
  const sizes = pack(dir);
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  console.log(`web: packed ${dir} (${(total / 1048576).toFixed(1)} MB to load, gzip and brotli copies beside)`);
}
