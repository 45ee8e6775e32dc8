// SPDX-License-Identifier: MIT
// The page beside zumbo-server in headless Chromium: a game played to its end
// with real keys, offered and submitted under a name with markup in it, seen
// as text in the title's world table with its rank; then the stored run
// opened as a #watch= link and as a #run= link, each watched to its end, the
// last frame of each checked against the native replay tool on the same run,
// and so a run with a game ended from the pause screen.
//   node world_test.js SERVER_URL NATIVE_REPLAY      (puppeteer-core on NODE_PATH)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { WAIT_MS, launch, waitFrames, hold } = require('./browser');

const [base, nativeReplay] = process.argv.slice(2);
const NAME = 'Page <b>笑</b>';

async function open(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 700 });
  // A player who has seen How to play (it opens by itself on a first start).
  await page.evaluateOnNewDocument(() => {
    const marker = 'zumbo:/home/web_user/.local/share/zumbo/welcomed';
    if (localStorage.getItem(marker) === null) localStorage.setItem(marker, 'how to play shown\n');
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(address);
  await page.waitForFunction(() => window.zumboTest && window.zumboTest.ready, { timeout: WAIT_MS });
  return { page, errors };
}

function scriptFrames(text) {
  return text.split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'))
    .reduce((n, l) => n + (l.includes('*') ? Number(l.split('*')[1]) : 1), 0);
}

// The native replay tool's last line over the run, played to its last entry.
function nativeLastFrame(run, work) {
  const file = path.join(work, 'watched.txt');
  fs.writeFileSync(file, run);
  const out = execFileSync(nativeReplay, ['--script', file, '--frames', String(scriptFrames(run))],
                           { cwd: path.join(__dirname, '../..'), maxBuffer: 1 << 28 }).toString();
  const lines = out.trimEnd().split('\n');
  return lines[lines.length - 1];
}

// A link's run watched to its end: held on its first frame until Space, the
// end screen on its last until a key; the page's last frame.
async function watchToTheEnd(browser, address, frames) {
  const { page, errors } = await open(browser, address);
  const shown = () => page.evaluate(() => window.zumboTest.frames());
  const aWhile = () => new Promise((done) => setTimeout(done, 500));
  await page.waitForFunction(() => window.zumboTest.frames() >= 1, { timeout: WAIT_MS });
  await aWhile();
  assert.strictEqual(await shown(), 1, 'the first frame is held');
  await hold(page, 'Space');
  for (let i = 0; i < 3; ++i) await hold(page, 'ArrowRight');  // 16 times as fast
  await page.waitForFunction((n) => window.zumboTest.frames() >= n, { timeout: WAIT_MS }, frames);
  await aWhile();
  assert.strictEqual(await shown(), frames, 'the end screen stands on the last frame');
  assert(await page.evaluate(() => document.getElementById('message').hidden), 'the end screen waits for a key');
  await page.keyboard.press('Space', { delay: 50 });
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: WAIT_MS });
  const last = await page.evaluate(() => window.zumboTest.frameJson());
  assert.deepStrictEqual(errors, [], `no errors watching ${address.slice(0, 80)}`);
  assert(await page.evaluate(() => document.getElementById('submit-run') === null ||
                                   document.getElementById('submit-run').hidden),
         'a watched run offers no submission');
  await page.close();
  return last;
}

// A text the browser fetches (as the page would).
async function fetchText(browser, address) {
  const page = await browser.newPage();
  const response = await page.goto(address);
  assert.strictEqual(response.status(), 200, address);
  const text = await response.text();
  await page.close();
  return text;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zumbo-world-'));
  const browser = await launch(path.join(work, 'profile'));
  try {
    const { page, errors } = await open(browser, `${base}/index.html`);
    // Served by the server: the title shows the (empty) world table.
    await page.waitForFunction(() => {
      const world = document.getElementById('world');
      return world && !world.hidden && world.textContent.includes('No games yet');
    }, { timeout: WAIT_MS });

    // A game: Start, then Down held until the well is full.
    await hold(page, 'KeyZ');
    await page.waitForFunction(() => window.zumboTest.scene() === 'puzzle', { timeout: WAIT_MS });
    await page.keyboard.down('ArrowDown');
    await page.waitForFunction(() => !document.getElementById('submit-run').hidden, { timeout: WAIT_MS });
    await page.keyboard.up('ArrowDown');

    // Submitted under a name with markup in it, typed into the form.
    await page.click('#submit-run input');
    await page.keyboard.type(NAME);
    await page.click('#submit-run button[type=submit]');
    await page.waitForFunction(() => document.getElementById('submit-run').dataset.rank, { timeout: WAIT_MS });
    const answer = await page.evaluate(() => ({ ...document.getElementById('submit-run').dataset,
                                                 said: document.querySelector('#submit-run .result').textContent }));
    assert.strictEqual(answer.rank, '1');
    assert(answer.said.startsWith('Rank 1 in the world'), answer.said);
    assert.strictEqual(await page.evaluate(() => localStorage.getItem('zumbo.world.name')), NAME);

    // Back on the title, the world table shows the game, its name as text.
    await page.waitForFunction((name) => {
      const world = document.getElementById('world');
      return window.zumboTest.scene() === 'title' && !world.hidden &&
             [...world.querySelectorAll('li .name')].some((n) => n.textContent === name);
    }, { timeout: WAIT_MS }, NAME);
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll('#world b').length), 0,
                       'the name is text, never markup');
    assert.deepStrictEqual(errors, []);
    await page.close();

    // The stored run, watched from both kinds of link.
    const run = await fetchText(browser, `${base}/api/runs/${answer.id}`);
    const expected = nativeLastFrame(run, work);
    assert.strictEqual(JSON.parse(expected).f, scriptFrames(run) - 1);
    const watched = await watchToTheEnd(browser, `${base}/index.html#watch=${answer.id}`, scriptFrames(run));
    assert.strictEqual(watched, expected, '#watch=: the page ends on the native replay\'s last frame');
    const packed = zlib.deflateRawSync(Buffer.from(run)).toString('base64url');
    const linked = await watchToTheEnd(browser, `${base}/index.html#run=${packed}`, scriptFrames(run));
    assert.strictEqual(linked, expected, '#run=: the page ends on the native replay\'s last frame');
    // A run whose game was ended from the pause screen: the page ends it there too.
    const ended = '# seed 5\n0*5\n10*2\n0*100\nendgame\n0*60\n';
    const endedLink = `${base}/index.html#run=${zlib.deflateRawSync(Buffer.from(ended)).toString('base64url')}`;
    assert.strictEqual(await watchToTheEnd(browser, endedLink, scriptFrames(ended)), nativeLastFrame(ended, work),
                       'a run with a game ended from the pause screen: the page ends as the native replay');
    console.log('ok: a game played, submitted (rank 1), in the world table as text, watched from #watch= and #run= ' +
                '(held at first, an end screen until a key), a game ended from the pause screen ended there too');
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
