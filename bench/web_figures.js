// SPDX-License-Identifier: MIT
// The page's figures in Debian's headless Chromium: what it costs to fetch
// (gzip), how soon the title shows, the game's frame period in the browser
// and the CPU the browser's processes use on the title and in play.
//   node web_figures.js WEB_DIR [--figures FILE]   (puppeteer-core on NODE_PATH)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const webDir = args[0];
const figuresOut = args.indexOf('--figures') >= 0 ? args[args.indexOf('--figures') + 1] : null;
const SECONDS = 5;

// ---- Transfer size --------------------------------------------------------------

// Every file the page fetches (all of build/web/ but the node replay tool),
// each gzipped as a static host would send it.
function transferSizes(root) {
  let withFont = 0, withoutFont = 0, raw = 0;
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) { walk(file); continue; }
      const rel = path.relative(root, file);
      if (rel === 'zumbo-replay.js' || rel.endsWith('.txt')) continue;
      const bytes = fs.readFileSync(file);
      const gz = zlib.gzipSync(bytes, { level: 9 }).length;
      raw += bytes.length;
      withFont += gz;
      if (!rel.startsWith('font' + path.sep)) withoutFont += gz;
    }
  };
  walk(root);
  return { raw, withFont, withoutFont };
}

// ---- A static server on a free port of 127.0.0.1 -------------------------------

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.woff2': 'font/woff2',
};

function serve(root) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const file = path.join(base, decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname));
    if (req.method !== 'GET' || !file.startsWith(base + path.sep)) { res.writeHead(404).end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- CPU of the browser's processes ---------------------------------------------

const TICKS = 100;  // USER_HZ on Linux

function processTree(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch (e) { /* gone */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(children.get(all[i]) || []));
  return all;
}

function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch (e) { /* gone */ }
  }
  return ticks;
}

// CPU per cent of one core over SECONDS, with the game's frames in that time
// (per-tick timestamps from requestAnimationFrame in the page).
async function measure(page, browserPid) {
  const pids = processTree(browserPid);
  const before = cpuTicks(pids);
  const start = process.hrtime.bigint();
  const samples = await page.evaluate((seconds) => new Promise((resolve) => {
    const out = [];
    const end = performance.now() + seconds * 1000;
    const tick = (t) => {
      out.push([t, window.zumboTest.frames()]);
      if (t < end) requestAnimationFrame(tick); else resolve(out);
    };
    requestAnimationFrame(tick);
  }), SECONDS);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  const cpu = (cpuTicks(pids) - before) / TICKS / wall * 100;
  // The game's frame period: the time between the ticks at which its frame
  // count moved, shared among the frames it moved by.
  const periods = [];
  let last = null;
  for (const [t, f] of samples) {
    if (last && f > last[1]) for (let k = last[1]; k < f; ++k) periods.push((t - last[0]) / (f - last[1]));
    if (!last || f > last[1]) last = [t, f];
  }
  const [t0, f0] = samples[0];
  const [t1, f1] = samples[samples.length - 1];
  periods.sort((a, b) => a - b);
  return {
    cpuPercent: cpu,
    framesPerSecond: (f1 - f0) / ((t1 - t0) / 1000),
    meanPeriodMs: (t1 - t0) / (f1 - f0),
    p99PeriodMs: periods[Math.min(periods.length - 1, Math.floor(periods.length * 0.99))],
  };
}

async function main() {
  const sizes = transferSizes(webDir);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zumbo-web-figures-'));
  const server = await serve(webDir);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(work, 'profile'),
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    // The first title frame's time, from the navigation's start (the page's
    // time origin), watched at every animation frame from the first script.
    await page.evaluateOnNewDocument(() => {
      const look = () => {
        if (window.zumboTest && window.zumboTest.ready) window.zumboFirstTitleMs = performance.now();
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?seed=1`);
    await page.waitForFunction(() => window.zumboFirstTitleMs !== undefined, { timeout: 60000 });
    const firstTitleMs = await page.evaluate(() => window.zumboFirstTitleMs);
    const pid = browser.process().pid;
    // The first seconds of the title (the page still making its sounds),
    // then the title settled.
    const titleStart = await measure(page, pid);
    const title = await measure(page, pid);
    await page.keyboard.down('KeyZ');
    await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: 60000 });
    await page.keyboard.up('KeyZ');
    const play = await measure(page, pid);

    const kb = (n) => (n / 1024).toFixed(1) + ' KB';
    console.log(`page gzipped: ${kb(sizes.withoutFont)} without the font (goal < 400 KB), ` +
                `${kb(sizes.withFont)} with it (${kb(sizes.raw)} unpacked)`);
    console.log(`navigation to the first title frame: ${firstTitleMs.toFixed(0)} ms (goal < 1000 ms)`);
    for (const [name, m] of [['title, first 5 s', titleStart], ['title, settled', title], ['play', play]]) {
      console.log(`${name}: ${m.framesPerSecond.toFixed(3)} game frames a second (goal 60.000), period mean ` +
                  `${m.meanPeriodMs.toFixed(2)} ms, p99 ${m.p99PeriodMs.toFixed(2)} ms; ` +
                  `browser CPU ${m.cpuPercent.toFixed(1)} % of a core`);
    }
    if (figuresOut) {
      fs.writeFileSync(figuresOut, JSON.stringify({ sizes, firstTitleMs, titleStart, title, play }, null, 1));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
