// Draws the app's home-screen icons (a glass tube of stacked water on the game's sky blue) as PNG
// files, so the installable page carries pictures of our own making. node web/icons.mjs OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}

function png(size, pixel) {
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = pixel((x + 0.5) / size, (y + 0.5) / size, 1 / size);
      const o = y * (size * 4 + 1) + 1 + x * 4;
      raw[o] = r; raw[o + 1] = g; raw[o + 2] = b; raw[o + 3] = a;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0); ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 6; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (v) => Math.max(0, Math.min(1, v));
// Signed distance to a rounded box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
function box(x, y, cx, cy, hx, hy, r) {
  const qx = Math.abs(x - cx) - hx + r, qy = Math.abs(y - cy) - hy + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

const bands = [[233, 64, 60], [58, 120, 222], [250, 190, 40], [70, 180, 90]];  // top to bottom
function icon(u, v, px) {
  // Sky-blue gradient filling the whole square (maskable icons are cropped by the launcher).
  let col = mix([150, 215, 240], [96, 160, 225], v);
  const aa = (d) => clamp01(0.5 - d / px);
  // The tube: glass outline, water in four bands, a highlight stripe.
  // Square shoulders at the open top, a round bottom.
  const round = v > 0.5;
  const tube = box(u, v, 0.5, 0.53, 0.13, 0.3, round ? 0.13 : 0.015);
  const inner = box(u, v, 0.5, 0.545, 0.105, 0.27, round ? 0.105 : 0.01);
  const top = 0.33, bottom = 0.815;
  if (inner < 0 && v > top) {
    const i = Math.min(3, Math.floor(((v - top) / (bottom - top)) * 4));
    const shade = 1 - 0.12 * ((u - 0.4) / 0.2);
    col = mix(col, bands[i].map((c) => c * shade), aa(inner));
  }
  const rim = Math.abs(tube) - 0.012;
  col = mix(col, [245, 252, 255], 0.9 * aa(rim));
  const lip = box(u, v, 0.5, 0.235, 0.155, 0.018, 0.015);
  col = mix(col, [245, 252, 255], 0.95 * aa(lip));
  const stripe = box(u, v, 0.44, 0.55, 0.012, 0.2, 0.012);
  col = mix(col, [255, 255, 255], 0.45 * aa(stripe));
  return [...col.map((c) => Math.round(Math.max(0, Math.min(255, c)))), 255];
}

const out = process.argv[2] || '.';
fs.mkdirSync(out, { recursive: true });
for (const size of [192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), png(size, icon));
console.log(`icons written to ${out}`);
