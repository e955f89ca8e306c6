// The web build in a real browser (Debian's Chromium, headless, WebGL 2 on the CPU):
// the autopilot wins a level, the frames show the game, touch reaches it as the primary
// pointer, the progress outlives a reload, and a hidden page lets no game time pass.
// Run by tests/web/run, which builds the site and names it in SALTO_WEB_SITE.
// Screenshots go to SALTO_WEB_ARTIFACTS (default: build/web/test-artifacts).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  serveSite, launchBrowser, openPhonePage, waitForLine, waitForState, gameState, sleep, pictureContent,
} from './site.mjs';

const site = path.resolve(process.env.SALTO_WEB_SITE ?? 'build/web/site');
const artifacts = path.resolve(process.env.SALTO_WEB_ARTIFACTS ?? 'build/web/test-artifacts');
// SwiftShader draws on the CPU: a level takes its 21 s of game time and more.
const LEVEL_MS = 240_000;

const PLAYER_IDLE = 0, PLAYER_RUN = 1, PLAYER_JUMP = 2;

let server, chrome;
// What the autopilot's level left in the store, for the reload test.
let won = null;

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  server = await serveSite(site);
  chrome = await launchBrowser();
});

after(async () => {
  await chrome?.close();
  await server?.close();
});

async function screenshot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  writeFileSync(path.join(artifacts, name), png);
  return png;
}

function assertShowsSomething(png, name) {
  const { colours, spread } = pictureContent(png);
  assert.ok(colours >= 40 && spread >= 8, `${name} looks blank: ${colours} colours, brightness spread ${spread.toFixed(1)}`);
}

