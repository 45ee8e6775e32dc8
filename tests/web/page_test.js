// SPDX-License-Identifier: MIT
// The page end to end in Debian's headless Chromium: the title on the
// canvas's pixels, a game started and played with real key events, and the
// game's state from the page's test hook against the native replay tool
// given the same seed and pad words; then, on a touch screen, the hints name
// the on-screen buttons, which start a game, move and turn the piece, and
// leave it from the pause screen. The page's sound is
// listened to where it leaves the page, at the browser's speakers. Two tabs
// of the page, one of them left behind while the other ends a game, each
// keep their game in the browser's storage. The Controls screen gives a turn
// another key, kept for the next visit. A first visit opens How to play, the
// volume keys show their bar, and the idle controls leave the logo as it
// is. ?seed=N is taken as zumbo-replay
// --seed takes it, and a game played under it is dated by the clock. Around
// the picture: the heading, How to play link, credits and licence, and the
// thanks after EXIT clear of the title's entries.
//   node page_test.js WEB_DIR NATIVE_REPLAY      (puppeteer-core on NODE_PATH)
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { WAIT_MS, launch, frames, waitFrames, hold } = require('./browser');

const [webDir, nativeReplay] = process.argv.slice(2);

// ---- A static server for build/web/, on a free port of 127.0.0.1 only --------

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.woff2': 'font/woff2', '.txt': 'text/plain',
  '.json': 'application/json', '.wav': 'audio/wav',
};

function serve(root) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.join(base, decodeURIComponent(url.pathname));
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    // Nothing outside the page's folder, whatever the path says.
    if (req.method !== 'GET' || (file !== base && !file.startsWith(base + path.sep))) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// What reaches the speakers: the first node connected to them is listened to
// as well, and its loudest sample is noted every 20 ms with the game frame.
function listenToSpeakers() {
  window.zumboHeard = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !window.zumboListening) {
      window.zumboListening = true;
      const analyser = this.context.createAnalyser();
      analyser.fftSize = 2048;
      connect.call(this, analyser);
      const samples = new Float32Array(analyser.fftSize);
      setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        let loudest = 0;
        for (const v of samples) loudest = Math.max(loudest, Math.abs(v));
        window.zumboHeard.push([window.zumboTest.frames(), loudest]);
      }, 20);
    }
    return connect.call(this, target, ...rest);
  };
}

// The loudest sample heard at or after a game frame, once `frames` frames
// have passed since it.
async function loudestSince(page, frame, frames) {
  await page.waitForFunction((until) => (window.zumboHeard || []).some(([f]) => f >= until),
                             { timeout: WAIT_MS }, frame + frames);
  return page.evaluate((from) => Math.max(0, ...window.zumboHeard.filter(([f]) => f >= from).map(([, l]) => l)),
                       frame);
}

// A player who has seen How to play, which opens by itself over the title on
// a first start: its marker among the player's files in the page's storage.
function seenHowToPlay() {
  const folder = 'zumbo:/home/web_user/.local/share/zumbo/';
  if (localStorage.getItem(folder + 'welcomed') === null) localStorage.setItem(folder + 'welcomed', 'how to play shown\n');
}

async function open(browser, query, viewport, from = browser, newPlayer = false) {
  const page = await from.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(listenToSpeakers);
  if (!newPlayer) await page.evaluateOnNewDocument(seenHowToPlay);
  const errors = [];
  const said = [];  // the console's lines
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (message) => said.push(message.text()));
  await page.goto(`${browser.zumboUrl}/index.html${query}`);
  await page.waitForFunction(() => window.zumboTest && window.zumboTest.ready, { timeout: WAIT_MS });
  return { page, errors, said };
}

// The hook's run and last frame, read in one go: the game cannot step between.
async function snapshot(page) {
  return page.evaluate(() => ({
    run: window.zumboTest.run(), json: window.zumboTest.frameJson(), frames: window.zumboTest.frames(),
    scene: window.zumboTest.scene(),
  }));
}

