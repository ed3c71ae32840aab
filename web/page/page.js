// page.js: the page's one channel: its parts (each {activate(page), dispose()}) hear and
// tell the play's events here, and whoever else the page serves hears them through
// window.lectern.on.
//
// The events, and who tells them:
//   begin              the play, once every part is in: where to begin is for resume.js
//   start {resumed, lesson}, lesson NAME, score ASKED RIGHT, question RESULT, bookmark
//                      BYTES, refused, outcome STATUS MESSAGE VERDICT (once the last
//                      screen is drawn): the play, of the player's module
//   data WHICH ANSWER  the play: the module asks for data 2 (the learner's name, which
//                      record.js gives) or 3 (a platform's counts): ANSWER(bytes) gives it
//   open, drawn        the play: the screen took its rows; the widget drew every write
//   waits BOOL         the play: the player waits (for a key, a time or both), or runs
//   typed TEXT         the play: text the player took from the learner
//   shown BOOL         the page: it shows again, or is hidden (its clock stands still)
//   platform {ready, learner}  scorm.js: a learning platform keeps the place
// and the requests, which the play (or, for 'focus', touch.js) carries out:
//   type TEXT, leave, play SAVED ({state, lesson} or null), end NEXT (the play under way
//   ends as leave ends it, then NEXT runs), phase NAME, focus, handover GONE (scorm.js)
'use strict';
(function () {
  const listeners = {};
  // What a listener that comes late hears at once: the play under way ('start', its
  // 'lesson' when known) and the 'platform'.
  const heard = {};
  let ended = null;  // the last play's outcome, {status, message}, once it is shown
  const parts = [];
  let hiddenAt = document.hidden ? performance.now() : null;
  let hiddenFor = 0;

  const page = {
    $: (id) => document.getElementById(id),
    // Sets an element's property only when that changes it: each change lays the page out
    // again, which the first screen would wait for.
    change(element, property, value) {
      if (element[property] !== value) element[property] = value;
    },
    // The bytes of base64 `text`, and the base64 text of `bytes`.
    decode(text) {
      const raw = atob(text);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
      return bytes;
    },
    encode(bytes) {
      let raw = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return btoa(raw);
    },
    // The browser's local storage, which a browser may refuse a page (site data blocked,
    // a private window) by throwing at every use: the course then plays without bookmarks
    // and without remembering the screen reader switch.
    storage: {
      get(key) { try { return localStorage.getItem(key); } catch (e) { return null; } },
      set(key, value) { try { localStorage.setItem(key, value); } catch (e) { /* full or refused */ } },
      remove(key) { try { localStorage.removeItem(key); } catch (e) { /* refused */ } },
    },
    // The play's clock, in ms of the time the page was shown: a hidden page's time stands
    // still ('shown' false), and goes on when it shows again ('shown' true).
    clock: {
      now: () => (hiddenAt !== null ? hiddenAt : performance.now()) - hiddenFor,
      shown: () => hiddenAt === null,
    },
    term: null,  // the lesson screen's widget, once screen.js has made it
    // Calls `listener` with the arguments of each `event` told from now on (and with those
    // a late listener hears at once); returns {dispose()}, which stops it.
    on(event, listener) {
      (listeners[event] = listeners[event] || []).push(listener);
      if (heard[event]) listener(...heard[event]);
      return {
        dispose() {
          const all = listeners[event];
          if (all.indexOf(listener) >= 0) all.splice(all.indexOf(listener), 1);
        },
      };
    },
    // Tells every listener of `event`, in the order they came; a listener's fault is
    // thrown on its own, after the others have heard.
    tell(event, ...args) {
      if (event === 'start') {
        ended = null;
        heard.start = args;
        if (args[0].lesson === null) delete heard.lesson;
        else heard.lesson = [args[0].lesson];
      } else if (event === 'lesson' && heard.start) {
        heard.lesson = args;
      } else if (event === 'outcome') {
        delete heard.start;
        delete heard.lesson;
        ended = { status: args[0], message: args[1] };
      } else if (event === 'platform') {
        heard.platform = args;
      }
      for (const listener of (listeners[event] || []).slice()) {
        try { listener(...args); } catch (e) { setTimeout(() => { throw e; }); }
      }
    },
    // What the player waits for, which the play answers once it is there.
    waiting: () => null,
    // Takes `part` in: its activate(page) runs at once.
    load(part) {
      parts.push(part);
      part.activate(page);
    },
    // Lets every part go, the last taken in first.
    dispose() {
      while (parts.length) parts.pop().dispose();
    },
  };

  document.addEventListener('visibilitychange', () => {
    if (document.hidden && hiddenAt === null) {
      hiddenAt = performance.now();
      page.tell('shown', false);
    } else if (!document.hidden && hiddenAt !== null) {
      hiddenFor += performance.now() - hiddenAt;
      hiddenAt = null;
      page.tell('shown', true);
    }
  });

  // For automation, authors' tests and a platform's script: the screen as the terminal
  // console shows it, and the play's events.
  window.lectern = {
    screen() {
      const term = page.term;
      if (!term) return [];
      const buffer = term.buffer.active;
      const rows = [];
      for (let y = 0; y < term.rows; y++) {
        const line = buffer.getLine(buffer.viewportY + y);
        rows.push(line ? line.translateToString().replace(/ +$/, '') : '');
      }
      return rows;
    },
    cursor() {
      return page.term ? [page.term.buffer.active.cursorY, page.term.buffer.active.cursorX] : [0, 0];
    },
    // The play's end, {status, message}, once the screen shows it; null before.
    outcome() { return ended; },
    // What the player waits for once the widget has drawn everything: 'key', 'timed'
    // (a key or a timeout), or null while it runs, sleeps or has ended.
    waiting() { return page.waiting(); },
    // Calls `listener` at each 'start' ({resumed, lesson}), 'lesson' (its name), 'score'
    // (questions asked, right), 'question' (a scored question's first answer), 'bookmark'
    // (its bytes) and 'outcome' (status, message, what the module made of it) of every
    // play from now on. A listener that comes while a play is under way (a script after this
    // one) hears its start, and its lesson when known, at once.
    on: page.on,
    // Takes a part of the page in ({activate(page), dispose()}).
    load: page.load,
    // Lets every part go, the last taken in first: a play under way ends as leaving ends
    // it, and the page hears and tells nothing more (a page that takes the course away).
    dispose: page.dispose,
  };
})();
