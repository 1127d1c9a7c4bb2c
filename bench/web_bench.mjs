// Measures the web build in headless Chromium, in one run: the download (as stored, gzip, brotli), a
// first visit on a shared 180 KB/s link to the first level drawn, the first drawn frame on loopback
// (cold and warm; the reference's first clear in a browser just started) with the cold load's steps
// (downloads, compile, script, runtime, the game's start marks, the graphics context), the longest task on the main
// thread before it and after it, Lighthouse's mobile performance and
// accessibility scores, the renderer's memory (and the page's WebAssembly heap and thread workers), the
// CPU of an idle board (renderer and GPU process; the frames it drew and the turns of its loop), the GPU
// process while pours run, the board left alone again with its music playing (and the frames of sound
// the page mixed meanwhile), and the frame time of a 15-tube board with a pour in flight. Each figure
// stands beside a reference measured the same way in the same run: a blank page drawing one WebGL
// clear per frame at the game's canvas size (for the music, the same page playing a looped sound
// through Web Audio).
//   bash scripts/web.sh build && node bench/web_bench.mjs    (run from the repository's root; RUNS=3;
//   PARTS=run only the memory, idle and pour figures; DECANT_WEB_BUILD=folder another build)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../web/serve.mjs';
import { readPng } from '../web/test/png.mjs';

const root = path.resolve(new URL('..', import.meta.url).pathname);
const require = createRequire(path.join(root, 'web/test/package.json'));
const puppeteer = require('puppeteer-core');
const webDir = process.env.DECANT_WEB_BUILD || path.join(root, 'build-web');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const runs = Number(process.env.RUNS || 3);
// PARTS=run measures only the running figures (memory, idle board, pours), beside their reference.
const loading = process.env.PARTS !== 'run';
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const mb = (b) => (b / 1048576).toFixed(1);
const range = (xs, digits = 0) => `${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}`;

// ---- download size ----
const files = ['decant.html', 'decant.js', 'decant.worker.js', 'decant.wasm', 'decant.data', 'sw.js',
               'manifest.webmanifest', 'icon-192.png'];
const size = (f) => { try { return fs.statSync(path.join(webDir, f)).size; } catch { return 0; } };
let raw = 0, gz = 0, br = 0;
for (const f of files) {
  raw += size(f);
  gz += size(`${f}.gz`) || size(f);
  br += size(`${f}.br`) || size(f);
}

// ---- processes ----
const TICK = 100;  // clock ticks per second in /proc/PID/stat
function processes(kind) {  // Chromium's processes of one kind (renderer, gpu-process) started by this bench
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.includes(`--type=${kind}`) || !cmd.includes(profileDir)) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      const status = fs.readFileSync(`/proc/${pid}/status`, 'latin1');
      const kb = (key) => Number(new RegExp(`${key}:\\s+(\\d+) kB`).exec(status)?.[1] || 0) * 1024;
      // RssAnon is the process's own memory; the rest is mostly Chromium's code, shared by its processes.
      found.push({ pid, cpu: (Number(stat[11]) + Number(stat[12])) / TICK, rss: kb('VmRSS'), anon: kb('RssAnon') });
    } catch { /* the process ended */ }
  }
  return found;
}
const biggest = (kind) => processes(kind).sort((a, b) => b.rss - a.rss)[0] || { pid: 0, cpu: 0, rss: 0, anon: 0 };
// The resident part of a process's WebAssembly memory: its private mapping of exactly the memory's size
// (pages never touched are not resident).
function wasmResident(pid, bytes) {
  let resident = 0, inside = false;
  try {
    for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'latin1').split('\n')) {
      const m = /^([0-9a-f]+)-([0-9a-f]+) (\S+) /.exec(line);
      if (m) { inside = m[3] === 'rw-p' && parseInt(m[2], 16) - parseInt(m[1], 16) === bytes; continue; }
      const r = inside && /^Rss:\s+(\d+) kB/.exec(line);
      if (r) resident += Number(r[1]) * 1024;
    }
  } catch { /* the process ended */ }
  return resident;
}
// Share of one core the busiest process of `kind` used over `ms`.
async function cpuShare(kind, ms) {
  const before = new Map(processes(kind).map((p) => [p.pid, p.cpu]));
  await sleep(ms);
  let most = 0;
  for (const p of processes(kind)) if (before.has(p.pid)) most = Math.max(most, (p.cpu - before.get(p.pid)) / (ms / 1000));
  return most;
}