function piece(json) { return JSON.parse(json).puzzle.piece; }

// The native replay tool over the page's own run: its last line must be the
// page's last frame.
function checkAgainstNative(shot, seed, work) {
  assert(shot.run.startsWith(`# seed ${seed}\n`), `run starts with its seed: ${shot.run.slice(0, 40)}`);
  const count = shot.run.split('\n').filter((l) => l && !l.startsWith('#'))
                    .reduce((n, l) => n + (l.includes('*') ? Number(l.split('*')[1]) : 1), 0);
  // The hook is read while the last frame is shown, before its pad word is
  // added to the run; the replay gives pad 0 after a run's end, so the run
  // stands for every frame when that last word is 0.
  const last = JSON.parse(shot.json);
  assert.strictEqual(last.f, shot.frames - 1);
  assert(count === shot.frames || (count === shot.frames - 1 && last.pad[0] === 0),
         `the run holds every frame: ${count} words, ${shot.frames} frames`);
  const file = path.join(work, `run-${seed}.txt`);
  fs.writeFileSync(file, shot.run);
  const out = execFileSync(nativeReplay, ['--script', file, '--frames', String(shot.frames)],
                           { cwd: path.join(__dirname, '../..'), maxBuffer: 1 << 28 }).toString();
  const lines = out.trimEnd().split('\n');
  assert.strictEqual(lines.length, shot.frames);
  assert.strictEqual(shot.json, lines[lines.length - 1], 'the page and the native replay end on the same frame');
}

// The title's hint line (the top of the game's picture) as the canvas shows it.
async function hintLine(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(100, 4, 600, 20).data).join(',');
  });
}

// The canvas's box and another element's, in the window's pixels.
async function boxes(page, selector) {
  return page.evaluate((selector) => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const other = document.querySelector(selector);
    return { canvas: box(document.getElementById('screen')), other: other && !other.hidden ? box(other) : null,
             width: window.innerWidth, height: window.innerHeight };
  }, selector);
}

function apart(a, b) { return a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom; }

// ---- Keys -----------------------------------------------------------------------

let keyHints = null;  // the keyboard page's hint line, for the touch page's

async function keyboardRun(browser, work) {
  const seed = 12345;
  const { page, errors } = await open(browser, `?seed=${seed}`, { width: 800, height: 600 });
  assert.strictEqual(await page.evaluate(() => window.zumboTest.seed()), seed);
  assert.strictEqual(await page.evaluate(() => window.zumboTest.scene()), 'title');

  // The title on the canvas: a white ground, the coloured title picture in
  // the top half, the entries below it.
  await waitFrames(page, 10);
  keyHints = await hintLine(page);
  const pixels = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const at = (x, y) => Array.from(data.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 4));
    let coloured = 0, dark = 0;
    for (let y = 60; y < 240; ++y) {
      for (let x = 150; x < 650; ++x) {
        const [r, g, b] = at(x, y);
        if (Math.max(r, g, b) - Math.min(r, g, b) > 60) ++coloured;
        if (r + g + b < 300) ++dark;
      }
    }
    let entries = 0;
    for (let y = 300; y < 500; ++y) {
      for (let x = 200; x < 600; ++x) {
        const [r, g, b] = at(x, y);
        if (r + g + b < 600) ++entries;
      }
    }
    return { corners: [at(2, 2), at(797, 2), at(2, 597), at(797, 597)], coloured, dark, entries };
  });
  for (const corner of pixels.corners) assert.deepStrictEqual(corner, [255, 255, 255, 255], 'white ground');
  assert(pixels.coloured > 2000, `the title picture's colours: ${pixels.coloured} pixels`);
  assert(pixels.entries > 1000, `the entries: ${pixels.entries} pixels`);

  // Sound: none before the player's first key (the browser's audio is made
  // there); the cursor's cue is heard; M silences the next one and brings
  // the sound back. The cursor ends where it began.
  assert.strictEqual(await page.evaluate(() => window.zumboListening === true), false,
                     'no sound before the first key');
  let from = await frames(page);
  await hold(page, 'ArrowDown');
  const cue = await loudestSince(page, from, 20);
  assert(cue > 0.05, `the cursor's cue is heard: loudest sample ${cue}`);
  await hold(page, 'KeyM');
  from = await frames(page);
  await hold(page, 'ArrowDown');
  const muted = await loudestSince(page, from, 20);
  assert(muted < 0.001, `M silences the cursor's cue: loudest sample ${muted}`);
  await hold(page, 'KeyM');

  // Z confirms the first entry; the title fades into the puzzle.
  await hold(page, 'KeyZ');
  await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
  await waitFrames(page, 5);
  const before = piece((await snapshot(page)).json);
  await hold(page, 'ArrowLeft');
  await waitFrames(page, 12);
  const left = piece((await snapshot(page)).json);
  assert(left[0] < before[0], `Left moves the piece: column ${before[0]} -> ${left[0]}`);
  for (const code of ['KeyX', 'ArrowRight', 'ArrowRight', 'KeyZ', 'KeyC']) {
    await hold(page, code);
    await waitFrames(page, 3);
  }
  await hold(page, 'ArrowDown', 40);
  await hold(page, 'Numpad4', 3);
  await hold(page, 'ArrowDown', 60);
  await waitFrames(page, 20);

  const shot = await snapshot(page);
  assert.strictEqual(shot.scene, 'puzzle');
  checkAgainstNative(shot, seed, work);
  assert.deepStrictEqual(errors, []);
  await page.close();
}

