// Packs a folder of text resources into one file for the browser build (read by the game's
// ResourcePack): the browser's file system then holds one file instead of a few thousand, and the
// game reads the whole level library with one open.   node web/levelpack.mjs assets/Levels OUT.pack
import fs from 'node:fs';
import path from 'node:path';

export function packFolder(dir) {
  const names = fs.readdirSync(dir, { withFileTypes: true })
    .filter((e) => e.isFile() && e.name.endsWith('.txt'))
    .map((e) => e.name.slice(0, -4))
    .sort();
  const bad = names.find((n) => !/^[0-9A-Za-z_.-]{1,64}$/.test(n) || n === '.' || n === '..');
  if (bad !== undefined) throw new Error(`${path.join(dir, bad)}.txt: a packed text's name may hold only letters, digits, '_', '-' and '.'`);
  const texts = names.map((n) => fs.readFileSync(path.join(dir, `${n}.txt`)));
  const head = `DECANT-PACK 1\n${names.length}\n` + names.map((n, i) => `${n} ${texts[i].length}\n`).join('');
  return Buffer.concat([Buffer.from(head, 'utf8'), ...texts]);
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
