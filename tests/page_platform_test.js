// SPDX-License-Identifier: MIT
// The page backend's browser half (src/platform/web/page_platform.js) under
// node, with the browser's few objects it touches stood in for: the frame
// clock against displays of many rates and a stall, and the keys.
//   node tests/page_platform_test.js   (from anywhere)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

// ---- A stand-in browser -------------------------------------------------------

let animationQueue = [];
const listeners = new Map();  // "window:keydown" -> [fn]
function listen(target) {
  return (type, fn) => {
    const key = target + ':' + type;
    if (!listeners.has(key)) listeners.set(key, []);
    listeners.get(key).push(fn);
  };
}
function fire(target, type, event = {}) {
  for (const fn of listeners.get(target + ':' + type) || []) fn(event);
}
function key(code, extra = {}) {
  return { code, repeat: false, ctrlKey: false, metaKey: false, altKey: false, defaultPrevented: false,
    preventDefault() { this.defaultPrevented = true; }, ...extra };
}

global.requestAnimationFrame = (fn) => animationQueue.push(fn);
global.window = { addEventListener: listen('window') };
global.document = { hidden: false, addEventListener: listen('document') };
global.navigator = {};
global.Module = {
  zumboFiles: [],
  canvas: { getContext: () => ({}), addEventListener: listen('canvas') },
};
const source = path.join(__dirname, '..', 'src', 'platform', 'web', 'page_platform.js');
vm.runInThisContext(fs.readFileSync(source, 'utf8'), { filename: source });
const platform = Module.zumboPlatform;
assert.ok(platform.init(), 'init with a canvas');

const flush = () => new Promise((resolve) => setImmediate(resolve));

// Runs the game's side of the clock (a frame, then wait for the next) against
// a display refreshing every periodsMs[i] in turn; returns the game frames
// run after each display frame.
async function runDisplay(periodsMs) {
  platform.resetClock();
  animationQueue = [];
  let frames = 0;
  let running = true;
  const game = (async () => {
    while (running) {
      await platform.waitFrame();
      if (running) ++frames;
    }
  })();
  const counts = [];
  let now = 1000;
  for (const period of periodsMs) {
    now += period;
    const due = animationQueue;
    animationQueue = [];
    for (const fn of due) fn(now);
    // Let the game run every frame the clock released.
    for (let i = 0; i < 8; ++i) await flush();
    counts.push(frames);
  }
  running = false;
  for (const fn of animationQueue) fn(now + 1e6);
  await game;
  return counts;
}

let passed = 0, failed = 0;
async function test(name, body) {
  try {
    await body();
    ++passed;
  } catch (e) {
    ++failed;
    console.log('FAIL ' + name + ': ' + e.message);
  }
}

