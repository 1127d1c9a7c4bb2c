// Measures the web build in headless Chromium: download size (gzip), time to the first drawn frame,
// frame time on a board of 15 tubes with a pour in flight, and the tab's peak memory.
//   bash scripts/web.sh build && node bench/web_bench.mjs    (run from the repository's root)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { serve } from '../web/serve.mjs';

const root = path.resolve(new URL('..', import.meta.url).pathname);
const require = createRequire(path.join(root, 'web/test/package.json'));
const puppeteer = require('puppeteer-core');
const webDir = process.env.DECANT_WEB_BUILD || path.join(root, 'build-web');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const runs = Number(process.env.RUNS || 5);

// ---- download size ----
const files = ['decant.html', 'decant.js', 'decant.worker.js', 'decant.wasm', 'decant.data', 'sw.js',
               'manifest.webmanifest', 'icon-192.png'];
let raw = 0, gz = 0;
for (const f of files) {
  const b = fs.readFileSync(path.join(webDir, f));
  raw += b.length;
  gz += zlib.gzipSync(b, { level: 9 }).length;
}

// A board of 15 tubes (13 colours, 2 empty), the same shape as the desktop board benchmark's.
function fifteenTubes() {
  const balls = [];
  for (let t = 0; t < 13; t++) for (let s = 0; s < 4; s++) balls.push({ color_id: (t + s * 5) % 13, pos_x: t, pos_y: s });
  return JSON.stringify({ tube_count: 13, empty: 2, balls });
}

function rendererRss() {  // resident memory of the largest renderer process (the game's tab), in bytes
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.includes('--type=renderer') || !cmd.includes('decant-bench')) continue;
      const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'latin1'));
      if (m) total = Math.max(total, Number(m[1]) * 1024);
    } catch { /* the process ended */ }
  }
  return total;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await serve(webDir, 0);
const base = `http://127.0.0.1:${server.address().port}/decant.html`;
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
              '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--decant-bench'];
if (process.getuid?.() === 0) args.push('--no-sandbox');

async function page(browser, url, { level } = {}) {
  const p = await browser.newPage();
  await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2 });
  await p.evaluateOnNewDocument((levelText) => {
    // The first WebGL draw call marks the first drawn frame.
    const orig = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...a) {
      const gl = orig.apply(this, a);
      if (gl && !gl.__decant) {
        gl.__decant = true;
        for (const name of ['drawElements', 'drawArrays']) {
          const f = gl[name].bind(gl);
          gl[name] = (...x) => { if (!window.decantFirstDraw) window.decantFirstDraw = performance.now(); return f(...x); };
        }
      }
      return gl;
    };
    // Main's start and end, for the board run.
    let m;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => m,
      set: (v) => {
        m = v;
        if (v.__decantBench) return;  // the runtime assigns the same object again
        v.__decantBench = true;
        v.preRun = [...(v.preRun || []), () => {
          if (levelText) FS.writeFile('/fifteen.txt', levelText);
          window.decantMainStart = performance.now();
        }];
        v.postRun = [...(v.postRun || []), () => { window.decantMainEnd = performance.now(); }];
      },
    });
  }, level || '');
  await p.goto(url);
  return p;
}

async function until(p, expr, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const v = await p.evaluate(expr);
    if (v) return v;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error(`timed out waiting for ${expr}`);
}

const firstFrame = [], frame = [];
let peak = 0, heap = 0;
for (let i = 0; i < runs; i++) {
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'decant-bench-')) });
  const sampler = setInterval(() => { peak = Math.max(peak, rendererRss()); }, 100);
  // Cold: a new profile, nothing cached.
  const p = await page(browser, base);
  firstFrame.push(await until(p, () => window.decantFirstDraw));
  await new Promise((r) => setTimeout(r, 4000));  // the first level, the music starting
  heap = Math.max(heap, await p.evaluate(() => wasmMemory.buffer.byteLength));
  await p.close();
  // The board run draws every frame on the fixed clock; two lengths of run give the cost of a frame.
  const times = [];
  for (const at of [0.5, 1.5]) {
    const q = await page(browser, `${base}?arg=--board&arg=/fifteen.txt&arg=--pour&arg=0&arg=13&arg=--at&arg=${at}&arg=--screenshot&arg=/board.png`,
                         { level: fifteenTubes() });
    await until(q, () => window.decantMainEnd);
    times.push(await q.evaluate(() => window.decantMainEnd - window.decantMainStart));
    await q.close();
  }
  frame.push((times[1] - times[0]) / 60);
  clearInterval(sampler);
  await browser.close();
}
server.close();

const mb = (b) => (b / 1048576).toFixed(1);
console.log(`download: ${mb(gz)} MB gzip (${mb(raw)} MB as stored)`);
console.log(`first drawn frame: ${median(firstFrame).toFixed(0)} ms after navigation (median of ${runs} cold loads)`);
console.log(`frame, 15 tubes with a pour in flight: ${median(frame).toFixed(2)} ms (median of ${runs})`);
console.log(`tab peak resident memory: ${mb(peak)} MB (the game's renderer process; its WebAssembly heap ${mb(heap)} MB)`);
