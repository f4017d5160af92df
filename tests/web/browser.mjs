// The browser build in a real browser (Debian's chromium, driven by
// playwright-core), as a phone held upright (390x844, touch, device scale 3)
// and turned (844x390). Reads the game's state from the page, not pixels.
//
//   node browser.mjs --site build-web/app [--out DIR] [--chromium PATH]
//
// Serves the site on 127.0.0.1, saves screenshots and figures.json in --out
// (default: the site folder's parent), exits non-zero on the first failure.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { serve, scoresProbe } from './server.mjs';
import { measure } from './perf.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const site = path.resolve(option('--site', 'build-web/app'));
const out = path.resolve(option('--out', path.dirname(site)));
const executablePath = option('--chromium', '/usr/bin/chromium');
if (!fs.existsSync(path.join(site, 'zarnock.html'))) {
  console.error(`browser test: no zarnock.html in ${site} (run scripts/web.sh --build-only)`);
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log(`  ok: ${what}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitForState(page, test, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await page.evaluate(() => (window.zarnockState ? window.zarnockState() : null));
    if (last && test(last)) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

async function rect(page, name) {
  return page.evaluate((n) => window.zarnockRect(n), name);
}

// Screenshots at CSS pixels: the phone's view at the size people see it.
const shot = (page, name) => page.screenshot({ path: path.join(out, name), scale: 'css' });

const center = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

// The loudest sample the game's audio output plays over about a second.
async function audioPeak(page) {
  return page.evaluate(async () => {
    const ctx = window.zarnockAudioContext();
    const node = (Module.zarnockAudio && Module.zarnockAudio.node) ||
                 (Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode);
    if (!ctx || !node) return { state: ctx ? ctx.state : 'none', peak: 0 };
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 2048;
    node.connect(analyser);
    const buf = new Float32Array(analyser.fftSize);
    let peak = 0;
    for (let i = 0; i < 25; ++i) {
      await new Promise((r) => setTimeout(r, 40));
      analyser.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
    }
    node.disconnect(analyser);
    return { state: ctx.state, peak, worklet: !!Module.zarnockAudio };
  });
}

async function openGame(context, url, errors) {
  const page = await context.newPage();
  page.on('console', (msg) => {
    if (msg.type() === 'error' && !scoresProbe(msg)) errors.push(msg.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  return page;
}

// Holds Up and Spin-right at once (two fingers) and reports how the ship moved.
async function holdClimbAndTurn(page, cdp, ms) {
  const up = await rect(page, 'Up');
  const spin = await rect(page, 'SpinRight');
  check(up && up.active && spin && spin.active, 'the touch buttons show in the phone form');
  const before = (await page.evaluate(() => window.zarnockState())).ship;
  const a = center(up), b = center(spin);
  const points = [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  const end = Date.now() + ms;
  while (Date.now() < end) {
    await sleep(100);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points });
  }
  const held = (await page.evaluate(() => window.zarnockState())).ship;
  return { before, held, release: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }) };
}

// Angle difference in degrees, wrapped to (-180, 180].
function turn(from, to) {
  let d = to - from;
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

// A desktop browser (mouse and keyboard) keeps the desktop form.
async function runDesktop(browser, url) {
  console.log('desktop (1280x800, mouse and keyboard)');
  const errors = [];
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openGame(context, url, errors);
  await waitForState(page, (s) => s.scene === 'Menu' && s.frames > 20, 'the menu', 30000);
  check(!(await page.evaluate(() => Module.phone)), 'a mouse-and-keyboard browser is no phone');
  const exit = await rect(page, 'ExitButton');
  check(!exit || !exit.active, 'the menu has no EXIT in a browser');
  const play = await rect(page, 'PlayButton');
  await page.mouse.click(center(play).x, center(play).y);
  await waitForState(page, (s) => s.scene === 'Gameplay' && s.ship, 'a game', 20000);
  const up = await rect(page, 'Up');
  check(!up || !up.active, 'a click on Play starts a game without touch buttons');
  await shot(page, 'web-desktop-game.png');
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
}

async function runForm(browser, url, form) {
  console.log(`${form.name} (${form.width}x${form.height}, touch, device scale 3)`);
  const errors = [];
  const context = await browser.newContext({
    viewport: { width: form.width, height: form.height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  // Records the loading bar's widths while the page downloads the game.
  await context.addInitScript(() => {
    window.zarnockLoadingSeen = [];
    document.addEventListener('DOMContentLoaded', () => {
      const fill = document.getElementById('fill');
      if (!fill) return;
      new MutationObserver(() => window.zarnockLoadingSeen.push(parseFloat(fill.style.width) || 0))
        .observe(fill, { attributes: true, attributeFilter: ['style'] });
    });
  });
  const figures = {};
  let page = await openGame(context, url, errors);
  let state = await waitForState(page, (s) => s.scene === 'Menu' && s.frames > 20, 'the menu', 30000);
  figures.firstFrameMs = Math.round(await page.evaluate(() => window.zarnockFirstFrameMs));
  check(true, `the menu appears (first frame ${figures.firstFrameMs} ms after navigation)`);
  const loading = await page.evaluate(() => ({
    seen: window.zarnockLoadingSeen, shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
  }));
  check(!loading.shown && loading.seen.some((w) => w > 0 && w < 100) && Math.max(...loading.seen) >= 99,
        `a loading screen showed the download's progress (${loading.seen.length} steps), then the game`);
  check(await page.evaluate(() => Module.phone), 'a touch browser counts as a phone');
  const backing = await page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
  check(backing <= 2.001, `the backing store's pixel ratio is capped (${backing.toFixed(2)} at device scale 3)`);
  await shot(page, `web-${form.name}-menu.png`);

  const play = await rect(page, 'PlayButton');
  check(play && play.active, 'the menu shows Play');

  const p = center(play);
  await page.touchscreen.tap(p.x, p.y);
  state = await waitForState(page, (s) => s.scene === 'Gameplay' && s.ship && s.frames > 0, 'a game', 20000);
  check(true, 'a tap on Play starts a game');

  if (form.height > form.width) {
    // Upright, the game asks to turn the phone and waits paused under the
    // prompt; turned, the pause card waits for Resume.
    await sleep(500);
    const prompt = await rect(page, 'TurnPhone');
    const before = await page.evaluate(() => window.zarnockState());
    await sleep(1000);
    const after = await page.evaluate(() => window.zarnockState());
    const flown = after.ship.x - before.ship.x;
    check(prompt && prompt.active && Math.abs(flown) < 1e-4,
          `upright, the game asks to turn the phone and waits (the ship flew ${flown.toFixed(3)})`);
    await shot(page, `web-${form.name}-turn.png`);
    await page.setViewportSize({ width: form.height, height: form.width });
    await sleep(500);
    const turned = await rect(page, 'TurnPhone');
    const resume = await rect(page, 'ResumeButton');
    check((!turned || !turned.active) && resume && resume.active, 'turned sideways, the prompt goes and the pause card waits');
    const r = center(resume);
    await page.touchscreen.tap(r.x, r.y);
    await sleep(500);
  }

  const cdp = await context.newCDPSession(page);
  await waitForState(page, (s) => s.ship, 'the ship', 5000);
  const hold = await holdClimbAndTurn(page, cdp, 1200);
  await shot(page, `web-${form.name}-game.png`);
  await hold.release();
  const climbed = hold.held.y - hold.before.y;
  const turned = turn(hold.before.angle, hold.held.angle);
  check(climbed > 0.2, `holding Up climbs (y ${hold.before.y.toFixed(2)} -> ${hold.held.y.toFixed(2)})`);
  check(turned < -5, `holding Spin-right turns clockwise at the same time (${turned.toFixed(1)} degrees)`);

  const audio = await audioPeak(page);
  check(audio.worklet, 'the sound plays through the audio worklet');
  check(audio.state === 'running', `sound runs after the first touch (audio context ${audio.state})`);
  check(audio.peak > 0.001, `the sound is not silent (peak ${audio.peak.toFixed(4)})`);

  if (form.full) {
    // The mix runs in the worklet: a main thread stuck for 0.7 s (a long
    // task) does not gap what plays. A probe after the game's node counts
    // the render blocks that carried sound, before and during the stall.
    const stall = await page.evaluate(async () => {
      const ctx = window.zarnockAudioContext();
      const code = 'class Probe extends AudioWorkletProcessor {' +
        ' constructor() { super(); this.loud = 0; this.blocks = 0; this.port.onmessage = () => this.port.postMessage([this.loud, this.blocks]); }' +
        ' process(inputs) { const c = inputs[0][0]; ++this.blocks; if (c && c.some((v) => v !== 0)) ++this.loud; return true; } }' +
        ' registerProcessor("zarnock-probe", Probe);';
      await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      const probe = new AudioWorkletNode(ctx, 'zarnock-probe');
      Module.zarnockAudio.node.connect(probe);
      probe.connect(ctx.destination);
      const read = () => new Promise((resolve) => { probe.port.onmessage = (e) => resolve(e.data); probe.port.postMessage(0); });
      await new Promise((r) => setTimeout(r, 300));
      const [loud0, blocks0] = await read();
      const end = performance.now() + 700;
      while (performance.now() < end) { /* the main thread is busy */ }
      const [loud1, blocks1] = await read();
      probe.disconnect();
      return { loud: loud1 - loud0, blocks: blocks1 - blocks0, before: loud0 / Math.max(1, blocks0) };
    });
    check(stall.blocks > 150 && stall.loud >= 0.9 * stall.blocks,
          `a 0.7 s main-thread stall does not gap the sound (${stall.loud} of ${stall.blocks} blocks carried sound)`);

    // A hidden tab: the game pauses, no frames run, the sound stops; back,
    // it waits paused without a jump until the player resumes.
    const setHidden = (hidden) => page.evaluate((h) => {
      if (h) {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      } else {
        delete document.hidden;
        delete document.visibilityState;
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const before = await page.evaluate(() => window.zarnockState());
    await setHidden(true);
    await sleep(1500);
    const hiddenState = await page.evaluate(() => window.zarnockState());
    const hiddenAudio = await page.evaluate(() => window.zarnockAudioContext().state);
    check(hiddenState.frames - before.frames <= 2 && hiddenState.seconds - before.seconds < 0.1,
          `a hidden tab runs no frames (${hiddenState.frames - before.frames} after hiding)`);
    check(hiddenAudio !== 'running', `a hidden tab falls silent (audio context ${hiddenAudio})`);
    await setHidden(false);
    await sleep(700);
    const back = await page.evaluate(() => window.zarnockState());
    const resume = await rect(page, 'ResumeButton');
    check(resume && resume.active, 'back on the tab, the game waits paused');
    check(Math.hypot(back.ship.x - before.ship.x, back.ship.y - before.ship.y) < 0.2 &&
          back.seconds - hiddenState.seconds < 1.0,
          `no game time passed while away, and no jump on return (ship moved ${Math.hypot(back.ship.x - before.ship.x, back.ship.y - before.ship.y).toFixed(3)})`);
    check((await page.evaluate(() => window.zarnockAudioContext().state)) === 'running', 'the sound comes back');
    await page.touchscreen.tap(center(resume).x, center(resume).y);
    const resumed = await waitForState(page, (s) => Math.abs(s.ship.x - back.ship.x) > 0.05, 'the game to resume', 5000);
    const step = Math.hypot(resumed.ship.x - back.ship.x, resumed.ship.y - back.ship.y);
    check(step < 1.0, `a tap on Resume plays on smoothly (ship moved ${step.toFixed(3)} in the first frames)`);

    // Turning the phone lays the game out again for the new shape.
    // (An upright phone went sideways to play: up again and back.)
    const shapes = form.height > form.width ? [[form.width, form.height], [form.height, form.width]]
                                            : [[form.height, form.width], [form.width, form.height]];
    for (const [w, h] of shapes) {
      await page.setViewportSize({ width: w, height: h });
      const turnedState = await waitForState(page, (s) => (s.screen.w > s.screen.h) === (w > h), `the ${w}x${h} layout`, 5000);
      const spin = await rect(page, 'SpinRight');
      check(spin && spin.active && spin.x >= 0 && spin.y >= 0 && spin.x + spin.w <= w + 1 && spin.y + spin.h <= h + 1,
            `turned to ${w}x${h}, the screen is ${turnedState.screen.w}x${turnedState.screen.h} and the touch buttons fit`);
    }
    // Upright in between, the game paused to ask for the turn: play on.
    const waiting = await rect(page, 'ResumeButton');
    if (waiting && waiting.active) await page.touchscreen.tap(center(waiting).x, center(waiting).y);
  }

  await page.evaluate(() => Module.ccall('zarnock_page_reset_frame_times', null, [], []));
  await sleep(5000);
  state = await page.evaluate(() => window.zarnockState());
  figures.frameMsP50 = state.frameMs.p50;
  figures.frameMsP95 = state.frameMs.p95;
  console.log(`  frame CPU p50 ${state.frameMs.p50.toFixed(2)} ms, p95 ${state.frameMs.p95.toFixed(2)} ms`);

  if (form.full) {
    // Play to the end, then the best score must survive a reload.
    state = await waitForState(page, (s) => s.shipDestroyed, 'the game to end', 120000);
    await sleep(1500);
    await shot(page, `web-${form.name}-over.png`);
    const best = state.highScore;
    check(best >= state.score && best > 0, `the finished game set a best score (${best})`);
    const saved = Date.now() + 5000;
    while (!(await page.evaluate(() => Module.zarnockDataSaved())) && Date.now() < saved) await sleep(100);
    await page.reload();
    state = await waitForState(page, (s) => s.scene === 'Menu' && s.frames > 20, 'the menu after a reload', 30000);
    const shown = await rect(page, 'Best');
    check(shown && shown.active && new RegExp(`\\b${best}\\b`).test(shown.text || ''),
          `the menu still shows the best score after a reload ("${shown && shown.text}")`);
    await shot(page, `web-${form.name}-reloaded.png`);

    // After a visit the service worker holds the build: no network needed.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await context.setOffline(true);
    await page.reload();
    state = await waitForState(page, (s) => s.scene === 'Menu' && s.frames > 20, 'the menu offline', 30000);
    const again = await rect(page, 'PlayButton');
    await page.touchscreen.tap(center(again).x, center(again).y);
    await waitForState(page, (s) => s.scene === 'Gameplay' && s.ship, 'a game offline', 20000);
    check(true, 'offline, a reload still starts the game');
    await context.setOffline(false);
  }
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
  return figures;
}

// Served gzipped, as a real server would: the loading bar and the wire
// figures must hold behind compression.
const server = await serve(site);
const url = server.url('zarnock.html');
const browser = await chromium.launch({
  executablePath, headless: true,
  // Headless chromium lets audio start without a gesture whatever the
  // autoplay policy, so the test sees that sound runs, not what unlocked it.
  args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--mute-audio'],
});
let failed = false;
const figures = {};
try {
  figures.upright = await runForm(browser, url, { name: 'phone', width: 390, height: 844, full: true });
  figures.turned = await runForm(browser, url, { name: 'phone-landscape', width: 844, height: 390, full: false });
  await runDesktop(browser, url);
  await measure(browser, server, check, figures);
} catch (e) {
  failed = true;
  console.error(`FAILED: ${e.message}`);
} finally {
  await browser.close();
  server.close();
}
fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log(`figures: ${JSON.stringify(figures)}`);
console.log(`screenshots and figures.json in ${out}`);
process.exit(failed ? 1 : 0);
