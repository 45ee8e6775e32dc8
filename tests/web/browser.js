// SPDX-License-Identifier: MIT
// What the page tests share: Debian's Chromium started headless on a profile
// of the test's own, and keys held for whole game frames.
'use strict';
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// Generous: a busy machine runs the page slowly, never wrongly.
const WAIT_MS = 90000;

// Without the background-networking switches Chromium knocks on the closed
// network at every start.
function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

async function frames(page) { return page.evaluate(() => window.zumboTest.frames()); }

async function waitFrames(page, count) {
  const start = await frames(page);
  await page.waitForFunction((n) => window.zumboTest.frames() >= n, { timeout: WAIT_MS, polling: 'raf' },
                             start + count);
}

// A key held for at least `held` game frames (the pad is read once a frame),
// then up for two, so that the next press of it is a new one.
async function hold(page, code, held = 2) {
  await page.keyboard.down(code);
  await waitFrames(page, held);
  await page.keyboard.up(code);
  await waitFrames(page, 2);
}

module.exports = { WAIT_MS, launch, frames, waitFrames, hold };
