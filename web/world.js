// SPDX-License-Identifier: MIT
// The page beside a zumbo-server (docs/server.md), and runs as links.
// - #run=DATA (the run, raw deflate, base64url) and #watch=ID (a run the
//   server stores) play that run in the game's watch mode, as the desktop's
//   --watch does: held on its first frame until Space, → faster, ← slower,
//   and an end screen until a key. #run= needs no server: the run is in the
//   link.
// - When the page is served by zumbo-server (it answers api/health), the
//   title shows the world's best five beside the player's own records, and
//   a game over offers to submit the run under a name kept in the browser;
//   the answer shows the game's rank. Names are only ever text.
'use strict';

(function () {
  const RUN_MAX_BYTES = 16 << 20;  // as the desktop game's --watch
  const NAME_KEY = 'zumbo.world.name';

  // ---- Runs as links ------------------------------------------------------------

  function base64UrlBytes(text) {
    const plain = text.replace(/-/g, '+').replace(/_/g, '/');
    const binary = atob(plain + '='.repeat((4 - plain.length % 4) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  // The run's text, unpacked a piece at a time and refused past RUN_MAX_BYTES
  // (a short link may unpack to gigabytes).
  async function unpackRun(data) {
    const stream = new Blob([base64UrlBytes(data)]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > RUN_MAX_BYTES) {
        reader.cancel();
        throw new Error('the run is larger than 16 MiB');
      }
      parts.push(value);
    }
    return new TextDecoder().decode(await new Blob(parts).arrayBuffer());
  }

  async function fetchRun(id) {
    const answer = await fetch('api/runs/' + encodeURIComponent(id));
    if (!answer.ok) throw new Error('the server has no run ' + id);
    return answer.text();
  }

  // The game asks for this promise before its first frame (web_main.cpp).
  const hash = window.location.hash;
  let linked = null;
  if (hash.startsWith('#run=')) linked = unpackRun(hash.slice(5));
  else if (hash.startsWith('#watch=')) linked = fetchRun(decodeURIComponent(hash.slice(7)));
  const watching = linked !== null;
  if (linked && window.Module) {
    Module.zumboWatchRun = linked.catch((error) => {
      console.error('zumbo: cannot watch the link: ' + error.message + '; playing instead');
      return null;
    });
  }

  // A run's link under this page's address.
  async function runLink(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    for (const b of bytes) binary += String.fromCharCode(b);
    const data = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return window.location.href.split('#')[0] + '#run=' + data;
  }

  // ---- The world's table ----------------------------------------------------------

  const panel = document.createElement('aside');
  panel.id = 'world';
  panel.hidden = true;
  const heading = document.createElement('h2');
  heading.textContent = 'World';
  const list = document.createElement('ol');
  panel.append(heading, list);

  const form = document.createElement('form');
  form.id = 'submit-run';
  form.hidden = true;
  const label = document.createElement('label');
  label.textContent = 'Your game to the world table, as ';
  const nameInput = document.createElement('input');
  nameInput.name = 'name';
  nameInput.maxLength = 48;  // the server counts characters, 24 at most
  nameInput.required = true;
  nameInput.autocomplete = 'nickname';
  label.append(nameInput);
  const send = document.createElement('button');
  send.type = 'submit';
  send.textContent = 'Submit';
  const later = document.createElement('button');
  later.type = 'button';
  later.textContent = 'Not now';
  const result = document.createElement('p');
  result.className = 'result';
  form.append(label, send, later, result);

  async function api(path, options) {
    const answer = await fetch('api/' + path, options);
    let body = null;
    try { body = await answer.json(); } catch (e) { body = null; }
    return { status: answer.status, body };
  }

  async function refreshTable() {
    const { status, body } = await api('scores?limit=5');
    if (status !== 200 || !body) return;
    list.replaceChildren();
    for (const row of body.scores) {
      const item = document.createElement('li');
      item.value = row.rank;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = row.name;  // text, never markup
      const score = document.createElement('span');
      score.className = 'score';
      score.textContent = String(row.score);
      item.append(name, score);
      item.dataset.id = row.id;
      list.append(item);
    }
    if (body.scores.length === 0) {
      const item = document.createElement('li');
      item.className = 'empty';
      item.textContent = 'No games yet';
      list.append(item);
    }
  }

  // Typing a name is not playing: keys in the form stay out of the game.
  for (const type of ['keydown', 'keyup']) form.addEventListener(type, (event) => event.stopPropagation());

  function offer() {
    nameInput.value = localStorage.getItem(NAME_KEY) || '';
    result.textContent = '';
    send.disabled = false;
    form.hidden = false;
  }
  function closeForm() {
    form.hidden = true;
    const canvas = document.getElementById('screen');
    if (canvas) canvas.focus();
  }
  later.addEventListener('click', closeForm);

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = nameInput.value.trim();
    localStorage.setItem(NAME_KEY, name);
    send.disabled = true;
    result.textContent = 'Verifying your game…';
    try {
      const { status, body } = await api('runs', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        // The run as it stands now: the hook's run ends before the frame it is
        // read on, so the one read at the game over would stop short of it.
        body: JSON.stringify({ name, run: window.zumboTest.run() }),
      });
      if (status === 200 || status === 201) {
        result.textContent = 'Rank ' + body.rank + ' in the world, ' + body.score + ' points. ';
        const watch = document.createElement('a');
        watch.href = '#watch=' + body.id;
        watch.textContent = 'Link to watch it';
        result.append(watch);
        form.dataset.id = body.id;
        form.dataset.rank = String(body.rank);
        refreshTable();
      } else {
        result.textContent = (body && body.error) || ('The server answered ' + status);
        send.disabled = false;
      }
    } catch (error) {
      result.textContent = 'The server cannot be reached.';
      send.disabled = false;
    }
  });

  // Watches the game through the page's read-only hook: the title shows the
  // table, a game over (phase 4) offers its run once.
  let lastScene = '';
  let offeredThisGame = false;
  function watchGame() {
    const test = window.zumboTest;
    if (!test || !test.ready) return;
    const scene = test.scene();
    if (scene !== lastScene) {
      panel.hidden = scene !== 'title';
      if (scene === 'title') refreshTable();
      if (scene === 'puzzle') offeredThisGame = false;
      lastScene = scene;
    }
    if (scene === 'puzzle' && !offeredThisGame) {
      const frame = JSON.parse(test.frameJson() || '{}');
      if (frame.puzzle && frame.puzzle.phase === 4) {
        offeredThisGame = true;
        offer();
      }
    }
  }

  async function start() {
    let health = null;
    try { health = (await api('health')).body; } catch (e) { health = null; }
    if (!health || health.status !== 'ok') return;  // a static host: no world here
    document.body.append(panel, form);
    refreshTable();
    if (!watching) setInterval(watchGame, 100);
    else panel.hidden = true;
  }
  start();

  window.zumboWorld = { runLink };
})();
