// The browser figures: what a cold first visit costs on the wire, how soon
// the menu shows on throttled mobile networks with the CPU slowed 4x (a
// stand-in for a mid-range phone), the longest main-thread task, the game's
// own work per frame (its requestAnimationFrame callbacks) at 1x and 4x, and
// the audio output's underruns over a 30-second game at 4x.
//
// Each measurement is a fresh browser context (no cache, no service worker,
// no stored data), as a phone emulated by chromium: 390x844, touch, device
// scale 3, network and CPU throttled through DevTools.

import { scoresProbe } from './server.mjs';

export const PROFILES = {
  // DevTools' network conditions: latency in ms, throughput in bytes/s.
  'good 4G': { latency: 40, bytesPerSecond: 9e6 / 8, cpu: 4 },
  'slow 4G': { latency: 150, bytesPerSecond: 1.44e6 / 8, cpu: 4 },
};
export const LIMITS = { wireBytes: 1.0e6, firstFrameMs: { 'good 4G': 2500, 'slow 4G': 6000 } };
// Figures past their limit by more than this fail (machine noise).
export const SLACK = 1.25;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Watches the page from its first script on: long tasks, the loading bar,
// and the time of each animation frame callback while `zarnockRafOn` is set.
function watchPage() {
  window.zarnockLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.zarnockLongTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) { /* no long task timing: none seen */ }
  window.zarnockBar = [];
  document.addEventListener('DOMContentLoaded', () => {
    const fill = document.getElementById('fill');
    if (!fill) return;
    new MutationObserver(() => window.zarnockBar.push({ t: performance.now(), w: parseFloat(fill.style.width) || 0 }))
      .observe(fill, { attributes: true, attributeFilter: ['style'] });
    const status = document.getElementById('status');
    if (status) new MutationObserver(() => window.zarnockStatus.push(status.textContent))
      .observe(status, { childList: true, characterData: true, subtree: true });
  });
  window.zarnockStatus = [];
  window.zarnockRafMs = [];
  window.zarnockRafOn = false;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    const start = performance.now();
    try {
      callback(t);
    } finally {
      if (window.zarnockRafOn) window.zarnockRafMs.push(performance.now() - start);
    }
  });
}

export function percentiles(samples) {
  const s = samples.slice().sort((a, b) => a - b);
  if (!s.length) return null;
  const at = (p) => s[Math.min(s.length - 1, Math.floor(s.length * p))];
  const r = (v) => Math.round(v * 100) / 100;
  return { samples: s.length, p50: r(at(0.5)), p95: r(at(0.95)), p99: r(at(0.99)), max: r(s[s.length - 1]) };
}

async function waitFor(page, test, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await page.evaluate(test).catch(() => null);
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const inMenu = () => {
  const s = window.zarnockState && window.zarnockState();
  return s && s.scene === 'Menu' && s.frames > 20 ? s : null;
};

async function open(browser, server, profile, log) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  await context.addInitScript(watchPage);
  const page = await context.newPage();
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' && !scoresProbe(m)) log.errors.push(m.text()); });
  const cdp = await context.newCDPSession(page);
  if (profile) {
    const conditions = {
      offline: false, latency: profile.latency,
      downloadThroughput: profile.bytesPerSecond, uploadThroughput: profile.bytesPerSecond,
    };
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', conditions);
    // The page's service worker gets the same network: it is held at its
    // start until throttled.
    let id = 0;
    cdp.on('Target.attachedToTarget', async (e) => {
      const send = (method, params) => cdp.send('Target.sendMessageToTarget',
        { sessionId: e.sessionId, message: JSON.stringify({ id: ++id, method, params }) });
      if (e.targetInfo.type === 'service_worker') {
        await send('Network.enable', {});
        await send('Network.emulateNetworkConditions', conditions);
      }
      await send('Runtime.runIfWaitingForDebugger', {});
    });
    await cdp.send('Target.setAutoAttach', {
      autoAttach: true, waitForDebuggerOnStart: true, flatten: false,
      filter: [{ type: 'service_worker', exclude: false }],
    });
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile ? profile.cpu : 1 });
  return { context, page, cdp };
}

