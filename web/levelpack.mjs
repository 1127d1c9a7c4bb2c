// Packs a folder of text resources into one file for the browser build (read by the game's
// ResourcePack): the browser's file system then holds one file instead of a few thousand, and the
// game reads the whole level library with one open. The texts are deflated in runs of whole texts of
// at most 256 KB (the game's read block), each on its own: the browser's file system is held in the
// page's memory, where the level library takes a tenth of its size this way.
//   node web/levelpack.mjs assets/Levels OUT.pack
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// ResourcePack::kReadBlock: a text is read by inflating the one run that holds it.
export const kBlock = 256 * 1024;

export function packFolder(dir) {
  const names = fs.readdirSync(dir, { withFileTypes: true })
    .filter((e) => e.isFile() && e.name.endsWith('.txt'))
    .map((e) => e.name.slice(0, -4))
    .sort();
  const bad = names.find((n) => !/^[0-9A-Za-z_.-]{1,64}$/.test(n) || n === '.' || n === '..');
  if (bad !== undefined) throw new Error(`${path.join(dir, bad)}.txt: a packed text's name may hold only letters, digits, '_', '-' and '.'`);
  const texts = names.map((n) => fs.readFileSync(path.join(dir, `${n}.txt`)));
  const runs = [[]];
  let size = 0;
  for (const t of texts) {
    if (size > 0 && size + t.length > kBlock) { runs.push([]); size = 0; }
    runs[runs.length - 1].push(t);
    size += t.length;
  }
  const blocks = runs.map((r) => Buffer.concat(r)).filter((b) => b.length > 0);
  const deflated = blocks.map((b) => zlib.deflateSync(b, { level: 9 }));
  const head = `DECANT-PACK 2\n${names.length}\n` + names.map((n, i) => `${n} ${texts[i].length}\n`).join('') +
    `${blocks.length}\n` + blocks.map((b, i) => `${b.length} ${deflated[i].length}\n`).join('');
  return Buffer.concat([Buffer.from(head, 'utf8'), ...deflated]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [dir, out] = process.argv.slice(2);
  if (!dir || !out) {
    console.error('usage: node web/levelpack.mjs FOLDER OUT.pack');
    process.exit(2);
  }
  try {
    const bytes = packFolder(dir);
    const tmp = `${out}.tmp`;
    fs.writeFileSync(tmp, bytes);
    fs.renameSync(tmp, out);
  } catch (e) {
    console.error(`web: could not pack ${dir}: ${e.message}`);
    process.exit(1);
  }
}