// ---- Touch ----------------------------------------------------------------------

async function tap(page, label, held = 2) {
  const box = await (await page.$(`#touch button[aria-label="${label}"]`)).boundingBox();
  assert(box, `the ${label} button is shown`);
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await waitFrames(page, held);
  await page.touchscreen.touchEnd();
  await waitFrames(page, 2);
}

async function touchRun(browser, work) {
  const seed = 7;
  // A storage of its own: the game it ends is kept there, and only there.
  const context = await browser.createBrowserContext();
  const { page, errors } = await open(browser, `?seed=${seed}`,
                                      { width: 480, height: 800, hasTouch: true, isMobile: true }, context);
  assert.strictEqual(await page.evaluate(() => document.getElementById('touch').hidden), false,
                     'a touch screen shows the buttons');
  assert.notStrictEqual(await hintLine(page), keyHints, 'the title\'s hints name the buttons, not the keys');
  // A tap on START (its picture is centred on (400, 350) of the game's 800 x
  // 600) is the pad presses that choose it; the native replay below plays them.
  const screen = await (await page.$('#screen')).boundingBox();
  await page.touchscreen.touchStart(screen.x + screen.width / 2, screen.y + screen.height * 350 / 600);
  await waitFrames(page, 2);
  await page.touchscreen.touchEnd();
  await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
  await waitFrames(page, 5);

  const column = async () => piece((await snapshot(page)).json)[0];
  const turn = async () => piece((await snapshot(page)).json)[3];
  // A sideways button held steps again every few frames, and a busy machine
  // may keep a tap down that long, so a tap is checked for its direction
  // here; how far it went is the native replay's to say (below), from the
  // frames the button was really held.
  const start = await column();
  await tap(page, 'Left');
  const left = await column();
  assert(left < start, `the Left button moves the piece left: column ${start} -> ${left}`);
  await tap(page, 'Right');
  await tap(page, 'Right');
  const right = await column();
  assert(right > left, `the Right button moves it right: column ${left} -> ${right}`);
  const facing = await turn();
  await tap(page, 'Turn X');
  assert.notStrictEqual(await turn(), facing, 'the X button turns the piece');
  const turned = await turn();
  await tap(page, 'Turn Z and confirm');
  assert.notStrictEqual(await turn(), turned, 'the Z button turns the piece');

  checkAgainstNative(await snapshot(page), seed, work);
  await leaveFromPause(page, work, seed);
  await touchLayout(page);
  assert.deepStrictEqual(errors, []);
  await context.close();
}

