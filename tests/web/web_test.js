// The web version in a real headless Chromium (software GL): the same seeded matches as natively,
// the start screen and its layout
// against the native build's screenshot, a match played with touches where the player bot aims,
// the save record across a reload of the page, a rewarded video through the overlay.
// Usage: node web_test.js SITE_DIR NATIVE_BINARY [case...]   (cases: same start match audio video)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {PNG} = require('pngjs');
const web = require('../../tools/web/browser.js');

const [site, nativeBinary, ...only] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brawlbox-web-test-'));

const status = (page) => page.evaluate(() => Module.ccall('brawlbox_status', 'string', [], []));
const locate = async (page, name) => {
  const text = await page.evaluate((n) => Module.ccall('brawlbox_locate', 'string', ['string'], [n]), name);
  if (!text) return null;
  const [x, y, w, h] = text.split(' ').map(Number);
  return {x, y, w, h};
};
const field = (line, key) => {
  const m = line.match(new RegExp('\\b' + key + '=(\\S+)'));
  return m ? m[1] : undefined;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitForStatus(page, test, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  let line = '';
  while (Date.now() < deadline) {
    const failure = await page.evaluate(() => Module.brawlboxError || '');
    if (failure) throw new Error('the game stopped: ' + failure);
    line = await page.evaluate(() => (Module.calledRun ? Module.ccall('brawlbox_status', 'string', [], []) : ''));
    if (line && test(line)) return line;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last status: ${line}\n${page.brawlboxLog.slice(-20).join('\n')}`);
}

// Touches the middle of a shown object, as a finger would: page coordinates are CSS pixels.
async function touchObject(page, name, ratio) {
  const r = await locate(page, name);
  assert(r && r.w > 0, `${name} is not on screen`);
  // A finger rests a moment: down and up in one frame would be a tap no person makes.
  await page.touchscreen.touchStart((r.x + r.w / 2) / ratio, (r.y + r.h / 2) / ratio);
  await sleep(120);
  await page.touchscreen.touchEnd();
}

// Mean colour of each cell of a grid over the picture: the layout at a glance, blind to the
// animation's details and to anti-aliasing.
function cells(png, columns = 12, rows = 20) {
  const out = [];
  for (let cy = 0; cy < rows; ++cy) {
    for (let cx = 0; cx < columns; ++cx) {
      const sum = [0, 0, 0];
      let n = 0;
      for (let y = Math.floor(cy * png.height / rows); y < Math.floor((cy + 1) * png.height / rows); ++y) {
        for (let x = Math.floor(cx * png.width / columns); x < Math.floor((cx + 1) * png.width / columns); ++x) {
          const i = (y * png.width + x) * 4;
          sum[0] += png.data[i];
          sum[1] += png.data[i + 1];
          sum[2] += png.data[i + 2];
          ++n;
        }
      }
      out.push(sum.map((s) => s / n));
    }
  }
  return out;
}

// Share of grid cells whose mean colours agree within `tolerance` on every channel.
function layoutAgreement(a, b, tolerance = 40) {
  const ca = cells(a), cb = cells(b);
  let same = 0;
  for (let i = 0; i < ca.length; ++i)
    if (ca[i].every((v, k) => Math.abs(v - cb[i][k]) <= tolerance)) ++same;
  return same / ca.length;
}

function nativeScreenshot(name, extra) {
  const file = path.join(scratch, name + '.png');
  const home = fs.mkdtempSync(path.join(scratch, 'home-'));
  execFileSync(nativeBinary, ['--screenshot', file, '--data-dir', path.join(home, 'data'), ...extra],
               {env: {...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'share'),
                      SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy'}, stdio: ['ignore', 'ignore', 'inherit']});
  return PNG.sync.read(fs.readFileSync(file));
}

const cases = {
  // The same seed plays the same matches in the browser as natively, to the state hash.
  async same(browser, url) {
    const command = '--headless --simulate 3 --seed 1';
    const home = fs.mkdtempSync(path.join(scratch, 'home-'));
    const native = execFileSync(nativeBinary, command.split(' '),
                                {env: {...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'share'),
                                       SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy'},
                                 encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']})
                       .split('\n').filter((l) => /^(match|simulated)/.test(l));
    const page = await web.openGame(browser, url, {args: command});
    await web.waitForLine(page, /^simulated 3 matches/, 120000);
    const inPage = page.brawlboxLog.filter((l) => /^(match|simulated)/.test(l));
    console.log('same:\n  ' + inPage.join('\n  '));
    assert.strictEqual(native.length, 4);
    assert.deepStrictEqual(inPage, native, 'the browser played other matches than the native build');
    await page.close();
  },

  // The page comes up on the start screen, and its picture has the native one's layout: the same
  // panels and buttons where the native build draws them (the shop screen, as a control, does not).
  async start(browser, url) {
    const page = await web.openGame(browser, url, {args: '--mute', width: 540, height: 960, ratio: 1});
    await waitForStatus(page, (s) => field(s, 'menu') === 'Start', 60000, 'the start screen');
    await sleep(1500); // the start screen's entrance tweens settle
    const shot = PNG.sync.read(await page.screenshot({type: 'png'}));
    fs.writeFileSync(path.join(scratch, 'web-start.png'), PNG.sync.write(shot));
    const native = nativeScreenshot('native-start', ['--at', '6']);
    const shop = nativeScreenshot('native-shop', ['--show', 'shop', '--at', '6']);
    assert.strictEqual(shot.width, native.width);
    assert.strictEqual(shot.height, native.height);
    const same = layoutAgreement(shot, native);
    const control = layoutAgreement(shot, shop);
    console.log(`start: layout agreement with the native start screen ${(same * 100).toFixed(1)} %, ` +
                `with the native shop ${(control * 100).toFixed(1)} %`);
    assert(same >= 0.85, `the page's start screen differs from the native one (${same})`);
    assert(control < same - 0.15, `the comparison cannot tell the start screen from the shop (${control})`);
    // Escape (a phone's Back) leaves the page running.
    const before = field(await status(page), 'steps');
    await page.keyboard.press('Escape');
    await sleep(500);
    assert.notStrictEqual(field(await status(page), 'steps'), before, 'the frames stopped after Escape');
    // The canvas follows the window into another shape and pixel ratio, and the game goes on.
    await page.setViewport({width: 800, height: 450, deviceScaleFactor: 1.25, isMobile: true, hasTouch: true});
    let size = [];
    for (let i = 0; i < 50; ++i) {
      size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      if (size[0] === 1000 && size[1] === 563) break;
      await sleep(100);
    }
    assert.deepStrictEqual(size.map((v) => Math.round(v / 10)), [100, 56], 'the canvas did not fill the window');
    const steps = field(await status(page), 'steps');
    await sleep(500);
    assert.notStrictEqual(field(await status(page), 'steps'), steps, 'the frames stopped after the resize');
    await page.close();
  },

  // A whole match with touches: the player bot only says where it would put its finger, the test
  // touches there (the browser's touches, through SDL, the pump and the UI). A gesture takes the
  // test over a second; the bot offers again while its die waits, so offers made before the test's
  // last release are stale (that die may be thrown, and the offer would then be made on the next
  // one): only the newest offer made after the release is touched. The expert player: a casual
  // one's matches run from half a minute to past four, in real time here.
  async match(browser, url) {
    const ratio = 2;
    const page = await web.openGame(browser, url, {args: '--quick-match --bot-aim --bot-skill expert --mute --seed 11',
                                                   width: 405, height: 720, ratio});
    const steps = async () => Number(field(await status(page), 'steps'));
    // Two frames: the one that takes the touches in has run its steps.
    const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    let gestures = 0, seen = 0, line = '', releasedAt = -1;
    const deadline = Date.now() + 240000;
    while (Date.now() < deadline) {
      const failure = await page.evaluate(() => Module.brawlboxError || '');
      if (failure) throw new Error('the game stopped: ' + failure);
      let aim = null;
      for (; seen < page.brawlboxLog.length; ++seen) {
        const m = page.brawlboxLog[seen].match(/^bot-aim (\S+) (\S+) (\S+) (\S+) step=(\d+)/);
        if (m && Number(m[5]) > releasedAt) aim = m;
      }
      if (aim) {
        const [dx, dy, ux, uy] = aim.slice(1, 5).map((v) => Number(v) / ratio);
        await page.touchscreen.touchStart(dx, dy);
        for (let i = 1; i <= 6; ++i) {
          await page.touchscreen.touchMove(dx + (ux - dx) * i / 6, dy + (uy - dy) * i / 6);
          await sleep(20);
        }
        await page.touchscreen.touchEnd();
        await frames();
        releasedAt = await steps();
        ++gestures;
      }
      line = await page.evaluate(() => (Module.calledRun ? Module.ccall('brawlbox_status', 'string', [], []) : ''));
      if (['Win', 'Failed'].includes(field(line, 'menu'))) break;
      await sleep(50);
    }
    const outcome = field(line, 'menu');
    console.log(`match: ${outcome} after ${gestures} touch gestures; ${line}`);
    assert(['Win', 'Failed'].includes(outcome), 'the match did not end: ' + line);
    assert(gestures >= 3, 'the match was not played with touches');
    await page.close();
  },

  // Browsers hold sound back until the player touches the page: the first touch starts it.
  async audio(browser, url) {
    const page = await web.openGame(browser, url, {args: '', width: 540, height: 960, ratio: 1});
    await waitForStatus(page, (s) => field(s, 'menu') === 'Start', 60000, 'the start screen');
    const state = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    // Headless Chromium lets pages play sound at once; a phone's browser keeps the context suspended
    // until a touch, as this does.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.strictEqual(await state(), 'suspended');
    // The title: a touch that presses no button.
    await page.touchscreen.touchStart(270, 120);
    await sleep(100);
    await page.touchscreen.touchEnd();
    for (let i = 0; i < 30 && (await state()) !== 'running'; ++i) await sleep(100);
    assert.strictEqual(await state(), 'running', 'the first touch did not start the sound');
    await page.close();
  },

  // A rewarded video from the shop, watched to its end through the ad overlay, pays its gold; the
  // record with that gold survives a reload of the page (IndexedDB).
  async video(browser, url) {
    const ratio = 1.5;
    const ads = 'fill_rate=1,load_fail_rate=0,play_fail_rate=0,video_length=2,latency_min=0.1,latency_max=0.2';
    const page = await web.openGame(browser, url, {args: '--mute --ads ' + ads, width: 360, height: 640, ratio});
    const start = await waitForStatus(page, (s) => field(s, 'menu') === 'Start', 60000, 'the start screen');
    await sleep(1000);
    await touchObject(page, 'Shop', ratio);
    for (let i = 0; i < 100 && !(await locate(page, 'VideoGold')); ++i) await sleep(100);
    await sleep(1000);
    fs.writeFileSync(path.join(scratch, 'web-shop.png'), await page.screenshot({type: 'png'}));
    const gold = Number(field(start, 'gold'));
    await touchObject(page, 'VideoGold', ratio);
    const paid = await waitForStatus(page, (s) => Number(field(s, 'gold')) > gold, 30000, 'the video reward');
    console.log(`video: ${paid}`);
    assert.strictEqual(Number(field(paid, 'gold')) - gold, 50);
    // The write is copied to the browser's storage: wait for that copy, then reload.
    const synced = await page.evaluate(() => Module.brawlboxSynced);
    for (let i = 0; i < 50 && (await page.evaluate(() => Module.brawlboxSynced)) === synced; ++i) await sleep(100);
    await page.goto(url, {waitUntil: 'load'});
    const after = await waitForStatus(page, (s) => field(s, 'menu') === 'Start', 60000, 'the start screen again');
    console.log(`reload: ${after}`);
    assert.strictEqual(field(after, 'gold'), field(paid, 'gold'), 'the gold did not survive the reload');
    await page.close();
  },
};

(async () => {
  const {server, url} = await web.startServer(site);
  process.env.BRAWLBOX_CHROMIUM_PROFILE = fs.mkdtempSync(path.join(scratch, 'profile-'));
  const browser = await web.launch();
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      if (only.length && !only.includes(name)) continue;
      const started = Date.now();
      try {
        await run(browser, url);
        console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (e) {
        ++failed;
        console.log(`FAILED ${name}: ${e.stack || e}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failed) console.log(`pictures and logs in ${scratch}`);
  else fs.rmSync(scratch, {recursive: true, force: true});
  process.exit(failed ? 1 : 0);
})();