const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
              '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--decant-bench',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
// Each browser gets a profile folder of its own, named in its processes' command lines: the figures are
// this browser's processes only, never another run's on the same machine.
let profileDir = 'decant-bench-';
// Each is a few megabytes of browser profile: removed when the bench ends, so runs never fill the disk.
const profiles = [];
process.on('exit', () => { for (const d of profiles) fs.rmSync(d, { recursive: true, force: true }); });
const launch = () => {
  profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'decant-bench-'));
  profiles.push(profileDir);
  return puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profileDir });
};

// Marks the first WebGL draw call, the graphics context asked for and got, the WebAssembly compiled,
// the game's script run, main's start and end, and the main thread's long tasks.
async function instrument(p, levelText = '') {
  await p.evaluateOnNewDocument((level) => {
    window.decantLong = [];
    try {
      new PerformanceObserver((l) => { for (const e of l.getEntries()) window.decantLong.push([e.startTime, e.duration]); })
        .observe({ type: 'longtask', buffered: true });
    } catch { /* no long-task timing */ }
    const orig = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...a) {
      const asked = performance.now();
      const gl = orig.apply(this, a);
      if (!window.decantContext) window.decantContext = [asked, performance.now()];
      if (gl && !gl.__decant) {
        gl.__decant = true;
        for (const name of ['drawElements', 'drawArrays']) {
          const f = gl[name].bind(gl);
          gl[name] = (...x) => { if (!window.decantFirstDraw) window.decantFirstDraw = performance.now(); return f(...x); };
        }
      }
      return gl;
    };
    if (WebAssembly.compileStreaming) {
      const compile = WebAssembly.compileStreaming;
      WebAssembly.compileStreaming = (...a) => {
        const made = compile.apply(WebAssembly, a);
        made.then(() => { window.decantCompiled = performance.now(); }, () => {});
        return made;
      };
    }
    let m;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => m,
      set: (v) => {
        m = v;
        if (v.__decantBench) {  // the runtime assigns the same object again: its script runs
          if (!window.decantScriptRuns) window.decantScriptRuns = performance.now();
          return;
        }
        v.__decantBench = true;
        v.preRun = [...(v.preRun || []), () => {
          if (level) FS.writeFile('/fifteen.txt', level);
          window.decantMainStart = performance.now();
        }];
        v.postRun = [...(v.postRun || []), () => { window.decantMainEnd = performance.now(); }];
      },
    });
  }, levelText);
}

async function until(p, fn, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const v = await p.evaluate(fn).catch(() => null);
    if (v) return v;
    await sleep(20);
  }
  throw new Error(`timed out waiting for ${fn}`);
}

// The first level is on screen when the board holds its water: strongly coloured points in the middle.
async function levelShown(p, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  const vp = p.viewport();
  const clip = { x: vp.width * 0.2, y: vp.height * 0.42, width: vp.width * 0.6, height: vp.height * 0.22 };
  while (Date.now() < end) {
    const started = await p.evaluate(() => !!(window.Module && Module.calledRun &&
                                               document.getElementById('loading').hidden)).catch(() => false);
    if (started) {
      const img = readPng(Buffer.from(await p.screenshot({ type: 'png', clip })));
      let n = 0;
      for (let i = 0; i < img.data.length; i += 4 * 7) {
        const d = img.data;
        if (Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 120) n++;
      }
      if (n / (img.data.length / 28) > 0.05) return true;
    }
    await sleep(50);
  }
  throw new Error('the first level never showed');
}

// The reference page's markup: a canvas of the game's size cleared once by WebGL, then `after` (more script).
const referenceHtml = (after = '') => `<!doctype html><html lang="en"><title>reference</title><body style="margin:0">
  <canvas id="c" width="1080" height="2337" style="width:100vw;height:100vh;display:block"></canvas><script>
  performance.mark('asked'); const gl = document.getElementById('c').getContext('webgl2'); performance.mark('got');
  gl.clearColor(0.6, 0.75, 0.9, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  ${after}</script>`;
// The reference page: nothing but that canvas, cleared once, or once per frame.
async function referencePage(browser, drawEveryFrame) {
  const p = await browser.newPage();
  await p.setViewport(phone);
  await p.setContent(referenceHtml(drawEveryFrame
    ? 'const f = () => { gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(f); }; f();' : ''));
  return p;
}