// The pause button, then the pause screen's End game button: the game ends
// as Q then yes end it there, is kept, and the page's run (with its end of
// the game) plays in the native replay to the same title frame.
async function leaveFromPause(page, work, seed) {
  const pause = await (await page.$('#touch button[aria-label="Pause"]')).boundingBox();
  // The game stands still once paused: the button is let go when the pause
  // screen's own button shows, not after some frames.
  await page.touchscreen.touchStart(pause.x + pause.width / 2, pause.y + pause.height / 2);
  await page.waitForFunction(() => !document.querySelector('#touch .leave').hidden, { timeout: WAIT_MS });
  await page.touchscreen.touchEnd();
  const paused = await frames(page);
  const seen = await boxes(page, '#touch .leave');
  assert(apart(seen.other, seen.canvas), `End game ${JSON.stringify(seen.other)} is over the picture`);
  assert(seen.other.left >= 0 && seen.other.top >= 0 && seen.other.right <= seen.width, 'End game is in the window');
  assert.strictEqual(await frames(page), paused, 'the game stands still on the pause screen');
  assert.strictEqual(await page.evaluate(() => window.zumboTest.scene()), 'puzzle');
  const leave = await (await page.$('#touch .leave')).boundingBox();
  await page.touchscreen.tap(leave.x + leave.width / 2, leave.y + leave.height / 2);
  await page.waitForFunction(() => window.zumboTest.scene() === 'title', { timeout: WAIT_MS });
  await waitFrames(page, 5);
  assert.strictEqual(await page.evaluate(() => document.querySelector('#touch .leave').hidden), true,
                     'End game goes with the pause screen');
  assert.strictEqual((await storedGames(page)).length, 1, 'the game left is kept');
  const shot = await snapshot(page);
  assert(shot.run.includes('\nendgame\n'), `the run ends the game: ${shot.run.slice(-80)}`);
  assert.strictEqual(shot.scene, 'title');
  checkAgainstNative(shot, seed, work);
}

// Phones and tablets either way up: no button lies over the picture or
// outside the window, and the picture keeps at least half the size it would
// have without the buttons.
async function touchLayout(page) {
  for (const [width, height, deviceScaleFactor = 1] of [[390, 844, 3], [844, 390], [360, 640], [640, 360],
                                                        [412, 915, 2.625], [768, 1024], [1024, 768]]) {
    await page.setViewport({ width, height, deviceScaleFactor, hasTouch: true, isMobile: true });
    // A window's resize is handled before its next animation frame.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const seen = await page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const buttons = [...document.querySelectorAll('#touch button, #fullscreen, #help, #controls')].filter((b) => !b.hidden);
      const screen = document.getElementById('screen');
      const about = document.getElementById('about');
      return { canvas: box(screen), buttons: buttons.map(box),
               clusters: [...document.querySelectorAll('#touch .cluster')].map(box),
               about: about.hidden ? null : box(about), width: window.innerWidth, height: window.innerHeight,
               scaling: screen.dataset.scaling, rendering: screen.style.imageRendering,
               devicePixels: screen.getBoundingClientRect().width * (window.devicePixelRatio || 1) / 800 };
    });
    const where = `${width}x${height}`;
    const { canvas } = seen;
    assert.strictEqual(seen.buttons.length, 9, `${where}: the buttons are shown`);
    // Whole device pixels a game pixel, or smooth scaling: never blocky at a fraction.
    const whole = Math.abs(seen.devicePixels - Math.round(seen.devicePixels)) < 1e-3 && seen.devicePixels >= 1;
    assert.strictEqual(seen.scaling, whole ? 'whole' : 'smooth', `${where}: ${seen.devicePixels} device pixels a pixel`);
    if (!whole) assert.strictEqual(seen.rendering, 'auto', `${where}: a fractional scale is drawn smoothly`);
    for (const b of seen.buttons) {
      const apart = b.right <= canvas.left || b.left >= canvas.right || b.bottom <= canvas.top || b.top >= canvas.bottom;
      assert(apart, `${where}: a button ${JSON.stringify(b)} lies over the picture ${JSON.stringify(canvas)}`);
      assert(b.left >= 0 && b.top >= 0 && b.right <= seen.width && b.bottom <= seen.height,
             `${where}: a button ${JSON.stringify(b)} is outside the window`);
    }
    const alone = Math.min(seen.width / 800, seen.height / 600) * 800;
    assert(canvas.right - canvas.left >= alone / 2,
           `${where}: the picture is ${canvas.right - canvas.left} px wide, ${alone} px without the buttons`);
    // Upright, the picture takes the width (all of it, or the whole device
    // pixels a game pixel just short of it), the buttons below it.
    if (height > width) {
      assert(canvas.right - canvas.left >= 0.95 * seen.width,
             `${where}: upright, the picture is ${canvas.right - canvas.left} px of ${seen.width} px wide`);
      for (const c of seen.clusters) assert(c.top >= canvas.bottom, `${where}: buttons beside the picture`);
      assert(seen.about, `${where}: upright, the heading and links show under the picture`);
    }
    if (seen.about) {
      for (const b of seen.buttons.concat([canvas])) {
        assert(apart(seen.about, b), `${where}: the heading and links ${JSON.stringify(seen.about)} meet ${JSON.stringify(b)}`);
      }
      assert(seen.about.left >= 0 && seen.about.top >= 0 && seen.about.right <= seen.width &&
             seen.about.bottom <= seen.height, `${where}: the heading and links are outside the window`);
    }
  }
}

