// Takes the README's pictures of the game in a browser at a tall phone's shape (390 x 844 CSS pixels):
// web-phone.png, the first level on the whole screen, and web-loading.png, the loading screen part way
// through a first visit on a slow link.
//   bash scripts/web.sh build && node web/test/picture.mjs docs/pictures
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const outDir = process.argv[2] || '.';
const root = path.resolve(new URL('../..', import.meta.url).pathname);
const webDir = process.env.DECANT_WEB_BUILD || path.join(root, 'build-web');
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
              '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function shoot(name, bytesPerSecond, ready) {
  const server = await serve(webDir, 0, '127.0.0.1', { bytesPerSecond });
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                           args, userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'decant-pic-')) });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    // The one-time note about the browser's storage would cover the bottom of the picture.
    await page.evaluateOnNewDocument(() => localStorage.setItem('decant-told-temporary', '1'));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await ready(page);
    const file = path.join(outDir, name);
    await page.screenshot({ path: file });
    console.log(`wrote ${file}`);
  } finally {
    await browser.close();
    server.close();
  }
}

async function until(page, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await page.evaluate(fn).catch(() => false)) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${fn}`);
}

await shoot('web-loading.png', 180 * 1024, (page) =>
  until(page, () => Number(document.getElementById('loading').getAttribute('aria-valuenow')) >= 45, 60));
await shoot('web-phone.png', 0, async (page) => {
  await until(page, () => window.Module && Module.calledRun && document.getElementById('loading').hidden, 60);
  await sleep(6000);  // the start screen, then the first level
});
