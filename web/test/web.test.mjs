// The web build in headless Chromium: it loads without console errors, the tutorial is won by real
// taps on the canvas, a reload keeps the progress, the offline worker serves the game with the network
// gone, and the drawn level matches the desktop software renderer's picture of the same level. Then
// the browser's own ways: a help asked for instead of an advert, no advert anywhere, two settings
// changed within one second both kept, the shop's tiles, a first visit on a slow link (loading bar,
// each file once, compressed), a first visit kept offline with no second visit and the server gone,
// the thread workers made early being the game's own, storage refused, the screen filled at phone,
// tablet and sideways shapes, and a board left alone that draws nothing until a tap or the page shown
// again wakes it.
//   node --test web/test/   (after bash scripts/web.sh build and a desktop build in build/)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';
import { readPng, changedShare } from './png.mjs';
import { packFolder, kBlock } from '../levelpack.mjs';

const root = path.resolve(new URL('../..', import.meta.url).pathname);
const webDir = process.env.DECANT_WEB_BUILD || path.join(root, 'build-web');
const desktop = process.env.DECANT_DESKTOP_BIN || path.join(root, 'build', 'decant');
const chromium = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'decant-web-'));
// Where the tutorial's three tubes sit on the portrait screen (fractions of the canvas).
const tutorialTubes = [[0.296, 0.54], [0.5, 0.54], [0.704, 0.54]];
// A level counts as "shown" when few points of the board (tubes and their water) differ clearly from
// the desktop's picture: the GPU path may shade edges a little differently, the water never. The
// background's drifting bubbles are left out.
const board = { x0: 0.22, x1: 0.78, y0: 0.41, y1: 0.67 };
const sameLevel = 0.04;

let server, browser, page, url, level1, level2;
const problems = [];
const gameLog = [];  // the game's own lines (the console's verbose level)
const browserArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--no-first-run', '--disable-quic', '--use-gl=angle', '--use-angle=swiftshader',
                     '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) browserArgs.push('--no-sandbox');  // Chromium will not start as root otherwise
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const n of names) if (fs.existsSync(path.join(dir, n))) return path.join(dir, n);
  }
  return null;
}

function desktopPicture(name, setup, options = []) {
  const data = path.join(work, name);
  fs.mkdirSync(data);
  const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
  if (setup) execFileSync(desktop, ['--headless', '--software', ...setup, '--data-dir', data], { env, stdio: 'ignore' });
  const shot = path.join(work, `${name}.png`);
  execFileSync(desktop, ['--headless', '--software', ...options, '--data-dir', data, '--frames', '150', '--screenshot', shot],
               { env, stdio: 'ignore' });
  return readPng(fs.readFileSync(shot));
}

async function screen(p = page) {
  return readPng(Buffer.from(await p.screenshot({ type: 'png' })));
}

// A browser of its own, on a profile nobody used: a first visit.
function launch(name) {
  return puppeteer.launch({ executablePath: chromium, headless: true, args: browserArgs,
                            userDataDir: path.join(work, name) });
}

// A fresh browser context (a window of its own profile). Chromium now and then answers the request
// that makes one with "Session with given id not found" while the context closed just before is still
// being taken down; that says nothing about the game, so the request is made again.
async function newContext() {
  for (let attempt = 1; ; attempt++) {
    try {
      return await browser.createBrowserContext();
    } catch (e) {
      if (attempt >= 5 || !/Session with given id not found/.test(String(e?.message))) throw e;
      await sleep(250 * attempt);
    }
  }
}

function watch(p) {
  p.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
    if (m.type() === 'debug') gameLog.push(m.text());
  });
  p.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  return p;
}

async function until(p, fn, what, seconds = 60, arg) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const v = await p.evaluate(fn, arg).catch(() => null);
    if (v) return v;
    await sleep(100);
  }
  assert.fail(`${what} never happened`);
}

// The colour at (u, v) of a picture, as [r, g, b].
function pixel(img, [u, v]) {
  const o = (Math.floor(v * img.height) * img.width + Math.floor(u * img.width)) * 4;
  return [img.data[o], img.data[o + 1], img.data[o + 2]];
}
const green = ([r, g, b]) => g > r + 40 && g > b + 20;

