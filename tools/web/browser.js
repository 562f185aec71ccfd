// Drives Debian's Chromium headless through puppeteer-core for the web tests and measurements:
// software GL (SwiftShader), the game's page served from a folder on 127.0.0.1.
'use strict';
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve.js');

const CHROMIUM = process.env.BRAWLBOX_CHROMIUM || '/usr/bin/chromium';

async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: CHROMIUM, headless: true, args,
                           userDataDir: process.env.BRAWLBOX_CHROMIUM_PROFILE || undefined});
}

function startServer(dir) {
  return new Promise((resolve) => serve(dir, 0, (server, url) => resolve({server, url})));
}

// Opens the game with the given command line (a string) at the given CSS size and pixel ratio;
// collects the page's console lines into page.brawlboxLog.
async function openGame(browser, url, {args = '', width = 540, height = 960, ratio = 1, touch = true} = {}) {
  const page = await browser.newPage();
  page.brawlboxLog = [];
  page.on('console', (m) => page.brawlboxLog.push(m.text()));
  page.on('pageerror', (e) => page.brawlboxLog.push('pageerror: ' + e.message));
  await page.setViewport({width, height, deviceScaleFactor: ratio, isMobile: touch, hasTouch: touch});
  const started = Date.now();
  await page.goto(url + (args ? '?args=' + encodeURIComponent(args) : ''), {waitUntil: 'load'});
  page.brawlboxLoadedAfter = Date.now() - started;
  return page;
}

// Waits until a console line matches; returns the match.
async function waitForLine(page, pattern, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  let seen = 0;
  while (Date.now() < deadline) {
    for (; seen < page.brawlboxLog.length; ++seen) {
      const m = page.brawlboxLog[seen].match(pattern);
      if (m) return m;
    }
    const failure = await page.evaluate(() => (window.Module && Module.brawlboxError) || '');
    if (failure) throw new Error('the game stopped: ' + failure);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('timed out waiting for ' + pattern + '; the page said:\n' + page.brawlboxLog.slice(-30).join('\n'));
}

module.exports = {launch, startServer, openGame, waitForLine};