const center = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

// Frame work samples over `ms`, while `act` (if any) plays.
async function frames(page, ms, act) {
  await page.evaluate(() => { window.zarnockRafMs = []; window.zarnockRafOn = true; });
  const end = Date.now() + ms;
  if (act) await act(end);
  else await sleep(ms);
  return page.evaluate(() => { window.zarnockRafOn = false; return window.zarnockRafMs; });
}

async function startGame(page) {
  const play = await page.evaluate(() => window.zarnockRect('PlayButton'));
  await page.touchscreen.tap(center(play).x, center(play).y);
  await waitFor(page, () => {
    const s = window.zarnockState();
    return s && s.scene === 'Gameplay' && s.ship ? s : null;
  }, 'a game', 30000);
}

// Plays with two fingers: climbs and turns in bursts until `end`.
async function playUntil(page, cdp, end) {
  const up = await page.evaluate(() => window.zarnockRect('Up'));
  const spin = await page.evaluate(() => window.zarnockRect('SpinRight'));
  let round = 0;
  while (Date.now() < end) {
    const points = [{ ...center(up), id: 1 }];
    if (round++ % 2) points.push({ ...center(spin), id: 2 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
    await sleep(Math.min(700, Math.max(0, end - Date.now())));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(Math.min(900, Math.max(0, end - Date.now())));
  }
}

// A cold first visit at full speed: every byte the server sends until the
// page and its service worker are done (the game in the menu, the worker's
// store filled, nothing more asked for), and the loading bar against the
// downloads' end.
async function firstVisit(browser, server, log) {
  const { context, page } = await open(browser, server, null, log);
  server.reset();
  await page.goto(server.url('zarnock.html'));
  await waitFor(page, inMenu, 'the menu', 60000);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.evaluate(() => (window.zarnockOfflineReady ? window.zarnockOfflineReady : true));
  // Quiet: no byte sent for 1.5 s.
  let last = -1;
  for (let i = 0; i < 100 && server.sent() !== last; ++i) {
    last = server.sent();
    await sleep(1500);
  }
  const wire = { bytes: server.sent(), requests: server.requests() };
  const bar = await page.evaluate(() => {
    const ends = performance.getEntriesByType('resource')
      .filter((e) => /zarnock\.(wasm|data|js)$/.test(e.name)).map((e) => e.responseEnd);
    return { trace: window.zarnockBar, downloadsEnd: Math.max(...ends), files: ends.length, status: window.zarnockStatus };
  });
  return { context, page, wire, bar };
}

async function throttledStart(browser, server, name, log) {
  const { context, page, cdp } = await open(browser, server, PROFILES[name], log);
  await page.goto(server.url('zarnock.html'));
  await waitFor(page, inMenu, `the menu on ${name}`, 120000);
  const firstFrameMs = await page.evaluate(() => window.zarnockFirstFrameMs);
  return { context, page, cdp, firstFrameMs };
}

// Fills `figures` as it goes (so a failure keeps what was measured), then
// passes each verdict to `check`.
export async function measure(browser, server, check, figures) {
  const log = { errors: [] };
  const verdicts = [];
  const judge = (ok, what) => verdicts.push([ok, what]);

  console.log('figures: a cold first visit (phone, no throttling)');
  const visit = await firstVisit(browser, server, log);
  figures.wireBytes = visit.wire.bytes;
  figures.wireRequests = visit.wire.requests.map((r) => `${r.name} ${r.status} ${r.bytes}`);
  const full = visit.bar.trace.find((b) => b.w >= 99.95);
  figures.loadingBar = { fullAtMs: full ? Math.round(full.t) : null, downloadsEndMs: Math.round(visit.bar.downloadsEnd),
                         steps: visit.bar.trace.length };
  judge(visit.bar.files >= 3 && full && full.t >= visit.bar.downloadsEnd - 1,
        `the loading bar is full only when the download is (full at ${figures.loadingBar.fullAtMs} ms, downloads done at ${figures.loadingBar.downloadsEndMs} ms)`);
  const steps = visit.bar.status.filter((t) => /^Starting: /.test(t));
  figures.startupSteps = steps;
  judge(steps.length >= 2, `the loading screen names the start-up steps (${steps.join(' / ')})`);
  const duplicates = visit.wire.requests.filter((r, i, all) => r.status === 200 && all.findIndex((o) => o.name === r.name && o.status === 200) !== i);
  judge(duplicates.length === 0, `a first visit fetches each file once${duplicates.length ? ' (twice: ' + duplicates.map((r) => r.name).join(', ') + ')' : ''}`);
  judge(figures.wireBytes <= LIMITS.wireBytes * SLACK,
        `a first visit sends ${(figures.wireBytes / 1e6).toFixed(3)} MB (limit ${LIMITS.wireBytes / 1e6} MB, +25% noise)`);
  const oneX = [];
  oneX.push(...await frames(visit.page, 4000));
  await startGame(visit.page);
  const cdp1 = await visit.context.newCDPSession(visit.page);
  oneX.push(...await frames(visit.page, 8000, (end) => playUntil(visit.page, cdp1, end)));
  await visit.context.close();

  figures.firstFrameMs = {};
  figures.longestTaskMs = 0;
  let fourX = [];
  for (const name of Object.keys(PROFILES)) {
    console.log(`figures: a cold first visit on ${name}, CPU 4x`);
    const run = await throttledStart(browser, server, name, log);
    figures.firstFrameMs[name] = Math.round(run.firstFrameMs);
    judge(run.firstFrameMs <= LIMITS.firstFrameMs[name] * SLACK,
          `first menu frame ${figures.firstFrameMs[name]} ms after navigation on ${name} at 4x (limit ${LIMITS.firstFrameMs[name]} ms, +25% noise)`);
    if (name === 'good 4G') {
      // The menu, then a 30-second game with both fingers busy.
      fourX.push(...await frames(run.page, 4000));
      run.gameStartedAt = await run.page.evaluate(() => performance.now());
      await startGame(run.page);
      fourX.push(...await frames(run.page, 30000, (end) => playUntil(run.page, run.cdp, end)));
      figures.audioUnderruns = await run.page.evaluate(() => (Module.zarnockAudio ? Module.zarnockAudio.underruns : null));
      const state = await run.page.evaluate(() => window.zarnockState());
      figures.renderScale = state.renderScale;
    }
    const tasks = await run.page.evaluate(() => window.zarnockLongTasks);
    for (const t of tasks) figures.longestTaskMs = Math.max(figures.longestTaskMs, Math.round(t.ms));
    // Where the time goes: the long tasks (over 50 ms) of this visit, as start+length in ms.
    figures.longTasksMs = figures.longTasksMs || {};
    figures.longTasksMs[name] = tasks.map((t) => `${Math.round(t.start)}+${Math.round(t.ms)}`);
    if (name === 'good 4G') figures.gameStartedAtMs = Math.round(run.gameStartedAt);
    await run.context.close();
  }
  figures.frameCpuMs = { '1x': percentiles(oneX), '4x': percentiles(fourX) };
  console.log(`  frame work 1x ${JSON.stringify(figures.frameCpuMs['1x'])}`);
  console.log(`  frame work 4x ${JSON.stringify(figures.frameCpuMs['4x'])}`);
  console.log(`  longest main-thread task ${figures.longestTaskMs} ms; audio underruns ${figures.audioUnderruns}`);
  judge(figures.audioUnderruns === 0, `no audio underrun in a 30-second game at 4x (${figures.audioUnderruns})`);
  judge(log.errors.length === 0, `no console error${log.errors.length ? ': ' + log.errors.join(' | ') : ''}`);
  for (const [ok, what] of verdicts) check(ok, what);
}