async function waitForLevel(reference, what, seconds = 90, p = page) {
  const end = Date.now() + seconds * 1000;
  let diff = Infinity;
  while (Date.now() < end) {
    diff = changedShare(await screen(p), reference, board);
    if (diff < sameLevel) return diff;
    await new Promise((r) => setTimeout(r, 500));
  }
  assert.fail(`${what} never showed (closest picture differed in ${(100 * diff).toFixed(1)}% of the board)`);
}

// Waits until the board stops changing (pours done, water at rest).
async function settle(seconds = 60, p = page) {
  const end = Date.now() + seconds * 1000;
  let last = await screen(p);
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 400));
    const now = await screen(p);
    if (changedShare(now, last, board) < 0.002) return now;
    last = now;
  }
  assert.fail('the board never came to rest');
}

// Waits for the level-complete card: white beside its title and its button, where the board shows sky.
async function panelOpens(seconds = 60, p = page) {
  const between = [[0.2, 0.45], [0.8, 0.45], [0.2, 0.62], [0.8, 0.62]];
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const img = await screen(p);
    const white = between.every(([u, v]) => {
      const o = (Math.floor(v * img.height) * img.width + Math.floor(u * img.width)) * 4;
      return img.data[o] > 235 && img.data[o + 1] > 235 && img.data[o + 2] > 235;
    });
    if (white) return;
    await new Promise((r) => setTimeout(r, 300));
  }
  assert.fail('the level-complete panel never opened');
}

async function tap([u, v], p = page) {
  const box = await (await p.$('#canvas')).boundingBox();
  await p.mouse.click(box.x + u * box.width, box.y + v * box.height);
  await new Promise((r) => setTimeout(r, 150));
}

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'decant.html')), `no web build in ${webDir}: run bash scripts/web.sh build`);
  assert.ok(fs.existsSync(desktop), `no desktop build at ${desktop}: run bash scripts/build.sh build`);
  assert.ok(chromium, 'no chromium on PATH (set CHROMIUM to its path)');
  level1 = desktopPicture('level1');
  level2 = desktopPicture('level2', ['autoplay', '1']);
  server = await serve(webDir, 0);
  url = `http://127.0.0.1:${server.address().port}/decant.html`;
  browser = await launch('profile');
  page = watch(await browser.newPage());
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('the first level draws like the desktop picture, without console errors', async () => {
  await page.goto(url);
  const diff = await waitForLevel(level1, 'the tutorial');
  const apart = changedShare(level1, level2, board);
  assert.ok(apart > 2 * sameLevel, `the two reference levels are too alike to tell apart (${apart.toFixed(3)})`);
  console.log(`# board differs from the desktop picture in ${(100 * diff).toFixed(1)}% of its points (two levels: ${(100 * apart).toFixed(1)}%)`);
  assert.deepEqual(problems, []);
});

// The browser build ships the level library as one pack, deflated in runs of whole texts; each text in
// it must be the file's bytes exactly (sizes count bytes, not characters), in the order of their names.
test('the level pack holds every level file byte for byte', () => {
  const unpack = (bytes) => {
    const text = bytes.toString('latin1');
    const lines = text.split('\n');
    assert.equal(lines[0], 'DECANT-PACK 2');
    const count = Number(lines[1]);
    const blockCount = Number(lines[count + 2]);
    let at = lines.slice(0, count + blockCount + 3).join('\n').length + 1;
    const runs = [];
    for (const line of lines.slice(count + 3, count + 3 + blockCount)) {
      const [size, deflated] = line.split(' ').map(Number);
      const run = zlib.inflateSync(bytes.subarray(at, at + deflated));
      assert.equal(run.length, size);
      assert.ok(size <= kBlock, 'a run is at most the game\'s read block');
      runs.push(run);
      at += deflated;
    }
    assert.equal(at, bytes.length, 'nothing after the last block');
    const all = Buffer.concat(runs);
    let from = 0;
    const out = new Map();
    for (const line of lines.slice(2, count + 2)) {
      const [name, size] = line.split(' ');
      out.set(name, all.subarray(from, from + Number(size)));
      from += Number(size);
    }
    assert.equal(from, all.length, 'the blocks hold the texts and nothing more');
    return out;
  };
  const dir = path.join(work, 'pack');
  fs.mkdirSync(dir);
  const texts = { '0002': 'two', '0000': '\ufeff{"tube_count":2}', '0001': 'één\nregel', '0010': '' };
  for (const [n, t] of Object.entries(texts)) fs.writeFileSync(path.join(dir, `${n}.txt`), t);
  fs.writeFileSync(path.join(dir, 'notes.md'), 'not a level');
  const small = unpack(packFolder(dir));
  assert.deepEqual([...small.keys()], ['0000', '0001', '0002', '0010']);
  for (const [n, t] of Object.entries(texts)) assert.deepEqual(small.get(n), Buffer.from(t, 'utf8'), n);

  const levels = path.join(root, 'assets', 'Levels');
  const shipped = unpack(packFolder(levels));
  const files = fs.readdirSync(levels).filter((f) => f.endsWith('.txt'));
  assert.equal(shipped.size, files.length);
  for (const f of files) assert.deepEqual(shipped.get(f.slice(0, -4)), fs.readFileSync(path.join(levels, f)), f);
  assert.ok(!gameLog.some((l) => /pack .* cannot be used/.test(l)), 'the game read its level pack');
});