// The steps of a load, in ms after navigation: the page's own download and script, the game's three
// files, the compile, the runtime, the game's marks (main.cpp), the graphics context asked and got, and
// the first draw.
function startSteps() {
  const at = {};
  const nav = performance.getEntriesByType('navigation')[0];
  at['page downloaded'] = nav.responseEnd;
  at['page parsed'] = nav.domInteractive;
  for (const e of performance.getEntriesByType('resource')) {
    const f = e.name.split('/').pop();
    if (['decant.js', 'decant.wasm', 'decant.data'].includes(f) && !(f in at)) at[f] = e.responseEnd;
  }
  at['compiled'] = window.decantCompiled;
  at['script runs'] = window.decantScriptRuns;
  at['runtime starts'] = window.decantMainStart;
  for (const e of performance.getEntriesByType('mark')) if (e.name.startsWith('decant: ')) at[e.name.slice(8)] ??= e.startTime;
  if (window.decantContext) [at['context asked'], at['context got']] = window.decantContext;
  at['first draw'] = window.decantFirstDraw;
  for (const k of Object.keys(at)) if (typeof at[k] !== 'number') delete at[k];
  return at;
}

// A board of 15 tubes (13 colours, 2 empty), the same shape as the desktop board benchmark's.
function fifteenTubes() {
  const balls = [];
  for (let t = 0; t < 13; t++) for (let s = 0; s < 4; s++) balls.push({ color_id: (t + s * 5) % 13, pos_x: t, pos_y: s });
  return JSON.stringify({ tube_count: 13, empty: 2, balls });
}

const server = await serve(webDir, 0);
const base = `http://127.0.0.1:${server.address().port}/decant.html`;
const out = { slow: [], cold: [], refCold: [], steps: [], refSteps: [], warm: [], longest: [], longestBefore: [], rss: [], refRss: [], anon: [], refAnon: [], isoRss: [], isoAnon: [], idle: [], idleGpu: [], refIdle: [],
              refIdleGpu: [], pourGpu: [], pourRenderer: [], refGpu: [], frame: [], idleDrawn: [], idleTurns: [],
              heapUse: [], heapTop: [], wasmResident: [], idleRss: [], workers: [], workersBusy: [], sound: [], soundGpu: [], soundTurns: [],
              soundMixed: [], refSound: [] };
// Where the tutorial's tubes are on a 390 x 844 screen (fractions of it).
const tubes = [[0.296, 0.53], [0.5, 0.53], [0.704, 0.53]];

