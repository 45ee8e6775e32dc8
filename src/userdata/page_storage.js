// SPDX-License-Identifier: MIT
// The player's files (records, the sound setting, the controls) live in the
// page's memory while the game runs, and in the browser's localStorage
// between visits: one entry a file, named "zumbo:" and the file's path, its
// bytes one character each. Every tab of the page shares those entries, so a tab writes only the
// files it changed itself and never takes away one it did not know: a save
// holds the folder (userdata/folder_lock_page.cpp), which brings in what the
// other tabs wrote first (pull) and puts this tab's files back in the end
// (push), and the storage event brings their files in as they are written.
// web_main.cpp restores them before the game starts; leaving the page
// (closing the tab, going to another one) pushes what is left.
Module.zumboUserFiles = (function () {
  'use strict';
  let dir = '';
  let prefix = '';
  let storage = null;
  let failed = false;
  // Each entry's text as the storage and this page's folder both held it last.
  const synced = new Map();

  function textOf(bytes) {
    let text = '';
    for (let k = 0; k < bytes.length; k += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    }
    return text;
  }

  function pathOf(key) {
    const path = dir + '/' + key.slice(prefix.length);
    return path.split('/').includes('..') ? null : path;
  }

  function readLocal(path) {
    try {
      return textOf(FS.readFile(path));
    } catch (e) {
      return null;
    }
  }

  // Another tab's text for an entry (null: taken away) into this page's
  // folder, unless this page changed the file since (its own save merges).
  function take(key, text) {
    const path = pathOf(key);
    if (path === null) return;
    const known = synced.has(key) ? synced.get(key) : null;
    if (readLocal(path) !== known) return;
    try {
      if (text === null) {
        FS.unlink(path);
      } else {
        const bytes = new Uint8Array(text.length);
        for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k) & 0xFF;
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes);
      }
    } catch (e) {
      console.error('zumbo: ' + path + ' could not be restored: ' + e.message);
      return;
    }
    if (text === null) synced.delete(key);
    else synced.set(key, text);
  }

  function pull() {
    if (!storage) return;
    const seen = new Set();
    for (let i = 0; i < storage.length; ++i) {
      const key = storage.key(i);
      if (!key.startsWith(prefix)) continue;
      seen.add(key);
      const text = storage.getItem(key);
      if (synced.get(key) !== text) take(key, text);
    }
    for (const key of Array.from(synced.keys())) {
      if (!seen.has(key)) take(key, null);
    }
  }

  function push() {
    if (!storage) return;
    const files = new Map();
    const walk = (at) => {
      let names;
      try { names = FS.readdir(at); } catch (e) { return; }
      for (const name of names) {
        if (name === '.' || name === '..') continue;
        const path = at + '/' + name;
        const mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path);
        else if (FS.isFile(mode)) files.set(prefix + path.slice(dir.length + 1), textOf(FS.readFile(path)));
      }
    };
    walk(dir);
    try {
      // (No destructuring here: the build's JavaScript optimizer drops it.)
      for (const entry of files) {
        const key = entry[0], text = entry[1];
        if (synced.get(key) === text) continue;
        storage.setItem(key, text);
        synced.set(key, text);
      }
      for (const key of Array.from(synced.keys())) {
        if (files.has(key)) continue;
        // Gone here: gone from the storage too, unless another tab wrote it since.
        if (storage.getItem(key) === synced.get(key)) storage.removeItem(key);
        synced.delete(key);
      }
    } catch (e) {
      if (!failed) console.error('zumbo: the records could not be kept in this browser: ' + e.message);
      failed = true;
    }
  }

  function restore(folder) {
    dir = folder;
    prefix = 'zumbo:' + dir + '/';
    try {
      storage = window.localStorage;
    } catch (e) {
      console.error('zumbo: this browser keeps no records between visits (' + e.message + ')');
      return;
    }
    pull();
    window.addEventListener('storage', (e) => {
      if (e.storageArea === storage && (e.key === null || e.key.startsWith(prefix))) pull();
    });
    document.addEventListener('visibilitychange', () => { if (document.hidden) push(); });
    window.addEventListener('pagehide', () => push());
  }

  return { restore, pull, push, save: push };
})();