test('the tutorial is won by taps and the progress survives a reload', async () => {
  await tap(tutorialTubes[0]);
  await tap(tutorialTubes[1]);
  await settle();
  await tap(tutorialTubes[0]);  // the tutorial asks for the blue to go onto the blue
  await tap(tutorialTubes[2]);
  await panelOpens();  // the win is stored as the panel opens
  await new Promise((r) => setTimeout(r, 1500));  // the page writes the store back to IndexedDB
  await page.reload();
  await waitForLevel(level2, 'the second level after a reload');
  assert.deepEqual(problems, []);
});

test('the offline worker serves the game with the network gone', async () => {
  const controlled = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller;
  });
  assert.ok(controlled, 'the page is not controlled by its offline worker');
  await page.setOfflineMode(true);
  await page.reload();
  await waitForLevel(level2, 'the game while offline');
  await page.goto(url.replace('decant.html', 'index.html'));
  await waitForLevel(level2, 'the game from /index.html while offline');
  await page.setOfflineMode(false);
  assert.deepEqual(problems.filter((p) => !/ERR_INTERNET_DISCONNECTED/.test(p)), []);
});

test('a help is asked for instead of an advert, and given at once when taken', async () => {
  const before = await settle();
  // No video plays for it, so the extra tube's button wears no video mark (the desktop's does, at the
  // same place on the same level).
  const videoMark = ([r, g, b]) => r > 230 && g > 140 && g < 210 && b < 120;
  for (const at of [[0.91, 0.096], [0.945, 0.096]]) {
    assert.ok(videoMark(pixel(level2, at)), `the desktop's video mark is not at ${at}`);
    assert.ok(!videoMark(pixel(before, at)), `the extra tube's button wears a video mark at ${at}`);
  }
  await tap([0.875, 0.126]);  // the extra tube
  await until(page, () => !document.getElementById('ask').hidden, 'the question about the help', 10);
  await page.click('#ask-yes');
  await until(page, () => document.getElementById('ask').hidden, 'the question closing', 5);
  const after = await settle();
  const changed = changedShare(before, after, board);
  assert.ok(changed > 0.02, `the extra tube never appeared (${(100 * changed).toFixed(1)}% of the board changed)`);
  assert.deepEqual(problems, []);
});

test('no advert is shown or loaded', async () => {
  const img = await screen();
  let light = 0, all = 0;
  for (let v = 0.91; v < 0.99; v += 0.01) {
    for (let u = 0.05; u < 0.95; u += 0.01) {
      const [r, g, b] = pixel(img, [u, v]);
      all++;
      if (r > 225 && g > 225 && b > 215) light++;
    }
  }
  assert.ok(light / all < 0.02, `something light sits where a banner would (${(100 * light / all).toFixed(1)}%)`);
  const adverts = gameLog.filter((l) => /Banner Loaded|Show banner|Banner Show success|test interstitial/i.test(l));
  assert.deepEqual(adverts, []);
  assert.ok(gameLog.some((l) => /Admob Start Loading Rewarded Video/.test(l)), 'the game log was not heard');
});

// The settings card at a 390 x 844 phone: where the Music and Symbols switches' left ends are.
const musicSwitch = [0.705, 0.333], symbolsSwitch = [0.705, 0.551];

