// lectern.js: the page of a course: the lesson screen, the player's module, bookmarks, and
// the page around them (its words, its fit to any window, touch typing, a screen reader's log).
'use strict';
(function () {
  const course = window.lecternCourse;
  const kEventEnd = 256;
  const kKeyInterrupt = 3;
  const sizes = window.lecternFit;  // the fitting rule (fit.js)
  const kLogLines = 500;  // the screen reader's log keeps this many lines
  const $ = (id) => document.getElementById(id);
  // Sets an element's property only when that changes it: each change lays the page out
  // again, which the first screen would wait for.
  const change = (element, property, value) => {
    if (element[property] !== value) element[property] = value;
  };

  // The page's words, in the course's language (words.js).
  const words = window.lecternWords;
  const say = words.say;

  // One bookmark for a course's folder, whether its address names index.html or not.
  const bookmarkKey = 'lectern:' + location.pathname.replace(/\/index\.html$/, '/');
  const readerKey = 'lectern:screen-reader';
  // A bookmark kept under the older key of an address naming index.html moves to this one.
  const olderKey = 'lectern:' + location.pathname;
  // The browser's local storage, which a browser may refuse a page (site data blocked, a
  // private window) by throwing at every use: the course then plays without bookmarks and
  // without remembering the screen reader switch.
  const storage = {
    get(key) { try { return localStorage.getItem(key); } catch (e) { return null; } },
    set(key, value) { try { localStorage.setItem(key, value); } catch (e) { /* full or refused */ } },
    remove(key) { try { localStorage.removeItem(key); } catch (e) { /* refused */ } },
  };

  // Whoever else the page serves (a learning platform's script) hears of the play here.
  const listeners = { start: [], lesson: [], bookmark: [], outcome: [] };
  function tell(event, ...args) {
    for (const listener of listeners[event] || []) {
      try { listener(...args); } catch (e) { setTimeout(() => { throw e; }); }
    }
  }
  // A learning platform's run-time (scorm.js) when the page plays inside one: it keeps the
  // bookmark instead of local storage. It and the play record (record.js) hear of the
  // play's start, keys, questions and outcome.
  const platform = window.lecternPlatform || null;
  const classroom = [window.lecternRecord, platform].filter(Boolean);
  function tellClassroom(what, ...args) {
    for (const l of classroom) {
      if (l[what]) {
        try { l[what](...args); } catch (e) { setTimeout(() => { throw e; }); }
      }
    }
  }

  // The widget writes its styles into <style> elements, which the page's policy (styles
  // from the site's own files only) refuses, even empty; it gets inert elements instead,
  // whose text goes into constructed style sheets, which only the site's own scripts make.
  const createElement = document.createElement;
  document.createElement = function (name, options) {
    if (String(name).toLowerCase() !== 'style') return createElement.call(this, name, options);
    const element = createElement.call(this, 'lectern-style');
    let sheet = null;
    const put = (css) => {
      if (!sheet) {
        sheet = new CSSStyleSheet();
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      }
      sheet.replaceSync(String(css));
    };
    for (const property of ['textContent', 'innerText']) {
      Object.defineProperty(element, property, { set: put, get() { return ''; } });
    }
    return element;
  };
  // Its style attributes (a selection's colours) likewise: the same text through the
  // element's style object, which the policy allows.
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    if (String(name).toLowerCase() === 'style' && this.style) this.style.cssText = String(value);
    else setAttribute.call(this, name, value);
  };

  // The player's code compiles while the page loads: a first play that asks nothing first
  // starts its instance here (it runs only once this script is done), and play() makes the
  // page ready for it. The module reaches the host through these, looked up when called.
  const forward = new Proxy({}, {
    get: (_, name) => (typeof host[name] === 'function' ? (...args) => host[name](...args) : undefined),
  });
  function startCore() {
    createLecternCore({
      lecternHost: forward,
      onAbort: (what) => host.outcome(1, say('stopped', what)),
      // The code lectern-core.js compiled while the page loaded: each play is an instance.
      instantiateWasm(imports, receive) {
        lecternCoreCode.then((code) => WebAssembly.instantiate(code, imports))
          .then((instance) => receive(instance), (e) => host.outcome(1, say('stopped', String(e))));
        return {};
      },
    });
  }
  // Under a platform the place to resume comes from the platform, never local storage.
  const startedEarly = !platform && savedBookmark() === null;
  if (startedEarly) startCore();

  // Light or dark as the system is set, both well above 4.5:1.
  const dark = window.matchMedia('(prefers-color-scheme: dark)');
  const theme = () => (dark.matches
    ? { background: '#000000', foreground: '#d8d8d8', cursor: '#d8d8d8', cursorAccent: '#000000',
      selectionBackground: '#4a6a9a' }
    : { background: '#fdfdfd', foreground: '#1a1a1a', cursor: '#1a1a1a', cursorAccent: '#fdfdfd',
      selectionBackground: '#a8c8f0' });
  const touchOnly = window.matchMedia('(hover: none) and (pointer: coarse)');

  // A monospace cell is about 0.6 of its font wide and 1.15 high: the widget starts near
  // the size that fits, as changing it later costs it a second layout before the first screen.
  // So does its height: the rows config.lsn asks for, which the player opens the console with.
  const rows = Math.min(255, Math.max(1, Math.floor(Number(course.rows)) || 25));
  const guess = Math.min(Math.floor((document.documentElement.clientWidth - 16) / (80 * 0.61)),
                         Math.floor((window.innerHeight - 150) / (rows * 1.15)));
  const term = new Terminal({
    cols: 80, rows, scrollback: 0, cursorBlink: false, fontFamily: 'monospace',
    fontSize: Math.min(sizes.maxFont, Math.max(sizes.minFont, guess)), allowProposedApi: false, theme: theme(),
  });
  term.open($('screen'));
  words.label(term.textarea, 'aria-label', 'screen');
  // The drawn rows are no reading matter (a screen reader gets the page's log instead).
  term.element.querySelector('.xterm-screen').setAttribute('aria-hidden', 'true');
  dark.addEventListener('change', () => { term.options.theme = theme(); });

  // ---- typed keys ----
  // Typed bytes and event ends ahead of the player, a ring as long as the player's key
  // queue: what a paste brings beyond it is dropped, as a terminal's full queue does.
  let ring = new Uint16Array(4096);
  let head = 0, count = 0;
  let interrupted = false;  // the learner has asked to leave
  let pending = null;       // the running wait: {wakeOnInput, deadline, timer, done}
  let waiting = null;       // 'key' (untimed), 'timed' or null while the player runs
  let writes = 0;           // writes the widget has not yet drawn
  let closing = null;       // the closing message, shown once the widget has drawn them all
  let then = null;          // what to do once the play has ended, instead of the message
  let outcome = null;
  let playing = false;
  const encoder = new TextEncoder();

  // Takes one input event's text (UTF-8 bytes beyond ASCII, for the player to read in the
  // course's character set). Ctrl-C leaves at once, ahead of every key typed before it.
  function type(text) {
    if (!playing || text === '') return;
    if (text.indexOf(String.fromCharCode(kKeyInterrupt)) >= 0) { leave(); return; }
    const bytes = encoder.encode(text);
    let n = Math.min(bytes.length, ring.length - count - 1);
    if (n < 0) return;
    if (n < bytes.length) while (n > 0 && (bytes[n] & 0xc0) === 0x80) n--;  // whole characters
    for (let i = 0; i < n; i++) ring[(head + count++) % ring.length] = bytes[i];
    ring[(head + count++) % ring.length] = kEventEnd;
    reading.typed(text);
    if (pending && pending.wakeOnInput) pending.done();
  }
  function leave() {
    if (!playing) return;
    interrupted = true;
    if (pending) pending.done();
  }

  // Tab moves the focus on to the page's controls, as everywhere on the web, so that the
  // keyboard can leave the screen; Control-I still types the Tab key. Ctrl-C with text
  // selected is the browser's copy (the widget gives the selection), as in any terminal.
  term.attachCustomKeyEventHandler((e) => {
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    if (e.key === 'Tab' && plain) return false;
    if (e.ctrlKey && !e.altKey && !e.metaKey && (e.key === 'c' || e.key === 'C') &&
        term.hasSelection()) return false;
    return true;
  });
  term.onData(type);

  // ---- the clock: only time the learner can see counts ----
  let hiddenAt = document.hidden ? performance.now() : null;
  let hiddenFor = 0;
  const now = () => (hiddenAt !== null ? hiddenAt : performance.now()) - hiddenFor;
  function arm(wait) {
    if (wait.deadline !== null && hiddenAt === null) {
      wait.timer = setTimeout(wait.done, Math.max(0, Math.ceil(wait.deadline - now())));
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && hiddenAt === null) {
      hiddenAt = performance.now();
      if (pending && pending.timer !== null) clearTimeout(pending.timer);
    } else if (!document.hidden && hiddenAt !== null) {
      hiddenFor += performance.now() - hiddenAt;
      hiddenAt = null;
      if (pending) arm(pending);
    }
  });

  // ---- the page's fit to its window (or its frame) ----
  const view = $('view');
  let cell = null;  // the size of one character cell per CSS px of font: {w, h}
  function measure() {
    const box = term.element.querySelector('.xterm-screen');
    if (!box || !box.offsetWidth) return null;
    const size = term.options.fontSize;
    return { w: box.offsetWidth / 80 / size, h: box.offsetHeight / term.rows / size, box };
  }
  // The screen at the largest font that shows its 80 columns and every row beside the
  // page's controls, which stay in view (fit.js has the rule): the room is measured with
  // the controls below the screen and, in a window wider than high, beside it.
  const main = document.querySelector('main');
  const coarse = window.matchMedia('(pointer: coarse)');
  function room(arrangement) {
    change(main.dataset, 'fit', arrangement);
    const width = view.clientWidth || document.documentElement.clientWidth;
    if (arrangement === 'stacked') {
      const other = main.offsetHeight - view.offsetHeight;
      return { width, height: window.innerHeight - other - 8 };
    }
    // Beside: the whole height, when the column of controls fits in it.
    const top = main.getBoundingClientRect().top;
    for (const part of main.children) {
      if (part === view || part.offsetParent === null || part.id === 'said') continue;
      if (part.getBoundingClientRect().bottom - top > window.innerHeight) return null;
    }
    return { width, height: window.innerHeight - 8 };
  }
  function fit() {
    const m = measure();
    if (!m) return;
    cell = m;
    const upright = window.screen.orientation
      ? window.screen.orientation.type.startsWith('portrait') : window.innerHeight > window.innerWidth;
    const wide = window.innerWidth > window.innerHeight;
    const stacked = room('stacked');
    const beside = wide ? room('beside') : null;
    const rule = sizes.arrange({
      cols: 80, rows: term.rows, cell: m, stacked, beside, phone: coarse.matches, upright,
      now: term.options.fontSize,
    });
    change(main.dataset, 'fit', rule.arrangement);
    let size = rule.size;
    if (size !== term.options.fontSize) term.options.fontSize = size;
    // Rounding to device pixels can leave the screen a little wider than the estimate.
    const width = view.clientWidth || document.documentElement.clientWidth;
    while (size > sizes.minFont && m.box.offsetWidth > width) term.options.fontSize = --size;
    cell = measure() || cell;
    change($('turn'), 'hidden', !rule.turn);
    follow();
  }
  // Keeps the cursor's cell in view: panned into the screen's view, and above whatever
  // covers the bottom of the window (a soft keyboard shrinks the visual viewport).
  function follow() {
    if (!cell) return;
    const [row, col] = window.lectern.cursor();
    const cw = cell.box.offsetWidth / 80;
    const x = col * cw;
    if (x < view.scrollLeft || x + cw > view.scrollLeft + view.clientWidth) {
      view.scrollLeft = Math.max(0, x - view.clientWidth / 2);
    }
    const vv = window.visualViewport;
    const covered = vv ? Math.max(0, window.innerHeight - vv.height) : 0;
    document.querySelector('main').style.paddingBottom = covered ? covered + 'px' : '';
    const top = cell.box.getBoundingClientRect().top + row * (cell.box.offsetHeight / term.rows);
    const bottom = top + cell.box.offsetHeight / term.rows;
    const shown = vv ? { top: vv.offsetTop, bottom: vv.offsetTop + vv.height }
      : { top: 0, bottom: window.innerHeight };
    if (bottom > shown.bottom) window.scrollBy(0, bottom - shown.bottom + 4);
    else if (top < shown.top) window.scrollBy(0, top - shown.top - 4);
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', follow);
  if (window.ResizeObserver) new ResizeObserver(() => fit()).observe(document.documentElement);

  // ---- touch: a tap opens the soft keyboard over an input of the page's own ----
  const typing = $('typing');
  let usedTouch = false;
  function focusScreen() {
    if (usedTouch) typing.focus({ preventScroll: true });
    else term.focus();
  }
  let touchFrom = null;
  view.addEventListener('touchstart', (e) => {
    const t = e.touches[0];
    touchFrom = e.touches.length === 1 ? { x: t.clientX, y: t.clientY } : null;
  }, { passive: true });
  view.addEventListener('touchend', (e) => {
    const t = e.changedTouches[0];
    if (!touchFrom || Math.abs(t.clientX - touchFrom.x) + Math.abs(t.clientY - touchFrom.y) > 12) return;
    // A tap, not a pan: no mouse events follow it, which would give the widget the focus.
    e.preventDefault();
    usedTouch = true;
    typing.focus({ preventScroll: true });
  });
  // A composition (Android keyboards compose every word, Enter and Backspace included) is
  // typed as it grows and shrinks: new letters as keys, letters taken back as rubouts.
  let composed = '';
  function compose(text) {
    const was = [...composed], is = [...text];
    let same = 0;
    while (same < was.length && same < is.length && was[same] === is[same]) same++;
    composed = text;
    type('\x7f'.repeat(was.length - same) + is.slice(same).join(''));
  }
  typing.addEventListener('compositionstart', () => { composed = ''; });
  typing.addEventListener('compositionupdate', (e) => compose(e.data || ''));
  typing.addEventListener('compositionend', (e) => {
    compose(e.data || '');
    composed = '';
    setTimeout(() => { if (!typing.matches(':focus') || composed === '') typing.value = ''; });
  });
  typing.addEventListener('beforeinput', (e) => {
    if (e.isComposing || /Composition/.test(e.inputType)) return;
    e.preventDefault();
    if (e.inputType === 'insertText') type(e.data || '');
    else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') type('\r');
    else if (e.inputType === 'deleteContentBackward') type('\x7f');
    else if (e.inputType === 'insertFromPaste' && e.dataTransfer) {
      type(e.dataTransfer.getData('text/plain').replace(/\r?\n/g, '\r'));
    }
  });
  const named = { Enter: '\r', Backspace: '\x7f', Escape: '\x1b' };
  typing.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229) return;  // the composition tells it
    let text = null;
    if (named[e.key] !== undefined && !e.ctrlKey && !e.altKey && !e.metaKey) text = named[e.key];
    else if (e.ctrlKey && !e.altKey && !e.metaKey && /^[a-zA-Z]$/.test(e.key)) {
      text = String.fromCharCode(e.key.toUpperCase().charCodeAt(0) - 64);
    }
    if (text === null) return;
    e.preventDefault();
    type(text);
  });
  // The on-screen keys type without taking the focus, so the soft keyboard stays open.
  for (const key of document.querySelectorAll('#keys button')) {
    key.addEventListener('pointerdown', (e) => e.preventDefault());
    key.addEventListener('click', () => {
      type(String.fromCharCode(Number(key.dataset.key)));
      if (usedTouch) typing.focus({ preventScroll: true });
    });
  }

  // ---- a screen reader's log, in place of reading the drawn screen ----
  // At every wait, the rows that changed since the last look are told in reading order: the
  // lesson's new lines, a question's prompt, the answer once Enter ends it, the judgement.
  // The echo of an answer's keys is not told key by key.
  const said = $('said');
  const reader = $('reader');
  const reading = {
    told: null,    // the rows as last told
    row: -1,       // the cursor's row at the last look
    answer: '',    // keys typed since the last Enter
    keys: false,   // keys came since the last look
    entered: null, // the answer ended by Enter since the last look
    typed(text) {
      if (!reader.checked) return;
      this.keys = true;
      for (const c of text) {
        if (c === '\r' || c === '\n') {
          if (this.answer.trim() !== '') this.entered = this.answer;
          this.answer = '';
        } else if (c === '\x7f' || c === '\b') {
          this.answer = [...this.answer].slice(0, -1).join('');
        } else if (c >= ' ') {
          this.answer += c;
        }
      }
    },
    // Each line is a string or {text, english}: the page's words where English stands in.
    tell(lines) {
      for (const line of lines) {
        const text = typeof line === 'string' ? line : line.text;
        if (text === '') continue;
        const p = document.createElement('p');
        p.textContent = text;
        if (line.english) p.setAttribute('lang', 'en');
        said.appendChild(p);
      }
      while (said.childElementCount > kLogLines) said.firstElementChild.remove();
    },
    reset() { this.told = null; this.answer = ''; this.keys = false; this.entered = null; },
    look() {
      if (!reader.checked) return;
      const rows = window.lectern.screen();
      const told = this.told || rows.map(() => '');
      // A screen that scrolled: each row is compared with the row it was.
      let shift = 0, best = -1;
      for (let k = 0; k < rows.length; k++) {
        let same = 0;
        for (let r = 0; r + k < rows.length; r++) if (rows[r] !== '' && rows[r] === told[r + k]) same++;
        if (same > best) { best = same; shift = k; }
      }
      const before = rows.map((_, r) => (r + shift < told.length ? told[r + shift] : ''));
      const changed = rows.map((row, r) => row !== before[r]);
      const lines = [];
      if (this.entered !== null) lines.push({ text: say('typed', this.entered), english: words.english('typed') });
      const echo = (r) => this.keys && r === this.row && changed.filter(Boolean).length <= 1 &&
        (rows[r].startsWith(before[r]) || before[r].startsWith(rows[r]));
      // Keys that drew more than their echo were no answer in the making (a key that
      // answered alone, or letters judged one by one).
      const row = window.lectern.cursor()[0];
      if (this.entered === null && (row !== this.row || changed.some((c, r) => c && !echo(r)))) {
        this.answer = '';
      }
      rows.forEach((row, r) => {
        if (!changed[r] || row.trim() === '' || echo(r)) return;
        if (this.keys && r === this.row && this.entered !== null && row.startsWith(before[r])) {
          // The answer's row: only what is not the answer itself.
          const rest = row.slice(before[r].length).trim();
          if (rest !== '' && rest !== this.entered.trim().toUpperCase() && rest !== this.entered.trim()) lines.push(rest);
          return;
        }
        lines.push(before[r] !== '' && row.startsWith(before[r]) ? row.slice(before[r].length).trim() : row.trim());
      });
      this.tell(lines);
      this.told = rows;
      this.row = row;
      this.keys = false;
      this.entered = null;
    },
  };
  function drawn() {
    follow();
    if (pending) reading.look();
  }

  // ---- the player's host ----
  const host = {
    open(rows, keyQueue) {
      if (keyQueue > 0 && keyQueue !== ring.length) {
        ring = new Uint16Array(keyQueue);
        head = count = 0;
      }
      term.resize(80, Math.max(rows, 1));
      fit();
    },
    write(bytes) {
      writes++;
      term.write(bytes.slice(), () => {
        if (--writes > 0) return;
        if (closing) closing();
        else drawn();
      });
    },
    readByte() {
      if (count === 0) return -1;
      const b = ring[head];
      head = (head + 1) % ring.length;
      count--;
      return b;
    },
    interrupted() { return interrupted; },
    now,
    // Yields until `micros` of visible time pass (input ends it when wakeOnInput, leaving
    // always); no timer runs for an untimed wait, so a page that waits for a key uses no
    // processor. A hidden page's timer stands still and is armed again with the time left.
    wait(micros, wakeOnInput, wakeUp) {
      if (interrupted || (wakeOnInput && count > 0)) { wakeUp(); return; }
      const wait = { wakeOnInput, deadline: micros >= 0 ? now() + micros / 1000 : null, timer: null };
      wait.done = () => {
        if (pending !== wait) return;
        if (wait.timer !== null) clearTimeout(wait.timer);
        pending = null;
        waiting = null;
        wakeUp();
      };
      pending = wait;
      if (wakeOnInput) waiting = micros < 0 ? 'key' : 'timed';
      arm(wait);
      if (writes === 0) drawn();
    },
    asked() { tellClassroom('asked'); },
    judged(matched) { tellClassroom('judged', matched); },
    key(code, at) { tellClassroom('key', code, at); },
    data(which) { return which === 0 ? decode(course.files) : this.saved; },
    saved: new Uint8Array(0),
    lesson(name) {
      // The name of the lesson's file, less the ".x" every stored lesson has.
      lessonName = new TextDecoder('latin1').decode(name).replace(/\.x$/i, '');
      showLesson();
      tell('lesson', lessonName);
    },
    bookmark(bytes) {
      if (platform) {
        platform.bookmark(bytes);
      } else {
        // Storage full or refused: the course plays on without one.
        storage.set(bookmarkKey, JSON.stringify({
          fingerprint: course.fingerprint, state: encode(bytes), lesson: lessonName,
        }));
      }
      tell('bookmark', bytes);
    },
    // The player refused the saved bookmark (damaged, edited, or of an older page) and
    // starts the course again: the bookmark is dropped, so that it is never offered again.
    bookmarkRefused() {
      storage.remove(bookmarkKey);
      $('note').hidden = false;
    },
    // The outcome is told (and shown) only once the widget has drawn the last screen, so
    // that whoever reads outcome() finds that screen in screen().
    outcome(status, message) {
      playing = false;
      tellClassroom('outcome', status, message);
      started = null;
      pending = null;
      waiting = null;
      controls();
      closing = () => {
        closing = null;
        outcome = { status: status, message: message };
        // A play left with Ctrl-C keeps its bookmark, to be resumed on the next visit.
        if (status !== 130) storage.remove(bookmarkKey);
        tell('outcome', status, message);
        reading.look();  // the last screen, which no wait showed
        if (reader.checked) reading.tell([message.trim()]);
        if (then) {
          const next = then;
          then = null;
          next();
          return;
        }
        $('message').textContent = message;
        phase('ended');
        $('closing').hidden = false;
        $('closing').scrollIntoView({ block: 'nearest' });
        $('again').focus();
      };
      if (writes === 0) closing();
    },
  };
  let lessonName = null;
  let started = null;  // the start of the play under way, or null
  let played = false;  // whether the widget has shown a play before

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

  function controls() {
    change($('leave'), 'disabled', !playing);
  }
  // What the page is at: 'offer' (the resume offer, which alone of the play's controls
  // shows), 'play', 'ended' (the closing message) or 'away' (gone on in its own window).
  const phase = (name) => change(main.dataset, 'phase', name);
  function showLesson() {
    if (lessonName === null) change($('where'), 'textContent', '');
    else words.put($('where'), 'lesson', lessonName);
  }

  // Starts the player, from the bookmark's state when one is given.
  function play(saved, coreStarted = false) {
    change($('closing'), 'hidden', true);
    change($('bookmark'), 'hidden', true);
    change($('note'), 'hidden', true);
    phase('play');
    head = count = 0;
    interrupted = false;
    outcome = null;
    closing = null;
    playing = true;
    reading.reset();
    controls();
    host.saved = saved ? saved.state : new Uint8Array(0);
    lessonName = saved ? saved.lesson : null;
    showLesson();
    // A new widget is as a reset leaves it; resetting it would only lay it out again.
    if (played) term.reset();
    played = true;
    focusScreen();
    started = { resumed: !!saved, lesson: lessonName };
    tellClassroom('start', !!saved);
    tell('start', started);
    if (!coreStarted) startCore();
  }
  // Ends the play under way (as Leave does) and then does `next`, or does it at once.
  function endThen(next) {
    if (playing) {
      then = next;
      leave();
    } else {
      next();
    }
  }

  // The kept bookmark of this course: {state, lesson}, or null (and forgotten) when there
  // is none of this course's files.
  function savedBookmark() {
    if (olderKey !== bookmarkKey && storage.get(olderKey) !== null) {
      if (storage.get(bookmarkKey) === null) storage.set(bookmarkKey, storage.get(olderKey));
      storage.remove(olderKey);
    }
    try {
      const kept = JSON.parse(storage.get(bookmarkKey));
      if (kept && kept.fingerprint === course.fingerprint) {
        return { state: decode(kept.state), lesson: typeof kept.lesson === 'string' ? kept.lesson : null };
      }
    } catch (e) { /* a damaged bookmark is none */ }
    storage.remove(bookmarkKey);
    return null;
  }

  $('again').addEventListener('click', () => play(null));
  $('restart').addEventListener('click', () => { storage.remove(bookmarkKey); play(null); });
  $('resume').addEventListener('click', () => play(savedBookmark()));
  $('leave').addEventListener('click', () => { leave(); });
  $('anew').addEventListener('click', () => endThen(() => { storage.remove(bookmarkKey); play(null); }));
  reader.checked = storage.get(readerKey) === '1';
  reader.addEventListener('change', () => {
    storage.set(readerKey, reader.checked ? '1' : '0');
    reading.reset();
    if (reader.checked && pending) reading.look();
    focusScreen();
  });

  // ---- the whole window for the screen ----
  // Full screen where the browser allows it; in a frame that may not go full screen (a
  // learning platform's), the page opened in a window of its own, which goes on from the
  // place kept (its platform's run-time found through the window that opened it).
  const enlarge = $('enlarge');
  const framed = (() => { try { return window.parent !== window; } catch (e) { return true; } })();
  function showEnlarge() {
    if (document.fullscreenEnabled) words.put(enlarge, document.fullscreenElement ? 'leaveFullScreen' : 'fullScreen');
    else if (framed) words.put(enlarge, 'ownWindow');
    change(enlarge, 'hidden', !document.fullscreenEnabled && !framed);
  }
  function ownWindow() {
    const own = window.open(location.href.replace(/#.*$/, '') + '#resume', '_blank');
    if (!own) {
      words.put($('away'), 'blocked');
      $('away').hidden = false;
      return;
    }
    // The play here ends as Leave ends it (its place kept), before the other one starts.
    let ended = null;
    const gone = new Promise((resolve) => { ended = resolve; });
    if (platform && platform.handOver) platform.handOver(gone);
    endThen(() => {
      phase('away');
      change($('closing'), 'hidden', true);
      change($('bookmark'), 'hidden', true);
      words.put($('away'), 'movedAway');
      $('away').hidden = false;
      ended();
    });
  }
  enlarge.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => { /* already left */ });
    } else if (document.fullscreenEnabled) {
      document.documentElement.requestFullscreen().then(focusScreen, () => { if (framed) ownWindow(); });
    } else {
      ownWindow();
    }
  });
  document.addEventListener('fullscreenchange', showEnlarge);
  showEnlarge();

  // For automation, authors' tests and a platform's script: the screen as the terminal
  // console shows it, and the play's events.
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
    // Calls `listener` at each 'start' ({resumed, lesson}), 'lesson' (its name), 'bookmark'
    // (its bytes) and 'outcome' (status, message) of every play from now on.
    // A listener that comes while a play is under way (a script after this one) hears its
    // start, and its lesson when known, at once.
    on(event, listener) {
      listeners[event].push(listener);
      if (!started) return;
      if (event === 'start') listener(started);
      if (event === 'lesson' && lessonName !== null) listener(lessonName);
    },
  };

  for (const el of document.querySelectorAll('[data-word]')) words.put(el, el.dataset.word);
  words.label(typing, 'aria-label', 'typing');
  const hint = () => words.put($('hint'), touchOnly.matches ? 'hintTouch' : 'hintKeys');
  hint();
  touchOnly.addEventListener('change', hint);
  document.title = course.title;
  $('title').textContent = course.title;
  fit();
  function begin() {
    if (platform) {
      platform.ready.then((bytes) => play(bytes ? { state: bytes, lesson: null } : null));
      return;
    }
    const saved = savedBookmark();
    // A tab the browser discarded to save memory comes back where it was, as does the
    // page that the enlarge control opened in a window of its own.
    if (saved && (document.wasDiscarded || location.hash === '#resume')) {
      play(saved);
    } else if (saved) {
      $('left-at').textContent = saved.lesson ? say('leftAt', saved.lesson) : say('leftSomewhere');
      controls();
      phase('offer');
      $('bookmark').hidden = false;
      $('bookmark').scrollIntoView({ block: 'nearest' });
      $('resume').focus();
    } else {
      play(null, startedEarly);
    }
  }
  begin();
})();