(async () => {
  // ---- Frame clock ----------------------------------------------------------

  await test('60 game frames a second on displays of any rate', async () => {
    for (const hz of [60, 59.94, 75, 90, 120, 144, 165, 240, 50, 30]) {
      // Display periods jitter by up to half a millisecond either way.
      const periods = [];
      for (let i = 0; i < hz * 10; ++i) periods.push(1000 / hz + (i % 3 - 1) * 0.5);
      const counts = await runDisplay(periods);
      const frames = counts[counts.length - 1];
      assert.ok(Math.abs(frames - 600) <= 2, hz + ' Hz ran ' + frames + ' game frames in 10 s, not 600');
      // Never more than the display can show, except where it is slower than 60 Hz.
      let most = 0;
      for (let i = 1; i < counts.length; ++i) most = Math.max(most, counts[i] - counts[i - 1]);
      assert.ok(most <= Math.ceil(60 / hz) + (hz < 60 ? 1 : 0), hz + ' Hz ran ' + most + ' frames on one display frame');
    }
  });

  await test('a stall is not followed by a burst of frames', async () => {
    const periods = Array(60).fill(1000 / 60).concat([2000], Array(60).fill(1000 / 60));
    const counts = await runDisplay(periods);
    // The display frame after the stall runs one game frame, and the next
    // three one each, where catching up would run 120.
    assert.ok(counts[63] - counts[59] <= 4, 'ran ' + (counts[63] - counts[59]) + ' frames after a 2 s stall');
    assert.ok(counts[counts.length - 1] <= 125, 'caught up: ' + counts[counts.length - 1]);
  });

  // ---- Keys -------------------------------------------------------------------

  await test('keys by their place, held until let go; repeats and shortcuts ignored', async () => {
    const cases = [
      ['ArrowDown', 0x01], ['Numpad2', 0x01], ['ArrowLeft', 0x02], ['Numpad4', 0x02],
      ['ArrowRight', 0x04], ['Numpad6', 0x04], ['ArrowUp', 0x08], ['Numpad8', 0x08],
      ['KeyZ', 0x10], ['KeyX', 0x20], ['KeyC', 0x40], ['KeyA', 0x80],
    ];
    for (const [code, bit] of cases) {
      const down = key(code);
      fire('window', 'keydown', down);
      assert.strictEqual(platform.readPad(true, true), bit, code);
      assert.ok(down.defaultPrevented, code + ' would scroll or type');
      fire('window', 'keyup', key(code));
      assert.strictEqual(platform.readPad(true, true), 0, code + ' let go');
    }
    fire('window', 'keydown', key('KeyZ'));
    fire('window', 'keydown', key('KeyX'));
    assert.strictEqual(platform.readPad(true, false), 0x30, 'two keys at once');
    assert.strictEqual(platform.readPad(false, true), 0, 'the gamepad alone reads no key');
    fire('window', 'keyup', key('KeyZ'));
    fire('window', 'keyup', key('KeyX'));
    const zoom = key('Minus', { ctrlKey: true });
    fire('window', 'keydown', zoom);
    assert.ok(!zoom.defaultPrevented, "the browser's Ctrl+- stays the browser's");
    assert.strictEqual(platform.takeExtraKeys(), 0);
    const other = key('KeyL');
    fire('window', 'keydown', other);
    assert.ok(!other.defaultPrevented);
    assert.strictEqual(platform.readPad(true, true), 0);
  });

  await test('keys beside the pad word are taken once each press', async () => {
    const cases = [
      ['Escape', 0x01], ['KeyP', 0x01], ['Pause', 0x01], ['KeyQ', 0x02], ['KeyM', 0x04],
      ['Minus', 0x08], ['NumpadSubtract', 0x08], ['Equal', 0x10], ['NumpadAdd', 0x10], ['Space', 0x40], ['KeyK', 0x800],
    ];
    for (const [code, bit] of cases) {
      fire('window', 'keydown', key(code));
      fire('window', 'keydown', key(code, { repeat: true }));
      assert.strictEqual(platform.readPad(true, true), 0, code + ' is not in the pad word');
      assert.strictEqual(platform.takeExtraKeys(), bit, code);
      assert.strictEqual(platform.takeExtraKeys(), 0, code + ' taken twice');
      fire('window', 'keyup', key(code));
    }
  });

  await test('on-screen buttons hold a key while any finger does', async () => {
    platform.touchKey('ArrowLeft', true);
    platform.touchKey('ArrowLeft', true);
    platform.touchKey('ArrowLeft', false);
    assert.strictEqual(platform.readPad(true, true), 0x02, 'one finger still on it');
    platform.touchKey('ArrowLeft', false);
    platform.touchKey('ArrowLeft', false);
    assert.strictEqual(platform.readPad(true, true), 0);
    platform.touchKey('Escape', true);
    assert.strictEqual(platform.takeExtraKeys(), 0x01, 'the pause button');
    platform.touchKey('Escape', false);
  });

  // The pause screen reads Q, asks, and only a later read's yes answers: Q
  // and Y in one read would ask and drop the answer.
  await test('keys pressed in turn reach the game one read each, without waiting', async () => {
    fire('window', 'keydown', key('KeyM'));
    platform.pressInTurn(['KeyQ', 'KeyY']);
    assert.strictEqual(platform.takeExtraKeys(), 0x04 | 0x02, 'a key pressed meanwhile and Q');
    let woke = false;
    const waiting = platform.waitNews(60000).then(() => { woke = true; });
    await flush();
    assert.ok(woke, 'the wait for news ends at once while a key is still to come');
    await waiting;
    assert.strictEqual(platform.takeExtraKeys(), 0x80, 'then Y, alone');
    assert.strictEqual(platform.takeExtraKeys(), 0);
    fire('window', 'keyup', key('KeyM'));
  });

  await test('the first gamepad: stick beyond 35 %, buttons as on the desktop, Start and Back as keys', async () => {
    const buttons = (pressed) => Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i) }));
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons: buttons([]) };
    navigator.getGamepads = () => [null, pad, { connected: true, mapping: 'standard', axes: [-1, -1], buttons: buttons([0]) }];
    const stick = [
      [[0.35, 0], 0], [[0.3501, 0], 0x04], [[-0.35, 0], 0], [[-0.3501, 0], 0x02],
      [[0, 0.36], 0x01], [[0, -0.36], 0x08], [[-1, 1], 0x03], [[0.2, -0.2], 0],
    ];
    for (const [axes, bits] of stick) {
      pad.axes = axes.concat([0, 0]);
      assert.strictEqual(platform.readPad(false, true), bits, 'stick ' + axes);
    }
    pad.axes = [0, 0, 0, 0];
    // A B X Y, the shoulders, the stick presses and Guide as the desktop
    // numbers them; triggers and the d-pad set nothing.
    const pressed = [
      [[0], 0x10], [[1], 0x20], [[2], 0x40], [[3], 0x80], [[4], 1 << 13], [[5], 1 << 14],
      [[10], 1 << 11], [[11], 1 << 12], [[16], 1 << 9], [[6, 7, 12, 13, 14, 15], 0],
    ];
    for (const [indices, bits] of pressed) {
      pad.buttons = buttons(indices);
      assert.strictEqual(platform.readPad(true, true), bits, 'buttons ' + indices);
      assert.strictEqual(platform.readPad(true, false), 0, 'the keyboard alone reads no pad');
    }
    pad.buttons = buttons([9]);
    assert.strictEqual(platform.readPad(false, true), 0, 'Start is not in the pad word');
    assert.strictEqual(platform.takeExtraKeys(), 0x01, 'Start pauses');
    assert.strictEqual(platform.takeExtraKeys(), 0, 'Start held is one press');
    pad.buttons = buttons([8]);
    assert.strictEqual(platform.takeExtraKeys(), 0x02, 'Back quits');
    // A pad without the standard layout: raw axes and buttons.
    pad.mapping = '';
    pad.buttons = buttons([0, 9]);
    assert.strictEqual(platform.readPad(false, true), 0x10 | (1 << 13));
    pad.connected = false;
    assert.strictEqual(platform.readPad(false, true), 0x10 | 0x02 | 0x08, 'the next pad is the first now');
    navigator.getGamepads = () => [];
    assert.strictEqual(platform.readPad(false, true), 0, 'no pad');
  });

  await test("the player's controls: other keys and buttons give the same bits, the on-screen buttons keep theirs", async () => {
    // Turn clockwise on J (usage 13) in place of Z, left also on ; (51);
    // the clockwise button 1 on the pad's button 6, down on the d-pad's down
    // (15 on the standard layout, 13 as the desktop numbers it).
    while (platform.takeRawPress().some((n) => n)) { /* what the tests before pressed */ }
    platform.setControls([80, 0x02, 51, 0x02, 79, 0x04, 81, 0x01, 82, 0x08, 13, 0x10, 6, 0x40, 27, 0x20, 4, 0x80],
      [1, 0, 2, 0x20, 3, 0x40, 4, 0x80, 6, 0x10, 13, 0x01]);
    for (const [code, bit] of [['KeyJ', 0x10], ['KeyZ', 0], ['Semicolon', 0x02], ['Numpad4', 0], ['KeyC', 0x40]]) {
      const down = key(code);
      fire('window', 'keydown', down);
      assert.strictEqual(platform.readPad(true, true), bit, code);
      assert.strictEqual(down.defaultPrevented, bit !== 0, code + ': only the player\'s keys are the game\'s');
      assert.deepStrictEqual(platform.takeRawPress(), [{ KeyJ: 13, KeyZ: 29, Semicolon: 51, Numpad4: 92, KeyC: 6 }[code], 0]);
      fire('window', 'keyup', key(code));
    }
    assert.deepStrictEqual(platform.takeRawPress(), [0, 0], 'a press is told once');
    platform.touchKey('KeyZ', true);
    assert.strictEqual(platform.readPad(true, true), 0x10, 'the on-screen Z turns clockwise still');
    platform.touchKey('KeyZ', false);
    const buttons = (pressed) => Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i) }));
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons: buttons([]) };
    navigator.getGamepads = () => [pad];
    for (const [indices, bits, told] of [[[0], 0, 1], [[16], 0x10, 6], [[13], 0x01, 13], [[12], 0, 12], [[2], 0x40, 3],
      [[4], 1 << 13, 10], [[9], 0, 0]]) {
      pad.buttons = buttons(indices);
      assert.strictEqual(platform.readPad(false, true), bits, 'buttons ' + indices);
      assert.deepStrictEqual(platform.takeRawPress(), [0, told], 'told ' + indices);
      pad.buttons = buttons([]);
      platform.readPad(false, true);
    }
    platform.takeExtraKeys();
    navigator.getGamepads = () => [];
    // The defaults again, as the game sets them.
    platform.setControls([80, 0x02, 92, 0x02, 79, 0x04, 94, 0x04, 81, 0x01, 90, 0x01, 82, 0x08, 96, 0x08,
      29, 0x10, 6, 0x40, 27, 0x20, 4, 0x80], [1, 0x10, 2, 0x20, 3, 0x40, 4, 0x80]);
  });

  await test('the page going away lets every key go and is reported once', async () => {
    fire('window', 'keydown', key('ArrowDown'));
    platform.touchKey('KeyZ', true);
    fire('window', 'blur');
    assert.ok(!platform.active());
    assert.strictEqual(platform.readPad(true, true), 0, 'keys held while away');
    assert.ok(platform.takeWentAway());
    assert.ok(!platform.takeWentAway());
    let back = false;
    const waiting = platform.waitActive().then(() => { back = true; });
    await flush();
    assert.ok(!back, 'resumed while still away');
    platform.takeRedraw();
    fire('window', 'focus');
    await waiting;
    assert.ok(platform.active());
    assert.ok(platform.takeRedraw(), 'back from away, the whole frame is drawn again');
    assert.ok(!platform.takeRedraw());
    document.hidden = true;
    fire('document', 'visibilitychange');
    assert.ok(!platform.active() && platform.takeWentAway(), 'a hidden tab is away');
    document.hidden = false;
    fire('document', 'visibilitychange');
    assert.ok(platform.active());
  });

  // ---- Sound ------------------------------------------------------------------

  await test('a page without WebAudio plays on silently, saying so once', async () => {
    const lines = [];
    const error = console.error;
    console.error = (line) => lines.push(line);
    try {
      assert.strictEqual(platform.sound.start(), false);
    } finally {
      console.error = error;
    }
    assert.strictEqual(lines.length, 1);
    assert.match(lines[0], /no WebAudio/);
    assert.strictEqual(platform.sound.wanted(), 0, 'nothing is mixed for no one');
  });

  // A stand-in AudioContext whose clock the test moves.
  const calls = [];
  let workletCode = null;
  class FakeContext {
    constructor(options) {
      this.sampleRate = options.sampleRate;
      this.state = 'suspended';
      this.currentTime = 0;
      this.destination = {};
      this.audioWorklet = { addModule: async (url) => { workletCode = url; } };
    }
    resume() { calls.push('resume'); this.state = 'running'; return Promise.resolve(); }
    suspend() { calls.push('suspend'); this.state = 'suspended'; return Promise.resolve(); }
    close() { this.state = 'closed'; return Promise.resolve(); }
  }
  const posted = [];
  global.AudioContext = FakeContext;
  global.AudioWorkletNode = class {
    constructor(context, name, options) { this.name = name; this.options = options; this.port = { postMessage: (m) => posted.push(m) }; }
    connect() {}
  };
  global.Blob = class { constructor(parts) { this.text = parts.join(''); } };
  global.URL = { createObjectURL: (blob) => blob.text };

  await test('the audio is made at the first key; its thread plays the blocks in order and fades out when they run short', async () => {
    assert.ok(platform.sound.start());
    platform.sound.hold(false, false);
    assert.strictEqual(platform.sound.context, null, 'no audio is made before the player does something');
    assert.strictEqual(platform.sound.wanted(), -800, 'mixed at the game pace and dropped');
    fire('window', 'keydown', key('KeyM'));
    fire('window', 'keyup', key('KeyM'));
    await flush();
    assert.strictEqual(platform.sound.context.sampleRate, 48000);
    // The processor's source runs where the browser's audio thread would.
    let Processor = null;
    class AudioWorkletProcessor { constructor() { this.port = {}; } }
    vm.runInNewContext(workletCode, {
      AudioWorkletProcessor, registerProcessor: (name, cls) => { assert.strictEqual(name, 'zumbo-sound'); Processor = cls; },
    });
    const processor = new Processor();
    processor.port.onmessage({ data: new Float32Array([0.1, 0.2, 0.3]) });
    processor.port.onmessage({ data: new Float32Array([0.5, 0.5]) });
    const out = new Float32Array(128);
    assert.ok(processor.process([], [[out]]));
    assert.deepStrictEqual(Array.from(out.subarray(0, 5)), [0.1, 0.2, 0.3, 0.5, 0.5].map(Math.fround));
    // Past the last sample: no step, a glide down towards silence.
    for (let i = 5; i < 128; ++i) {
      assert.ok(out[i] < out[i - 1] && out[i] > 0 && out[i - 1] - out[i] < 0.01, 'sample ' + i);
    }
    processor.port.onmessage({ data: new Float32Array([0.7]) });
    processor.port.onmessage({ data: 'clear' });
    processor.process([], [[out]]);
    assert.ok(out[0] < 0.5, 'a cleared queue plays nothing of its blocks');
  });

  await test('sound keeps three frames queued, rests with the game', async () => {
    const sound = platform.sound;
    const context = sound.context;
    sound.hold(false, false);
    assert.strictEqual(context.state, 'running', 'made at the first key, running from then on');
    assert.strictEqual(sound.wanted(), 2400);
    sound.push(new Int16Array(2400).fill(16384));
    assert.strictEqual(posted.length, 1);
    assert.strictEqual(posted[0][0], 0.5);
    assert.strictEqual(sound.wanted(), 0);
    context.currentTime = 800 / 48000;
    assert.strictEqual(sound.wanted(), 800, 'one frame played, one frame topped up');
    context.currentTime = 1;
    assert.strictEqual(sound.wanted(), 2400, 'after running dry the queue starts again from now');
    for (const [asleep, paused, hidden] of [[true, false, false], [false, true, false], [false, false, true]]) {
      calls.length = 0;
      sound.hold(asleep, paused);
      document.hidden = hidden;
      fire('document', 'visibilitychange');
      assert.strictEqual(context.state, 'suspended', JSON.stringify([asleep, paused, hidden]));
      assert.strictEqual(sound.wanted(), 0);
      sound.hold(false, false);
      document.hidden = false;
      fire('document', 'visibilitychange');
      assert.strictEqual(context.state, 'running');
    }
    assert.strictEqual(posted[posted.length - 1], 'clear', 'falling asleep drops the queued silence');
    sound.close();
    assert.strictEqual(context.state, 'closed');
  });

  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
