// SPDX-License-Identifier: MIT
// The page around the game's canvas: the canvas scaled to the window
// (letterboxed, crisp), the heading, links and credits where the window has
// room, the full-screen button, the on-screen buttons of a touch screen
// (and the pause screen's way out), what the page says when the game ends or
// fails, and the read-only test hook. The game itself is zumbo.js; its platform's browser
// half (keys, pictures, frame clock, sound) lives in there too.
'use strict';

(function () {
  const WIDTH = 800, HEIGHT = 600;
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const fullscreenButton = document.getElementById('fullscreen');
  const touchPanel = document.getElementById('touch');
  const about = document.getElementById('about');
  const legal = document.getElementById('legal');

  // ---- The canvas in the window ---------------------------------------------

  // Where the picture may lie: the whole window, but on a touch screen the
  // buttons take either a band along the bottom (and the corners' small
  // buttons a strip along the top) or a column on each side, whichever
  // leaves the larger picture, so that no button ever covers the game.
  const GAP = 8;
  function pictureArea() {
    const width = window.innerWidth, height = window.innerHeight;
    const whole = { left: 0, top: 0, right: 0, bottom: 0 };
    if (touchPanel.hidden) return whole;
    const moves = touchPanel.querySelector('.moves').getBoundingClientRect();
    const turns = touchPanel.querySelector('.turns').getBoundingClientRect();
    const corner = touchPanel.querySelector('.pause').getBoundingClientRect();
    const band = {
      left: 0, right: 0,
      top: corner.bottom + GAP,
      bottom: height - Math.min(moves.top, turns.top) + GAP,
    };
    const columns = {
      top: 0, bottom: 0,
      left: moves.right + GAP,
      right: width - turns.left + GAP,
    };
    const fits = (a) => Math.min((width - a.left - a.right) / WIDTH, (height - a.top - a.bottom) / HEIGHT);
    return fits(band) >= fits(columns) ? band : columns;
  }

  // The scale of the largest 4:3 picture in width x height: whole device
  // pixels per game pixel when that keeps most of the size (sharp, even
  // pixels, scaled by nearest neighbour), else as large as fits and scaled
  // smoothly: at a fraction, nearest neighbour would draw some strokes of a
  // letter one device pixel wider than the others.
  function fitScale(width, height) {
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.max(0, Math.min(width / WIDTH, height / HEIGHT));
    const device = scale * ratio;
    if (device >= 1) {
      const whole = Math.floor(device);
      if (whole / device >= 0.8) scale = whole / ratio;
    }
    return scale;
  }

  // The heading, links and credits go under the picture or beside it, which
  // ever leaves the larger picture, as long as that is at least this share of
  // the picture without them (on a touch screen, where the buttons already
  // take room, the whole picture); else (and in full screen) only the
  // licence line shows, at the window's foot.
  const ABOUT_KEEPS = 0.9, ABOUT_KEEPS_TOUCH = 1;
  const ABOUT_COLUMN = 200;
  function placeAbout(width, height) {
    const alone = fitScale(width, height);
    const fits = [];
    if (!document.fullscreenElement) {
      // Measured as shown: with the licence line in it.
      if (legal.parentNode !== about) about.appendChild(legal);
      about.hidden = false;
      about.className = 'below';
      // As wide as the picture, which it makes smaller: once more at that width.
      let below = alone;
      for (let i = 0; i < 2; ++i) {
        about.style.width = (WIDTH * below) + 'px';
        below = fitScale(width, height - about.offsetHeight - GAP);
      }
      fits.push({ place: 'below', scale: below });
      about.className = 'beside';
      about.style.width = ABOUT_COLUMN + 'px';
      const beside = fitScale(width - ABOUT_COLUMN - GAP, height);
      if (about.offsetHeight <= HEIGHT * beside) fits.push({ place: 'beside', scale: beside });
    }
    const keeps = touchPanel.hidden ? ABOUT_KEEPS : ABOUT_KEEPS_TOUCH;
    const best = fits.filter((f) => f.scale >= alone * keeps - 1e-9).sort((a, b) => b.scale - a.scale)[0];
    if (!best) {
      about.hidden = true;
      if (legal.parentNode !== document.body) document.body.insertBefore(legal, touchPanel);
      return alone;
    }
    about.className = best.place;
    about.style.width = best.place === 'below' ? (WIDTH * best.scale) + 'px' : ABOUT_COLUMN + 'px';
    return best.scale;
  }

  function layout() {
    const area = pictureArea();
    const stage = document.getElementById('stage');
    for (const side of ['left', 'top', 'right', 'bottom']) stage.style[side] = area[side] + 'px';
    const ratio = window.devicePixelRatio || 1;
    const scale = placeAbout(window.innerWidth - area.left - area.right, window.innerHeight - area.top - area.bottom);
    stage.classList.toggle('beside', !about.hidden && about.className === 'beside');
    canvas.style.width = (WIDTH * scale) + 'px';
    canvas.style.height = (HEIGHT * scale) + 'px';
    const whole = Math.abs(scale * ratio - Math.round(scale * ratio)) < 1e-6 && scale * ratio >= 1;
    canvas.style.imageRendering = whole ? '' : 'auto';
    canvas.dataset.scaling = whole ? 'whole' : 'smooth';
    placeMessage();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // ---- How to play ----------------------------------------------------------

  // A key as the game reads it: a press and its release. The title opens How
  // to play on H and the Controls screen on K.
  const pressing = (code) => (event) => {
    event.preventDefault();
    if (platform()) {
      platform().touchKey(code, true);
      platform().touchKey(code, false);
    }
    event.currentTarget.blur();
    canvas.focus();
  };
  document.getElementById('help').addEventListener('click', pressing('KeyH'));
  document.getElementById('how-to-play').addEventListener('click', pressing('KeyH'));
  document.getElementById('controls').addEventListener('click', pressing('KeyK'));

  // ---- Full screen ------------------------------------------------------------

  const root = document.documentElement;
  if (!root.requestFullscreen) {
    fullscreenButton.hidden = true;
  } else {
    fullscreenButton.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else root.requestFullscreen().catch(() => {});
      // Space and Enter are the game's: the button must not keep the focus.
      fullscreenButton.blur();
      canvas.focus();
    });
  }

  // ---- Touch buttons ----------------------------------------------------------

  function platform() { return window.Module && Module.zumboPlatform; }

  function showTouch() {
    if (!touchPanel.hidden) return;
    touchPanel.hidden = false;
    layout();
  }

  if (navigator.maxTouchPoints > 0 || 'ontouchstart' in window ||
      (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) ||
      new URLSearchParams(window.location.search).get('touch') === '1') {
    showTouch();
  }
  window.addEventListener('touchstart', showTouch, { passive: true });

  for (const button of touchPanel.querySelectorAll('button[data-code]')) {
    const code = button.dataset.code;
    const touches = new Set();
    let mouseHeld = false;
    const hold = (down) => {
      button.classList.toggle('held', touches.size > 0 || mouseHeld);
      if (platform()) platform().touchKey(code, down);
    };
    button.tabIndex = -1;
    button.addEventListener('touchstart', (event) => {
      event.preventDefault();  // no mouse events after, no zoom, no scroll
      for (const touch of event.changedTouches) {
        if (touches.has(touch.identifier)) continue;
        touches.add(touch.identifier);
        hold(true);
      }
    }, { passive: false });
    const lift = (event) => {
      event.preventDefault();
      for (const touch of event.changedTouches) {
        if (!touches.delete(touch.identifier)) continue;
        hold(false);
      }
    };
    button.addEventListener('touchend', lift, { passive: false });
    button.addEventListener('touchcancel', lift, { passive: false });
    // A mouse on the buttons (a touch layout shown with ?touch=1).
    button.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (mouseHeld) return;
      mouseHeld = true;
      hold(true);
    });
    const mouseUp = () => {
      if (!mouseHeld) return;
      mouseHeld = false;
      hold(false);
    };
    button.addEventListener('mouseup', mouseUp);
    button.addEventListener('mouseleave', mouseUp);
  }

  // ---- The pause screen's way out -------------------------------------------------

  // Shown while the game stands still on its pause screen (a held game in
  // play; How to play holds the title, a watched run is no player's game).
  const leaveButton = touchPanel.querySelector('.leave');
  let held = false;
  function showLeave() {
    const playing = window.zumboTest.scene() === 'puzzle' && !Module.zumboWatchRun;
    leaveButton.hidden = !(held && playing);
  }
  leaveButton.tabIndex = -1;
  leaveButton.addEventListener('click', () => {
    // Q asks whether to end the game and Y answers yes, each read on its own
    // turn of the pause screen: the game ends as it would by those keys.
    if (held && platform()) platform().pressInTurn(['KeyQ', 'KeyY']);
    leaveButton.hidden = true;
  });

  // ---- What the page says ---------------------------------------------------

  // Over the top of the picture, clear of the title's entries (START and
  // EXIT lie between 52 % and 82 % of its height): as wide as the picture
  // lets it be, its letters smaller on a small picture until it fits above
  // them.
  const MESSAGE_ROOM = 0.5;
  function placeMessage() {
    if (message.hidden) return;
    const box = canvas.getBoundingClientRect();
    message.style.left = (box.left + box.width / 2) + 'px';
    message.style.top = (box.top + box.height * 0.04) + 'px';
    message.style.width = (box.width * 0.9) + 'px';
    for (let size = 20; size >= 10; --size) {
      message.style.fontSize = size + 'px';
      if (message.offsetHeight <= box.height * (MESSAGE_ROOM - 0.04)) break;
    }
  }

  function say(text) {
    message.textContent = text;
    message.hidden = false;
    document.getElementById('stage').classList.add('ended');
    placeMessage();
  }

  // ---- The game ---------------------------------------------------------------

  let runtimeReady = false;

  window.Module = {
    canvas,
    zumboFiles: window.ZUMBO_FILES || [],
    zumboFont: 'font/zumbo-gothic.woff2',
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() { runtimeReady = true; },
    // The hints the game draws name the on-screen buttons while they show.
    zumboTouchButtons: () => !touchPanel.hidden,
    onZumboHeld(on) {
      held = on;
      // The game is in its pause loop by the time this runs, and its scene
      // can be read; a resume hides the button at once.
      if (on) setTimeout(showLeave, 0); else leaveButton.hidden = true;
    },
    onZumboEnded(code) {
      if (code !== 0) {
        say('The game could not start (see the browser console). Reload the page to try again.');
        return;
      }
      say(touchPanel.hidden ? 'Thanks for playing. Press any key or click to play again.'
        : 'Thanks for playing. Touch the screen to play again.');
      const again = () => window.location.reload();
      window.addEventListener('keydown', again, { once: true });
      window.addEventListener('pointerdown', again, { once: true });
    },
    onAbort(what) { say('The game stopped: ' + what + '. Reload the page to play again.'); },
  };
  canvas.focus();

  // ---- The test hook (read-only) ------------------------------------------------

  const SCENES = ['title', 'puzzle', 'other'];
  window.zumboTest = {
    // True once the first title frame is on the canvas.
    get ready() { return runtimeReady && Module._zumbo_view_frames() > 0; },
    frames() { return runtimeReady ? Module._zumbo_view_frames() : 0; },
    seed() { return runtimeReady ? Module._zumbo_view_seed() : 0; },
    scene() { return runtimeReady ? SCENES[Module._zumbo_view_scene()] : 'other'; },
    // Every frame's pad word so far, as a saved run ("# seed S", "WORD*COUNT").
    run() { return runtimeReady ? Module.UTF8ToString(Module._zumbo_view_run()) : ''; },
    // The replay tool's default line for the last frame, without its newline.
    frameJson() { return runtimeReady ? Module.UTF8ToString(Module._zumbo_view_frame_json()) : ''; },
  };
})();