// ---- Around the picture -------------------------------------------------------------

// Where the window has room, the heading, a line with the How to play link,
// the credits and the licence lie under the picture (or beside it), over
// none of it; the link opens the game's How to play over the title, which
// Escape closes.
async function aboutTheGame(browser) {
  for (const [width, height] of [[1280, 720], [1920, 1080]]) {
    const { page, errors } = await open(browser, '', { width, height });
    const where = `${width}x${height}`;
    const seen = await boxes(page, '#about');
    assert(seen.other, `${where}: the heading and links show`);
    assert(apart(seen.other, seen.canvas), `${where}: the heading and links lie over the picture`);
    assert(seen.other.bottom <= seen.height && seen.other.right <= seen.width, `${where}: they leave the window`);
    const text = await page.$eval('#about', (about) => about.innerText);
    for (const part of ['Zumbo(笑)', 'How to play', 'IPA Gothic', 'MIT licence', 'notices']) {
      assert(text.includes(part), `${where}: "${part}" in ${JSON.stringify(text)}`);
    }
    if (width === 1280) {
      const corner = () => page.evaluate(() => Array.from(
        document.getElementById('screen').getContext('2d').getImageData(2, 300, 1, 1).data).join(','));
      const ground = await corner();
      await page.click('#how-to-play');
      await page.waitForFunction((ground) => Array.from(
        document.getElementById('screen').getContext('2d').getImageData(2, 300, 1, 1).data).join(',') !== ground,
        { timeout: WAIT_MS, polling: 'raf' }, ground);
      const open = await frames(page);
      await page.keyboard.down('Escape');
      await page.waitForFunction((n) => window.zumboTest.frames() > n, { timeout: WAIT_MS }, open);
      await page.keyboard.up('Escape');
      await waitFrames(page, 3);
      assert.strictEqual(await corner(), ground, 'How to play closed, the title is back');
      assert.strictEqual(await page.evaluate(() => window.zumboTest.scene()), 'title');
    }
    assert.deepStrictEqual(errors, []);
    await page.close();
  }
}

