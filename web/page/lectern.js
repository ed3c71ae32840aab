// lectern.js: the page of a course: the lesson screen, the player's module, bookmarks.
'use strict';
(function () {
  const course = window.lecternCourse;
  const kEventEnd = 256;
  const bookmarkKey = 'lectern:' + location.pathname;
  const readerKey = 'lectern:screen-reader';
  const $ = (id) => document.getElementById(id);
  // A learning platform's run-time (scorm.js) when the page plays inside one: it keeps
  // the bookmark and hears the play's questions and outcome instead of local storage.
  const platform = window.lecternPlatform || null;
  // Who hears of the play's start, keys, questions and outcome (record.js, scorm.js).
  const listeners = [window.lecternRecord, platform].filter(Boolean);
  const tell = (what, ...args) => { for (const l of listeners) if (l[what]) l[what](...args); };
  // The browser's local storage, which a browser may refuse a page (site data blocked, a
  // private window) by throwing at every use: the course then plays without bookmarks and
  // without remembering the screen reader switch.
  const storage = {
    get(key) { try { return localStorage.getItem(key); } catch (e) { return null; } },
    set(key, value) { try { localStorage.setItem(key, value); } catch (e) { /* full or refused */ } },
    remove(key) { try { localStorage.removeItem(key); } catch (e) { /* refused */ } },
  };

  // The widget writes its styles into <style> elements, which the page's policy (styles
  // from the site's own files only) refuses; their text goes into constructed style
  // sheets instead, which only the site's own scripts can make.
  const sheets = new WeakMap();
  function putStyle(css) {
    let sheet = sheets.get(this);
    if (!sheet) {
      sheet = new CSSStyleSheet();
      sheets.set(this, sheet);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    }
    sheet.replaceSync(String(css));
  }
  for (const name of ['textContent', 'innerText']) {
    Object.defineProperty(HTMLStyleElement.prototype, name,
                          { set: putStyle, get() { return ''; }, configurable: true });
  }

  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, cursorBlink: false, fontFamily: 'monospace',
    fontSize: 16, allowProposedApi: false, screenReaderMode: storage.get(readerKey) === '1',
  });
  term.open($('screen'));
  // Tab moves the focus on to the page's controls, as everywhere on the web, so that the
  // keyboard can leave the screen; Control-I still types the Tab key.
  term.attachCustomKeyEventHandler((e) => e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey);

  let input = [];        // typed bytes and event ends, not yet taken by the player
  let waker = null;      // wakes the player from a wait that input ends
  let waiting = null;    // 'key' (untimed), 'timed' or null while the player runs
  let writes = 0;        // writes the widget has not yet drawn
  let closing = null;    // the closing message, shown once the widget has drawn them all
  let outcome = null;
  let playing = false;

  // The screen fills the window as it is at 100% zoom, so that zooming in enlarges it as it
  // does any text of a page (the window's outer width does not change with the zoom).
  function fit() {
    const box = term.element.querySelector('.xterm-screen');
    if (!box || !box.offsetWidth) return;
    // In a frame (a learning platform's) the outer width is the whole window's.
    const zoom = window.outerWidth > 0 && window.top === window ? window.outerWidth / window.innerWidth : 1;
    const size = term.options.fontSize;
    const room = zoom * Math.min((window.innerWidth - 16) / box.offsetWidth,
                                 (window.innerHeight - 96) / box.offsetHeight);
    const next = Math.max(6, Math.floor(size * room));
    if (next !== size) term.options.fontSize = next;
  }
  window.addEventListener('resize', fit);

  term.onData((data) => {
    for (const byte of new TextEncoder().encode(data)) input.push(byte);
    input.push(kEventEnd);
    if (waker) waker();
  });

  const host = {
    open(rows) { term.resize(80, Math.max(rows, 1)); fit(); },
    write(bytes) {
      writes++;
      term.write(bytes.slice(), () => {
        if (--writes === 0 && closing) closing();
      });
    },
    readByte() { return input.length ? input.shift() : -1; },
    // Yields until `micros` pass (input ends it when wakeOnInput); no timer runs for an
    // untimed wait, so a page that waits for a key uses no processor.
    wait(micros, wakeOnInput, wakeUp) {
      if (wakeOnInput && input.length) { wakeUp(); return; }
      let timer = null;
      const done = () => {
        if (timer !== null) clearTimeout(timer);
        waker = null;
        waiting = null;
        wakeUp();
      };
      if (micros >= 0) timer = setTimeout(done, Math.ceil(micros / 1000));
      if (wakeOnInput) {
        waker = done;
        waiting = micros < 0 ? 'key' : 'timed';
      }
    },
    asked() { tell('asked'); },
    judged(matched) { tell('judged', matched); },
    key(code, at) { tell('key', code, at); },
    data(which) { return which === 0 ? decode(course.files) : this.saved; },
    saved: new Uint8Array(0),
    bookmark(bytes) {
      if (platform) { platform.bookmark(bytes); return; }
      // Storage full or refused: the course plays on without one.
      storage.set(bookmarkKey,
                  JSON.stringify({ fingerprint: course.fingerprint, state: encode(bytes) }));
    },
    // The outcome is told (and shown) only once the widget has drawn the last screen, so
    // that whoever reads outcome() finds that screen in screen().
    outcome(status, message) {
      playing = false;
      tell('outcome', status, message);
      closing = () => {
        closing = null;
        outcome = { status: status, message: message };
        // A play left with Ctrl-C keeps its bookmark, to be resumed on the next visit.
        if (status !== 130) storage.remove(bookmarkKey);
        $('message').textContent = message;
        $('closing').hidden = false;
        $('again').focus();
      };
      if (writes === 0) closing();
    },
  };

  function decode(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  function encode(bytes) {
    let raw = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(raw);
  }

  // Starts the player, from the bookmark's state when one is given.
  function play(saved) {
    $('closing').hidden = true;
    $('bookmark').hidden = true;
    input = [];
    outcome = null;
    closing = null;
    playing = true;
    host.saved = saved || new Uint8Array(0);
    tell('start', !!saved);
    term.reset();
    term.focus();
    // The loader would fetch the module from its own data: address, which the page's
    // policy refuses before the loader falls back to decoding it; without fetch it decodes
    // at once. The loader looks for fetch only while it starts, within this call.
    const fetch = window.fetch;
    window.fetch = undefined;
    try {
      createLecternCore({
        lecternHost: host,
        onAbort: (what) => host.outcome(1, '\nthe player stopped: ' + what + '\n'),
      });
    } finally {
      window.fetch = fetch;
    }
  }

  function savedBookmark() {
    try {
      const kept = JSON.parse(storage.get(bookmarkKey));
      if (kept && kept.fingerprint === course.fingerprint) return decode(kept.state);
    } catch (e) { /* a damaged bookmark is none */ }
    storage.remove(bookmarkKey);
    return null;
  }

  $('again').addEventListener('click', () => play(null));
  $('restart').addEventListener('click', () => { storage.remove(bookmarkKey); play(null); });
  $('resume').addEventListener('click', () => play(savedBookmark()));
  const reader = $('reader');
  reader.checked = term.options.screenReaderMode;
  reader.addEventListener('change', () => {
    term.options.screenReaderMode = reader.checked;
    storage.set(readerKey, reader.checked ? '1' : '0');
  });

  // For automation and authors' tests: the screen as the terminal console shows it.
  window.lectern = {
    screen() {
      const buffer = term.buffer.active;
      const rows = [];
      for (let y = 0; y < term.rows; y++) {
        const line = buffer.getLine(buffer.viewportY + y);
        rows.push(line ? line.translateToString().replace(/ +$/, '') : '');
      }
      return rows;
    },
    cursor() { return [term.buffer.active.cursorY, term.buffer.active.cursorX]; },
    outcome() { return outcome; },
    // What the player waits for once the widget has drawn everything: 'key', 'timed'
    // (a key or a timeout), or null while it runs, sleeps or has ended.
    waiting() { return playing && writes === 0 ? waiting : null; },
  };

  document.title = course.title;
  fit();
  if (platform) {
    platform.ready.then(play);
  } else if (savedBookmark()) {
    $('bookmark').hidden = false;
    $('resume').focus();
  } else {
    play(null);
  }
})();
