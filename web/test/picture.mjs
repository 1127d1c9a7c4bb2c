// Takes the README's picture of the game in a browser at a phone's shape (390 x 844 CSS pixels).
//   bash scripts/web.sh build && node web/test/picture.mjs docs/pictures/web-phone.png
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const out = process.argv[2] || 'web-phone.png';
const root = path.resolve(new URL('../..', import.meta.url).pathname);
const server = await serve(process.env.DECANT_WEB_BUILD || path.join(root, 'build-web'), 0);
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
              '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                         args, userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'decant-pic-')) });
const page = await browser.newPage();
await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
await page.goto(`http://127.0.0.1:${server.address().port}/decant.html`);
await new Promise((r) => setTimeout(r, 8000));  // the start screen, then the first level
await page.screenshot({ path: out });
await browser.close();
server.close();
console.log(`wrote ${out}`);