// EXIT ends the program; the page's thanks stands over the top of the last
// frame, clear of START and EXIT (from 52 % of the picture's height down),
// on any window, upright phones and small landscape ones too.
async function thanksClearOfTheEntries(browser) {
  for (const [width, height, touch] of [[1280, 720], [800, 600], [390, 844, true], [844, 390, true],
                                        [640, 360, true], [568, 320, true]]) {
    const { page, errors } = await open(browser, '', { width, height, hasTouch: !!touch, isMobile: !!touch });
    const where = `${width}x${height}`;
    await hold(page, 'ArrowDown');
    await page.keyboard.down('KeyZ');
    await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: WAIT_MS });
    await page.keyboard.up('KeyZ');
    const seen = await boxes(page, '#message');
    const { canvas, other: message } = seen;
    const entries = canvas.top + (canvas.bottom - canvas.top) * 0.52;
    assert(message.bottom <= entries, `${where}: the thanks ${JSON.stringify(message)} reaches the entries at ${entries}`);
    assert(message.top >= canvas.top && message.left >= canvas.left && message.right <= canvas.right,
           `${where}: the thanks ${JSON.stringify(message)} leaves the picture ${JSON.stringify(canvas)}`);
    assert.deepStrictEqual(errors, []);
    await page.close();
  }
}

// ---- Two tabs ---------------------------------------------------------------------

// Starts a game from the title and holds Down until the well is full and the
// title is back.
async function playToTheEnd(page) {
  await hold(page, 'KeyZ');
  await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
  await page.keyboard.down('ArrowDown');
  await page.waitForFunction(() => window.zumboTest.scene() === 'title', { timeout: WAIT_MS });
  await page.keyboard.up('ArrowDown');
}

// The game lines of the records file in the browser's storage.
async function storedGames(page) {
  return page.evaluate(() => {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith('zumbo:') && key.endsWith('/records.txt')) {
        return localStorage.getItem(key).split('\n').filter((line) => line.startsWith('game '));
      }
    }
    return [];
  });
}

async function twoTabs(browser) {
  const context = await browser.createBrowserContext();
  const stale = await open(browser, '?seed=101', { width: 800, height: 600 }, context);
  const other = await open(browser, '?seed=202', { width: 800, height: 600 }, context);
  await other.page.bringToFront();
  await playToTheEnd(other.page);
  assert.strictEqual((await storedGames(other.page)).length, 1, 'the other tab\'s game is kept');
  // The tab opened before that game comes to the front and saves its files
  // as it runs: the other tab's table stays.
  await stale.page.bringToFront();
  await waitFrames(stale.page, 150);
  assert.strictEqual((await storedGames(stale.page)).length, 1, 'the tab left behind kept the other tab\'s table');
  await playToTheEnd(stale.page);
  assert.strictEqual((await storedGames(stale.page)).length, 2, 'both tabs\' games are kept');
  assert.deepStrictEqual(stale.errors.concat(other.errors), []);
  await context.close();
}

// ---- The player's controls ----------------------------------------------------