for (let i = 0; i < runs; i++) {
  // A first visit on a shared 180 KB/s link, to the first level drawn.
  if (loading) {
    const slow = await serve(webDir, 0, '127.0.0.1', { bytesPerSecond: 180 * 1024 });
    const browser = await launch();
    const p = await browser.newPage();
    await p.setViewport(phone);
    const start = Date.now();
    await p.goto(`http://127.0.0.1:${slow.address().port}/`);
    await levelShown(p);
    out.slow.push((Date.now() - start) / 1000);
    await browser.close();
    slow.close();
  }
  // The reference, in a browser of its own: a blank page drawn once and left, then cleared every frame.
  {
    const browser = await launch();
    // Its first clear after navigation, the browser just started as for the game's cold load: the
    // floor the browser's own graphics start sets under any page's first frame.
    const first = await browser.newPage();
    await first.setViewport(phone);
    await first.goto(`data:text/html,${encodeURIComponent(referenceHtml('gl.finish(); window.decantFirstDraw = performance.now();'))}`);
    out.refCold.push(await until(first, () => window.decantFirstDraw));
    out.refSteps.push(await first.evaluate(() => ({ 'context asked': performance.getEntriesByName('asked')[0]?.startTime,
                                                     'context got': performance.getEntriesByName('got')[0]?.startTime })));
    await first.close();
    const p = await referencePage(browser, false);
    await sleep(2000);
    out.refRss.push(biggest('renderer').rss);
    out.refAnon.push(biggest('renderer').anon);
    const ren = cpuShare('renderer', 10000), gpu = cpuShare('gpu-process', 10000);
    out.refIdle.push(100 * await ren);
    out.refIdleGpu.push(100 * await gpu);
    // The same page playing 40 s of sound on a loop through Web Audio: what any page pays for a running
    // audio context, the floor under the board left alone with its music.
    await p.evaluate(() => {
      const c = new AudioContext();
      const b = c.createBuffer(2, 44100 * 40, 44100);
      for (let ch = 0; ch < 2; ch++) {
        const d = b.getChannelData(ch);
        for (let i = 0; i < d.length; i++) d[i] = 0.2 * Math.sin(i * 0.05);
      }
      const s = c.createBufferSource();
      s.buffer = b;
      s.loop = true;
      const g = c.createGain();
      g.gain.value = 0.25;
      s.connect(g).connect(c.destination);
      s.start();
    });
    await sleep(2000);
    out.refSound.push(100 * await cpuShare('renderer', 10000));
    await p.close();
    // The same blank page served as the game is, cross-origin isolated: a page with those headers gets a
    // renderer of its own (the game's does), without what the browser's first tab shares its renderer with.
    {
      const before = new Set(processes('renderer').map((r) => r.pid));
      const iso = await browser.newPage();
      await iso.setViewport(phone);
      await iso.setRequestInterception(true);
      iso.on('request', (r) => r.respond({
        status: 200, contentType: 'text/html',
        headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
        body: referenceHtml(),
      }));
      await iso.goto(`${new URL(base).origin}/isolated-reference.html`);
      await sleep(2000);
      const own = processes('renderer').filter((r) => !before.has(r.pid)).sort((a, b) => b.rss - a.rss)[0];
      if (own) { out.isoRss.push(own.rss); out.isoAnon.push(own.anon); }
      await iso.close();
    }
    const q = await referencePage(browser, true);
    await sleep(1000);
    out.refGpu.push(100 * await cpuShare('gpu-process', 5000));
    await browser.close();
  }
  // Cold (a new profile: the offline worker is installed first), then warm (everything from its cache).
  const browser = await launch();
  let peak = 0, peakAnon = 0;
  const sampler = setInterval(() => {
    const r = biggest('renderer');
    peak = Math.max(peak, r.rss);
    peakAnon = Math.max(peakAnon, r.anon);
  }, 100);
  {
    const p = await browser.newPage();
    await p.setViewport(phone);
    await instrument(p);
    await p.goto(base);
    const first = await until(p, () => window.decantFirstDraw);
    out.cold.push(first);
    out.steps.push(await p.evaluate(startSteps));
    await levelShown(p);
    await sleep(3000);
    const tasks = await p.evaluate((t) => window.decantLong.filter(([s]) => s > t).map(([, d]) => d), first);
    out.longest.push(Math.max(0, ...tasks));
    const before = await p.evaluate((t) => window.decantLong.filter(([s]) => s <= t).map(([, d]) => d), first);
    out.longestBefore.push(Math.max(0, ...before));
    // An idle board: the level waits for its first tap. The page's own counters (frames drawn, turns of
    // its loop, the WebAssembly heap) where the build has them.
    await sleep(5000);
    const counters = () => p.evaluate(() => (window.Module && Module._decant_frames_drawn
      ? [Module._decant_frames_drawn(), Module._decant_loop_turns(), Module._decant_heap_in_use(), Module._decant_heap_top(),
         window.PThread ? PThread.runningWorkers.length + PThread.unusedWorkers.length : 0,
         window.PThread ? PThread.runningWorkers.length : 0,
         Module._decant_sound_written ? Module._decant_sound_written() : null]
      : null));
    const c0 = await counters();
    const ren = cpuShare('renderer', 10000), gpu = cpuShare('gpu-process', 10000);
    out.idle.push(100 * await ren);
    out.idleGpu.push(100 * await gpu);
    const c1 = await counters();
    const memoryBytes = await p.evaluate(() => (typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength : 0));
    const idle = biggest('renderer');
    out.idleRss.push(idle.rss);
    if (memoryBytes) out.wasmResident.push(wasmResident(idle.pid, memoryBytes));
    if (c0 && c1) {
      out.idleDrawn.push(c1[0] - c0[0]);
      out.idleTurns.push(c1[1] - c0[1]);
      out.heapUse.push(c1[2]);
      out.heapTop.push(c1[3]);
      out.workers.push(c1[4]);
      out.workersBusy.push(c1[5]);
    }
    clearInterval(sampler);
    out.rss.push(peak);
    out.anon.push(peakAnon);
    // A pour: the tutorial's first move, watched from the tap until the water is at rest.
    await p.touchscreen.tap(phone.width * tubes[0][0], phone.height * tubes[0][1]);
    await sleep(150);
    await p.touchscreen.tap(phone.width * tubes[1][0], phone.height * tubes[1][1]);
    const pg = cpuShare('gpu-process', 1500), pr = cpuShare('renderer', 1500);
    out.pourGpu.push(100 * await pg);
    out.pourRenderer.push(100 * await pr);
    // The board left alone again after the pour: the taps opened the sound device, so the music plays.
    await sleep(9000);
    const s0 = await counters();
    const sr = cpuShare('renderer', 10000), sg = cpuShare('gpu-process', 10000);
    out.sound.push(100 * await sr);
    out.soundGpu.push(100 * await sg);
    const s1 = await counters();
    if (s0 && s1) out.soundTurns.push(s1[1] - s0[1]);
    if (s0 && s1 && s1[6] !== null) out.soundMixed.push(s1[6] - s0[6]);
    await p.close();
  }
  if (loading) {
    const p = await browser.newPage();
    await p.setViewport(phone);
    await instrument(p);
    await p.goto(base);
    out.warm.push(await until(p, () => window.decantFirstDraw));
    await p.close();
  }
  // The board run draws every frame on the fixed clock; two lengths of run give the cost of a frame.
  const times = [];
  for (const at of loading ? [0.5, 1.5] : []) {
    const q = await browser.newPage();
    await q.setViewport({ width: 405, height: 720, deviceScaleFactor: 2 });
    await instrument(q, fifteenTubes());
    await q.goto(`${base}?arg=--board&arg=/fifteen.txt&arg=--pour&arg=0&arg=13&arg=--at&arg=${at}&arg=--screenshot&arg=/board.png`);
    await until(q, () => window.decantMainEnd);
    times.push(await q.evaluate(() => window.decantMainEnd - window.decantMainStart));
    await q.close();
  }
  if (loading) out.frame.push((times[1] - times[0]) / 60);
  await browser.close();
}

