// SPDX-License-Identifier: MIT
// The browser half of the page backend (page_backend.cpp calls it through
// EM_JS): the game's files fetched and its pictures decoded before main
// starts, the canvas, keys by their physical position, the on-screen
// buttons' keys, the first gamepad, the 60 Hz frame clock on
// requestAnimationFrame, and the page going to the background.
//
// The page (web/page.js) gives Module.canvas and Module.zumboFiles (the game
// paths to fetch, "resource/title.png" ...) before this runs.
var ZumboPlatform = (function () {
  'use strict';

  const PERIOD_MS = 1000 / 60;
  // A display frame this close to a whole game frame runs one: rAF times
  // jitter by a fraction of a millisecond around the display's period.
  const EARLY_MS = 2;
  // Time owed to the game is capped at what a slow display (30 Hz, with
  // jitter) needs; a gap longer than any display's period is a stall (a
  // busy machine, a debugger, a throttled tab): the game goes on from now
  // with one frame instead of running a burst to catch up.
  const MAX_OWED_MS = 3 * PERIOD_MS;
  const STALL_MS = 4 * PERIOD_MS;

  // Pad bits by KeyboardEvent.code: the same keys as the desktop game, where
  // they sit, on any layout, the keypad's digits with Num Lock either way.
  const PAD_KEYS = {
    ArrowDown: 0x01, Numpad2: 0x01, ArrowLeft: 0x02, Numpad4: 0x02,
    ArrowRight: 0x04, Numpad6: 0x04, ArrowUp: 0x08, Numpad8: 0x08,
    KeyZ: 0x10, KeyX: 0x20, KeyC: 0x40, KeyA: 0x80,
  };
  // Keys beside the pad word (PLAT_KEY_* of platform.h).
  const KEY_PAUSE = 0x01, KEY_QUIT = 0x02;
  const EXTRA_KEYS = {
    Escape: KEY_PAUSE, KeyP: KEY_PAUSE, Pause: KEY_PAUSE, KeyQ: KEY_QUIT, KeyM: 0x04,
    Minus: 0x08, NumpadSubtract: 0x08, Equal: 0x10, NumpadAdd: 0x10, Space: 0x40,
    KeyY: 0x80, Enter: 0x80, NumpadEnter: 0x80, KeyN: 0x100, KeyW: 0x200,
    KeyH: 0x400, F1: 0x400, KeyK: 0x800,
  };
  // The USB usage numbers the game names keys by (platform.h), by code.
  const KEY_USAGE = (function () {
    const usage = {
      Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
      BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53,
      Comma: 54, Period: 55, Slash: 56, CapsLock: 57, Pause: 72, Insert: 73, Home: 74, PageUp: 75,
      Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82,
      NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88,
      Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100, ControlLeft: 224, ShiftLeft: 225,
      AltLeft: 226, ControlRight: 228, ShiftRight: 229, AltRight: 230,
    };
    for (let i = 0; i < 26; ++i) usage['Key' + String.fromCharCode(65 + i)] = 4 + i;
    for (let i = 1; i <= 9; ++i) usage['Digit' + i] = 29 + i;
    usage.Digit0 = 39;
    for (let i = 1; i <= 12; ++i) usage['F' + i] = 57 + i;
    for (let i = 1; i <= 9; ++i) usage['Numpad' + i] = 88 + i;
    return usage;
  })();

  // A gamepad's stick sets a direction only beyond 35 % of its travel.
  const PAD_DEAD_ZONE = 0.35;
  const PAD_BUTTONS = 24;
  // The standard layout's buttons as the desktop game numbers a known pad's
  // buttons (A B X Y, back, guide, start, the stick presses, the shoulders);
  // -1: not a button of the pad word (triggers, the d-pad, start and back).
  const STANDARD_BUTTON = [0, 1, 2, 3, 9, 10, -1, -1, -1, -1, 7, 8, -1, -1, -1, -1, 5];
  const STANDARD_BACK = 8, STANDARD_START = 9;
  // The standard d-pad (up, down, left, right) as the desktop game numbers a
  // known pad's: no bits of its own, but the player may give it some.
  const STANDARD_DPAD = { 12: 11, 13: 12, 14: 13, 15: 14 };

  const state = {
    files: new Map(),      // game path -> {bytes} or {error}
    pictures: [],          // id -> {bitmap, width, height, opaque}
    pictureIds: new Map(), // game path -> id
    ctx: null,
    fontFamily: '',
    keysHeld: new Set(),   // codes held on the keyboard
    touchHeld: new Map(),  // code -> number of touches holding it
    extraKeys: 0,
    keysInTurn: [],        // codes pressed one a read (pressInTurn)
    click: null,           // the last click or tap on the canvas, in game pixels
    padStart: false, padBack: false,
    keyBits: null,         // the player's keys: usage -> bits (null: PAD_KEYS)
    buttonBits: new Map(), // the player's buttons: button 1..24 -> bits
    rawPresses: [],        // [key, button] pressed before any binding, oldest first
    padDown: new Set(),    // buttons (1..24) of the first gamepad down at the last look
    focused: true,         // told otherwise by a blur; assumed until then
    wentAway: false,       // hidden or blurred since the game last asked
    redraw: false,         // the canvas may have lost what it showed
    owedMs: 0, lastTick: null, frameWaiter: null,
    newsWaiter: null, activeWaiter: null,
    firstFrameShown: false,
  };

  // ---- Files, fetched before main -------------------------------------------

  async function fetchFile(path) {
    try {
      const response = await fetch(path);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const entry = { bytes };
      if (/\.png$/i.test(path)) {
        try {
          entry.bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        } catch (e) {
          entry.pictureError = 'not a readable PNG';
        }
      }
      state.files.set(path, entry);
    } catch (e) {
      state.files.set(path, { error: 'could not be fetched (' + e.message + ')' });
    }
  }

  async function loadFont(url) {
    if (!url || typeof FontFace === 'undefined') return;
    try {
      const face = new FontFace('ZumboGothic', 'url(' + url + ')');
      await face.load();
      document.fonts.add(face);
      state.fontFamily = 'ZumboGothic';
    } catch (e) {
      console.error('zumbo: the font ' + url + ' could not be loaded; texts use a fallback font');
    }
  }

  // The files are asked for as soon as this script runs, alongside the
  // game's own code; the game starts when both are in.
  const files = Module.zumboFiles || [];
  const loading = Promise.all(files.map(fetchFile).concat([loadFont(Module.zumboFont)])).then(() => {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('zumbo-files-loaded');
  });

  function preload() {
    addRunDependency('zumbo-files');
    loading.then(() => removeRunDependency('zumbo-files'));
  }

  function fileEntry(path) {
    return state.files.get(path) || { error: 'is not part of the page (not in its file list)' };
  }

  // ---- Pictures and drawing -------------------------------------------------

  function pictureId(path) {
    if (state.pictureIds.has(path)) return state.pictureIds.get(path);
    const entry = fileEntry(path);
    if (entry.error) return entry.error;
    if (!entry.bitmap) return entry.pictureError || 'not a picture';
    state.pictures.push({ bitmap: entry.bitmap, width: entry.bitmap.width, height: entry.bitmap.height, opaque: null });
    const id = state.pictures.length - 1;
    state.pictureIds.set(path, id);
    return id;
  }

  // The picture without its transparency, as it is drawn when the game asks
  // for an opaque copy: over black. A picture with no transparent pixel is
  // its own opaque copy.
  function opaqueOf(picture) {
    if (picture.opaque) return picture.opaque;
    const canvas = document.createElement('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    const c = canvas.getContext('2d');
    c.drawImage(picture.bitmap, 0, 0);
    const alpha = c.getImageData(0, 0, picture.width, picture.height).data;
    let translucent = false;
    for (let i = 3; i < alpha.length; i += 4) {
      if (alpha[i] !== 255) { translucent = true; break; }
    }
    if (!translucent) {
      picture.opaque = picture.bitmap;
    } else {
      c.globalCompositeOperation = 'destination-over';
      c.fillStyle = '#000';
      c.fillRect(0, 0, picture.width, picture.height);
      picture.opaque = canvas;
    }
    return picture.opaque;
  }

  function colour(rgb) { return '#' + (rgb & 0xFFFFFF).toString(16).padStart(6, '0'); }

  const draw = {
    area: [0, 0, 800, 600], alpha: 1, smooth: true,

    begin(x, y, w, h, smooth) {
      const ctx = state.ctx;
      this.area = [x, y, w, h];
      this.alpha = 1;
      this.smooth = smooth;
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.clip();
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(x, y, w, h);
      ctx.save();
      ctx.imageSmoothingEnabled = smooth;
      ctx.font = '16px ' + (state.fontFamily || 'monospace');
      ctx.textBaseline = 'alphabetic';
    },
    end() { state.ctx.restore(); state.ctx.restore(); },
    // The game's clip, already cut to the area being redrawn.
    clip(x, y, w, h) {
      const ctx = state.ctx;
      ctx.restore();
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.clip();
      ctx.globalAlpha = this.alpha;
      ctx.imageSmoothingEnabled = this.smooth;
      ctx.font = '16px ' + (state.fontFamily || 'monospace');
      ctx.textBaseline = 'alphabetic';
    },
    setAlpha(a) { this.alpha = a / 255; state.ctx.globalAlpha = this.alpha; },
    picture(id, sx, sy, w, h, x, y, opaque) {
      const picture = state.pictures[id];
      const image = opaque ? opaqueOf(picture) : picture.bitmap;
      state.ctx.drawImage(image, sx, sy, w, h, x, y, w, h);
    },
    turned(id, sx, sy, w, h, x, y, cx, cy, scale, angle, opaque) {
      const ctx = state.ctx;
      const picture = state.pictures[id];
      const image = opaque ? opaqueOf(picture) : picture.bitmap;
      ctx.save();
      ctx.translate(x, y);
      ctx.rotate(angle);
      ctx.scale(scale, scale);
      ctx.drawImage(image, sx, sy, w, h, -cx, -cy, w, h);
      ctx.restore();
    },
    rect(x, y, w, h, rgb) {
      state.ctx.fillStyle = colour(rgb);
      state.ctx.fillRect(x, y, w, h);
    },
    text(x, y, text, rgb) {
      state.ctx.fillStyle = colour(rgb);
      state.ctx.fillText(text, x, y);
    },
    textWidth(text) {
      const ctx = state.ctx;
      ctx.save();
      ctx.font = '16px ' + (state.fontFamily || 'monospace');
      const width = ctx.measureText(text).width;
      ctx.restore();
      return Math.ceil(width);
    },
  };

  // ---- Keys, touch and gamepad ----------------------------------------------

  function handled(event) {
    // The browser's own shortcuts (zoom, reload, tabs) stay the browser's.
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    if (event.code in EXTRA_KEYS) return true;
    return state.keyBits ? state.keyBits.has(KEY_USAGE[event.code]) : event.code in PAD_KEYS;
  }

  // Kept for a screen that asks for a key; one nobody asks for goes after 32.
  function rawPress(key, button) {
    state.rawPresses.push([key, button]);
    if (state.rawPresses.length > 32) state.rawPresses.shift();
  }

  function press(code) {
    if (code in EXTRA_KEYS) state.extraKeys |= EXTRA_KEYS[code];
    wakeNews();
  }

  function onKeyDown(event) {
    if (!event.repeat && !event.ctrlKey && !event.metaKey && event.code in KEY_USAGE) {
      rawPress(KEY_USAGE[event.code], 0);
    }
    if (!handled(event)) return;
    // Arrows and Space would scroll the page.
    event.preventDefault();
    if (event.repeat || state.keysHeld.has(event.code)) return;
    state.keysHeld.add(event.code);
    press(event.code);
  }

  function onKeyUp(event) {
    if (!state.keysHeld.has(event.code)) return;
    event.preventDefault();
    state.keysHeld.delete(event.code);
    wakeNews();
  }

  // The on-screen buttons hold a key as long as a finger does.
  function touchKey(code, down) {
    const n = state.touchHeld.get(code) || 0;
    if (down) {
      state.touchHeld.set(code, n + 1);
      if (n === 0) press(code);
    } else if (n > 0) {
      if (n === 1) state.touchHeld.delete(code); else state.touchHeld.set(code, n - 1);
      wakeNews();
    }
  }

  // Keys beside the pad word pressed one after another, each taken by a read
  // of its own as a player's presses would be: a question the first asks is
  // then there for the next to answer.
  function pressInTurn(codes) {
    state.keysInTurn.push(...codes.filter((code) => code in EXTRA_KEYS));
    wakeNews();
  }

  function takeExtraKeys() {
    gamepadBits();
    let keys = state.extraKeys;
    state.extraKeys = 0;
    if (state.keysInTurn.length > 0) keys |= EXTRA_KEYS[state.keysInTurn.shift()];
    return keys;
  }

  function releaseAll() {
    state.keysHeld.clear();
    state.touchHeld.clear();
  }

  function firstGamepad() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) if (pad && pad.connected) return pad;
    return null;
  }

  function stickBits(x, y) {
    let bits = 0;
    if (x < -PAD_DEAD_ZONE) bits |= 0x02;
    if (x > PAD_DEAD_ZONE) bits |= 0x04;
    if (y < -PAD_DEAD_ZONE) bits |= 0x08;
    if (y > PAD_DEAD_ZONE) bits |= 0x01;
    return bits;
  }

  // The pad's bits now; its Start and Back become keys beside the pad word
  // when they go down.
  function gamepadBits() {
    const pad = firstGamepad();
    if (!pad) {
      state.padStart = state.padBack = false;
      state.padDown.clear();
      return 0;
    }
    const down = (i) => i < pad.buttons.length && pad.buttons[i].pressed;
    let bits = stickBits(pad.axes.length > 0 ? pad.axes[0] : 0, pad.axes.length > 1 ? pad.axes[1] : 0);
    const nowDown = new Set();
    // Button k (1..24) held: the player's bits for it, else its own.
    const held = (k, own) => {
      nowDown.add(k);
      if (!state.padDown.has(k)) rawPress(0, k);
      bits |= state.buttonBits.has(k) ? state.buttonBits.get(k) : own;
    };
    if (pad.mapping === 'standard') {
      STANDARD_BUTTON.forEach((k, i) => { if (k >= 0 && down(i)) held(k + 1, 1 << (k + 4)); });
      for (const i in STANDARD_DPAD) if (down(Number(i))) held(STANDARD_DPAD[i] + 1, 0);
      const start = down(STANDARD_START), back = down(STANDARD_BACK);
      if (start && !state.padStart) state.extraKeys |= KEY_PAUSE;
      if (back && !state.padBack) state.extraKeys |= KEY_QUIT;
      state.padStart = start;
      state.padBack = back;
    } else {
      const n = Math.min(pad.buttons.length, PAD_BUTTONS);
      for (let i = 0; i < n; ++i) if (down(i)) held(i + 1, 1 << (i + 4));
    }
    state.padDown = nowDown;
    return bits;
  }

  function keyboardBits() {
    let bits = 0;
    for (const code of state.keysHeld) {
      bits |= (state.keyBits ? state.keyBits.get(KEY_USAGE[code]) : PAD_KEYS[code]) || 0;
    }
    // The on-screen buttons are not the player's keys: they keep theirs.
    for (const code of state.touchHeld.keys()) bits |= PAD_KEYS[code] || 0;
    return bits;
  }

  // ---- The page in the background --------------------------------------------

  function active() { return !document.hidden && state.focused; }

  function onAwayChange() {
    sound.update();
    if (!active()) {
      state.wentAway = true;
      releaseAll();
    } else {
      state.lastTick = null;
      state.redraw = true;
      if (state.activeWaiter) {
        const resolve = state.activeWaiter;
        state.activeWaiter = null;
        resolve();
      }
    }
    wakeNews();
  }

  // ---- Frame clock ----------------------------------------------------------

  function onAnimationFrame(now) {
    if (!state.frameWaiter) return;
    if (state.lastTick === null) {
      // The first display frame after a start or a stop runs a game frame.
      state.owedMs = PERIOD_MS;
    } else {
      const gap = now - state.lastTick;
      state.owedMs = gap > STALL_MS ? PERIOD_MS : Math.min(state.owedMs + gap, MAX_OWED_MS);
    }
    state.lastTick = now;
    if (state.owedMs >= PERIOD_MS - EARLY_MS) {
      state.owedMs -= PERIOD_MS;
      const resolve = state.frameWaiter;
      state.frameWaiter = null;
      resolve();
    } else {
      requestAnimationFrame(onAnimationFrame);
    }
  }

  // Resolves when the next game frame is due: at most one per display frame
  // on a fast display, two at a time where the display is slower than 60 Hz.
  function waitFrame() {
    if (!state.firstFrameShown) {
      state.firstFrameShown = true;
      if (typeof performance !== 'undefined' && performance.mark) performance.mark('zumbo-first-frame');
    }
    return new Promise((resolve) => {
      if (state.lastTick !== null && state.owedMs >= PERIOD_MS - EARLY_MS) {
        state.owedMs -= PERIOD_MS;
        resolve();
        return;
      }
      state.frameWaiter = resolve;
      requestAnimationFrame(onAnimationFrame);
    });
  }

  function wakeNews() {
    if (!state.newsWaiter) return;
    const resolve = state.newsWaiter;
    state.newsWaiter = null;
    resolve();
  }

  // Resolves on the next key, touch or visibility news, or after timeoutMs.
  function waitNews(timeoutMs) {
    return new Promise((resolve) => {
      if (state.keysInTurn.length > 0) {
        resolve();
        return;
      }
      const timer = setTimeout(() => { state.newsWaiter = null; resolve(); }, Math.max(0, timeoutMs));
      state.newsWaiter = () => { clearTimeout(timer); resolve(); };
    });
  }

  function waitActive() {
    if (active()) return Promise.resolve();
    return new Promise((resolve) => { state.activeWaiter = resolve; });
  }

  // ---- Sound --------------------------------------------------------------------

  // The samples on their way to the speakers: blocks handed over by the game,
  // taken 128 at a time by the browser's audio thread. When the game falls
  // behind, the last sample fades to silence instead of stopping dead (a stop
  // from a sample far from zero is a click). Self-contained: it is also the
  // audio thread's own code, as source text.
  function soundQueue() {
    const FADE = 0.995;
    const blocks = [];
    let at = 0, last = 0;
    return {
      add(block) { blocks.push(block); },
      queued() {
        let n = -at;
        for (const b of blocks) n += b.length;
        return n;
      },
      clear() { blocks.length = 0; at = 0; },
      take(out) {
        let i = 0;
        while (i < out.length && blocks.length > 0) {
          const block = blocks[0];
          const n = Math.min(out.length - i, block.length - at);
          out.set(block.subarray(at, at + n), i);
          i += n;
          at += n;
          if (at === block.length) { blocks.shift(); at = 0; }
        }
        if (i > 0) last = out[i - 1];
        for (; i < out.length; ++i) { last *= FADE; out[i] = last; }
      },
    };
  }

  // The audio thread's processor: plays what the page posts, in order.
  function soundProcessor(makeQueue) {
    registerProcessor('zumbo-sound', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = makeQueue();
        this.port.onmessage = (event) => {
          if (event.data === 'clear') this.queue.clear(); else this.queue.add(event.data);
        };
      }
      process(inputs, outputs) {
        this.queue.take(outputs[0][0]);
        return true;
      }
    });
  }

  const SOUND_RATE = 48000;
  // The queue kept ahead of the audio thread: three game frames, so a frame
  // that comes a frame late is still heard without a gap.
  const SOUND_AHEAD = 2400;
  // Where the browser has only the old ScriptProcessorNode (an insecure
  // page has no AudioWorklet), the page's own thread takes blocks this long.
  const SCRIPT_BLOCK = 1024;

  const sound = {
    Context: null,       // the browser's AudioContext, null without WebAudio
    context: null,       // made at the player's first key or touch
    post: null,          // hands a block to the audio thread once it is ready
    clearQueue: null,
    end: 0,              // the queue's end, in samples of the context's clock
    unlocked: false,     // the player has pressed a key or touched the page
    asleep: true, paused: false,

    // Readies the sound for the player's first key or touch. false, said
    // once on the console, without WebAudio. The browser's audio itself is
    // made at that first key: it could not sound before it anyway, and
    // making it can take a few hundred milliseconds, which the first title
    // frame would otherwise wait for.
    start() {
      const Context = typeof AudioContext !== 'undefined' ? AudioContext
        : typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null;
      if (!Context) {
        console.error('zumbo: this browser has no WebAudio; the game plays on without sound');
        return false;
      }
      this.Context = Context;
      const unlock = () => {
        if (this.unlocked) return;
        this.unlocked = true;
        this.open();
        this.update();
      };
      for (const type of ['keydown', 'touchstart', 'pointerdown', 'mousedown']) {
        window.addEventListener(type, unlock, true);
      }
      return true;
    },

    // Makes the browser's audio and the path of the game's blocks to it; on
    // failure says so once, and the game plays on without sound.
    open() {
      try {
        this.context = new this.Context({ sampleRate: SOUND_RATE, latencyHint: 'interactive' });
      } catch (e) {
        console.error('zumbo: the browser gave no sound (' + e.message + '); the game plays on without sound');
        return;
      }
      const context = this.context;
      if (context.audioWorklet && typeof AudioWorkletNode !== 'undefined' && typeof Blob !== 'undefined') {
        const code = '(' + soundProcessor.toString() + ')(' + soundQueue.toString() + ');\n';
        const url = URL.createObjectURL(new Blob([code], { type: 'application/javascript' }));
        context.audioWorklet.addModule(url).then(() => {
          const node = new AudioWorkletNode(context, 'zumbo-sound',
            { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
          node.connect(context.destination);
          this.post = (block) => node.port.postMessage(block, [block.buffer]);
          this.clearQueue = () => node.port.postMessage('clear');
        }).catch((e) => {
          console.error('zumbo: the sound could not start (' + e.message + '); the game plays on without sound');
        });
      } else {
        const queue = soundQueue();
        const node = context.createScriptProcessor(SCRIPT_BLOCK, 0, 1);
        node.onaudioprocess = (event) => queue.take(event.outputBuffer.getChannelData(0));
        node.connect(context.destination);
        this.post = (block) => queue.add(block);
        this.clearQueue = () => queue.clear();
      }
    },

    // Runs the browser's audio only while something is to be heard: after
    // the first key, with the game going and the page in front.
    update() {
      const context = this.context;
      if (!context || context.state === 'closed') return;
      const run = this.unlocked && !this.asleep && !this.paused && active();
      if (run && context.state !== 'running') {
        context.resume().catch(() => {});
      } else if (!run && context.state === 'running') {
        context.suspend().catch(() => {});
        if (this.asleep && this.clearQueue) this.clearQueue();
        this.end = 0;
      }
    },

    hold(asleep, paused) {
      this.asleep = asleep;
      this.paused = paused;
      this.update();
    },

    // Samples the game should mix now: enough to bring the queue up to its
    // length; negative before the player's first key (mix that many at the
    // game's pace and drop them); 0 while the audio is not running.
    wanted() {
      if (!this.Context) return 0;
      if (!this.unlocked) return -(SOUND_RATE / 60);
      const context = this.context;
      if (!context || !this.post || context.state !== 'running') return 0;
      const now = Math.round(context.currentTime * SOUND_RATE);
      if (this.end < now) this.end = now;
      return Math.max(0, SOUND_AHEAD - (this.end - now));
    },

    push(samples) {
      const block = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; ++i) block[i] = samples[i] / 32768;
      this.post(block);
      this.end += samples.length;
    },

    close() {
      if (this.context && this.context.state !== 'closed') this.context.close().catch(() => {});
    },
  };

  // ---- Start ------------------------------------------------------------------

  function init() {
    const canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return false;
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('zumbo-main');
    state.ctx = canvas.getContext('2d', { alpha: false });
    if (!state.ctx) return false;
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', () => { state.focused = false; onAwayChange(); });
    window.addEventListener('focus', () => { state.focused = true; onAwayChange(); });
    document.addEventListener('visibilitychange', onAwayChange);
    canvas.addEventListener('contextrestored', () => { state.redraw = true; wakeNews(); });
    // A click or a tap on the picture, in its own pixels however it is scaled.
    canvas.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      const box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      state.click = {
        x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
        y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
      };
      wakeNews();
    });
    return true;
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(preload);

  return {
    state, draw, init, pictureId, fileEntry, touchKey, sound, soundQueue,
    readPad(keyboard, pad) { return (keyboard ? keyboardBits() : 0) | (pad ? gamepadBits() : 0); },
    pressInTurn, takeExtraKeys,
    // The game stands still on a screen of its own (the pause), or goes on.
    held(on) { if (Module.onZumboHeld) Module.onZumboHeld(on); },
    // The player's controls (platform.h's PlatSetControls): [usage, bits, ...]
    // and [button, bits, ...].
    setControls(keys, buttons) {
      state.keyBits = new Map();
      for (let i = 0; i + 1 < keys.length; i += 2) {
        state.keyBits.set(keys[i], (state.keyBits.get(keys[i]) || 0) | keys[i + 1]);
      }
      state.buttonBits = new Map();
      for (let i = 0; i + 1 < buttons.length; i += 2) state.buttonBits.set(buttons[i], buttons[i + 1]);
    },
    takeRawPress() {
      gamepadBits();
      return state.rawPresses.shift() || [0, 0];
    },
    takeClick() { const click = state.click; state.click = null; return click; },
    takeWentAway() { const away = state.wentAway; state.wentAway = false; return away; },
    takeRedraw() { const redraw = state.redraw; state.redraw = false; return redraw; },
    active, waitActive, waitFrame, waitNews,
    resetClock() { state.lastTick = null; },
  };
})();
Module.zumboPlatform = ZumboPlatform;