test('the autopilot wins level 1, and the start screen and a flight are drawn', { timeout: LEVEL_MS + 60_000 }, async () => {
  const { page, log } = await openPhonePage(chrome.browser);
  await page.goto(server.url + '?autoplay&levels=1');
  // The level's start screen: the girl idles until the autopilot taps to play.
  await waitForState(page, (s) => s.scene === 'level1' && s.playerState === PLAYER_IDLE, LEVEL_MS, 'the start screen');
  await sleep(500);
  assertShowsSomething(await screenshot(page, 'start.png'), 'the start screen');
  // In the air after the first ramp.
  await waitForState(page, (s) => s.playerState === PLAYER_JUMP, LEVEL_MS, 'a flight');
  assertShowsSomething(await screenshot(page, 'flight.png'), 'the flight');

  const line = await waitForLine(log, /^level 1 \(level1\): (won|lost) in .* coins \+\d+$/, LEVEL_MS);
  assert.match(line, /won/, line);
  await waitForLine(log, /^autoplay: 1 levels, 1 won/, 30_000);
  // The autopilot quits after its level; the game's last line is the stored progress.
  const progress = await waitForLine(log, /^progress: level counter \d+, coins \d+$/, 30_000);
  const [, counter, coins] = /counter (\d+), coins (\d+)/.exec(progress).map(Number);
  won = { levelCounter: counter, coins };
  assert.equal(won.levelCounter, 1, progress);
  assert.ok(won.coins > 0, `the win paid no coins: ${progress}`);
  // The last save reaches IndexedDB a moment after it completes.
  await sleep(1500);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the progress is still there after a reload', { timeout: 120_000 }, async (t) => {
  if (!won) return t.skip('the autopilot level did not finish');
  const { page, log } = await openPhonePage(chrome.browser);
  await page.goto(server.url);
  const state = await waitForState(page, (s) => s.frames > 2, 60_000, 'the game to start');
  assert.equal(state.levelCounter, won.levelCounter);
  assert.equal(state.coins, won.coins);
  // The counter picks the level the game opens with.
  await waitForState(page, (s) => s.scene === 'level2' && s.playerState === PLAYER_IDLE && s.frames > 45, 60_000,
    'the start screen of level 2');
  // The speaker button at the top right of the start screen mutes the game; the choice
  // is saved, and a reload keeps it.
  const viewport = page.viewport();
  await page.touchscreen.tap(Math.round(viewport.width * 0.795), Math.round(viewport.height * 0.057));
  const muted = await waitForState(page, (s) => s.sound !== state.sound, 10_000, 'the sound setting to change');
  await sleep(1500);
  await page.reload();
  const again = await waitForState(page, (s) => s.frames > 2, 60_000, 'the game to start again');
  assert.equal(again.sound, muted.sound);
  assert.equal(again.coins, won.coins);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('touch is the primary pointer: a tap plays, a hold is one press, a second finger changes nothing', { timeout: LEVEL_MS }, async () => {
  // A phone's screen: twice as many pixels as CSS pixels.
  const { page, log } = await openPhonePage(chrome.browser, { scale: 2 });
  await page.goto(server.url);
  await waitForState(page, (s) => s.playerState === PLAYER_IDLE && s.frames > 45, 120_000, 'the start screen');
  const viewport = page.viewport();
  // The canvas fills the screen and draws at the device's pixel ratio.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
  assert.deepEqual(canvas, { width: viewport.width * 2, height: viewport.height * 2, cssWidth: viewport.width, cssHeight: viewport.height });
  const at = (fx, fy) => ({ x: Math.round(viewport.width * fx), y: Math.round(viewport.height * fy) });
  const session = await page.createCDPSession();
  const touch = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points });

  // TAP TO PLAY sits near the bottom of the start screen.
  const play = at(0.5, 0.86);
  await touch('touchStart', [{ ...play, id: 1 }]);
  await sleep(120);
  await touch('touchEnd', []);
  const running = await waitForState(page, (s) => s.playerState === PLAYER_RUN, 30_000, 'the run to start');
  assert.equal(running.held, false);

  const before = await gameState(page);
  const first = at(0.5, 0.5), second = at(0.3, 0.3);
  await touch('touchStart', [{ ...first, id: 1 }]);
  const holding = await waitForState(page, (s) => s.held, 10_000, 'the hold to reach the game');
  assert.equal(holding.presses, before.presses + 1);
  // A second finger comes and goes: neither a press nor a release.
  await touch('touchStart', [{ ...first, id: 1 }, { ...second, id: 2 }]);
  await sleep(400);
  // The points listed are the fingers still down: this lifts the second one only.
  await touch('touchMove', [{ ...first, id: 1 }]);
  await sleep(400);
  const still = await gameState(page);
  assert.equal(still.held, true, 'the second finger ended the hold');
  assert.equal(still.presses, before.presses + 1, 'the second finger made a press');
  assert.equal(still.releases, before.releases);
  await touch('touchEnd', []);
  const released = await waitForState(page, (s) => !s.held, 10_000, 'the release to reach the game');
  assert.equal(released.releases, before.releases + 1);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('no game time passes while the page is hidden, and none jumps in when it shows again', { timeout: 120_000 }, async () => {
  const { page, log } = await openPhonePage(chrome.browser);
  await page.goto(server.url);
  await waitForState(page, (s) => s.frames > 30, 90_000, 'the game to run');
  // The page's visibility as the browser reports it when a tab goes to the background.
  const setHidden = (hidden) =>
    page.evaluate((value) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  const shown = await gameState(page);
  await setHidden(true);
  await sleep(300);
  const hiddenAt = await gameState(page);
  await sleep(3000);
  const stillHidden = await gameState(page);
  assert.ok(stillHidden.gameTime - hiddenAt.gameTime < 0.01,
    `game time went on while hidden: ${hiddenAt.gameTime} -> ${stillHidden.gameTime}`);
  assert.ok(hiddenAt.gameTime >= shown.gameTime);
  await setHidden(false);
  const wall = Date.now();
  const resumed = await waitForState(page, (s) => s.frames > stillHidden.frames + 3, 30_000, 'frames after showing');
  const elapsed = (Date.now() - wall) / 1000;
  const gained = resumed.gameTime - stillHidden.gameTime;
  // Game time picks up where it stopped: no more than the wall time since the page showed.
  assert.ok(gained <= elapsed + 0.4, `game time jumped by ${gained.toFixed(2)} s in ${elapsed.toFixed(2)} s after showing`);
  assert.ok(gained > 0, 'the game did not go on after showing');
  assert.deepEqual(log.errors, []);
  await page.close();
});
