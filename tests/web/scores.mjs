// The online scores end to end: scripts/serve.sh serves the browser game and
// the scores service on 127.0.0.1; chromium plays a game as a phone on its
// side (844x390); the game reaches the board verified, and its entry can be
// watched: its recording, fetched from the service, replays to the same end.
//
//   node scores.mjs --root REPO [--chromium PATH] [--native build/app/zarnock]
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const root = path.resolve(option('--root', '.'));
const executablePath = option('--chromium', '/usr/bin/chromium');
const native = path.resolve(option('--native', path.join(root, 'build/app/zarnock')));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log(`  ok: ${what}`);
}

// serve.sh on a port of its own choosing (0: the service picks a free one).
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarnock-scores-web-'));
const serve = spawn(path.join(root, 'scripts/serve.sh'), ['--port', '0', '--db', path.join(work, 'scores.db')],
                    { stdio: ['ignore', 'pipe', 'inherit'] });
let cleanup = () => { serve.kill('SIGTERM'); fs.rmSync(work, { recursive: true, force: true }); };
const base = await new Promise((resolve, reject) => {
  let text = '';
  const timer = setTimeout(() => reject(new Error('serve.sh did not start the service within 10 minutes')), 600000);
  serve.stdout.on('data', (d) => {
    text += d;
    const m = text.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
    if (m) { clearTimeout(timer); resolve(m[1]); }
  });
  serve.on('exit', (code) => reject(new Error(`serve.sh stopped (${code}): ${text}`)));
});
const api = async (p) => (await fetch(base + p)).json();

let browser;
try {
  console.log(`browser: a phone (844x390, touch) plays against serve.sh (${base})`);
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + '/', { waitUntil: 'load' });
  const state = () => page.evaluate(() => (window.zarnockState ? window.zarnockState() : null));
  const rect = (n) => page.evaluate((name) => (window.zarnockRect ? window.zarnockRect(name) : null), n);
  let play = null;
  for (let i = 0; i < 300 && !(play && play.active); ++i) { await sleep(100); play = await rect('PlayButton'); }
  check(play && play.active, 'the game loads from the scores service and shows Play');
  // The loading screen covers the game until its first drawn frame.
  await page.waitForFunction(() => { const l = document.getElementById('loading'); return !l || l.style.display === 'none'; },
                             null, { timeout: 30000 }).catch(() => {});
  const tapNamed = async (name) => {
    let r = null;
    for (let i = 0; i < 100 && !(r && r.active); ++i) { await sleep(100); r = await rect(name); }
    check(r && r.active, `${name} is shown`);
    await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
  };
  // The name, typed as a phone types it: a tap on the field opens the page's
  // own text box (the phone's keyboard comes up for it), Enter commits.
  await tapNamed('SettingsButton');
  await tapNamed('OnlineButton');
  await tapNamed('NameField');
  const box = await page.waitForSelector('#zarnock-text input', { timeout: 5000 }).catch(() => null);
  check(box !== null, "a tap on the name field opens the page's text box");
  await page.keyboard.type('Web Wanda');
  await page.keyboard.press('Enter');
  let shown = null;
  for (let i = 0; i < 50 && !(shown && shown.text === 'Web Wanda'); ++i) { await sleep(100); shown = await rect('NameText'); }
  check(shown && shown.text === 'Web Wanda' && !(await page.$('#zarnock-text')), 'Enter commits it to the field and closes the box');
  await page.keyboard.press('Escape');  // the ONLINE card's BACK
  await sleep(300);
  await page.keyboard.press('Escape');  // the settings' BACK
  await sleep(300);
  play = await rect('PlayButton');
  await page.touchscreen.tap(play.x + play.w / 2, play.y + play.h / 2);
  // Hands off: the ship drifts into the trash; the game ends by itself.
  let s = null;
  for (let i = 0; i < 1200 && !(s && s.shipDestroyed); ++i) { await sleep(100); s = await state(); }
  // Points can still come in while time slows to its stop after the ship is
  // gone: the game's score is the one that no longer changes.
  for (let i = 0, last = null; s && s.shipDestroyed && i < 60 && !(last && last.score === s.score && i >= 20); ++i) {
    last = s;
    await sleep(250);
    s = await state();
  }
  check(s && s.shipDestroyed, `a game is played to its end (score ${s && s.score})`);

  let entry = null;
  for (let i = 0; i < 300 && !entry; ++i) {
    await sleep(100);
    const board = await api('/v1/boards/day?limit=10');
    entry = board.entries && board.entries[0];
  }
  if (!entry) console.log(await (await fetch(base + '/metrics')).text());
  check(entry && entry.score === s.score, `the game is on the everyone board, verified (rank ${entry && entry.rank}, score ${entry && entry.score})`);
  const game = await api('/v1/games/' + entry.gameId);
  check(game.status === 'verified', 'the service verified it by replaying it');
  check(entry.name === 'Web Wanda', `it is on the board under the name typed in the settings (${entry.name})`);

  // Watching it: the recording from the service plays back to the same end.
  const recording = await (await fetch(`${base}/v1/games/${entry.gameId}/recording`)).text();
  const file = path.join(work, 'watched.jsonl');
  fs.writeFileSync(file, recording);
  const replay = JSON.parse(execFileSync(native, ['--headless', '--replay', file]).toString().trim().split('\n').pop());
  check(replay.score === entry.score, 'its entry can be watched: the fetched recording replays to the same score');
  // And in the game: back to the menu, SCORES, TODAY, a tap on its row plays it.
  await tapNamed('MenuButton');
  await tapNamed('ScoresButton');
  await tapNamed('TodayTab');
  // Everyone's board answers on a later frame.
  await sleep(1500);
  await tapNamed('Row1');
  let watched = null;
  for (let i = 0; i < 100 && !(watched && watched.scene === 'Gameplay' && watched.frames > 30); ++i) {
    await sleep(100);
    watched = await state();
  }
  check(watched && watched.scene === 'Gameplay', 'its row on the everyone board plays it in the game');
  check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.join('; ') : ''}`);
  await context.close();
} finally {
  if (browser) await browser.close();
  cleanup();
}