// ---- Lighthouse, mobile (its own simulated phone and link), once per run in a new browser each ----
let lighthouse = null;
if (loading) try {
  const { default: run } = await import(require.resolve('lighthouse'));
  const all = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await run(base, { port, output: 'json', logLevel: 'error',
                                     onlyCategories: ['performance', 'accessibility'] });
    const lhr = result.lhr;
    const audit = (id) => lhr.audits[id]?.numericValue;
    all.push({
      performance: Math.round(100 * lhr.categories.performance.score),
      accessibility: Math.round(100 * lhr.categories.accessibility.score),
      tbt: audit('total-blocking-time'), tti: audit('interactive'), fcp: audit('first-contentful-paint'),
      lcp: audit('largest-contentful-paint'),
      error: lhr.runtimeError?.message,
      failing: Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 0.9 &&
        lhr.categories.accessibility.auditRefs.some((r) => r.id === a.id && r.weight > 0)).map((a) => a.id),
    });
    await browser.close();
  }
  // The run of the median performance score stands for all; the range of scores and blocking times beside.
  const byScore = [...all].sort((a, b) => a.performance - b.performance);
  lighthouse = { ...byScore[Math.floor(byScore.length / 2)], scores: all.map((l) => l.performance),
                 tbts: all.map((l) => l.tbt ?? 0) };
} catch (e) {
  console.log(`lighthouse: not run (${e.message.split('\n')[0]}); npm ci in web/test installs it`);
}
server.close();

