// The web build in headless Chromium: it loads without console errors, the tutorial is won by real
// taps on the canvas, a reload keeps the progress, the offline worker serves the game with the network
// gone, and the drawn level matches the desktop software renderer's picture of the same level.
//   node --test web/test/   (after bash scripts/web.sh build and a desktop build in build/)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';
import { readPng, changedShare } from './png.mjs';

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

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const n of names) if (fs.existsSync(path.join(dir, n))) return path.join(dir, n);
  }
  return null;
}

function desktopPicture(name, setup) {
  const data = path.join(work, name);
  fs.mkdirSync(data);
  const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
  if (setup) execFileSync(desktop, ['--headless', '--software', ...setup, '--data-dir', data], { env, stdio: 'ignore' });
  const shot = path.join(work, `${name}.png`);
  execFileSync(desktop, ['--headless', '--software', '--data-dir', data, '--frames', '150', '--screenshot', shot],
               { env, stdio: 'ignore' });
  return readPng(fs.readFileSync(shot));
}

async function screen() {
  return readPng(Buffer.from(await page.screenshot({ type: 'png' })));
}

async function waitForLevel(reference, what, seconds = 90) {
  const end = Date.now() + seconds * 1000;
  let diff = Infinity;
  while (Date.now() < end) {
    diff = changedShare(await screen(), reference, board);
    if (diff < sameLevel) return diff;
    await new Promise((r) => setTimeout(r, 500));
  }
  assert.fail(`${what} never showed (closest picture differed in ${(100 * diff).toFixed(1)}% of the board)`);
}

// Waits until the board stops changing (pours done, water at rest).
async function settle(seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last = await screen();
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 400));
    const now = await screen();
    if (changedShare(now, last, board) < 0.002) return now;
    last = now;
  }
  assert.fail('the board never came to rest');
}

// Waits for the level-complete card: white where the board shows sky between the tubes.
async function panelOpens(seconds = 60) {
  const between = [[0.4, 0.45], [0.6, 0.45], [0.4, 0.62], [0.6, 0.62]];
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const img = await screen();
    const white = between.every(([u, v]) => {
      const o = (Math.floor(v * img.height) * img.width + Math.floor(u * img.width)) * 4;
      return img.data[o] > 235 && img.data[o + 1] > 235 && img.data[o + 2] > 235;
    });
    if (white) return;
    await new Promise((r) => setTimeout(r, 300));
  }
  assert.fail('the level-complete panel never opened');
}

async function tap([u, v]) {
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + u * box.width, box.y + v * box.height);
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
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--use-gl=angle', '--use-angle=swiftshader',
                '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root otherwise
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                     userDataDir: path.join(work, 'profile') });
  page = await browser.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: false });
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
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
  await page.setOfflineMode(false);
  assert.deepEqual(problems.filter((p) => !/ERR_INTERNET_DISCONNECTED/.test(p)), []);
});