// K opens the Controls screen over the title (its panel fills the canvas), as
// the page's Controls button does;
// "turn clockwise" takes J in place of Z, and leaving keeps it in the
// browser's storage. Z then gives nothing and J the clockwise button, on this
// visit and the next.
async function pageControls(browser) {
  const context = await browser.createBrowserContext();
  let { page, errors } = await open(browser, '?seed=303', { width: 800, height: 600 }, context);
  await waitFrames(page, 10);
  const panelShown = () => {
    const data = document.getElementById('screen').getContext('2d').getImageData(20, 580, 1, 1).data;
    return data[0] === 0x10 && data[1] === 0x18 && data[2] === 0x28;
  };
  // The screen stands the game still: its keys are waited for by their effect, not by frames.
  await page.keyboard.press('KeyK', { delay: 50 });
  await page.waitForFunction(panelShown, { timeout: WAIT_MS });
  for (const code of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'KeyJ', 'Escape']) {
    await page.keyboard.press(code, { delay: 50 });
  }
  const stored = () => page.evaluate(() => localStorage.getItem('zumbo:/home/web_user/.local/share/zumbo/controls'));
  await page.waitForFunction(() => (localStorage.getItem('zumbo:/home/web_user/.local/share/zumbo/controls') || '')
    .includes('clockwise keys J C\n'), { timeout: WAIT_MS });
  await waitFrames(page, 2);
  assert(!(await page.evaluate(panelShown)), 'the title is back after Esc');
  // The page's button opens the same screen.
  await page.click('#controls');
  await page.waitForFunction(panelShown, { timeout: WAIT_MS });
  await page.keyboard.press('Escape', { delay: 50 });
  await page.waitForFunction(`!(${panelShown})()`, { timeout: WAIT_MS });
  const clockwisePresses = async () => (await snapshot(page)).run.split('\n').filter((line) => /^10(\*|$)/.test(line)).length;
  for (let visit = 0; visit < 2; ++visit) {
    await hold(page, 'KeyZ');
    assert.strictEqual(await clockwisePresses(), 0, `visit ${visit}: Z gives no clockwise button any more`);
    await hold(page, 'KeyJ');
    assert.strictEqual(await clockwisePresses(), 1, `visit ${visit}: J gives the clockwise button`);
    await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
    assert.deepStrictEqual(errors, []);
    if (visit === 0) {
      assert((await stored()).includes('clockwise keys J C\n'));
      await page.close();
      ({ page, errors } = await open(browser, '?seed=303', { width: 800, height: 600 }, context));
    }
  }
  await context.close();
}

// ---- The welcome -------------------------------------------------------------------

// The canvas's pixels in a box, as one string.
async function pixels(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => Array.from(
    document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data).join(','), x, y, w, h);
}

// A new player's first visit: How to play opens by itself over the title
// (its panel at the bottom left, where the title is white), and Escape closes
// it. = shows the volume bar at the bottom left: eight of its ten marks lit.
// In play, left alone for ten seconds, the controls show beside the well on
// the bare background, and the logo under them keeps every pixel.
async function welcome(browser) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await open(browser, '?seed=7', { width: 800, height: 600 }, context, true);
  const panel = () => Array.from(document.getElementById('screen').getContext('2d').getImageData(20, 580, 1, 1).data)
    .slice(0, 3).join(',') === '16,24,40';
  await page.waitForFunction(panel, { timeout: WAIT_MS, polling: 'raf' });
  await page.keyboard.press('Escape', { delay: 50 });
  await page.waitForFunction(`!(${panel})()`, { timeout: WAIT_MS, polling: 'raf' });
  assert.strictEqual(await page.evaluate(() => window.zumboTest.scene()), 'title');

  const mark = (k) => pixels(page, 48 + 14 * k, 580, 1, 1);
  await hold(page, 'Equal');
  await page.waitForFunction((x) => Array.from(document.getElementById('screen').getContext('2d')
    .getImageData(x, 580, 1, 1).data).slice(0, 3).join(',') === '255,255,255', { timeout: WAIT_MS, polling: 'raf' },
  48 + 14 * 8);
  assert.strictEqual(await mark(9), '80,80,80,255', 'the volume bar shows more than 8 marks');

  await hold(page, 'KeyZ');
  await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
  const start = await frames(page);
  await waitFrames(page, 120);  // the volume bar is gone
  const logo = await pixels(page, 432, 436, 368, 164);
  const background = await pixels(page, 448, 280, 216, 62);
  await page.waitForFunction((from) => window.zumboTest.frames() > from + 640, { timeout: WAIT_MS }, start);
  assert.strictEqual(await page.evaluate(() => window.zumboTest.scene()), 'puzzle');
  assert.notStrictEqual(await pixels(page, 448, 280, 216, 62), background, 'no controls beside the well after ten idle seconds');
  assert.strictEqual(await pixels(page, 432, 436, 368, 164), logo, 'the idle controls cover the logo');
  assert.deepStrictEqual(errors, []);
  await context.close();
}

// ---- The seed parameter ---------------------------------------------------------