const pct = (xs) => `${median(xs).toFixed(1)}%`;
const some = (xs, f) => (xs.length ? f(xs) : 'n/a');
if (loading) console.log(`download: ${mb(br)} MB brotli, ${mb(gz)} MB gzip (${mb(raw)} MB as stored)`);
if (loading) console.log(`first visit, shared 180 KB/s link, to the first level drawn: ${median(out.slow).toFixed(1)} s (median of ${runs}; ${range(out.slow, 1)} s)`);
if (loading) console.log(`first drawn frame after navigation, loopback: cold ${median(out.cold).toFixed(0)} ms (${range(out.cold)} ms), warm ${median(out.warm).toFixed(0)} ms (medians of ${runs}); reference blank WebGL page's first clear, browser just started: ${median(out.refCold).toFixed(0)} ms (${range(out.refCold)} ms)`);
if (loading) {
  // Each step's median over the runs, in the order of those medians.
  const timeline = (runsOf) => {
    const names = [...new Set(runsOf.flatMap((r) => Object.keys(r)))];
    return names.map((n) => [n, median(runsOf.map((r) => r[n]).filter((v) => typeof v === 'number'))])
      .filter(([, v]) => v !== undefined).sort((a, b) => a[1] - b[1]).map(([n, v]) => `${n} ${v.toFixed(0)}`).join(', ');
  };
  console.log(`cold load, ms after navigation (medians of ${runs}): ${timeline(out.steps)}; reference blank WebGL page, browser just started: ${timeline(out.refSteps)}, first clear ${median(out.refCold).toFixed(0)}`);
}
if (loading) console.log(`longest main-thread task after the first frame (cold, to 3 s after the level shows): ${median(out.longest).toFixed(0)} ms (${range(out.longest)} ms); before it: ${median(out.longestBefore).toFixed(0)} ms (${range(out.longestBefore)} ms)`);
console.log(`renderer peak resident memory, a cold load and 18 s on the level: ${mb(median(out.rss))} MB, its own (anonymous) ${mb(median(out.anon))} MB (reference blank WebGL page: ${mb(median(out.refRss))} MB, ${mb(median(out.refAnon))} MB; the same page cross-origin isolated as the game is, in a renderer of its own: ${some(out.isoRss, (x) => mb(median(x)))} MB, ${some(out.isoAnon, (x) => mb(median(x)))} MB); the WebAssembly heap at the idle board: ${some(out.heapUse, (x) => mb(median(x)))} MB in use, ${some(out.heapTop, (x) => mb(median(x)))} MB taken, ${some(out.wasmResident, (x) => mb(median(x)))} MB of its memory resident; its thread workers ${some(out.workers, median)} (${some(out.workersBusy, median)} running a thread); the renderer at the idle board ${some(out.idleRss, (x) => mb(median(x)))} MB`);
console.log(`idle board (from 8 s after it shows, 10 s), CPU of one core: renderer ${pct(out.idle)} (${range(out.idle, 1)}%), GPU process ${pct(out.idleGpu)} (reference blank page: ${pct(out.refIdle)}, ${pct(out.refIdleGpu)}); frames drawn ${some(out.idleDrawn, median)}, turns of the loop ${some(out.idleTurns, median)}`);
console.log(`the board left alone after a pour, its music playing (from 9 s after the pour, 10 s): renderer ${pct(out.sound)} (${range(out.sound, 1)}%), GPU process ${pct(out.soundGpu)} (reference blank page playing sound through Web Audio: renderer ${pct(out.refSound)}); turns of the loop ${some(out.soundTurns, median)}, frames of sound the page mixed ${some(out.soundMixed, median)}`);
console.log(`a pour (1.5 s from the tap), CPU of one core: GPU process ${pct(out.pourGpu)} (${range(out.pourGpu)}%), renderer ${pct(out.pourRenderer)}; reference page clearing 1080x2337 each frame: GPU process ${pct(out.refGpu)}`);
if (loading) console.log(`frame, 15 tubes with a pour in flight (fixed clock): ${median(out.frame).toFixed(2)} ms (median of ${runs})`);
if (lighthouse) {
  const ms = (v) => (v === undefined ? 'n/a' : `${v.toFixed(0)} ms`);
  const sec = (v) => (v === undefined ? 'n/a' : `${(v / 1000).toFixed(1)} s`);
  console.log(`lighthouse (mobile), median of ${lighthouse.scores.length} runs: performance ${lighthouse.performance} ` +
              `(${range(lighthouse.scores)}), accessibility ${lighthouse.accessibility}; ` +
              `total blocking time ${range(lighthouse.tbts)} ms over the runs; that run's: ` +
              `total blocking time ${ms(lighthouse.tbt)}, interactive ${sec(lighthouse.tti)}, ` +
              `first contentful paint ${sec(lighthouse.fcp)}, largest ${sec(lighthouse.lcp)}` +
              (lighthouse.error ? ` (${lighthouse.error})` : '') +
              (lighthouse.failing.length ? `; accessibility audits below 0.9: ${lighthouse.failing.join(', ')}` : ''));
}
