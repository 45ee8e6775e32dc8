// The player's files (records, saved runs) live in the page's memory while
// the game runs, and in the browser's localStorage between visits: one entry
// a file, named "zumbo:" and the file's path, its bytes one character each.
// web_main.cpp restores them before the game starts and saves them as it runs;
// leaving the page (closing the tab, going to another one) saves them too.
Module.zumboUserFiles = (function () {
  'use strict';
  let saveNow = () => {};
  let failed = false;

  function restore(dir) {
    const prefix = 'zumbo:' + dir + '/';
    let storage;
    try {
      storage = window.localStorage;
    } catch (e) {
      console.error('zumbo: this browser keeps no records between visits (' + e.message + ')');
      return;
    }
    for (let i = 0; i < storage.length; ++i) {
      const key = storage.key(i);
      if (!key.startsWith(prefix)) continue;
      const path = dir + '/' + key.slice(prefix.length);
      if (path.split('/').includes('..')) continue;
      const text = storage.getItem(key);
      const bytes = new Uint8Array(text.length);
      for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k) & 0xFF;
      try {
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes);
      } catch (e) {
        console.error('zumbo: ' + path + ' could not be restored: ' + e.message);
      }
    }
    saveNow = () => {
      const files = new Map();
      const walk = (at) => {
        let names;
        try { names = FS.readdir(at); } catch (e) { return; }
        for (const name of names) {
          if (name === '.' || name === '..') continue;
          const path = at + '/' + name;
          const mode = FS.stat(path).mode;
          if (FS.isDir(mode)) walk(path);
          else if (FS.isFile(mode)) files.set(prefix + path.slice(dir.length + 1), FS.readFile(path));
        }
      };
      walk(dir);
      try {
        // (No destructuring here: the build's JavaScript optimizer drops it.)
        for (const entry of files) {
          const key = entry[0], bytes = entry[1];
          let text = '';
          for (let k = 0; k < bytes.length; k += 8192) {
            text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
          }
          if (storage.getItem(key) !== text) storage.setItem(key, text);
        }
        for (let i = storage.length - 1; i >= 0; --i) {
          const key = storage.key(i);
          if (key.startsWith(prefix) && !files.has(key)) storage.removeItem(key);
        }
      } catch (e) {
        if (!failed) console.error('zumbo: the records could not be kept in this browser: ' + e.message);
        failed = true;
      }
    };
    document.addEventListener('visibilitychange', () => { if (document.hidden) saveNow(); });
    window.addEventListener('pagehide', () => saveNow());
  }

  return { restore, save() { saveNow(); } };
})();