// The shop's tiles are made on the picture worker behind the scene's own pictures; opened at once, the
// shop still shows each tube in its tile, as the desktop draws them. The top row's water is compared.
test('the shop opened as soon as the level shows draws its tiles as the desktop does', async () => {
  const shop = desktopPicture('shop', null, ['--open', 'shop']);
  const tiles = { x0: 0.2, x1: 0.8, y0: 0.24, y1: 0.32 };
  const ctx = await newContext();
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    await p.goto(`${url}?arg=--open&arg=shop`);
    const end = Date.now() + 60000;
    let diff = Infinity;
    while (Date.now() < end && diff >= sameLevel) {
      diff = changedShare(await screen(p), shop, tiles);
      if (diff >= sameLevel) await sleep(300);
    }
    assert.ok(diff < sameLevel, `the shop's tiles never showed (closest: ${(100 * diff).toFixed(1)}% differed)`);
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

test('two settings changed within one second are both kept', async () => {
  const b = await launch('same-second');
  try {
    const p = watch(await b.newPage());
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const settings = `${url}?arg=--open&arg=settings`;
    await p.goto(settings);
    const open = async (what) => {
      const end = Date.now() + 60000;
      while (Date.now() < end) {
        const img = await screen(p);
        if (green(pixel(img, [0.705, 0.40]))) return img;  // Effects, never touched here, reads on
        await sleep(300);
      }
      assert.fail(`the settings never opened ${what}`);
    };
    let img = await open('at first');
    assert.ok(green(pixel(img, musicSwitch)) && !green(pixel(img, symbolsSwitch)), 'unexpected switches at first');
    const writes = await p.evaluate(() => decantStore.writes);
    await p.touchscreen.tap(390 * 0.76, 844 * musicSwitch[1]);
    await sleep(300);
    await p.touchscreen.tap(390 * 0.76, 844 * symbolsSwitch[1]);
    await until(p, (n) => decantStore.writes >= n + 2 && !decantStore.busy, 'both changes reaching IndexedDB', 10, writes);
    const ms = await p.evaluate(() => decantStore.lastWriteMs);
    console.log(`# the last change was in IndexedDB ${ms.toFixed(1)} ms after its commit`);
    await p.reload();
    img = await open('after the reload');
    assert.ok(!green(pixel(img, musicSwitch)), 'Music came back on after the reload');
    assert.ok(green(pixel(img, symbolsSwitch)), 'Symbols came back off after the reload');
  } finally {
    await b.close();
  }
  assert.deepEqual(problems, []);
});

test('a first visit on a slow link shows its progress and downloads each file once, compressed', async () => {
  const sent = [];
  const slow = await serve(webDir, 0, '127.0.0.1', { bytesPerSecond: 180 * 1024, onSent: (s) => sent.push(s) });
  const b = await launch('first-visit');
  try {
    const p = watch(await b.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    // Every value the bar takes while the loading screen shows, however briefly it holds it.
    await p.evaluateOnNewDocument(() => {
      window.barSteps = [];
      new MutationObserver((changes) => {
        for (const c of changes) {
          const el = c.target;
          if (el.id === 'loading' && !el.hidden) window.barSteps.push(Number(el.getAttribute('aria-valuenow')));
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    const start = Date.now();
    await p.goto(`http://127.0.0.1:${slow.address().port}/`, { waitUntil: 'domcontentloaded' });
    const first = await p.evaluate(() => ({
      shown: !document.getElementById('loading').hidden,
      logo: document.querySelector('#loading img').complete,
      bar: !!document.getElementById('fill'),
    }));
    assert.deepEqual(first, { shown: true, logo: true, bar: true }, 'the loading screen was not there from the start');
    const seen = new Set();
    let shown = Date.now();
    while (Date.now() - start < 90000) {
      const now = await p.evaluate(() => ({ loading: !document.getElementById('loading').hidden,
                                              pct: Number(document.getElementById('loading').getAttribute('aria-valuenow')) }));
      if (!now.loading) { shown = Date.now(); break; }
      seen.add(now.pct);
      await sleep(250);
    }
    for (const pct of await p.evaluate(() => window.barSteps)) seen.add(pct);
    const steps = [...seen].sort((x, y) => x - y);
    assert.ok(steps.length >= 5 && steps.at(-1) === 100, `the bar did not show the download's progress (${steps.join(', ')})`);
    const diff = await waitForLevel(level1, 'the first level after a slow first visit', 60, p);
    console.log(`# first visit at 180 KB/s: loading screen gone after ${((shown - start) / 1000).toFixed(1)} s, ` +
                `the level drawn after ${((Date.now() - start) / 1000).toFixed(1)} s (board ${(100 * diff).toFixed(1)}% off)`);
    for (const f of ['/decant.js', '/decant.wasm', '/decant.data']) {
      const got = sent.filter((s) => s.path === f && s.status === 200);
      assert.equal(got.length, 1, `${f} was downloaded ${got.length} times`);
      assert.equal(got[0].encoding, 'br', `${f} came ${got[0].encoding}`);
    }
    const bytes = sent.reduce((a, s) => a + (s.bytes || 0), 0);
    console.log(`# ${(bytes / 1048576).toFixed(2)} MB on the wire for the first visit`);
    assert.ok(bytes < 2 * 1048576, `${(bytes / 1048576).toFixed(2)} MB on the wire`);
  } finally {
    await b.close();
    slow.close();
  }
  assert.deepEqual(problems, []);
});

test('a first visit downloads each file once, and the game is then kept offline with the server gone', async () => {
  const sent = [];
  const own = await serve(webDir, 0, '127.0.0.1', { onSent: (s) => sent.push(s) });
  const b = await launch('first-visit-offline');
  try {
    const p = watch(await b.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    await p.goto(`http://127.0.0.1:${own.address().port}/decant.html`);
    await waitForLevel(level1, 'the first level on a first visit', 60, p);
    // The page and its icons are kept just after the worker takes the page over.
    await until(p, async () => (await (await caches.open((await caches.keys())[0])).keys()).length >= 8,
                'the offline worker keeping the page', 30);
    for (const f of ['/decant.html', '/decant.js', '/decant.worker.js', '/decant.wasm', '/decant.data']) {
      const got = sent.filter((s) => s.path === f && s.status === 200);
      assert.equal(got.length, 1, `${f} was downloaded ${got.length} times`);
    }
    // Kept: the game loads with the server gone, with no visit after the first. (The browser's offline
    // mode is the page's alone: the offline worker's own requests would still reach the server.)
    own.closeAllConnections();
    await new Promise((r) => own.close(r));
    await p.reload();
    await waitForLevel(level1, 'the game offline after a first visit', 60, p);
  } finally {
    await b.close();
    if (own.listening) own.close();
  }
  assert.deepEqual(problems, []);
});

test('the thread workers the page makes as the downloads begin are the ones the game runs on', async () => {
  const ctx = await newContext();
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    // Every worker made for the game's threads, by whoever makes it.
    await p.evaluateOnNewDocument(() => {
      const Native = window.Worker;
      window.threadWorkersMade = 0;
      window.Worker = function (url, options) {
        if (/decant\.worker\.js$/.test(String(url))) window.threadWorkersMade++;
        return new Native(url, options);
      };
      window.Worker.prototype = Native.prototype;
    });
    await p.goto(url);
    await until(p, () => window.Module && Module.calledRun && document.getElementById('loading').hidden, 'the game starting', 60);
    const got = await p.evaluate(() => ({ made: window.threadWorkersMade,
                                          runtime: PThread.unusedWorkers.length + PThread.runningWorkers.length }));
    assert.ok(got.made >= 1, 'no thread worker was made');
    assert.equal(got.made, got.runtime, `${got.made} thread workers made, the game runs on ${got.runtime}`);
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

test('storage refused by the browser is said on screen, and play goes on', async () => {
  const ctx = await newContext();
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    await p.evaluateOnNewDocument(() => {
      window.decantNotes = [];
      Object.defineProperty(window, 'indexedDB', {
        get: () => ({ open: () => { throw new DOMException('refused for the test', 'SecurityError'); } }),
      });
    });
    await p.goto(url);
    const note = await until(p, () => !document.getElementById('note').hidden && document.getElementById('note').textContent,
                             'the note about the refused storage', 60);
    assert.match(note, /refuses to keep the game's data/);
    await waitForLevel(level1, 'the first level without storage', 60, p);
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

// Phone, tall phone, tablet and a phone held sideways: the canvas is drawn at most 1080 pixels across
// at the shape of the screen held upright, and fills it (a tablet gets the squattest portrait shape).
const shapes = [
  { what: 'a 390 x 844 phone at 3x', width: 390, height: 844, scale: 3, pixels: [1080, 2337], fills: true },
  { what: 'a 360 x 780 phone at 3x', width: 360, height: 780, scale: 3, pixels: [1080, 2340], fills: true },
  { what: 'a tablet', width: 820, height: 1180, scale: 2, pixels: [1080, 1728], fills: false },
  { what: 'a phone held sideways', width: 844, height: 390, scale: 3, pixels: [1080, 2337], sideways: true },
];
for (const shape of shapes) {
  test(`the screen is used at ${shape.what}`, async () => {
    const ctx = await newContext();
    try {
      const p = watch(await ctx.newPage());
      await p.setViewport({ width: shape.width, height: shape.height, deviceScaleFactor: shape.scale, isMobile: true,
                            hasTouch: true, isLandscape: !!shape.sideways });
      await p.goto(url);
      await until(p, () => window.Module && Module.calledRun && document.getElementById('loading').hidden, 'the game starting', 60);
      const got = await p.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        const turn = getComputedStyle(document.getElementById('turn'));
        return { pixels: [canvas.width, canvas.height], box: [r.left, r.top, r.width, r.height], turn: turn.display !== 'none' };
      });
      assert.deepEqual(got.pixels, shape.pixels);
      assert.equal(got.turn, !!shape.sideways, shape.sideways ? 'no turn-your-phone screen' : 'a turn-your-phone screen');
      const [left, top, w, h] = got.box;
      if (shape.fills) {
        assert.ok(Math.abs(w - shape.width) < 1 && Math.abs(h - shape.height) < 1 && Math.abs(left) < 1 && Math.abs(top) < 1,
                  `the canvas covers ${w.toFixed(1)} x ${h.toFixed(1)} at ${left.toFixed(1)},${top.toFixed(1)}`);
      } else if (!shape.sideways) {
        assert.ok(Math.abs(h - shape.height) < 1 && Math.abs(left + w / 2 - shape.width / 2) < 1,
                  `the canvas is ${w.toFixed(1)} x ${h.toFixed(1)} at ${left.toFixed(1)},${top.toFixed(1)}`);
      }
    } finally {
      await ctx.close();
    }
    assert.deepEqual(problems, []);
  });
}

// Green stretches down the settings card's switches: one per switch that is on (Music, Effects and,
// where it is offered, Vibration start on).
function switchesOn(img) {
  let runs = 0, inRun = false;
  for (let v = 0.2; v < 0.85; v += 0.002) {
    const g = green(pixel(img, [0.705, v]));
    if (g && !inRun) runs++;
    inRun = g;
  }
  return runs;
}

test('the phone buzzes through the browser, and a device that cannot buzz has no vibration switch', async () => {
  const ctx = await newContext();
  try {
    // A phone: the switch is offered, and finishing a tube buzzes.
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await p.evaluateOnNewDocument(() => {
      window.buzzes = [];
      navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
    });
    await p.goto(url);
    await until(p, () => window.Module && Module.calledRun && document.getElementById('loading').hidden, 'the game starting', 60);
    await sleep(3000);  // the start screen, then the first level
    await p.touchscreen.tap(390 * 0.296, 844 * 0.53);
    await sleep(200);
    await p.touchscreen.tap(390 * 0.5, 844 * 0.53);  // red onto red finishes the middle tube
    const buzzes = await until(p, () => window.buzzes.length && window.buzzes, 'a buzz', 10);
    assert.ok(buzzes.every((ms) => ms > 0 && ms <= 5000), `buzzes ${buzzes}`);
    await p.goto(`${url}?arg=--open&arg=settings`);
    await sleep(4000);
    assert.equal(switchesOn(await screen(p)), 3, 'the phone\'s settings lack the vibration switch');
    // A computer without touch: no switch.
    const q = watch(await ctx.newPage());
    await q.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: false, hasTouch: false });
    await q.goto(`${url}?arg=--open&arg=settings`);
    await until(q, () => window.Module && Module.calledRun, 'the game starting', 60);
    await sleep(4000);
    assert.equal(await q.evaluate(() => decantCanVibrate()), false);
    assert.equal(switchesOn(await screen(q)), 2, 'a vibration switch is offered where nothing can buzz');
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

test('storage the browser keeps only for a while is said once, with the browser asked to keep it', async () => {
  const ctx = await newContext();  // a private window: nothing is promised
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    const answers = [];
    p.on('console', (m) => { if (/persistent storage/.test(m.text())) answers.push(m.text()); });
    await p.goto(url);
    const note = await until(p, () => !document.getElementById('note').hidden && document.getElementById('note').textContent,
                             'the note about storage kept for a while', 60);
    assert.match(note, /only for a while/);
    assert.deepEqual(answers, ['Decant: persistent storage not granted by the browser']);
    await p.reload();
    await until(p, () => window.decantStore && decantStore.persisted === false, 'the browser\'s second answer', 60);
    await sleep(500);
    assert.equal(await p.evaluate(() => document.getElementById('note').hidden), true, 'the note came again');
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

// A board left alone draws nothing: the tutorial hand comes to rest and the page's loop leaves the
// animation frames for a slow timer. A tap, and the page shown again, are handled in the next
// animation frame, never left for that timer; a pour started from rest runs to its end and the win
// is kept. (The page's debug counters: frames drawn, loop turns, the resting timer, late events.)
test('a board left alone stops drawing, and a tap or the page shown again wakes it at once', async () => {
  const ctx = await newContext();
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
    await p.goto(url);
    await waitForLevel(level1, 'the tutorial', 90, p);
    const loop = () => p.evaluate(() => ({ drawn: Module._decant_frames_drawn(), turns: Module._decant_loop_turns(),
                                           resting: Module._decant_loop_resting(),
                                           late: Module._decant_loop_late_events() }));
    const rests = async (what) => {
      await until(p, () => Module._decant_loop_resting() > 0, `${what}: the loop coming to rest`, 30);
      const a = await loop();
      await sleep(1500);
      const b = await loop();
      assert.equal(b.drawn, a.drawn, `${what}: frames were drawn at rest`);
      assert.ok(b.resting > 0, `${what}: the loop left its rest by itself`);
      // On animation frames it would turn about 90 times in that time.
      assert.ok(b.turns - a.turns < 45, `${what}: the loop turned ${b.turns - a.turns} times at rest`);
      return b;
    };
    const wakes = async (what, act) => {
      const before = await rests(what);
      await act();
      await until(p, (n) => Module._decant_frames_drawn() > n, `${what}: a frame drawn after waking`, 5, before.drawn);
      assert.equal((await loop()).late, 0, `${what}: an event waited for the resting timer`);
    };
    await wakes('the tutorial left alone', () => tap(tutorialTubes[0], p));  // lifts the tutorial's tube
    await wakes('the page hidden and shown again', () => p.evaluate(async () => {
      const set = (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      };
      set(true);
      await new Promise((r) => setTimeout(r, 300));
      set(false);
    }));
    await wakes('a lifted tube', () => tap(tutorialTubes[1], p));  // pours it
    await rests('the first pour done');
    const writes = await p.evaluate(() => decantStore.writes);
    await tap(tutorialTubes[0], p);  // the blue onto the blue
    await tap(tutorialTubes[2], p);
    await panelOpens(60, p);
    await until(p, (n) => decantStore.writes > n && !decantStore.busy, 'the win written to IndexedDB', 10, writes);
    assert.equal((await loop()).late, 0, 'an event waited for the resting timer');
    await p.reload();
    await waitForLevel(level2, 'the second level after the win and a reload', 90, p);
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});

// The sound goes through Web Audio's own nodes: nothing plays before the first tap; then the music
// plays by itself while the page's loop rests (no effect mixed, the loop turning no more often than
// with no sound), an effect (the switch's click) is handed over at once, the Music switch silences the
// music and brings it back, and a hidden page is silent. (What is heard is read from an analyser on
// the page's output; the game counts the frames of effects it mixed.)
test('the music plays by itself in the browser, effects start at once, and the switch and a hidden page silence it', async () => {
  const ctx = await newContext();
  try {
    const p = watch(await ctx.newPage());
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await p.goto(`${url}?arg=--open&arg=settings`);
    await until(p, () => window.Module && Module._decant_frames_drawn && Module._decant_frames_drawn() > 0, 'the first frame', 90);
    const end = Date.now() + 60000;
    while (!green(pixel(await screen(p), [0.705, 0.40]))) {  // the Effects switch reads on
      assert.ok(Date.now() < end, 'the settings never opened');
      await sleep(300);
    }
    assert.equal(await p.evaluate(() => !!window.decantSound), false, 'the sound opened before the first tap');
    await p.evaluate(() => {  // the voices the page starts and the pieces it makes for them
      window.voiceStarts = [];
      window.voicePieces = [];
      const voice = window.decantSoundVoice, source = window.decantSoundSource;
      window.decantSoundVoice = (m) => { if (m.op === 'start') voiceStarts.push(m); return voice(m); };
      window.decantSoundSource = (s, buffer, at, into) => {
        if (into) voicePieces.push(Array.from(buffer.getChannelData(0)));
        return source(s, buffer, at, into);
      };
    });
    await p.mouse.click(390 * 0.5, 844 * 0.9);  // below the card: the first press opens the sound
    await until(p, () => window.decantSound && decantSound.ctx.state === 'running', 'the sound opening', 20);
    await p.evaluate(() => {  // what is heard, the loudest sample of the last 46 ms
      const a = decantSound.ctx.createAnalyser();
      a.fftSize = 2048;
      decantSound.out.connect(a);
      const data = new Float32Array(a.fftSize);
      window.heard = () => { a.getFloatTimeDomainData(data); return data.reduce((m, x) => Math.max(m, Math.abs(x)), 0); };
    });
    const sound = () => p.evaluate(() => ({
      written: Module._decant_sound_written(), clock: decantSound.ctx.currentTime, voices: decantSound.voices.size,
      turns: Module._decant_loop_turns() }));
    const music = async (what) => {  // the music sounding, and nothing but the music
      await until(p, () => decantSound.voices.size === 1 && heard() > 0.01, `${what}: the music playing`, 20);
      await until(p, () => Module._decant_loop_resting() > 0, `${what}: the loop coming to rest`, 30);
      const a = await sound();
      await sleep(3000);
      const b = await sound();
      assert.equal(b.written, a.written, `${what}: the page's thread mixed sound while only music played`);
      assert.ok(b.clock - a.clock > 2.5, `${what}: the sound's clock went on ${(b.clock - a.clock).toFixed(2)} s in 3 s`);
      assert.equal(b.voices, 1, `${what}: the music stopped`);
      assert.ok(await p.evaluate(() => heard() > 0.01), `${what}: the music is not heard`);
      // Resting with no sound it turns about 30 times in that time; fed ahead on a timer, about 60.
      assert.ok(b.turns - a.turns < 45, `${what}: the loop turned ${b.turns - a.turns} times while only music played`);
    };
    const toggle = async () => {
      const before = (await sound()).written;
      await p.touchscreen.tap(390 * 0.76, 844 * musicSwitch[1]);
      await until(p, (n) => Module._decant_sound_written() > n, 'the click handed over', 2, before);
    };
    await music('after the first tap');
    // Its first two pieces are the track's samples from where the voice started, one after the other,
    // as the game reads them (the track made as it is heard).
    const pieces = await p.evaluate(() => {
      const m = voiceStarts[0], played = voicePieces[0].concat(voicePieces[1]), first = Math.floor(m.at);
      let largest = 0, sum = 0;
      for (let done = 0; done < played.length; done += 16384) {
        const k = Math.min(16384, played.length - done), ptr = Module._decant_sound_piece(m.id, first + done, k);
        const read = new Float32Array(wasmMemory.buffer, ptr, k);
        for (let i = 0; i < k; i++) {
          largest = Math.max(largest, Math.abs(read[i] - played[done + i]));
          sum += read[i] * read[i];
        }
      }
      return { largest, rms: Math.sqrt(sum / played.length), seconds: played.length / m.rate, voices: voiceStarts.length };
    });
    assert.equal(pieces.voices, 1, 'one voice for the music');
    assert.ok(pieces.seconds > 7.9, `the first two pieces hold ${pieces.seconds} s`);
    assert.equal(pieces.largest, 0, 'the pieces played are not the track where its voice started');
    assert.ok(pieces.rms > 0.05, `the music's first seconds are near silent (rms ${pieces.rms})`);
    await toggle();  // Music off
    await until(p, () => decantSound.voices.size === 0, 'the music stopping', 5);
    await until(p, () => heard() === 0, 'silence once the click is over', 5);
    await toggle();  // and on: a new track
    await music('switched on again');
    await p.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await until(p, () => decantSound.ctx.state === 'suspended', 'the hidden page falling silent', 5);
    await p.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await until(p, () => decantSound.ctx.state === 'running', 'the sound going on when shown again', 5);
    await until(p, () => decantSound.voices.size === 1 && heard() > 0.01, 'the music going on', 5);
  } finally {
    await ctx.close();
  }
  assert.deepEqual(problems, []);
});
