// Games recorded by the browser build in chromium, for the corpus of
// tests/corpus/run.sh: the page is played as a phone (touch, turned) and as
// a desktop (mouse and keyboard), each game to its end hands off, and the
// recordings the board keeps in the page's data folder are copied out. The
// phone then watches its game from the board: a tap on its row plays it to
// the same end, and the board comes back.
//
//   node tests/corpus/browser.mjs --site build-web/app --out DIR [--chromium PATH]
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// playwright-core lives with the web tests' packages.
const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../web/package.json'));
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const site = path.resolve(option('--site', 'build-web/app'));
const out = path.resolve(option('--out', '.'));
const executablePath = option('--chromium', '/usr/bin/chromium');
fs.mkdirSync(out, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
// The site folder on 127.0.0.1 only.
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
  const file = path.join(site, name);
  if (!name || name.includes('..') || !file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  const body = fs.readFileSync(file);
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Length': body.length });
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/zarnock.html`;

async function waitFor(what, test, tries = 600) {
  for (let i = 0; i < tries; ++i) {
    const v = await test();
    if (v) return v;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function playOne(browser, name, contextOptions, tap, watch) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  await page.goto(url);
  const rect = (n) => page.evaluate((x) => (window.zarnockRect ? window.zarnockRect(x) : null), n);
  let play = null;
  for (let i = 0; i < 600 && !(play && play.active); ++i) { await sleep(100); play = await rect('PlayButton'); }
  if (!(play && play.active)) throw new Error(`${name}: the menu shows no Play`);
  await tap(page, play.x + play.w / 2, play.y + play.h / 2);
  // Hands off: the ship drifts into the trash, and the card comes up.
  let s = null;
  for (let i = 0; i < 1800 && !(s && s.shipDestroyed); ++i) {
    await sleep(100);
    s = await page.evaluate(() => (window.zarnockState ? window.zarnockState() : null));
  }
  if (!(s && s.shipDestroyed)) throw new Error(`${name}: the game did not end`);
  await sleep(3500);  // the card is up: the board's recording is written
  const files = await page.evaluate(() => {
    const dir = '/data/zarnock/games';
    const found = {};
    try {
      for (const f of Module.FS.readdir(dir)) if (f.endsWith('.jsonl')) found[f] = Module.FS.readFile(`${dir}/${f}`, { encoding: 'utf8' });
    } catch (e) { /* no folder: told below */ }
    return found;
  });
  const names = Object.keys(files);
  if (names.length === 0) throw new Error(`${name}: the board kept no recording in the page's data folder`);
  for (const f of names) fs.writeFileSync(path.join(out, `browser-${name}-${f}`), files[f]);
  console.log(`  ok: ${name}: a game to its end (score ${s.score}), its recording copied out`);
  if (watch) {
    const state = () => page.evaluate(() => window.zarnockState());
    const at = (r) => tap(page, r.x + r.w / 2, r.y + r.h / 2);
    await at(await waitFor('the card\'s Menu button', async () => { const r = await rect('MenuButton'); return r && r.active && r; }));
    await at(await waitFor('the menu\'s SCORES button', async () => { const r = await rect('ScoresButton'); return r && r.active && r; }));
    await at(await waitFor('the board\'s first row', async () => { const r = await rect('Row1'); return r && r.active && r; }));
    await waitFor('the watched game', async () => (await state()).scene === 'Gameplay');
    let last = null;
    await waitFor('the board after the watched game', async () => {
      const now = await state();
      if (now.scene === 'Gameplay') last = now;
      return now.scene === 'Menu';
    }, 1800);
    if (!(last && last.score === s.score && last.shipDestroyed)) throw new Error(`${name}: the watched game ended otherwise: ${JSON.stringify(last)}`);
    await waitFor('the board again', async () => { const r = await rect('Row1'); return r && r.active && r; }, 50);
    console.log(`  ok: ${name}: its game watched from the board (a tap on its row) ends the same (score ${last.score}), then the board again`);
  }
  await context.close();
}

const browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
try {
  await playOne(browser, 'phone', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                (page, x, y) => page.touchscreen.tap(x, y), true);
  await playOne(browser, 'desktop', { viewport: { width: 1280, height: 800 } }, (page, x, y) => page.mouse.click(x, y));
} finally {
  await browser.close();
  server.close();
}