// ?seed=N as zumbo-replay --seed N takes it: a signed 32-bit number, or the
// console says why not and the clock seeds the run. Each row: the
// parameter, then the seed word played (null: refused).
async function seedParameter(browser) {
  const rows = [['2147483647', 2147483647], ['-2147483648', -2147483648], ['-1', -1], ['0007', 7],
                ['2147483648', null], ['4294967295', null], ['-2147483649', null], ['1e3', null], ['', null]];
  for (const [text, seed] of rows) {
    const { page, errors, said } = await open(browser, `?seed=${encodeURIComponent(text)}`);
    const refused = said.some((line) => line.includes(`?seed=${text} is not a signed 32-bit number`));
    const played = await page.evaluate(() => window.zumboTest.seed());
    if (seed === null) {
      assert(refused, `?seed=${text} is refused on the console: ${JSON.stringify(said)}`);
    } else {
      assert(!refused && played === seed, `?seed=${text} plays seed ${seed}, not ${played}: ${JSON.stringify(said)}`);
    }
    assert.deepStrictEqual(errors, []);
    await page.close();
  }
}

// A game played under a seed of the page's own choosing is the player's
// game all the same: its record is dated now, not by the seed.
async function seededRecordDate(browser) {
  const { page, errors } = await open(browser, '?seed=-1', { width: 800, height: 600 });
  await playToTheEnd(page);
  const dates = (await storedGames(page)).map((line) => Number(line.split(' ')[3]));
  const now = Date.now() / 1000;
  assert(dates.length === 1 && Math.abs(dates[0] - now) < 86400, `the game is dated now (${now}): ${dates}`);
  assert.deepStrictEqual(errors, []);
  await page.close();
}

// ---- The licence ----------------------------------------------------------------

// The page's foot links the licence and the notices, which the page's folder
// serves: the licence word for word, the notices with the font's licence.
async function licenceLinks(browser) {
  const { page } = await open(browser, '');
  const links = await page.$$eval('#legal a', (as) => as.map((a) => a.href));
  assert.strictEqual(links.length, 2, `the foot links ${JSON.stringify(links)}`);
  const texts = await page.evaluate((urls) => Promise.all(urls.map(async (url) => {
    const response = await fetch(url);
    return response.ok ? response.text() : `HTTP ${response.status}`;
  })), links);
  assert.strictEqual(texts[0], fs.readFileSync(path.join(__dirname, '..', '..', 'LICENSE'), 'utf8'));
  assert(texts[1].includes('IPA_Font_License_Agreement_v1.0.txt'), `the notices: ${texts[1].slice(0, 200)}`);
  await page.close();
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zumbo-page-'));
  const server = await serve(webDir);
  let browser;
  try {
    browser = await launch(path.join(work, 'profile'));
    browser.zumboUrl = `http://127.0.0.1:${server.address().port}`;
    await keyboardRun(browser, work);
    console.log('keys: title, a game played, the same state as the native replay');
    await touchRun(browser, work);
    console.log('touch: the hints name the buttons; a game started, the piece moved and turned by the buttons, ' +
                'left from the pause screen (kept, replayed natively); no button over the picture, upright phones use the width');
    await twoTabs(browser);
    console.log('two tabs: each ended a game, both kept; the tab left behind kept the other\'s table');
    await welcome(browser);
    console.log('welcome: How to play on a first visit, the volume bar, the idle controls clear of the logo');
    await pageControls(browser);
    console.log('controls: J given to turn clockwise on the Controls screen, kept in the browser for the next visit');
    await seedParameter(browser);
    await seededRecordDate(browser);
    console.log('seed: ?seed=N taken as zumbo-replay --seed takes it; a game under it dated now');
    await licenceLinks(browser);
    console.log('licence: the foot links the licence and the notices');
    await aboutTheGame(browser);
    console.log('around the picture: heading, How to play link, credits and licence clear of it; the link opens How to play');
    await thanksClearOfTheEntries(browser);
    console.log('thanks: clear of the title\'s entries on windows and phones either way up');
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
