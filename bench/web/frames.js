// Load and frame times of the web version in headless Chromium on software GL (SwiftShader).
// Usage: node bench/web/frames.js SITE_DIR   (tools/web/bench.sh builds the site and runs this)
// Prints the time to the first frame and, per window size, the frame time p50/p90: the game's own
// time inside a frame (wasm and its GL calls) and the interval between animation frames.
'use strict';
const web = require('../../tools/web/browser.js');

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

async function measure(browser, url, {width, height, ratio, args, seconds}) {
  const page = await web.openGame(browser, url, {args, width, height, ratio});
  await page.waitForFunction(() => window.Module && Module.brawlboxFirstFrameAt, {timeout: 60000});
  const firstFrame = await page.evaluate(() => Module.brawlboxFirstFrameAt);
  await new Promise((r) => setTimeout(r, 3000)); // past the start-up
  const result = await page.evaluate((ms) => new Promise((resolve) => {
    Module.brawlboxFrameMs = [];
    const intervals = [];
    let last = performance.now();
    const end = last + ms;
    const tick = (now) => {
      intervals.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick);
      else resolve({own: Module.brawlboxFrameMs.slice(), intervals});
    };
    requestAnimationFrame(tick);
  }), seconds * 1000);
  await page.close();
  return {firstFrame, ...result};
}

(async () => {
  const {server, url} = await web.startServer(process.argv[2]);
  const browser = await web.launch();
  try {
    for (const [label, size] of [['540x960', {width: 540, height: 960, ratio: 1}],
                                 ['1080x1920', {width: 540, height: 960, ratio: 2}]]) {
      for (const [scene, args] of [['start screen', '--mute'], ['match', '--mute --quick-match --bot --seed 3']]) {
        const m = await measure(browser, url, {...size, args, seconds: 8});
        const f = (xs, q) => quantile(xs, q).toFixed(1);
        console.log(`${label} ${scene}: first frame ${m.firstFrame.toFixed(0)} ms after navigation; ` +
                    `frame own p50 ${f(m.own, 0.5)} ms p90 ${f(m.own, 0.9)} ms; ` +
                    `interval p50 ${f(m.intervals, 0.5)} ms p90 ${f(m.intervals, 0.9)} ms (${m.intervals.length} frames)`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
